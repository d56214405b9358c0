#pragma once
// The names of sound devices for the device lists. A device setting is the list index: 0 is the
// system's default device, n >= 1 is device n - 1 (LAlsaDevices.h says which ALSA devices those
// are).

#include <cstdint>
#include <string>
#include <vector>

namespace sonetto {

class LSoundPlayDevice {
public:
    // "[Default Sound Out]" for 0, otherwise the device's name (empty when there is no such one).
    static std::string GetText(int32_t setting);
    // The number of playback devices besides the default one.
    static int32_t GetCount();
    // The entries of a device list, for settings 0 ... GetCount() in order.
    static std::vector<std::string> GetTexts();
};

class LSoundRecordDevice {
public:
    // "[Default Sound In]" for 0, otherwise the device's name (empty when there is no such one).
    static std::string GetText(int32_t setting);
    static int32_t GetCount();
    static std::vector<std::string> GetTexts();
};

} // namespace sonetto
