/*
 * Turns device settings into display names by listing the ALSA devices afresh on each call.
 * Playback and recording share two helpers and differ in direction and default label. No list is
 * kept, so a count and a name fetched separately come from two listings, which need not agree.
 */
#include "devices/LSoundDevice.h"

#include "devices/alsa/LAlsaDevices.h"

namespace sonetto {

namespace {

std::string Text(LAlsaDirection direction, int32_t setting, const char* defaultText) {
    // Answered without listing, so the default has its label even with no device present.
    if (setting == 0)
        return defaultText;
    if (setting < 0)
        return {};
    const std::vector<LAlsaDeviceEntry> devices = LAlsaListDevices(direction);
    // With two devices, setting 2 reads index 1, while setting 3 gives index 2 and the empty text.
    const size_t index = static_cast<size_t>(setting) - 1;
    return index < devices.size() ? devices[index].description : std::string();
}

std::vector<std::string> Texts(LAlsaDirection direction, const char* defaultText) {
    // Goes first so that each position equals its setting.
    std::vector<std::string> texts{defaultText};
    for (const LAlsaDeviceEntry& device : LAlsaListDevices(direction))
        texts.push_back(device.description);
    return texts;
}

constexpr const char* kDefaultOut = "[Default Sound Out]";
constexpr const char* kDefaultIn = "[Default Sound In]";

} // namespace

std::string LSoundPlayDevice::GetText(int32_t setting) {
    return Text(LAlsaDirection::kPlayback, setting, kDefaultOut);
}

int32_t LSoundPlayDevice::GetCount() {
    return static_cast<int32_t>(LAlsaListDevices(LAlsaDirection::kPlayback).size());
}

std::vector<std::string> LSoundPlayDevice::GetTexts() {
    return Texts(LAlsaDirection::kPlayback, kDefaultOut);
}

std::string LSoundRecordDevice::GetText(int32_t setting) {
    return Text(LAlsaDirection::kCapture, setting, kDefaultIn);
}

int32_t LSoundRecordDevice::GetCount() {
    return static_cast<int32_t>(LAlsaListDevices(LAlsaDirection::kCapture).size());
}

std::vector<std::string> LSoundRecordDevice::GetTexts() {
    return Texts(LAlsaDirection::kCapture, kDefaultIn);
}

} // namespace sonetto
