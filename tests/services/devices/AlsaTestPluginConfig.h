#pragma once
// What the ALSA plug-ins of the tests share: reading their configuration block.

#include <alsa/asoundlib.h>

#include <string>

namespace sonetto::test {

// Calls use(key, entry) for each entry of a plug-in's configuration block.
template <class Use> void ForEachSetting(snd_config_t* conf, Use use) {
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) >= 0)
            use(std::string(id), entry);
    }
}

// An entry's text; empty when it is not a text.
inline std::string SettingText(snd_config_t* entry) {
    const char* text = nullptr;
    return snd_config_get_string(entry, &text) >= 0 ? std::string(text) : std::string();
}

} // namespace sonetto::test
