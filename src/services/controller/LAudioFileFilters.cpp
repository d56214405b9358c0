/*
 * Builds the file dialogs' type lists once, on first use, and hands out references to them. The
 * lists are function statics, so the references stay valid and later calls build nothing.
 * FilterExtension works from a filter's pattern text alone.
 */
#include "controller/LAudioFileFilters.h"

namespace sonetto {

const LFileFilter& AudioFilesFilter() {
    static const LFileFilter filter{
        "Audio Files",
        "*.wav;*.mp3;*.ogg;*.wma;*.aif;*.aiff;*.au;*.ra;*.ram;*.flac;*.aac;*.gsm;*.vox;*.raw;"
        "*.dss;*.dct;*.m4a;*.mp2;*.sri;*.mpga;*.msv;*.dvf;*.act;*.rcd;*.rec;*.shn"};
    return filter;
}

const std::vector<LFileFilter>& OpenAudioFileFilters() {
    // The second entry is a copy of AudioFilesFilter's result, so its extensions are written in
    // one place.
    static const std::vector<LFileFilter> filters = {
        {"All Files", "*.*"},
        AudioFilesFilter(),
        {"Wave Files (*.wav)", "*.wav"},
        {"MPEG Layer-3 Files (*.mp3, *.mp2, *.mpga)", "*.mp3;*.mp2;*.mpga"},
        {"Ogg Vorbis Files (*.ogg)", "*.ogg"},
        {"Windows Media Audio Files (*.wma)", "*.wma"},
        {"Apple AIFF Files (*.aif, *.aiff)", "*.aif;*.aiff"},
        {"Sun AU Files (*.au)", "*.au"},
        {"Real Audio Files (*.ra, *.ram, *.rm, *.rmj)", "*.ra;*.ram;*.rm;*.rmj"},
        {"FLAC Files (*.flac)", "*.flac"},
        {"AAC Files (*.aac, *.m4a)", "*.aac;*.m4a"},
        {"GSM Files (*.gsm)", "*.gsm"},
        {"Dialogic Vox Files (*.vox)", "*.vox"},
        {"Raw Audio Files (*.raw)", "*.raw"},
        {"DSS Files (*.dss)", "*.dss"},
        {"VoiceIt Files (*.sri)", "*.sri"},
        {"Dictation Files (*.dct)", "*.dct"},
        {"Record Files (*.act, *.rcd, *.rec)", "*.act;*.rcd;*.rec"},
        {"Shorten Files (*.shn)", "*.shn"},
    };
    return filters;
}

const std::vector<LFileFilter>& SaveAudioFileFilters() {
    static const std::vector<LFileFilter> filters = {
        {"Wave (*.wav)", "*.wav"},       {"MPEG Layer-3 (*.mp3)", "*.mp3"},
        {"Ogg Vorbis (*.ogg)", "*.ogg"}, {"Apple AIFF (*.aif, *.aiff)", "*.aif;*.aiff"},
        {"Sun AU (*.au)", "*.au"},       {"FLAC (*.flac)", "*.flac"},
        {"AAC (*.aac)", "*.aac"},        {"MPEG-4 Audio (*.m4a)", "*.m4a"},
        {"GSM (*.gsm)", "*.gsm"},        {"Dialogic Vox (*.vox)", "*.vox"},
        {"Raw Audio (*.raw)", "*.raw"},
    };
    return filters;
}

std::string FilterExtension(const LFileFilter& filter) {
    // Without a ';' find gives npos, and substr then takes the whole pattern.
    const std::string first = filter.pattern.substr(0, filter.pattern.find(';'));
    const size_t dot = first.rfind('.');
    // Looks for a wildcard from the dot on, as the one before it is normal. "*.*" has its dot at 1
    // and a '*' at 2, so it gives an empty string; "*.mp3;*.mp2;*.mpga" is cut to "*.mp3" and
    // gives ".mp3".
    if (dot == std::string::npos || first.find_first_of("*?", dot) != std::string::npos)
        return {};
    return first.substr(dot);
}

} // namespace sonetto
