#include "speech/LTTSAudioDest.h"

#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

LTTSAudioDest::~LTTSAudioDest() {
    if (m_file)
        std::fclose(m_file);
}

std::vector<uint8_t> LTTSAudioDest::PcmFormat(uint32_t sampleRate, uint16_t channels,
                                              uint16_t bitsPerSample) {
    const auto blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    std::vector<uint8_t> block;
    Put16(block, 1); // PCM
    Put16(block, channels);
    Put32(block, sampleRate);
    Put32(block, sampleRate * blockAlign);
    Put16(block, blockAlign);
    Put16(block, bitsPerSample);
    Put16(block, 0); // no extra bytes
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

std::vector<uint8_t> LTTSAudioDest::Header() const {
    const auto extra = static_cast<uint32_t>(m_format.size() - 18);
    std::vector<uint8_t> header;
    PutTag(header, "RIFF");
    Put32(header, static_cast<uint32_t>(38 + extra + m_dataBytes));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, 18 + extra);
    std::vector<uint8_t> format = m_format;
    format[16] = static_cast<uint8_t>(extra);
    format[17] = static_cast<uint8_t>(extra >> 8);
    header.insert(header.end(), format.begin(), format.end());
    PutTag(header, "data");
    Put32(header, static_cast<uint32_t>(m_dataBytes));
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
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

} // namespace sonetto
