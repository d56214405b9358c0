#pragma once
// The import and export settings of raw and VOX files, and the logic of the "Codec Settings"
// dialog that edits them. The values live in the settings store; this core code reaches it only
// through LRawSettingsStore, which the services layer implements over the real store.

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/LRawFileData.h"

namespace sonetto {

// Integer values by section and name, as the settings store keeps them.
class LRawSettingsStore {
public:
    virtual ~LRawSettingsStore() = default;
    virtual int32_t ReadInteger(std::string_view section, std::string_view name,
                                int32_t defaultValue) const = 0;
    virtual void WriteInteger(std::string_view section, std::string_view name, int32_t value) = 0;
};

struct LRawSettings {
    static constexpr std::string_view kRawSection = "RawAudio";
    static constexpr std::string_view kVoxSection = "VoxAudio";
    static constexpr std::string_view kSampleRateName = "SampleRate";
    static constexpr std::string_view kChannelsName = "Channels";
    static constexpr std::string_view kCodecName = "Codec";

    int32_t sampleRate = 44100;
    uint8_t channels = 1;
    uint8_t codec = kRawPcm16LE;

    // 44100 Hz, mono, 16-bit little-endian for raw files; 8000 Hz, mono, Dialogic ADPCM for VOX
    // (the section "VoxAudio"); the raw defaults for any other section.
    static LRawSettings Defaults(std::string_view section);
    // The stored values over the section's defaults; a stored channel count of 0 is taken as 1.
    static LRawSettings Load(const LRawSettingsStore& store, std::string_view section);
    void Store(LRawSettingsStore& store, std::string_view section) const;

    bool operator==(const LRawSettings&) const = default;
};

// The form of the "Codec Settings" dialog (template "LRawDlg"), without widgets: the texts of its
// lists and what OK does with the values the user chose.
class LRawSettingsForm {
public:
    static constexpr std::string_view kTemplate = "LRawDlg";
    static constexpr std::string_view kCaption = "Codec Settings";
    static constexpr int kHelpTopic = 941;
    static constexpr std::array<std::string_view, kRawCodecCount> kCodecTexts = {
        "Dialogic ADPCM", "G711 uLaw",    "G711 aLaw",      "16 bit PCM (LE)",
        "8 bit unsigned", "8 bit signed", "16 bit PCM (BE)"};
    static constexpr std::array<std::string_view, 12> kRateTexts = {
        "6000",  "8000",  "11025", "16000", "22050", "32000",
        "44100", "48000", "64000", "88200", "96000", "196000"};
    static constexpr std::array<std::string_view, 2> kChannelTexts = {"1 - Mono", "2 - Stereo"};
    static constexpr int32_t kMinRate = 6000;
    static constexpr int32_t kMaxRate = 196000;
    // Shown with an error icon and the system's default caption; the dialog stays open.
    static constexpr std::string_view kRateMessage =
        "Please enter a sample rate between 6000 and 196000.";

    // The list selections that show `settings`: the codec's row and the channels' row.
    static int CodecSelection(const LRawSettings& settings) { return settings.codec; }
    static int ChannelSelection(const LRawSettings& settings) {
        return settings.channels >= 2 ? 1 : 0;
    }

    // OK with the codec row, the text in the rate box and the channels row. A rate inside
    // 6000..196000 is taken together with the rest, stored under `section`, and true returned;
    // otherwise nothing changes and the caller shows kRateMessage and keeps the dialog open.
    static bool Accept(int codecSelection, std::string_view rateText, int channelSelection,
                       LRawSettings& settings, LRawSettingsStore& store, std::string_view section);

    // The typed rate read as a signed decimal number: blanks, a sign, the leading digits (a text
    // without them reads 0); values beyond 32 bits saturate.
    static int64_t ParseRate(std::string_view text);
};

} // namespace sonetto
