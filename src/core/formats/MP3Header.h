#pragma once
// The 4-byte header that starts every MPEG audio frame, as far as Layer III decoding needs it.

#include <cstdint>

namespace sonetto {

class LMP3FileInput;

struct MP3Header {
    uint8_t version = 0;    // 0 = MPEG-1, 1 = MPEG-2, 2 = MPEG-2.5
    uint8_t protection = 1; // 1 = no CRC follows the header
    int32_t bitRate = 0;    // bits per second
    uint8_t sampleRateIndex = 0;
    uint8_t padding = 0;
    uint8_t mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    uint8_t modeExtension = 0;
    uint8_t raw[4] = {}; // the header bytes as read

    static constexpr int32_t kMaxFrameBytes =
        1441; // 320 kbps at 32 kHz, or 160 kbps at 8 kHz, padded

    // Takes the header from 4 bytes; false (and the record unchanged) unless they hold the sync
    // word, a known version, Layer III, a bit rate other than free format and a known sampling
    // frequency.
    bool Decode(const uint8_t* bytes);

    // Searches the input for the next header from its read position: a window of 4 bytes moves on
    // one byte at a time until it holds a header, for at most 65535 moves; false at the end of the
    // data or when the search gives up. The 4 header bytes are consumed, the CRC (if any) is not.
    // With `confirm`, a header is taken only when another one with the same version and sampling
    // frequency follows it where its frame ends (or the data ends there), so that a sync pattern
    // inside audio data or a tag is not mistaken for a frame after a jump into the middle of a
    // file.
    bool ReadHeader(LMP3FileInput& input, bool confirm = false);

    int32_t SampleRate() const;
    int32_t FrameBytes() const; // the whole frame, header included
    int32_t CrcBytes() const { return protection ? 0 : 2; }
    int32_t SideInfoBytes() const;
    int32_t SamplesPerFrame() const { return version == 0 ? 1152 : 576; }
    int32_t Granules() const { return version == 0 ? 2 : 1; }
    uint8_t Channels() const { return mode == 3 ? 1 : 2; }
    // Version, sampling frequency and mono-ness agree: frames of the same stream.
    bool SameStream(const MP3Header& other) const;
    // The smallest frame this version and sampling frequency allow, in bytes.
    int32_t MinFrameBytes() const;
};

} // namespace sonetto
