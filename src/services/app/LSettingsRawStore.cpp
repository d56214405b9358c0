/*
 * Passes integer reads and writes straight on to the settings functions.
 */
#include "app/LSettingsRawStore.h"

#include "app/LSettings.h"

namespace sonetto {

int32_t LSettingsRawStore::ReadInteger(std::string_view section, std::string_view name,
                                       int32_t defaultValue) const {
    return SettingsReadInteger(section, name, defaultValue);
}

// The success result is dropped, so the caller does not learn of a failed write.
void LSettingsRawStore::WriteInteger(std::string_view section, std::string_view name,
                                     int32_t value) {
    SettingsWriteInteger(section, name, value);
}

} // namespace sonetto
