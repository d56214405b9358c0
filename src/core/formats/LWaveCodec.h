#pragma once
// The codec table for compressed WAV data: for each format tag the program reads or writes itself,
// a decoder to framework samples and, where it can be written, an encoder from 16-bit PCM.
//
// Both work like a stream converter: they take whole blocks of input (blockAlign bytes, or one
// frame of 16-bit PCM for encoders), keep whatever state the codec carries from block to block, and
// report how much input they used and how much output they made. A caller keeps the unused input
// and offers it again with more.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/LWaveFormat.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

struct LCodecResult {
    size_t bytesUsed = 0; // input consumed (bytes for decoders, frames for encoders)
    size_t made = 0;      // output produced (frames for decoders, bytes for encoders)
    bool error = false;   // the input could not be decoded (damaged data)
};

class LWaveDecoder {
public:
    virtual ~LWaveDecoder() = default;
    // Input bytes that decode to at most `frames` frames, in whole blocks; 0 when the codec cannot
    // produce that few.
    virtual size_t InputBytesFor(size_t frames) const = 0;
    // Decodes whole blocks of `in` into `out` (at most `outFrames` frames, framework samples,
    // interleaved). With `end` set, a trailing partial block is decoded as far as it goes.
    virtual LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                                bool end) = 0;
    // Forgets all state carried between blocks (before a seek).
    virtual void Reset() = 0;
    // The largest sample magnitude the decoder can produce (float data may exceed full scale).
    virtual int32_t GetPeakBound() const { return FullScale; }
    // Frames in each blockAlign-byte block when every block holds the same number (ADPCM, GSM,
    // PCM-like data); 0 when blocks vary (MPEG). With it a seek lands on the exact frame of a block
    // boundary instead of the byte-rate estimate, which is rounded in most headers.
    virtual size_t FramesPerBlock() const { return 0; }
    // Bytes to decode and drop before a seek target, beyond the reader's usual two blocks, for
    // codecs whose frames depend on data well before them (MPEG's bit reservoir and overlap).
    virtual size_t SeekPrerollBytes() const { return 0; }
    // After a Reset for a seek: decoding restarts at byte `dataOffset` of the data, which the
    // reader counts as frame `frame`. Codecs whose blocks do not start at every block boundary
    // (MPEG frames vary in size) use it to line their output up with the reader's count.
    virtual void StartAt(int64_t dataOffset, int64_t frame) {
        (void)dataOffset;
        (void)frame;
    }
};

class LWaveEncoder {
public:
    virtual ~LWaveEncoder() = default;
    // Output bytes that `frames` frames of input can produce at most.
    virtual size_t OutputBytesFor(size_t frames) const = 0;
    // Encodes whole blocks of `frames` frames of 16-bit PCM (interleaved) into `out` (at most
    // `outBytes`). With `end` set, a trailing partial block is padded and written.
    virtual LCodecResult Encode(const int16_t* in, size_t frames, uint8_t* out, size_t outBytes,
                                bool end) = 0;
};

class LWaveCodecTable {
public:
    // A decoder for the format, or nothing when the program has no codec for it.
    static std::unique_ptr<LWaveDecoder> OpenDecoder(const LWaveFormat& format);
    // True for the tags whose codec is always here with a fixed block layout (MS and IMA ADPCM, GSM
    // 6.10, MPEG Layer III): when OpenDecoder refuses one of those, its header is damaged.
    static bool DecodesTag(uint16_t formatTag);
    // An encoder from 16-bit PCM of the format's rate and channels, or nothing.
    static std::unique_ptr<LWaveEncoder> OpenEncoder(const LWaveFormat& format);

    // The fixed part of a new 4-bit ADPCM block (the codec adds its codec data): 256 bytes per
    // channel up to 11025 Hz, 512 up to 22050, 1024 above (the sizes other programs use), and the
    // byte rate those blocks give.
    static LWaveFormat AdpcmFormat(uint16_t formatTag, uint32_t sampleRate, uint16_t channels,
                                   size_t (*samplesPerBlock)(size_t blockAlign, size_t channels));
};

} // namespace sonetto
