#pragma once
// Readers of uncompressed PCM data in a WAV file, one per sample width.

#include <cstdint>
#include <vector>

#include "base/LFileHandle.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LSRCPCMFileBase : public LSoundSourceBase {
public:
    // `file` is positioned logically at `dataStart`; `dataBytes` is the declared data size, where
    // 0xFFFFFFFF means the data runs to the end of the file (a file still being written).
    LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes, int32_t sampleRate,
                    uint8_t channels, int bytesPerSample);

    // Frames before 0 and beyond the length read as silence; so does any part the file does not
    // hold (a declared size larger than the file, or a read error).
    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override;
    // Any position is accepted; a negative one yields silence until frame 0 is reached.
    void Seek(int32_t frame) override { m_position = frame; }

private:
    void ReadBlock(LSample* out, int32_t frames);

    LFileHandle m_file;
    int64_t m_dataStart;
    int32_t m_position = 0;
    uint32_t m_length;
    int m_bytesPerSample;
    uint32_t m_bytesPerFrame;
    std::vector<uint8_t> m_buffer;
};

// The reader for one sample width.
template <int Bytes> class LSRCPCMFile final : public LSRCPCMFileBase {
public:
    LSRCPCMFile(LFileHandle file, int64_t dataStart, uint32_t dataBytes, int32_t sampleRate,
                uint8_t channels)
        : LSRCPCMFileBase(std::move(file), dataStart, dataBytes, sampleRate, channels, Bytes) {}
};

using LSRCPCMFile8 = LSRCPCMFile<1>;
using LSRCPCMFile16 = LSRCPCMFile<2>;
using LSRCPCMFile24 = LSRCPCMFile<3>;
using LSRCPCMFile32 = LSRCPCMFile<4>;

} // namespace sonetto
