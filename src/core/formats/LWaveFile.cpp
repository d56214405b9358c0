#include "formats/LWaveFile.h"

#include "base/LByteOrder.h"
#include "base/LFileHandle.h"
#include "base/LTrace.h"
#include "formats/LRiffWalk.h"
#include "formats/LSNKACMFile.h"
#include "formats/LSNKPCMFile.h"
#include "formats/LSRCACMWave.h"
#include "formats/LSRCPCMFile.h"
#include "stream/LSPConvChannels.h"
#include "stream/LSRCNull.h"

namespace sonetto {

namespace {

// This also sizes the stack buffer that the fmt chunk is read into, so the length check in
// OpenSource must use the same limit.
constexpr uint32_t kMaxFmtBytes = 8192;
constexpr uint32_t kMaxSampleRate = 196000;
// The rate and channel converters handle mono and stereo; a file with more channels is read with
// all of them and mixed down to stereo right here, so nothing downstream sees another layout.
constexpr uint16_t kMaxChannels = 255;

LSoundSource Failed(uint8_t state) {
    return LSoundSource(new LSRCNull(state));
}

// The speaker layout of a WAVE_FORMAT_EXTENSIBLE block (valid bits, then the mask); 0 for any
// other block.
uint32_t ChannelMask(const LWaveFormat& format) {
    // The mask sits after the 2 bytes of valid bits, so the extra data needs at least 2 + 4 = 6
    // bytes.
    if (format.formatTag != kWaveFormatExtensible || format.extra.size() < 6)
        return 0;
    return LoadLE32(format.extra.data() + 2);
}

} // namespace

// Depths between the usual ones round up to whole bytes: 12 bits take 2 and 20 bits take 3.
// Anything above 24, even past 32, gives 4.
int LWaveFile::BytesPerSample(int bitsPerSample) {
    if (bitsPerSample <= 8)
        return 1;
    if (bitsPerSample <= 16)
        return 2;
    if (bitsPerSample <= 24)
        return 3;
    return 4;
}

LSoundSource LWaveFile::OpenSource(const std::string& path) {
    LFileHandle file;
    if (!file.Open(path, LFileHandle::Mode::Read))
        return Failed(kSourceOpenFailed);

    int64_t offset = 0;
    uint8_t header[8];
    // After a successful search `offset` is at the chunk's 8-byte header, so the chunk's content
    // starts at offset + 8.
    if (!LRiffFindWaveForm(file, offset) || !LRiffFindChunk(file, offset, "fmt ", header)) {
        LTRACE("LWaveFile::OpenSource %s: no WAVE form with a fmt chunk", path.c_str());
        return Failed(kSourceBadFormat);
    }
    const uint32_t fmtBytes = LoadLE32(header + 4);
    if (fmtBytes < 16 || fmtBytes > kMaxFmtBytes)
        return Failed(kSourceBadFormat);
    uint8_t block[kMaxFmtBytes];
    LWaveFormat format;
    if (file.ReadAt(offset + 8, block, fmtBytes) < fmtBytes ||
        !LWaveFormat::FromBytes(block, fmtBytes, format)) {
        LTRACE("LWaveFile::OpenSource %s: damaged fmt chunk", path.c_str());
        return Failed(kSourceBadFormat);
    }
    // RIFF chunks are padded to an even length: a 17-byte fmt chunk advances 8 + 17 + 1 = 26
    // bytes, the same as an 18-byte one. The data search starts from here, after the fmt chunk.
    offset += 8 + fmtBytes + (fmtBytes & 1);

    if (!LRiffFindChunk(file, offset, "data", header))
        return Failed(kSourceBadFormat);
    const uint32_t dataBytes = LoadLE32(header + 4);
    const int64_t dataStart = offset + 8;

    // This check must come before the casts below: the channel count is narrowed to 8 bits, where
    // 256 would turn into 0.
    if (format.channels < 1 || format.channels > kMaxChannels || format.samplesPerSec < 1 ||
        format.samplesPerSec > kMaxSampleRate) {
        LTRACE("LWaveFile::OpenSource %s: %u channels at %u Hz", path.c_str(), format.channels,
               format.samplesPerSec);
        return Failed(kSourceBadFormat);
    }
    const auto rate = static_cast<int32_t>(format.samplesPerSec);
    const auto channels = static_cast<uint8_t>(format.channels);

    LSoundSource source;
    if (format.formatTag != kWaveFormatPcm) {
        // Compressed data is read in units of blockAlign bytes, so 0 is refused here. The PCM
        // readers get no blockAlign, so the field is not checked for them.
        if (format.blockAlign == 0)
            return Failed(kSourceBadFormat);
        source = LSoundSource(new LSRCACMWave(std::move(file), format, dataStart, dataBytes));
    } else {
        switch (BytesPerSample(format.bitsPerSample)) {
        case 1:
            source = LSoundSource(
                new LSRCPCMFile8(std::move(file), dataStart, dataBytes, rate, channels));
            break;
        case 2:
            source = LSoundSource(
                new LSRCPCMFile16(std::move(file), dataStart, dataBytes, rate, channels));
            break;
        case 3:
            source = LSoundSource(
                new LSRCPCMFile24(std::move(file), dataStart, dataBytes, rate, channels));
            break;
        default:
            source = LSoundSource(
                new LSRCPCMFile32(std::move(file), dataStart, dataBytes, rate, channels));
            break;
        }
    }
    // A source that failed is returned as it is, so its own state reaches the caller without a
    // mixer around it.
    if (channels <= 2 || !source->IsOk())
        return source;
    return LSoundSource(new LSRCMixToStereo(source, ChannelMask(format)));
}

LSoundSink LWaveFile::OpenSink(const std::string& path, int32_t sampleRate, int32_t startFrame,
                               int bitsPerSample, uint8_t channels) {
    switch (BytesPerSample(bitsPerSample)) {
    case 1:
        return LSoundSink(new LSNKPCMFile8(path, sampleRate, startFrame, channels));
    case 2:
        return LSoundSink(new LSNKPCMFile16(path, sampleRate, startFrame, channels));
    case 3:
        return LSoundSink(new LSNKPCMFile24(path, sampleRate, startFrame, channels));
    default:
        return LSoundSink(new LSNKPCMFile32(path, sampleRate, startFrame, channels));
    }
}

// The channel count is capped at 255 before the cast so that it cannot wrap, and a start frame of
// 0 keeps nothing of an existing file.
LSoundSink LWaveFile::OpenSink(const std::string& path, const LWaveFormat& format) {
    if (format.formatTag == kWaveFormatPcm)
        return OpenSink(path, static_cast<int32_t>(format.samplesPerSec), 0, format.bitsPerSample,
                        static_cast<uint8_t>(std::min<uint16_t>(format.channels, 255)));
    return LSoundSink(new LSNKACMFile(path, format));
}

} // namespace sonetto
