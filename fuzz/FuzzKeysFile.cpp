// Reads fuzz input as "keys.dat". Nothing may crash or hang, the list stays within what the bytes
// can hold, and whatever reads as a key file writes out as bytes that read back to the same list.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "LFuzzFile.h"
#include "projects/LKeysFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    LSEMacroKeysList keys;
    const LKeysFileState state = ParseKeysFile(std::span<const uint8_t>(data, size), keys);
    if (state != LKeysFileState::kRead) {
        if (!keys.empty())
            std::abort();
        return 0;
    }
    // Every record takes at least four bytes of the input.
    if (keys.size() > size / 4)
        std::abort();
    const std::vector<uint8_t> written = KeysFileBytes(keys);
    LSEMacroKeysList back;
    if (ParseKeysFile(written, back) != LKeysFileState::kRead || back != keys)
        std::abort();
    // The file reader sees the same list.
    const fuzz::LFuzzFile file(data, size);
    LSEMacroKeysList read;
    if (ReadKeysFile(file.Path(), read) != state || read != keys)
        std::abort();
    return 0;
}
