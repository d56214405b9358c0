#pragma once
// The raw and VOX file settings kept in the settings store (sections "RawAudio" and "VoxAudio").

#include "formats/LRawSettings.h"

namespace sonetto {

class LSettingsRawStore final : public LRawSettingsStore {
public:
    int32_t ReadInteger(std::string_view section, std::string_view name,
                        int32_t defaultValue) const override;
    void WriteInteger(std::string_view section, std::string_view name, int32_t value) override;
};

} // namespace sonetto
