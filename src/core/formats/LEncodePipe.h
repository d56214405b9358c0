#pragma once
// The command lines of the outside encoders. Each builder turns the encoder's stored options, the
// document's rate and channel count and the output file into the argument vector of the encoder
// program (which reads 16-bit little-endian PCM on its standard input) and the rate and channel
// count that PCM must have; the pump converts the document to them. The arguments keep the order
// the encoders have always been given them in.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/LEncoderSettings.h"
#include "formats/LSoundFileTypes.h"

namespace sonetto {

struct LEncoderCommand {
    std::vector<std::string> arguments; // the program first
    int32_t sampleRate = 44100;         // of the PCM sent
    uint8_t channels = 1;
};

// "mp3el" (lame).
class LMP3EncodePipe {
public:
    static LEncoderCommand Command(const std::string& program, const std::string& output,
                                   const LMP3EncoderSettings& settings, uint8_t channels,
                                   int32_t sampleRate);
    // The rate the encoder is run at: the document's rate limited to 48000 and snapped to one of
    // the MPEG rates, 44100 for a high bit rate at a low document rate, at most 22050 for a low
    // bit rate.
    static int32_t EncoderRate(const LMP3EncoderSettings& settings, int32_t sampleRate);
};

// "oggenc" (oggenc of vorbis-tools).
class LOggEncodePipe {
public:
    static LEncoderCommand Command(const std::string& program, const std::string& output,
                                   const LOggEncoderSettings& settings, uint8_t channels,
                                   int32_t sampleRate);
};

// "flacenc" (flac). The file gets the stored rate and channel count, not the document's.
class LFlacEncodePipe {
public:
    static LEncoderCommand Command(const std::string& program, const std::string& output,
                                   const LFlacEncoderSettings& settings);
};

// "aacenc" (the program's adapter over ffmpeg), for ".aac" and ".m4a".
class LAACEncodePipe {
public:
    static LEncoderCommand Command(const std::string& program, const std::string& output,
                                   const LAACEncoderSettings& settings, uint8_t channels,
                                   int32_t sampleRate);
};

// True when the first bytes of an encoder's output begin as its format does: an ID3 tag or an MPEG
// frame sync for MP3, "OggS", "fLaC", an ADTS sync or an MP4 "ftyp" box for AAC/M4A. An encoder
// that exits with 0 but leaves nothing, or something else, has not written the file.
bool LEncoderOutputHasSignature(LSaveWriter writer, std::span<const uint8_t> head);

// What the output of a writer is called in messages ("an MP3 file").
std::string_view LEncoderOutputKind(LSaveWriter writer);

// The highest bit rate a Vorbis or AAC encoder is asked for: 4.5 bits per sample and channel, in
// kbps, truncated.
int32_t LEncoderBitRateCap(int channels, int32_t sampleRate);

} // namespace sonetto
