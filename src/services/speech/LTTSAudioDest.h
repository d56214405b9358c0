#pragma once
// The WAV writer the speech engine renders into: the engine sets its wave format, then hands over
// data; the data follow a placeholder RIFF header, which Finish rewrites once the sizes are known
// (an 18-byte format block plus the block's extra bytes). A writer that got no data leaves its
// file without a header rewrite; the caller decides whether to keep it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace sonetto {

class LTTSAudioDest {
public:
    // The largest format block accepted.
    static constexpr size_t kMaxFormatBytes = 1024;

    LTTSAudioDest() = default;
    ~LTTSAudioDest();
    LTTSAudioDest(const LTTSAudioDest&) = delete;
    LTTSAudioDest& operator=(const LTTSAudioDest&) = delete;

    // Creates (or replaces) the file; false when it cannot.
    bool Create(const std::string& path);
    // Takes the engine's format block (a WAVEFORMATEX: 18 bytes and its extra bytes); writes
    // nothing yet. Blocks over kMaxFormatBytes or under 16 bytes are refused
    // ("LTTSAudioDest::::WaveFormatSet dWFEX.dwSize > 1024").
    bool WaveFormatSet(std::span<const uint8_t> block);
    const std::vector<uint8_t>& WaveFormatGet() const { return m_format; }
    // Appends data; fails before a format is set ("LTTSAudioDest::DataSet called before wave
    // format set!") and when the file cannot be written.
    bool DataSet(const void* bytes, size_t count);
    uint64_t BytesWritten() const { return m_dataBytes; }
    // Rewrites the header when data were written, and closes the file; false when writing failed.
    bool Finish();

    // A PCM format block: block align = channels x bits / 8, byte rate = rate x block align.
    static std::vector<uint8_t> PcmFormat(uint32_t sampleRate, uint16_t channels,
                                          uint16_t bitsPerSample);

private:
    std::vector<uint8_t> Header() const;

    FILE* m_file = nullptr;
    std::vector<uint8_t> m_format;
    uint64_t m_dataBytes = 0;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace sonetto
