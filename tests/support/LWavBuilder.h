#pragma once
// Builds RIFF/WAVE files byte by byte, with any chunks in any order, for tests of the readers.

#include <cstdint>
#include <string>
#include <vector>

namespace sonetto::test {

class LWavBuilder {
public:
    // Appends a chunk with its pad byte when the body is odd (unless `pad` is false).
    LWavBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& body, bool pad = true);
    // Appends a chunk header with a declared size that need not match the body that follows.
    LWavBuilder& ChunkWithSize(const std::string& id, uint32_t declaredSize,
                               const std::vector<uint8_t>& body);
    // A "fmt " chunk: the 16 fixed bytes, then cbSize and its bytes when `withCbSize`. A negative
    // block alignment is derived from the channels and bits.
    LWavBuilder& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                     int blockAlign = -1, bool withCbSize = true,
                     const std::vector<uint8_t>& extra = {});
    LWavBuilder& Data(const std::vector<uint8_t>& bytes) { return Chunk("data", bytes); }

    // The whole file: "RIFF", size, "WAVE", the chunks. `riffSize` overrides the size field.
    std::vector<uint8_t> Build() const;
    std::vector<uint8_t> Build(uint32_t riffSize) const;

private:
    std::vector<uint8_t> m_body;
};

// Little-endian 16-bit samples as bytes.
std::vector<uint8_t> Le16Bytes(const std::vector<int16_t>& samples);

} // namespace sonetto::test
