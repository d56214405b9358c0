#pragma once
// The WAV format the user chose for saving, remembered in "WavCodec.wff": one 1024-byte block
// holding the format block (18 + cbSize bytes) followed by zeros.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/LWaveFormat.h"

namespace sonetto {

// One entry of the "Select Wave File Format" chooser: a format of the codec table with the texts
// the chooser shows for it.
struct LWaveFormatChoice {
    std::string_view formatName; // "PCM", "IMA ADPCM", ...
    std::string attributes;      // "44,100 Hz, 16 Bit, Stereo"
    LWaveFormat format;
};

class LWaveFileFormat {
public:
    static constexpr const char* kStoredFormatFileName = "WavCodec.wff";
    static constexpr size_t kStoredFormatBytes = 1024;

    // Reads the stored block over `format`. False, leaving `format` as it was, when the file is
    // missing, shorter than 1024 bytes, or holds a block whose cbSize does not fit.
    static bool ReadStoredFormat(const std::string& path, LWaveFormat& format);
    // Writes the block padded with zeros to 1024 bytes. The file is replaced whole (written beside
    // it and renamed over it), so a reader never sees half a block.
    static bool WriteStoredFormat(const std::string& path, const LWaveFormat& format);

    // Whether 16-bit PCM of the block's channels and rate can be written in the block's format.
    static bool TestSupportedRecord(const LWaveFormat& format);

    // The format a ".wav" save starts the chooser from: 16-bit PCM of the document's channels and
    // rate (0 = not given), with the stored choice read over it; a stored PCM choice takes the
    // document's rate and channels when they are given.
    static LWaveFormat ChooserStartFormat(const std::string& storedPath, int32_t sampleRate,
                                          uint8_t channels);
    // The format a ".wav" save writes: 16-bit PCM of the document's channels and rate with the
    // stored choice read over it unchanged (the save converts the document to it).
    static LWaveFormat SaveFormat(const std::string& storedPath, int32_t sampleRate,
                                  uint8_t channels);

    // The chooser ("Select Wave File Format"): every format the program writes, grouped by format
    // in the order shown, each at the usual rates (and `sampleRate` when it is another one) in mono
    // and stereo (GSM 6.10 in mono only). Every entry passes TestSupportedRecord.
    static constexpr std::string_view kChooserTitle = "Select Wave File Format";
    static std::vector<LWaveFormatChoice> ChooserFormats(int32_t sampleRate = 0);
    // "44,100 Hz, 16 Bit, Stereo" (ADPCM and GSM give their 4 bits; 0 bits are left out).
    static std::string DescribeAttributes(const LWaveFormat& format);
    // The name of a format tag in the chooser; "Unknown" for a tag the program does not write.
    static std::string_view FormatName(uint16_t formatTag);
    // A choice that TestSupportedRecord refuses: shown with an error icon, and the chooser opens
    // again.
    static constexpr std::string_view kNotAvailableMessage =
        "The requested format is not available because the required CODEC is not installed on "
        "this computer.";
    static constexpr std::string_view kNotAvailableCaption = "Format Not Available";
};

} // namespace sonetto
