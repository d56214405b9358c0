#pragma once
// The MP3 file reader: a sound source that decodes MPEG-1, MPEG-2 and MPEG-2.5 Layer III files
// with the program's own decoder (LMP3FrameDecoder).
//
// The length is known exactly when the first frame carries a VBR header with a frame count
// ("Xing", "Info" or "VBRI"); otherwise it is estimated from the average frame size of the first
// frames and re-estimated after every frame, and it becomes exact when the end is met. Seeking
// lands on the frame the average frame size predicts and decodes a few frames before it to
// rebuild the decoder's state.
//
// Gapless: when the "Xing"/"Info" frame carries an encoder tag (LAME's, or FFmpeg's in the same
// form, "Lavf"/"Lavc") with the encoder's delay and padding, and its frame count is believed, the
// source is the encoded signal itself: the delay and the decoder's own delay of 529 samples are
// left out at the start, the padding at the end, as mpg123 and ffmpeg do. Frame 0 of the source is
// then the first frame of the signal, and its length, reads and seeks all count from there. Files
// without such a tag decode as whole frames.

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
    // The decoded frames left out at the start (the encoder's and the decoder's delay); 0 without
    // an encoder tag.
    int64_t GetTrimStart() const { return m_trimStart; }

    // The decoder's own delay: the first output sample of the signal is this far into the
    // decoded stream (behind the encoder's delay).
    static constexpr int32_t kDecoderDelay = 529;

private:
    static constexpr int kWarmUpFrames = 4;
    static constexpr int kHeaderTries = 11;

    bool DecodeInitialHeader();
    // The encoder tag behind a "Xing"/"Info" header that starts at `xing` in the first frame's
    // body of `size` bytes: takes its delay and padding.
    void ReadEncoderTag(const uint8_t* body, int32_t size, int32_t xing);
    // Moves the stream (decoded frames, trim included) to frame p.
    void SeekStream(int64_t p);
    // The source's length: the stream's, less what is trimmed.
    int64_t Length() const;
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
    int64_t m_length = 0;    // of the stream; an estimate until the end is met, unless a VBR
                             // count gives it
    int64_t m_trimStart = 0; // stream frames before the source's frame 0
    int64_t m_signalEnd = INT64_MAX; // the stream position of the signal's end, when trimmed
    int32_t m_tagDelay = -1;         // the encoder tag's delay and padding; -1 without a tag
    int32_t m_tagPadding = 0;
    int64_t m_streamPos = 0; // the stream position decoding has reached
    bool m_ended = false;
    bool m_confirmNext = true; // the next header search starts at an arbitrary byte

    std::vector<LSample> m_frame; // one decoded frame
    int32_t m_frameNext = 0;      // the next unread frame in it
    int32_t m_frameHeld = 0;      // frames it holds
    uint8_t m_frameBytes[MP3Header::kMaxFrameBytes];
};

} // namespace sonetto
