#pragma once
// Writers of uncompressed PCM WAV files, one per sample width. The 46-byte header carries unknown
// sizes (0xFFFFFFFF) while the file is written, so it can be opened as it grows (recording); the
// destructor patches in the real sizes.

#include <cstdint>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "stream/LSoundSinkBase.h"

namespace sonetto {

class LSNKPCMFileBase : public LSoundSinkBase {
public:
    static constexpr int64_t kHeaderBytes = 46;

    // Opens (or creates) `path`. With `startFrame` > 0 the frames already in the file before it
    // are kept and writing resumes there; when the file holds fewer frames, writing resumes at its
    // end and the frame count is what the file really holds.
    LSNKPCMFileBase(const std::string& path, int32_t sampleRate, int32_t startFrame,
                    int bytesPerSample, uint8_t channels);
    ~LSNKPCMFileBase() override { Close(); }

    void Write(const LSample* buffer, int32_t frames) override;
    // Writes the frames held, patches the header sizes and closes the file.
    void Close() override;
    // Only backwards (or to the current frame): the file is cut there. A seek beyond the frames
    // written is ignored.
    void Seek(int32_t frame) override;
    // Writes out the frames held in memory, so a reader of the growing file sees them.
    void Flush();

private:
    void WriteHeader(uint32_t dataBytes, uint32_t riffBytes);
    int64_t FrameOffset(int64_t frame) const { return kHeaderBytes + frame * m_bytesPerFrame; }

    LFileHandle m_file;
    int m_bytesPerSample;
    uint32_t m_bytesPerFrame;
    // Encoded frames not yet in the file: writing in large pieces halves the system time of a
    // save, and at most a quarter megabyte waits here.
    std::vector<uint8_t> m_pending;
    size_t m_pendingBytes = 0;
    int32_t m_fileFrames = 0; // frames already in the file
};

// The writer for one sample width.
template <int Bytes> class LSNKPCMFile final : public LSNKPCMFileBase {
public:
    LSNKPCMFile(const std::string& path, int32_t sampleRate, int32_t startFrame, uint8_t channels)
        : LSNKPCMFileBase(path, sampleRate, startFrame, Bytes, channels) {}
};

using LSNKPCMFile8 = LSNKPCMFile<1>;
using LSNKPCMFile16 = LSNKPCMFile<2>;
using LSNKPCMFile24 = LSNKPCMFile<3>;
using LSNKPCMFile32 = LSNKPCMFile<4>;

} // namespace sonetto
