/*
 * Writes a WAV file whose length is known only at the end. After Create and WaveFormatSet, the
 * first DataSet puts down a header with zero data bytes, later calls append, and Finish seeks back
 * to overwrite it with a header of the same size holding the totals. A failed write sets m_failed,
 * which makes further DataSet calls and Finish return false until Create starts a new file.
 */
#include "speech/LTTSAudioDest.h"

#include <algorithm>
#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

namespace {

// Little-endian fields written in place (the buffers are sized first).
void Store32(uint8_t* at, uint32_t v) {
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Store16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

LTTSAudioDest::~LTTSAudioDest() {
    // Only a writer that was never finished still has its file open here; its header keeps the
    // placeholder sizes.
    if (m_file)
        std::fclose(m_file);
}

std::vector<uint8_t> LTTSAudioDest::PcmFormat(uint32_t sampleRate, uint16_t channels,
                                              uint16_t bitsPerSample) {
    // One channel of 16 bits gives 2 bytes a frame, and at 22050 Hz a byte rate of 44100.
    const auto blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    std::vector<uint8_t> block(18, 0); // no extra bytes
    Store16(&block[0], 1);             // PCM
    Store16(&block[2], channels);
    Store32(&block[4], sampleRate);
    Store32(&block[8], sampleRate * blockAlign);
    Store16(&block[12], blockAlign);
    Store16(&block[14], bitsPerSample);
    return block;
}

bool LTTSAudioDest::Create(const std::string& path) {
    if (m_file)
        std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "w+b");
    m_dataBytes = 0;
    m_started = false;
    m_failed = m_file == nullptr;
    return m_file != nullptr;
}

bool LTTSAudioDest::WaveFormatSet(std::span<const uint8_t> block) {
    if (block.size() > kMaxFormatBytes) {
        LTRACE("LTTSAudioDest::::WaveFormatSet dWFEX.dwSize > 1024");
        return false;
    }
    if (block.size() < 16)
        return false;
    m_format.assign(block.begin(), block.end());
    // The block as stored is always 18 bytes or more: its size field counts the extra bytes.
    if (m_format.size() < 18)
        m_format.resize(18, 0);
    return true;
}

// Needs a stored format, which WaveFormatSet has brought to 18 bytes or more, or the subtraction
// would wrap. An 18-byte format gives a 46-byte header; with 44100 data bytes the RIFF size is 38
// + 44100 = 44138, the file's length less the first 8 bytes.
std::vector<uint8_t> LTTSAudioDest::Header() const {
    const size_t formatBytes = m_format.size();
    const auto extra = static_cast<uint32_t>(formatBytes - 18);
    std::vector<uint8_t> header(28 + formatBytes, 0);
    std::memcpy(&header[0], "RIFF", 4);
    Store32(&header[4], static_cast<uint32_t>(38 + extra + m_dataBytes));
    std::memcpy(&header[8], "WAVEfmt ", 8);
    Store32(&header[16], 18 + extra);
    std::copy(m_format.begin(), m_format.end(), header.begin() + 20);
    // Overwrites the block's own size field with the number of extra bytes really held.
    Store16(&header[20 + 16], static_cast<uint16_t>(extra));
    std::memcpy(&header[20 + formatBytes], "data", 4);
    Store32(&header[24 + formatBytes], static_cast<uint32_t>(m_dataBytes));
    return header;
}

bool LTTSAudioDest::DataSet(const void* bytes, size_t count) {
    if (m_format.empty()) {
        LTRACE("LTTSAudioDest::DataSet called before wave format set!");
        return false;
    }
    if (!m_file || m_failed)
        return false;
    if (!m_started) {
        const std::vector<uint8_t> placeholder = Header();
        if (std::fwrite(placeholder.data(), 1, placeholder.size(), m_file) != placeholder.size())
            m_failed = true;
        m_started = true;
    }
    // A WAV file's sizes are 32-bit; more data would make a header that lies.
    if (m_dataBytes + count > 0xFFFFFFFFull - 38 - m_format.size())
        m_failed = true;
    if (!m_failed && count > 0 && std::fwrite(bytes, 1, count, m_file) != count)
        m_failed = true;
    if (!m_failed)
        m_dataBytes += count;
    return !m_failed;
}

bool LTTSAudioDest::Finish() {
    if (!m_file)
        return false;
    bool ok = !m_failed;
    if (ok && m_dataBytes > 0) {
        const std::vector<uint8_t> header = Header();
        ok = std::fseek(m_file, 0, SEEK_SET) == 0 &&
             std::fwrite(header.data(), 1, header.size(), m_file) == header.size();
    }
    // fclose stands first so that it runs even after a failure; it also flushes buffered data, so
    // a full disk may show only here.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

} // namespace sonetto
