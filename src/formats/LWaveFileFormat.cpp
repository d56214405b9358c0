/*
 * Keeps one wave format in a fixed-size file and derives from it the formats that a save offers or
 * writes. Both builders make a PCM default and let ReadStoredFormat replace it, ignoring its
 * result, since a failed read leaves the default standing.
 */
#include "formats/LWaveFileFormat.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "base/LFileHandle.h"
#include "formats/LWaveCodec.h"

namespace sonetto {

bool LWaveFileFormat::ReadStoredFormat(const std::string& path, LWaveFormat& format) {
    LFileHandle file;
    if (!file.Open(path, LFileHandle::Mode::Read))
        return false;
    uint8_t block[kStoredFormatBytes];
    if (file.ReadAt(0, block, sizeof block) < sizeof block)
        return false;
    // Parsed into a local first, so a rejected block leaves the caller's default whole.
    LWaveFormat stored;
    if (!LWaveFormat::FromBytes(block, sizeof block, stored))
        return false;
    format = stored;
    return true;
}

bool LWaveFileFormat::WriteStoredFormat(const std::string& path, const LWaveFormat& format) {
    // A longer block would be cut by the resize below, so it is refused before any file is made.
    if (format.ByteSize() > kStoredFormatBytes)
        return false;
    std::vector<uint8_t> block = format.ToBytes();
    block.resize(kStoredFormatBytes, 0);
    // Beside the target, so the rename stays in one folder; the process id keeps two processes off
    // the same temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        LFileHandle file;
        if (!file.Open(temporary, LFileHandle::Mode::CreateAlways) ||
            !file.WriteAt(0, block.data(), block.size())) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool LWaveFileFormat::TestSupportedRecord(const LWaveFormat& format) {
    if (format.channels < 1 || format.channels > 2 || format.samplesPerSec < 1)
        return false;
    if (format.formatTag == kWaveFormatPcm)
        return format.bitsPerSample >= 1 && format.bitsPerSample <= 32;
    return LWaveCodecTable::OpenEncoder(format) != nullptr;
}

LWaveFormat LWaveFileFormat::ChooserStartFormat(const std::string& storedPath, int32_t sampleRate,
                                                uint8_t channels) {
    LWaveFormat format =
        LWaveFormat::Pcm(sampleRate > 0 ? static_cast<uint32_t>(sampleRate) : 44100,
                         channels > 0 ? channels : 2, 16);
    ReadStoredFormat(storedPath, format);
    if (format.formatTag == kWaveFormatPcm) {
        // Given values win and the bit depth stays: stored 48000 Hz mono 24-bit with arguments
        // 44100 and 0 gives 44100 Hz mono 24-bit.
        format = LWaveFormat::Pcm(sampleRate > 0 ? static_cast<uint32_t>(sampleRate)
                                                 : format.samplesPerSec,
                                  channels > 0 ? channels : format.channels, format.bitsPerSample);
    }
    return format;
}

LWaveFormat LWaveFileFormat::SaveFormat(const std::string& storedPath, int32_t sampleRate,
                                        uint8_t channels) {
    // Unlike in ChooserStartFormat, 0 is not replaced here, so pass a real rate and channel count.
    LWaveFormat format = LWaveFormat::Pcm(static_cast<uint32_t>(sampleRate), channels, 16);
    ReadStoredFormat(storedPath, format);
    return format;
}

} // namespace sonetto
