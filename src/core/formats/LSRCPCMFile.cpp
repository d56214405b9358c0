#include "formats/LSRCPCMFile.h"

#include <algorithm>

#include "formats/LPCMSampleCodec.h"

namespace sonetto {

LSRCPCMFileBase::LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes,
                                 int32_t sampleRate, uint8_t channels, int bytesPerSample)
    : LRawFileDataSoundSourceBase(std::move(file), dataStart, 0, sampleRate, channels,
                                  static_cast<size_t>(bytesPerSample), FullScale),
      m_bytesPerSample(bytesPerSample) {
    SetLength(LengthOf(File(), dataStart, dataBytes, BytesPerFrame()));
}

int64_t LSRCPCMFileBase::LengthOf(const LFileHandle& file, int64_t dataStart, uint32_t dataBytes,
                                  int64_t bytesPerFrame) {
    uint64_t bytes = dataBytes;
    if (dataBytes == 0xFFFFFFFFu) {
        const int64_t size = file.Size();
        bytes = size > dataStart ? static_cast<uint64_t>(size - dataStart) : 0;
    }
    return static_cast<int64_t>(
        std::min<uint64_t>(bytes / static_cast<uint64_t>(bytesPerFrame), 0xFFFFFFFFu));
}

void LSRCPCMFileBase::Convert(const uint8_t* in, LSample* out, size_t count) {
    DecodePCMSamples(m_bytesPerSample, in, out, count);
}

} // namespace sonetto
