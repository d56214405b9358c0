/*
 * Collects chunks in call order and puts the RIFF header in front of them on Build, which leaves
 * the builder unchanged. Fmt and Data go through Chunk, which goes through ChunkWithSize. Declared
 * sizes are not checked against the contents, so damaged files can be made too.
 */
#include "support/LWavBuilder.h"

namespace sonetto::test {

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// A short id is filled with spaces and a long one cut, so the field stays 4 bytes.
void PutId(std::vector<uint8_t>& out, const std::string& id) {
    for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(i < id.size() ? id[i] : ' '));
}
} // namespace

LWavBuilder& LWavBuilder::Chunk(const std::string& id, const std::vector<uint8_t>& body, bool pad) {
    // The declared size leaves out the pad byte: a 3-byte body declares 3 and takes 4.
    ChunkWithSize(id, static_cast<uint32_t>(body.size()), body);
    if (pad && body.size() % 2)
        m_body.push_back(0);
    return *this;
}

LWavBuilder& LWavBuilder::ChunkWithSize(const std::string& id, uint32_t declaredSize,
                                        const std::vector<uint8_t>& body) {
    PutId(m_body, id);
    Put32(m_body, declaredSize);
    m_body.insert(m_body.end(), body.begin(), body.end());
    return *this;
}

LWavBuilder& LWavBuilder::Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                              int blockAlign, bool withCbSize, const std::vector<uint8_t>& extra) {
    // Bits are rounded up to whole bytes: 16-bit stereo gives 2 * 2 = 4, 4-bit mono gives 1.
    if (blockAlign < 0)
        blockAlign = channels * ((bits + 7) / 8);
    std::vector<uint8_t> body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * static_cast<uint32_t>(blockAlign));
    Put16(body, static_cast<uint16_t>(blockAlign));
    Put16(body, bits);
    if (withCbSize) {
        // Written even when extra is empty, so the default body has 18 bytes, not 16.
        Put16(body, static_cast<uint16_t>(extra.size()));
        body.insert(body.end(), extra.begin(), extra.end());
    }
    return Chunk("fmt ", body);
}

std::vector<uint8_t> LWavBuilder::Build() const {
    // The 4 counts "WAVE"; the id and the size field itself are left out, so the file is 8 bytes
    // longer than this.
    return Build(static_cast<uint32_t>(4 + m_body.size()));
}

std::vector<uint8_t> LWavBuilder::Build(uint32_t riffSize) const {
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, riffSize);
    PutId(out, "WAVE");
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

std::vector<uint8_t> Le16Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace sonetto::test
