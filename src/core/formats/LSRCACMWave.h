#pragma once
// The reader of compressed WAV data: the file's blocks go through the codec table's decoder. The
// length is an estimate from the byte rate until decoding meets the real end.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/LFileHandle.h"
#include "formats/LWaveCodec.h"
#include "formats/LWaveFormat.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LSRCACMWave final : public LSoundSourceBase {
public:
    // `dataBytes` is the declared data size; 0xFFFFFFFF means the data runs to the end of the file,
    // and a size beyond the file is cut to it (the notices say so). State 5 when no codec of the
    // table decodes the format; state 3 when the table's codec for the tag refuses the block (a
    // damaged ADPCM or GSM header).
    LSRCACMWave(LFileHandle file, const LWaveFormat& format, int64_t dataStart, uint32_t dataBytes);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    // The true end once decoding has met it, otherwise the estimate from the bytes not yet decoded.
    int32_t GetEndSample() override;
    // Restarts the codec a little before the wanted frame and decodes up to it.
    void Seek(int32_t frame) override;

private:
    void ReadDecoded(LSample* out, int64_t frames);
    bool Refill(int64_t stillWanted);
    int64_t FramesOfBytes(int64_t bytes) const;
    int64_t BytesOfFrame(int64_t frame) const;

    LFileHandle m_file;
    std::unique_ptr<LWaveDecoder> m_decoder;
    int64_t m_dataStart;
    int64_t m_dataBytes = 0;
    int64_t m_bytesRead = 0; // data bytes taken from the file so far
    int64_t m_byteRate = 0;
    int64_t m_blockAlign = 1;
    int64_t m_framesPerBlock = 0; // 0: blocks vary, positions go by the byte rate
    size_t m_decodedCapacity = kBlockFrames;

    std::vector<uint8_t> m_input; // pending compressed bytes at the front
    size_t m_inputPending = 0;
    std::vector<LSample> m_decoded; // decoded frames not yet delivered
    size_t m_decodedOffset = 0;     // in frames
    size_t m_decodedFrames = 0;
    std::vector<LSample> m_scratch; // frames decoded and dropped while seeking

    int32_t m_position = 0;
    int64_t m_endPosition = -1; // -1 until decoding meets the end
};

} // namespace sonetto
