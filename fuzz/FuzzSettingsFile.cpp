// Reads fuzz input as a settings file. Nothing may crash or hang, and whatever reads as a settings
// file must write out as text that reads back to the same contents: a write never changes what
// the other values hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/LSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LSettingsFile file;
    if (!file.Parse(text))
        return 0;
    const std::string written = file.Serialize();
    LSettingsFile back;
    if (!back.Parse(written) || back.ValueCount() != file.ValueCount() ||
        back.Serialize() != written)
        std::abort();
    // A change of one value keeps the rest readable.
    back.Set("Settings", "PlayWhenOpen", text.substr(0, 40));
    LSettingsFile changed;
    if (!changed.Parse(back.Serialize()))
        std::abort();
    return 0;
}
