#pragma once
// Dialogic (OKI) VOX files: headerless 4-bit ADPCM, two samples per byte, the first in the high
// nibble. Always mono. The source and sink are the raw codec 0 ("Dialogic ADPCM").

#include <cstdint>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "stream/LSoundSinkBase.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

// The coder state shared by decoding and encoding: the step index and the predictor (in the
// framework scale). A new coder starts at index 0 and predictor 0.
class LVOXCoder {
public:
    // Decodes one code and returns the sample (the predictor, which leaks 1/64 per sample).
    LSample Decode(int code);
    // Encodes one sample and tracks the decoder's state; returns the code.
    int Encode(LSample x);

    int32_t Index() const { return m_index; }
    int32_t Predictor() const { return m_predictor; }

private:
    int32_t m_index = 0;
    int32_t m_predictor = 0;
};

class LSRCVOX final : public LSoundSourceBase {
public:
    // State 4 when the file cannot be opened.
    LSRCVOX(const std::string& path, int32_t sampleRate);

    // Samples before 0 and beyond the file's end are silence; the coder runs over the others.
    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    // Twice the file's current size.
    int32_t GetEndSample() override;
    // The coder's index and predictor stay as they are (ADPCM cannot know them anywhere but by
    // decoding from the start); a nibble held from the last read is dropped, and a seek to an odd
    // sample holds the low nibble of its byte, so reading resumes at exactly that sample.
    void Seek(int32_t frame) override;

private:
    LFileHandle m_file;
    int32_t m_position = 0;
    LVOXCoder m_coder;
    bool m_pending = false; // the low nibble of m_pendingByte is the sample at m_position
    uint8_t m_pendingByte = 0;
    std::vector<uint8_t> m_buffer;
};

class LSNKVOX final : public LSoundSinkBase {
public:
    // Unusable (state bit 0) when the file cannot be created.
    LSNKVOX(const std::string& path, int32_t sampleRate);

    // Complete bytes go to the file; a trailing high nibble waits for the next call (and is
    // dropped if the sink is closed first).
    void Write(const LSample* buffer, int32_t frames) override;
    void Close() override { m_file.Close(); }

private:
    LFileHandle m_file;
    int64_t m_bytes = 0;
    LVOXCoder m_coder;
    bool m_pending = false;
    uint8_t m_pendingHigh = 0;
    std::vector<uint8_t> m_buffer;
};

} // namespace sonetto
