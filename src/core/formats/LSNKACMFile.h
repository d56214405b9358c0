#pragma once
// The writer of compressed WAV files: 16-bit PCM goes through the codec table's encoder for the
// target format block, which the header carries whole.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "formats/LWaveCodec.h"
#include "formats/LWaveFormat.h"
#include "stream/LSoundSinkBase.h"

namespace sonetto {

class LSNKACMFile final : public LSoundSinkBase {
public:
    // Unusable (state bit 0) when the file cannot be created or no codec encodes the format.
    LSNKACMFile(const std::string& path, const LWaveFormat& format);
    // Flushes the codec's last partial block and patches the header sizes.
    ~LSNKACMFile() override { Close(); }

    void Write(const LSample* buffer, int32_t frames) override;
    void Close() override;

private:
    void Append(const uint8_t* bytes, size_t count);
    void WriteHeader(uint32_t dataBytes, uint32_t riffBytes);
    size_t Encode(bool end);

    LFileHandle m_file;
    LWaveFormat m_format;
    std::unique_ptr<LWaveEncoder> m_encoder;
    std::vector<int16_t> m_input; // pending 16-bit frames at the front
    size_t m_inputFrames = 0;
    std::vector<uint8_t> m_output;
    int64_t m_headerBytes = 0;
    int64_t m_dataBytes = 0;
};

} // namespace sonetto
