#pragma once
// The MP3 file reader: a sound source that decodes MPEG-1, MPEG-2 and MPEG-2.5 Layer III files
// with the program's own decoder (LMP3FrameDecoder).
//
// The length is known exactly when the first frame carries a VBR header with a frame count
// ("Xing", "Info" or "VBRI"); otherwise it is estimated from the average frame size of the first
// frames and re-estimated after every frame, and it becomes exact when the end is met. Seeking
// lands on the frame the average frame size predicts and decodes a few frames before it to
// rebuild the decoder's state.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/LMP3FileInput.h"
#include "formats/LMP3FrameDecoder.h"
#include "formats/MP3Header.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LMP3Source : public LSoundSourceBase {
public:
    // State 4 when the file cannot be opened, 3 when no Layer III frame is found near its start.
    explicit LMP3Source(const std::string& fileName);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override;
    int32_t GetEndSample() override;
    void Seek(int32_t frame) override;

    // The frame count of the VBR header, 0 when there is none (or it cannot be true).
    int64_t GetVbrFrameCount() const { return m_vbrFrames; }
    double GetAverageFrameBytes() const { return m_averageFrameBytes; }
    int32_t GetSamplesPerFrame() const { return m_samplesPerFrame; }
    // Where the first audio frame starts in the file (after a leading tag or the VBR header frame).
    int64_t GetAudioStart() const { return m_audioStart; }

private:
    static constexpr int kWarmUpFrames = 4;
    static constexpr int kHeaderTries = 11;

    bool DecodeInitialHeader();
    // Finds the next frame of the stream (skipping frames of another format); false at the end.
    bool DecodeHeader(MP3Header& header);
    // Decodes the next frame into `out`. Frames whose reservoir data is missing are skipped, or,
    // while warming up after a seek, passed over as if decoded. False at the end of the stream.
    bool DecodeFrame(LSample* out, bool warmingUp = false);
    void EstimateLength();

    LMP3FileInput m_input;
    LMP3FrameDecoder m_decoder;
    MP3Header m_reference;
    int64_t m_dataSize = 0;
    int64_t m_audioStart = 0;
    int64_t m_vbrFrames = 0;
    double m_averageFrameBytes = 1.0;
    int32_t m_samplesPerFrame = 1152;

    int64_t m_position = 0;  // frames delivered (may be negative or past the length)
    int64_t m_length = 0;    // an estimate until the end is met, unless a VBR count gives it
    int64_t m_streamPos = 0; // the stream position decoding has reached
    bool m_ended = false;
    bool m_confirmNext = true; // the next header search starts at an arbitrary byte

    std::vector<LSample> m_frame; // one decoded frame
    int32_t m_frameNext = 0;      // the next unread frame in it
    int32_t m_frameHeld = 0;      // frames it holds
    uint8_t m_frameBytes[MP3Header::kMaxFrameBytes];
};

} // namespace sonetto
