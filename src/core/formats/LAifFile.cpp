#include "formats/LAifFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/LByteOrder.h"
#include "base/LTrace.h"
#include "formats/LRawFileData.h"
#include "stream/LSRCNull.h"

namespace sonetto {

namespace {

constexpr uint32_t kMaxSampleRate = 196000;
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

LSoundSource Failed(uint8_t state) {
    return LSoundSource(new LSRCNull(state));
}

// Finds the chunk `id` among the chunks from `offset` on; on success `offset` is its body and
// `size` its stated size. Sizes beyond a signed 32-bit count are damage.
bool FindChunk(const LFileHandle& file, int64_t offset, const char* id, int64_t& body,
               uint32_t& size) {
    for (;;) {
        uint8_t header[8];
        if (file.ReadAt(offset, header, 8) < 8)
            return false;
        size = LoadBE32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            body = offset + 8;
            return true;
        }
        if (size >= 0x7FFFFFFFu)
            return false;
        offset += 8 + int64_t{size} + (size & 1);
    }
}

} // namespace

uint32_t LAifFile::DecodeRate(const uint8_t* extended) {
    // The value is the 64-bit mantissa (integer bit on top) times 2^(exponent - 0x3FFF - 63). A
    // whole rate of 2 or more within 32 bits has the exponent 0x4000 + x with x 0..30, and is the
    // mantissa's top 32 bits shifted down by 30 - x; any other exponent would shift by a negative
    // or oversized amount.
    const uint16_t exponent = LoadBE16(extended);
    if ((exponent & 0xFF00) != 0x4000 || (exponent & 0xFF) > 30)
        return 0;
    const int shift = 30 - (exponent & 0xFF);
    const uint32_t mantissa = LoadBE32(extended + 2);
    uint64_t rate = mantissa >> shift;
    if (shift > 0 && ((mantissa >> (shift - 1)) & 1))
        ++rate;
    return static_cast<uint32_t>(std::min<uint64_t>(rate, 0xFFFFFFFFu));
}

void LAifFile::EncodeRate(uint32_t rate, uint8_t* extended) {
    std::memset(extended, 0, 10);
    if (rate == 0)
        return;
    const int top = 31 - std::countl_zero(rate);
    extended[0] = 0x40;
    extended[1] = static_cast<uint8_t>(top - 1);
    StoreBE32(extended + 2, rate << (31 - top));
}

LSoundSource LAifFile::OpenSource(const std::string& path) {
    LFileHandle file(path, LFileHandle::Mode::Read);
    uint8_t form[12];
    if (file.ReadAt(0, form, 12) < 12)
        return Failed(file.IsOpen() ? kSourceBadFormat : kSourceOpenFailed);
    if (std::memcmp(form, "FORM", 4) != 0)
        return Failed(kSourceBadFormat);
    // AIFF-C ("sowt", float, compressed) is a file of its own kind that this reader does not
    // decode: refused as not supported, which it is, rather than as damaged.
    if (std::memcmp(form + 8, "AIFC", 4) == 0)
        return Failed(kSourceCodecFailed);
    if (std::memcmp(form + 8, "AIFF", 4) != 0)
        return Failed(kSourceBadFormat);

    int64_t comm = 0, ssnd = 0;
    uint32_t commSize = 0, ssndSize = 0;
    uint8_t common[18];
    // The chunks may come in any order, so both searches start at the first chunk.
    if (!FindChunk(file, 12, "COMM", comm, commSize) || commSize < 18 ||
        file.ReadAt(comm, common, 18) < 18 || !FindChunk(file, 12, "SSND", ssnd, ssndSize)) {
        LTRACE("LAifFile::OpenSource %s: no COMM or SSND chunk", path.c_str());
        return Failed(kSourceBadFormat);
    }
    const uint8_t channels = common[1];
    const uint16_t bits = LoadBE16(common + 6);
    const uint32_t rate = DecodeRate(common + 8);
    if (channels < 1 || channels > 2 || rate < 1 || rate > kMaxSampleRate || bits == 0) {
        LTRACE("LAifFile::OpenSource %s: %u channels, %u bits, rate %u", path.c_str(), channels,
               bits, rate);
        return Failed(kSourceBadFormat);
    }
    if (bits > 16)
        return Failed(kSourceCodecFailed);
    const LRawSampleCodec* codec = LRawSampleCodec::Find(bits <= 8 ? kRawPcm8Signed : kRawPcm16BE);
    const int64_t dataStart = ssnd + 8; // after the offset and block-size fields
    const int64_t fileSize = file.Size();
    if (dataStart > fileSize)
        return Failed(kSourceBadFormat);
    // A size still unknown (a file being written) reads to the end; a stated size beyond the file
    // is cut to what the file holds.
    int64_t length = LRawFileDataSoundSourceBase::kToEndOfFile;
    if (ssndSize != kUnknownSize) {
        const int64_t bytes = ssndSize < 8 ? 0 : int64_t{ssndSize} - 8;
        length = std::min(bytes, fileSize - dataStart) /
                 static_cast<int64_t>(codec->bytesPerSample * channels);
    }
    return LSoundSource(new LRawFileDataSoundSource(*codec, std::move(file), dataStart, length,
                                                    static_cast<int32_t>(rate), channels));
}

LSoundSink LAifFile::OpenSink(const std::string& path, int32_t sampleRate, uint8_t channels) {
    auto header = [sampleRate](LRawFileDataSoundSinkBase& sink, bool final) -> size_t {
        const int64_t data = sink.DataBytes();
        const auto clamp32 = [](int64_t v) {
            return static_cast<uint32_t>(std::min<int64_t>(v, kUnknownSize - 1));
        };
        std::vector<uint8_t> bytes(kHeaderBytes, 0);
        std::memcpy(&bytes[0], "FORM", 4);
        StoreBE32(&bytes[4], clamp32(46 + data));
        std::memcpy(&bytes[8], "AIFFCOMM", 8);
        StoreBE32(&bytes[16], 18);
        StoreBE16(&bytes[20], sink.GetChannels());
        StoreBE32(&bytes[22], static_cast<uint32_t>(sink.GetPosition()));
        StoreBE16(&bytes[26], 16);
        EncodeRate(static_cast<uint32_t>(sampleRate), &bytes[28]);
        std::memcpy(&bytes[38], "SSND", 4);
        StoreBE32(&bytes[42], final ? clamp32(data + 8) : kUnknownSize);
        sink.WriteHeaderBytes(bytes);
        return kHeaderBytes;
    };
    return LSoundSink(new LRawFileDataSoundSink(*LRawSampleCodec::Find(kRawPcm16BE), path,
                                                sampleRate, channels, header));
}

} // namespace sonetto
