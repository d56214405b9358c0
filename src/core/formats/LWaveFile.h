#pragma once
// Reading and writing RIFF/WAVE files. Uncompressed PCM is read and written directly at 8, 16, 24
// and 32 bits; every other format tag goes through the codec table (LWaveCodec.h).

#include <cstdint>
#include <string>

#include "formats/LWaveFormat.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LWaveFile {
public:
    // A source for the file, never nothing: when the file cannot be used, an empty source whose
    // state says why (4 cannot be opened, 3 damaged or not a WAV file, 5 no codec for its format).
    // A file of 3 to 255 channels is mixed down to stereo (LSRCMixToStereo); the source's notices
    // say so, and say when the data ends before the size its header states.
    static LSoundSource OpenSource(const std::string& path);

    // A PCM sink of 1 byte per sample for up to 8 bits, 2 up to 16, 3 up to 24, 4 above.
    // `startFrame` > 0 keeps that many frames of an existing file and writes on from there.
    static LSoundSink OpenSink(const std::string& path, int32_t sampleRate, int32_t startFrame,
                               int bitsPerSample, uint8_t channels);

    // A PCM sink for format tag 1, otherwise a compressed-WAV sink for the block's codec.
    static LSoundSink OpenSink(const std::string& path, const LWaveFormat& format);

    // Bytes per stored sample for a PCM bit depth.
    static int BytesPerSample(int bitsPerSample);
};

} // namespace sonetto
