#pragma once
// The forms of the outside encoders' settings dialogs, without widgets: the texts of their
// controls and lists, what "Restore Defaults" puts in the controls, and how the boxes the user
// types into are read on OK. The dialogs (ui/dialogs/LFormatDialogs) show a record, let the user
// change it and hand it back; the save path stores it.
//
// In every dialog with two mode buttons, the buttons enable the controls of the chosen mode and
// disable the others. Lists are read by their selection (the AAC bit rate and the FLAC sample
// rate by the selected text, the rest by index); the MP3 constant, minimum and maximum bit rates,
// the Ogg minimum and maximum bit rates and the AAC quality are editable boxes whose text is read
// as a decimal number (LParseTypedNumber).

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/LEncoderSettings.h"

namespace sonetto {

// A typed bit rate or quality as the record keeps it: 0 ... 65535.
uint16_t LTypedEncoderValue(std::string_view text);

class LMP3EncodeForm {
public:
    static constexpr std::string_view kTemplate = "LMp3EncodeDlg";
    static constexpr std::string_view kCaption = "MP3 Encoder Settings";
    static constexpr std::string_view kConstantText = "Constant Bitrate (CBR)";
    static constexpr std::string_view kVariableText = "Variable Bitrate (VBR)";
    static constexpr std::string_view kHighQualityText = "High quality encoding (slower)";
    static constexpr std::string_view kCrcText = "Include CRC to detect errors";
    // The constant, minimum and maximum bit rate lists.
    static constexpr std::array<int, 18> kBitRates = {8,  16,  24,  32,  40,  48,  56,  64,  80,
                                                      96, 112, 128, 144, 160, 192, 224, 256, 320};
    // Index = "VBRQuality".
    static constexpr std::array<std::string_view, 10> kQualityTexts = {
        "0 (Highest)", "1", "2", "3", "4", "5", "6", "7", "8", "9 (Lowest)"};
    // Index = "ChannelMode".
    static constexpr std::array<std::string_view, 4> kStereoTexts = {"Stereo", "Joint", "Force",
                                                                     "Mono"};

    // CBR, 128, high quality on, minimum 32, maximum 128, quality 4, CRC off, "Joint".
    static LMP3EncoderSettings RestoreDefaults() { return {}; }
    // OK: the record as shown with the three bit-rate boxes' texts read in.
    static LMP3EncoderSettings Accept(LMP3EncoderSettings shown, std::string_view cbrText,
                                      std::string_view minText, std::string_view maxText);
};

class LOggEncodeForm {
public:
    static constexpr std::string_view kTemplate = "OggEncodeDlg";
    static constexpr std::string_view kCaption = "Ogg Encoder Settings";
    static constexpr std::string_view kQualityModeText = "Quality";
    static constexpr std::string_view kVariableText = "Variable Bitrate (VBR)";
    static constexpr std::string_view kDiscardCommentsText = "Discard Comments";
    // Index = "VBRQuality".
    static constexpr std::array<std::string_view, 11> kQualityTexts = {
        "0 (Lowest)", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10 (Highest)"};
    static constexpr std::array<int, 13> kBitRates = {32,  40,  48,  56,  64,  80, 96,
                                                      112, 128, 144, 160, 192, 224};
    // Index + 1 = "Channels".
    static constexpr std::array<std::string_view, 2> kChannelTexts = {"Mono", "Stereo"};

    // Quality mode, quality 4, minimum 96, maximum 128, "Stereo"; "Discard Comments" stays.
    static LOggEncoderSettings RestoreDefaults(LOggEncoderSettings shown);
    static LOggEncoderSettings Accept(LOggEncoderSettings shown, std::string_view minText,
                                      std::string_view maxText);
};

class LFlacEncodeForm {
public:
    static constexpr std::string_view kTemplate = "FlacEncodeDlg";
    static constexpr std::string_view kCaption = "Flac Encoder Settings";
    // Index = "Compression".
    static constexpr std::array<std::string_view, 9> kCompressionTexts = {
        "0 (fastest)", "1", "2", "3", "4", "5", "6", "7", "8 (best)"};
    static constexpr std::array<std::string_view, 12> kRateTexts = {
        "6000",  "8000",  "11025", "16000", "22050", "32000",
        "44100", "48000", "64000", "88200", "96000", "196000"};
    static constexpr std::array<std::string_view, 2> kChannelTexts = {"Mono", "Stereo"};

    // Level 4, 44100, "Stereo".
    static LFlacEncoderSettings RestoreDefaults();
    // The rate list's row showing a stored rate (by its text); -1 when no row does.
    static int RateSelection(int32_t sampleRate);
    // The rate stored for a row; no selection (-1) stores 44100.
    static int32_t RateOfSelection(int selection);
};

class LAACEncodeForm {
public:
    static constexpr std::string_view kTemplate = "LAACEncodeForm";
    static constexpr std::string_view kCaption = "AAC / M4A Encoder Settings";
    static constexpr std::string_view kAverageText = "Average Bitrate (ABR)";
    static constexpr std::string_view kVariableText = "Variable Bitrate (VBR)";
    static constexpr std::string_view kForceMpeg2Text = "Force MPEG2 Output";
    static constexpr std::string_view kDisableTnsText = "Disable Temporal Noise Shaping";
    static constexpr std::array<int, 17> kBitRates = {16,  24,  32,  40,  48,  56,  64,  80, 96,
                                                      112, 128, 144, 160, 192, 224, 256, 320};
    // Percent; the box also takes a typed value.
    static constexpr std::array<int, 11> kQualities = {10,  50,  100, 150, 200, 250,
                                                       300, 350, 400, 450, 500};

    // Quality mode, bit rate 128, quality 100, both options off.
    static LAACEncoderSettings RestoreDefaults() { return {}; }
    // The bit rate list's row for a stored rate; -1 when no row shows it.
    static int BitRateSelection(int bitRate);
    // OK with the quality box's text; 0 is stored as 100.
    static LAACEncoderSettings Accept(LAACEncoderSettings shown, std::string_view qualityText);
};

} // namespace sonetto
