/*
 * Sets up the raw-data source over a WAV data chunk, settling its length from the declared size
 * and the file's real size, and converts samples by width.
 */
#include "formats/LSRCPCMFile.h"

#include <algorithm>

#include "formats/LPCMSampleCodec.h"

namespace sonetto {

LSRCPCMFileBase::LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes,
                                 int32_t sampleRate, uint8_t channels, int bytesPerSample)
    : LRawFileDataSoundSourceBase(std::move(file), dataStart, 0, sampleRate, channels,
                                  static_cast<size_t>(bytesPerSample), FullScale),
      m_bytesPerSample(bytesPerSample) {
    if (dataBytes == 0xFFFFFFFFu || dataBytes == 0) {
        SetLength(kToEndOfFile);
        return;
    }
    const int64_t held = std::max<int64_t>(File().Size() - dataStart, 0);
    if (int64_t{dataBytes} > held)
        Notices().shorterThanHeader = true;
    // The division drops a trailing part frame: 1000 bytes declared, 603 held and 4 per frame give
    // 150 frames.
    SetLength(std::min<int64_t>(dataBytes, held) / BytesPerFrame());
}

void LSRCPCMFileBase::Convert(const uint8_t* in, LSample* out, size_t count) {
    DecodePCMSamples(m_bytesPerSample, in, out, count);
}

} // namespace sonetto
