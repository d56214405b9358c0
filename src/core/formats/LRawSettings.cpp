/*
 * Loads and stores the raw-file settings and applies the values entered in the dialog. Values are
 * brought into range before they are narrowed to 8 bits, both on loading and on accepting. Accept
 * checks the rate before it changes anything, so a refused entry leaves both the settings and the
 * store as they were.
 */
#include "formats/LRawSettings.h"

#include <algorithm>

#include "base/LTypedNumber.h"

namespace sonetto {

LRawSettings LRawSettings::Defaults(std::string_view section) {
    if (section == kVoxSection)
        return {8000, 1, kRawDialogicAdpcm};
    return {44100, 1, kRawPcm16LE};
}

LRawSettings LRawSettings::Load(const LRawSettingsStore& store, std::string_view section) {
    const LRawSettings defaults = Defaults(section);
    LRawSettings settings;
    settings.sampleRate = store.ReadInteger(section, kSampleRateName, defaults.sampleRate);
    const int32_t channels = store.ReadInteger(section, kChannelsName, defaults.channels);
    settings.channels = static_cast<uint8_t>(channels <= 0 ? 1 : std::min(channels, 2));
    // Clamping avoids wrapping into a valid codec: 256 becomes 255, which no codec has, instead of
    // 0. Unknown numbers are kept here and refused when a file is opened.
    settings.codec = static_cast<uint8_t>(
        std::clamp(store.ReadInteger(section, kCodecName, defaults.codec), 0, 255));
    return settings;
}

void LRawSettings::Store(LRawSettingsStore& store, std::string_view section) const {
    store.WriteInteger(section, kSampleRateName, sampleRate);
    store.WriteInteger(section, kChannelsName, channels);
    store.WriteInteger(section, kCodecName, codec);
}

int64_t LRawSettingsForm::ParseRate(std::string_view text) {
    return LParseTypedNumber(text);
}

bool LRawSettingsForm::Accept(int codecSelection, std::string_view rateText, int channelSelection,
                              LRawSettings& settings, LRawSettingsStore& store,
                              std::string_view section) {
    const int64_t rate = ParseRate(rateText);
    if (rate < kMinRate || rate > kMaxRate)
        return false;
    // Rows are the codec numbers themselves. A selection of -1 becomes codec 0.
    settings.codec = static_cast<uint8_t>(std::clamp(codecSelection, 0, kRawCodecCount - 1));
    settings.sampleRate = static_cast<int32_t>(rate);
    // Row 0 is mono, so the count is the row plus one; a selection of -1 gives 0 and is taken as
    // mono.
    const int channels = channelSelection + 1;
    settings.channels = static_cast<uint8_t>(channels <= 0 ? 1 : std::min(channels, 2));
    settings.Store(store, section);
    return true;
}

} // namespace sonetto
