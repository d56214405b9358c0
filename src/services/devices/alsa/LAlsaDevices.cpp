/*
 * Turns ALSA's PCM hints into a filtered list and resolves device numbers as indexes into it. The
 * list is built anew on each request, so a number keeps its meaning only while ALSA reports the
 * same devices in the same order. The remaining helpers work on the names alone: they derive mixer
 * control names from a PCM name and wrap a name for the plug layer.
 */
#include "devices/alsa/LAlsaDevices.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/LTrace.h"

namespace sonetto {

namespace {

void AlsaErrorToTrace(const char* file, int line, const char* function, int error,
                      const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LTRACE("ALSA %s:%d (%s) %s%s%s", file ? file : "?", line, function ? function : "?", text,
           error ? ": " : "", error ? snd_strerror(error) : "");
}

// A hint value as a string; ALSA hands out malloc'd copies.
std::string HintText(const void* hint, const char* id) {
    char* value = snd_device_name_get_hint(hint, id);
    if (!value)
        return {};
    std::string text(value);
    std::free(value);
    return text;
}

std::string OneLine(std::string text) {
    // The search resumes at the replaced spot; the inserted text has no line break, so the loop
    // ends.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, ", ");
    return text;
}

// The part of a device name after "key=" up to the next ',' or end.
std::string Argument(const std::string& name, const std::string& key) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return {};
    // For "front:CARD=PCH,DEV=0", the key "CARD" yields "PCH" and "DEV" yields "0". Without a
    // further comma the length is huge and substr stops at the end of the text.
    size_t at = name.find(key + "=", colon);
    if (at == std::string::npos)
        return {};
    at += key.size() + 1;
    return name.substr(at, name.find(',', at) - at);
}

} // namespace

void LAlsaInit() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&AlsaErrorToTrace); });
}

std::vector<LAlsaDeviceEntry> LAlsaListDevices(LAlsaDirection direction) {
    LAlsaInit();
    std::vector<LAlsaDeviceEntry> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) != 0 || !hints)
        return devices;
    const char* wanted = direction == LAlsaDirection::kPlayback ? "Output" : "Input";
    for (void** hint = hints; *hint; ++hint) {
        const std::string name = HintText(*hint, "NAME");
        // "default" is already device -1; listing it too would shift the numbers of the entries
        // after it.
        if (name.empty() || name == "default")
            continue;
        // No direction means the device works both ways.
        const std::string io = HintText(*hint, "IOID");
        if (!io.empty() && io != wanted)
            continue;
        std::string description = OneLine(HintText(*hint, "DESC"));
        devices.push_back({name, description.empty() ? name : description});
    }
    snd_device_name_free_hint(hints);
    return devices;
}

std::string LAlsaDeviceName(LAlsaDirection direction, int device) {
    if (device == -1)
        return "default";
    if (device < -1)
        return {};
    const std::vector<LAlsaDeviceEntry> devices = LAlsaListDevices(direction);
    if (static_cast<size_t>(device) >= devices.size())
        return {};
    return devices[static_cast<size_t>(device)].name;
}

std::vector<std::string> LAlsaControlCandidates(const std::string& pcmName) {
    std::vector<std::string> names;
    if (pcmName.empty())
        return names;
    names.push_back(pcmName);
    const std::string card = Argument(pcmName, "CARD");
    if (!card.empty()) {
        names.push_back("hw:CARD=" + card);
    } else {
        // "hw:1,0", "plughw:1", "dmix:1,0": the first number after the colon is the card.
        const size_t colon = pcmName.find(':');
        if (colon != std::string::npos) {
            // In "hw:1,0" this stops at the comma and yields "1"; in "plughw:1" it finds no end
            // and takes the rest. A name such as "hw:Loopback" yields no digits and adds no
            // candidate.
            const size_t end = pcmName.find_first_not_of("0123456789", colon + 1);
            const std::string number = pcmName.substr(colon + 1, end - colon - 1);
            if (!number.empty())
                names.push_back("hw:" + number);
        }
    }
    return names;
}

std::string LAlsaPlugName(const std::string& name) {
    // A name that itself contains double quotes is wrapped in single ones, so that its own quotes
    // do not end the argument early.
    const char quote = name.find('"') == std::string::npos ? '"' : '\'';
    return std::string("plug:") + quote + name + quote;
}

} // namespace sonetto
