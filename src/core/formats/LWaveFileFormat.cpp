/*
 * Stores the chosen save format, supplies defaults when none is stored, and builds the list the
 * user chooses from. ChooserStartFormat and SaveFormat both begin with 16-bit PCM and let
 * ReadStoredFormat overwrite it, relying on a failed read to leave it alone. ChooserFormats
 * generates candidates by codec, rate and channel count, then keeps those that TestSupportedRecord
 * accepts. That test asks the codec table for an encoder, so the list follows what the table can
 * write.
 */
#include "formats/LWaveFileFormat.h"

#include <algorithm>
#include <vector>

#include "base/LFileHandle.h"
#include "formats/LGSMWaveCodec.h"
#include "formats/LImaAdpcmCodec.h"
#include "formats/LMsAdpcmCodec.h"
#include "formats/LWaveCodec.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

bool LWaveFileFormat::ReadStoredFormat(const std::string& path, LWaveFormat& format) {
    LFileHandle file;
    if (!file.Open(path, LFileHandle::Mode::Read))
        return false;
    uint8_t block[kStoredFormatBytes];
    // A short file is refused, while bytes past the first 1024 are ignored.
    if (file.ReadAt(0, block, sizeof block) < sizeof block)
        return false;
    LWaveFormat stored;
    // Parsing goes into a local so that the caller's format changes only after every check has
    // passed.
    if (!LWaveFormat::FromBytes(block, sizeof block, stored))
        return false;
    format = stored;
    return true;
}

bool LWaveFileFormat::WriteStoredFormat(const std::string& path, const LWaveFormat& format) {
    // The block must fit the fixed size, or the resize below would cut off codec data instead of
    // padding it.
    if (format.ByteSize() > kStoredFormatBytes)
        return false;
    std::vector<uint8_t> block = format.ToBytes();
    block.resize(kStoredFormatBytes, 0);
    return WriteWholeFile(path, block.data(), block.size());
}

bool LWaveFileFormat::TestSupportedRecord(const LWaveFormat& format) {
    if (format.channels < 1 || format.channels > 2 || format.samplesPerSec < 1)
        return false;
    if (format.formatTag == kWaveFormatPcm)
        return format.bitsPerSample >= 1 && format.bitsPerSample <= 32;
    // The encoder is opened only to learn whether it can be, and is destroyed at once.
    return LWaveCodecTable::OpenEncoder(format) != nullptr;
}

LWaveFormat LWaveFileFormat::ChooserStartFormat(const std::string& storedPath, int32_t sampleRate,
                                                uint8_t channels) {
    LWaveFormat format = LWaveFormat::Pcm(static_cast<uint32_t>(UsableSampleRate(sampleRate)),
                                          channels > 0 ? channels : 2, 16);
    // The result is ignored on purpose: after a failed read the default above stands.
    ReadStoredFormat(storedPath, format);
    // Only the bit depth of a stored PCM choice survives when the document gives both values:
    // stored 8000 Hz mono 24-bit with a 44100 Hz stereo document gives 44100 Hz stereo 24-bit. A
    // compressed choice keeps its own rate and channels.
    if (format.formatTag == kWaveFormatPcm) {
        format = LWaveFormat::Pcm(sampleRate > 0 ? static_cast<uint32_t>(sampleRate)
                                                 : format.samplesPerSec,
                                  channels > 0 ? channels : format.channels, format.bitsPerSample);
    }
    return format;
}

LWaveFormat LWaveFileFormat::SaveFormat(const std::string& storedPath, int32_t sampleRate,
                                        uint8_t channels) {
    LWaveFormat format = LWaveFormat::Pcm(static_cast<uint32_t>(sampleRate), channels, 16);
    ReadStoredFormat(storedPath, format);
    return format;
}

namespace {

// A-law and mu-law store one byte per sample, so the layout is that of 8-bit PCM and only the tag
// differs.
LWaveFormat G711Format(uint16_t tag, uint32_t rate, uint16_t channels) {
    LWaveFormat format = LWaveFormat::Pcm(rate, channels, 8);
    format.formatTag = tag;
    return format;
}

std::string GroupThousands(uint32_t value) {
    std::string digits = std::to_string(value);
    // Working from the right keeps the remaining positions valid after each insert: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

} // namespace

std::string_view LWaveFileFormat::FormatName(uint16_t formatTag) {
    switch (formatTag) {
    case kWaveFormatPcm:
        return "PCM";
    case kWaveFormatALaw:
        return "CCITT A-Law";
    case kWaveFormatMuLaw:
        return "CCITT u-Law";
    case kWaveFormatImaAdpcm:
        return "IMA ADPCM";
    case kWaveFormatMsAdpcm:
        return "Microsoft ADPCM";
    case kWaveFormatGsm610:
        return "GSM 6.10";
    default:
        return "Unknown";
    }
}

std::string LWaveFileFormat::DescribeAttributes(const LWaveFormat& format) {
    std::string text = GroupThousands(format.samplesPerSec) + " Hz";
    if (format.bitsPerSample > 0)
        text += ", " + std::to_string(format.bitsPerSample) + " Bit";
    // More than two channels, or none, add no channel text.
    text += format.channels == 1 ? ", Mono" : format.channels == 2 ? ", Stereo" : "";
    return text;
}

std::vector<LWaveFormatChoice> LWaveFileFormat::ChooserFormats(int32_t sampleRate) {
    std::vector<uint32_t> rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    // A rate already listed is not added again. Another one goes in at its sorted place, so 12000
    // lands between 11025 and 16000; upper_bound needs the list above to stay in ascending order.
    if (sampleRate > 0 &&
        std::find(rates.begin(), rates.end(), uint32_t(sampleRate)) == rates.end())
        rates.insert(std::upper_bound(rates.begin(), rates.end(), uint32_t(sampleRate)),
                     uint32_t(sampleRate));
    static constexpr uint16_t kBits[] = {8, 16, 24, 32};
    static constexpr uint16_t kChannels[] = {1, 2};
    // The order of these loops is the order of the chooser. Seven rates give 56 PCM, 28 G.711, 14
    // IMA, 14 MS and 7 GSM candidates, 119 before the filter; an extra rate makes it 136.
    std::vector<LWaveFormat> formats;
    for (const uint16_t bits : kBits)
        for (const uint32_t rate : rates)
            for (const uint16_t channels : kChannels)
                formats.push_back(LWaveFormat::Pcm(rate, channels, bits));
    for (const uint16_t tag : {kWaveFormatALaw, kWaveFormatMuLaw})
        for (const uint32_t rate : rates)
            for (const uint16_t channels : kChannels)
                formats.push_back(G711Format(tag, rate, channels));
    for (const uint32_t rate : rates)
        for (const uint16_t channels : kChannels)
            formats.push_back(LImaAdpcmCodec::StandardFormat(rate, channels));
    for (const uint32_t rate : rates)
        for (const uint16_t channels : kChannels)
            formats.push_back(LMsAdpcmCodec::StandardFormat(rate, channels));
    for (const uint32_t rate : rates)
        formats.push_back(LGSMWaveCodec::StandardFormat(rate));

    std::vector<LWaveFormatChoice> choices;
    // Items in a braced list are evaluated left to right, so both texts are taken from the format
    // before it is moved away. The name is a view of a string literal and stays valid.
    for (LWaveFormat& format : formats)
        if (TestSupportedRecord(format))
            choices.push_back(
                {FormatName(format.formatTag), DescribeAttributes(format), std::move(format)});
    return choices;
}

} // namespace sonetto
