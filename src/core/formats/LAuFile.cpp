/*
 * Reads and writes sounds whose fixed 24-byte header holds big-endian fields. OpenSource checks
 * that header against the file's real size, picks a sample codec from the encoding number and
 * hands the open file to a raw-data source that counts in frames. Failures come back as a null
 * source carrying a state, not as an empty result. OpenSink leaves the samples to a raw-data sink
 * and supplies only a callback that builds the header from the sink's current byte count.
 */
#include "formats/LAuFile.h"

#include <algorithm>
#include <cstring>

#include "base/LByteOrder.h"
#include "base/LTrace.h"
#include "formats/LRawFileData.h"
#include "stream/LSRCNull.h"

namespace sonetto {

namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
// The rates and channel counts a WAV file may have are the ones the framework takes anywhere.
constexpr uint32_t kMaxSampleRate = 196000;
constexpr uint32_t kMaxChannels = 2;

LSoundSource Failed(uint8_t state) {
    return LSoundSource(new LSRCNull(state));
}

// An encoding not listed gives kRawCodecCount, which stands for no codec; OpenSource counts on
// Find returning null for it.
uint8_t CodecOfEncoding(uint32_t encoding) {
    switch (encoding) {
    case 1:
        return kRawMuLaw;
    case 2:
        return kRawPcm8Signed;
    case 3:
        return kRawPcm16BE;
    case 27:
        return kRawALaw;
    default:
        return kRawCodecCount;
    }
}

} // namespace

LSoundSource LAuFile::OpenSource(const std::string& path) {
    LFileHandle file(path, LFileHandle::Mode::Read);
    uint8_t header[kHeaderBytes];
    if (file.ReadAt(0, header, kHeaderBytes) < kHeaderBytes)
        return Failed(file.IsOpen() ? kSourceBadFormat : kSourceOpenFailed);
    if (std::memcmp(header, ".snd", 4) != 0)
        return Failed(kSourceBadFormat);
    const uint32_t offset = LoadBE32(header + 4);
    const uint32_t size = LoadBE32(header + 8);
    const uint32_t encoding = LoadBE32(header + 12);
    const uint32_t rate = LoadBE32(header + 16);
    const uint32_t channels = LoadBE32(header + 20);
    const int64_t fileSize = file.Size();
    // An offset inside the header would read the header as samples: the samples start after it.
    const int64_t dataStart = std::max<int64_t>(offset, kHeaderBytes);
    // Samples starting exactly at the file's end are accepted as an empty sound. These limits also
    // keep frameBytes above zero and make the later casts of rate and channels lossless.
    if (dataStart > fileSize || rate < 1 || rate > kMaxSampleRate || channels < 1 ||
        channels > kMaxChannels) {
        LTRACE("LAuFile::OpenSource %s: offset %u, %u Hz, %u channels", path.c_str(), offset, rate,
               channels);
        return Failed(kSourceBadFormat);
    }
    const LRawSampleCodec* codec = LRawSampleCodec::Find(CodecOfEncoding(encoding));
    if (!codec) {
        LTRACE("LAuFile::OpenSource %s: encoding %u", path.c_str(), encoding);
        return Failed(kSourceCodecFailed);
    }
    // A stated size beyond the file is cut to what the file holds.
    int64_t length = LRawFileDataSoundSourceBase::kToEndOfFile;
    if (size != kUnknownSize) {
        const int64_t frameBytes = static_cast<int64_t>(codec->bytesPerSample * channels);
        // Whole frames only: with 1002 bytes present, a stated size of 5000 and 16-bit stereo (4
        // bytes a frame), this gives 250 frames and drops the last 2 bytes.
        length = std::min<int64_t>(size, fileSize - dataStart) / frameBytes;
    }
    return LSoundSource(new LRawFileDataSoundSource(*codec, std::move(file), dataStart, length,
                                                    static_cast<int32_t>(rate),
                                                    static_cast<uint8_t>(channels)));
}

LSoundSink LAuFile::OpenSink(const std::string& path, int32_t sampleRate, uint8_t channels) {
    auto header = [sampleRate](LRawFileDataSoundSinkBase& sink, bool final) -> size_t {
        std::vector<uint8_t> bytes(kHeaderBytes);
        std::memcpy(bytes.data(), ".snd", 4);
        StoreBE32(&bytes[4], kHeaderBytes);
        const int64_t data = sink.DataBytes();
        // Until the final call the size stays unknown, so OpenSource reads an unfinished file to
        // its end. The cap at 0xFFFFFFFE keeps a huge final size from wrapping or passing for
        // unknown.
        StoreBE32(&bytes[8], final
                                 ? static_cast<uint32_t>(std::min<int64_t>(data, kUnknownSize - 1))
                                 : kUnknownSize);
        // Must agree with the kRawPcm16BE codec given to the sink below; CodecOfEncoding maps 3
        // back to it.
        StoreBE32(&bytes[12], 3);
        StoreBE32(&bytes[16], static_cast<uint32_t>(sampleRate));
        StoreBE32(&bytes[20], sink.GetChannels());
        sink.WriteHeaderBytes(bytes);
        return kHeaderBytes;
    };
    return LSoundSink(new LRawFileDataSoundSink(*LRawSampleCodec::Find(kRawPcm16BE), path,
                                                sampleRate, channels, header));
}

} // namespace sonetto
