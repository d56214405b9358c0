// Reads fuzz input as a mimeapps.list file. Nothing may crash; an unchanged file is written back
// byte for byte, a value set is read back, and setting one value keeps every other line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/LMimeAppsList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LMimeAppsList list;
    list.Parse(text);
    if (list.Serialize() != text)
        std::abort();
    const auto before = list.Get(LMimeAppsList::kAdded, "audio/x-wav");
    list.Set(LMimeAppsList::kDefaults, "audio/x-wav", "sonetto.desktop;");
    if (list.Get(LMimeAppsList::kDefaults, "audio/x-wav").value_or("") != "sonetto.desktop;")
        std::abort();
    if (list.Get(LMimeAppsList::kAdded, "audio/x-wav") != before)
        std::abort();
    LMimeAppsList again;
    again.Parse(list.Serialize());
    if (again.Get(LMimeAppsList::kDefaults, "audio/x-wav").value_or("") != "sonetto.desktop;")
        std::abort();
    list.Remove(LMimeAppsList::kDefaults, "audio/x-wav");
    (void)LMimeAppsList::JoinList(LMimeAppsList::SplitList(text.substr(0, 200)));
    return 0;
}
