#pragma once
// The filter lists of the open and save dialogs, as display text and patterns (";" between
// patterns), in the order the dialogs show them.

#include <span>
#include <string_view>

namespace sonetto {

struct LFileFilter {
    std::string_view text;
    std::string_view patterns;
};

// "Open Audio File" (the first entry is filter index 1).
std::span<const LFileFilter> LOpenAudioFilters();
// "Save Audio File As"; "SaveAsFormat" is the index of the chosen entry, from 1.
std::span<const LFileFilter> LSaveAsFilters();

} // namespace sonetto
