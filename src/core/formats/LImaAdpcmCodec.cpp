/*
 * Decodes and encodes 4-bit ADPCM blocks for one or two channels. Both directions run on
 * LImaState, whose Step looks up the signed difference and the next step index in kTables; the
 * encoder picks a code and then calls the same Step, so its predictor follows what a decoder will
 * reconstruct. The decoder takes its state from each block header and keeps none between blocks,
 * while the encoder carries the step index onward in m_state. Usable admits the formats for which
 * the block size divides into whole groups, and the other code relies on that.
 */
#include "formats/LImaAdpcmCodec.h"

#include <algorithm>
#include <array>

#include "base/LByteOrder.h"

namespace sonetto {

namespace {

// The last valid index of kStep. A block header with a larger index is treated as damaged.
constexpr int kMaxIndex = 88;

constexpr int16_t kStep[kMaxIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the low three bits of a code, its magnitude. Small magnitudes 0..3 lower the step
// index by one, large ones raise it by up to 8, so the step size follows the signal quickly upward
// and slowly downward. The sign bit plays no part.
constexpr int kIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// For every step index and code: the signed difference the code adds (step/8 + step/4, step/2,
// step as the bits say, computed with the reference's shifts) and the next index.
struct LImaTables {
    std::array<std::array<int32_t, 16>, kMaxIndex + 1> diff{};
    std::array<std::array<uint8_t, 16>, kMaxIndex + 1> next{};
};

constexpr LImaTables MakeTables() {
    LImaTables t;
    for (int index = 0; index <= kMaxIndex; ++index)
        for (int code = 0; code < 16; ++code) {
            const int step = kStep[index];
            // The parts are shifted and truncated one by one, and must stay so to match the
            // reference. For step 7 and code 7 the sum is 0 + 7 + 3 + 1 = 11, where 7 * 15 / 8 in
            // one go would give 13.
            int d = step >> 3;
            if (code & 4)
                d += step;
            if (code & 2)
                d += step >> 1;
            if (code & 1)
                d += step >> 2;
            t.diff[static_cast<size_t>(index)][static_cast<size_t>(code)] = (code & 8) ? -d : d;
            // Clamping keeps the index inside kStep: from index 86 code 7 would lead to 94 and
            // stops at 88, and from index 0 code 0 stays at 0.
            t.next[static_cast<size_t>(index)][static_cast<size_t>(code)] =
                static_cast<uint8_t>(std::clamp(index + kIndexStep[code & 7], 0, kMaxIndex));
        }
    return t;
}

constexpr LImaTables kTables = MakeTables();

// The running state of one channel. `index` must stay within 0..88 because Step and Encode use it
// to address the tables without a check.
struct LImaState {
    int32_t predictor = 0;
    int index = 0;

    // One code; the predictor stays within 16 bits.
    int32_t Step(int code) {
        const auto i = static_cast<size_t>(index);
        const auto c = static_cast<size_t>(code);
        predictor = std::clamp(predictor + kTables.diff[i][c], -32768, 32767);
        index = kTables.next[i][c];
        return predictor;
    }

    // Chooses a code by successive comparison with step, step/2 and step/4, then advances the
    // state. With predictor 0, index 0 (step 7) and x = 10: 10 >= 7 sets bit 4 and leaves 3, 3 >=
    // 3 sets bit 2 and leaves 0, so the code is 6. Step then adds 0 + 7 + 3 = 10 and moves the
    // index to 6.
    int Encode(int32_t x) {
        int step = kStep[index];
        int32_t diff = x - predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        if (diff >= step) {
            code |= 4;
            diff -= step;
        }
        step >>= 1;
        if (diff >= step) {
            code |= 2;
            diff -= step;
        }
        step >>= 1;
        if (diff >= step)
            code |= 1;
        // Advancing with the quantized difference instead of x itself keeps the predictor equal to
        // the decoder's, so rounding errors do not pile up over the block.
        Step(code);
        return code;
    }
};

class LImaAdpcmDecoder final : public LWaveDecoder {
public:
    LImaAdpcmDecoder(size_t channels, size_t blockAlign)
        : m_channels(channels), m_blockAlign(blockAlign),
          m_samplesPerBlock(LImaAdpcmCodec::SamplesPerBlock(blockAlign, channels)) {}

    size_t InputBytesFor(size_t frames) const override {
        return frames / m_samplesPerBlock * m_blockAlign;
    }
    size_t FramesPerBlock() const override { return m_samplesPerBlock; }
    // Nothing to clear, as every block starts from the predictor and index in its own header.
    void Reset() override {}

    LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                        bool end) override {
        LCodecResult result;
        // Output room for a whole block is required before any block is decoded, a short last one
        // included.
        while (result.made + m_samplesPerBlock <= outFrames && inBytes - result.bytesUsed > 0) {
            const size_t left = inBytes - result.bytesUsed;
            size_t bytes = m_blockAlign;
            if (left < m_blockAlign) {
                // A short last block: its header and whole groups, when the data has ended.
                const size_t header = 4 * m_channels;
                if (!end || left < header)
                    break;
                // Cuts the tail down to whole groups. In stereo a header is 8 bytes, so 30 bytes
                // left give 8 + 22 / 8 * 8 = 24 bytes and 17 frames; the last 6 bytes are not
                // counted as used.
                bytes = header + (left - header) / header * header;
            }
            const size_t frames =
                DecodeBlock(in + result.bytesUsed, bytes, out + result.made * m_channels);
            // A damaged block is not counted as used, while the frames of the blocks before it
            // remain in the result.
            if (frames == 0) {
                result.error = true;
                break;
            }
            result.bytesUsed += bytes;
            result.made += frames;
            if (bytes < m_blockAlign)
                break;
        }
        return result;
    }

private:
    // Decodes one block of `bytes` (whole groups); 0 when a header is damaged.
    size_t DecodeBlock(const uint8_t* block, size_t bytes, LSample* out) const {
        const size_t channels = m_channels;
        LImaState state[2];
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* header = block + 4 * c;
            // The cast to int16_t restores the sign of the stored sample.
            state[c].predictor = static_cast<int16_t>(LoadLE16(header));
            if (header[2] > kMaxIndex)
                return 0;
            state[c].index = header[2];
            // The header's sample is itself the first frame of the block, hence the 1 in the frame
            // counts.
            out[c] = state[c].predictor * 16;
        }
        const size_t groups = (bytes - 4 * channels) / (4 * channels);
        const uint8_t* data = block + 4 * channels;
        for (size_t g = 0; g < groups; ++g) {
            for (size_t c = 0; c < channels; ++c) {
                LImaState& s = state[c];
                // A group holds 4 bytes of one channel, then 4 of the next, while the output is
                // interleaved. The second stereo channel's first group therefore starts at out[3]
                // and goes on in steps of 2.
                LSample* to = out + (1 + 8 * g) * channels + c;
                for (size_t b = 0; b < 4; ++b) {
                    const uint8_t byte = *data++;
                    to[(2 * b) * channels] = s.Step(byte & 15) * 16;
                    to[(2 * b + 1) * channels] = s.Step(byte >> 4) * 16;
                }
            }
        }
        return 1 + 8 * groups;
    }

    size_t m_channels;
    size_t m_blockAlign;
    size_t m_samplesPerBlock;
};

class LImaAdpcmEncoder final : public LWaveEncoder {
public:
    LImaAdpcmEncoder(size_t channels, size_t blockAlign)
        : m_channels(channels), m_blockAlign(blockAlign),
          m_samplesPerBlock(LImaAdpcmCodec::SamplesPerBlock(blockAlign, channels)) {}

    size_t OutputBytesFor(size_t frames) const override {
        // An upper bound in whole blocks, since a short last block may take less.
        return (frames + m_samplesPerBlock - 1) / m_samplesPerBlock * m_blockAlign;
    }

    LCodecResult Encode(const int16_t* in, size_t frames, uint8_t* out, size_t outBytes,
                        bool end) override {
        LCodecResult result;
        while (outBytes - result.made >= m_blockAlign) {
            size_t take = m_samplesPerBlock;
            const size_t left = frames - result.bytesUsed;
            if (left < m_samplesPerBlock) {
                // The last block is cut short after the group that holds the last frame.
                if (!end || left == 0)
                    break;
                take = left;
            }
            result.made += EncodeBlock(in + result.bytesUsed * m_channels, take, out + result.made);
            result.bytesUsed += take;
        }
        return result;
    }

private:
    // Encodes `frames` frames (at most a block); returns the bytes written. Frames missing from a
    // short block's last group are encoded as silence.
    size_t EncodeBlock(const int16_t* in, size_t frames, uint8_t* out) {
        const size_t channels = m_channels;
        // The first frame goes into the header, so the groups cover frames - 1 samples, rounded
        // up: 10 frames need 2 groups, 1 frame needs none. `frames` must be at least 1.
        const size_t groups = (frames - 1 + 7) / 8;
        for (size_t c = 0; c < channels; ++c) {
            LImaState& s = m_state[c];
            // The predictor restarts at the exact sample, but the step index is kept from the
            // previous block and written to the header, so the step size is already adapted when
            // the block begins.
            s.predictor = in[c];
            StoreLE16(out + 4 * c, static_cast<uint16_t>(in[c]));
            out[4 * c + 2] = static_cast<uint8_t>(s.index);
            out[4 * c + 3] = 0;
        }
        uint8_t* data = out + 4 * channels;
        for (size_t g = 0; g < groups; ++g)
            for (size_t c = 0; c < channels; ++c) {
                LImaState& s = m_state[c];
                for (size_t b = 0; b < 4; ++b) {
                    const size_t first = 1 + 8 * g + 2 * b;
                    const int32_t x0 = first < frames ? in[first * channels + c] : 0;
                    const int32_t x1 = first + 1 < frames ? in[(first + 1) * channels + c] : 0;
                    // The two calls must stay in this order: coding x0 changes the state from
                    // which x1 is coded.
                    const int lo = s.Encode(x0);
                    const int hi = s.Encode(x1);
                    *data++ = static_cast<uint8_t>(lo | (hi << 4));
                }
            }
        return static_cast<size_t>(data - out);
    }

    size_t m_channels;
    size_t m_blockAlign;
    size_t m_samplesPerBlock;
    LImaState m_state[2];
};

bool Usable(const LWaveFormat& format) {
    return format.formatTag == kWaveFormatImaAdpcm && format.bitsPerSample == 4 &&
           format.channels >= 1 && format.channels <= 2 &&
           LImaAdpcmCodec::SamplesPerBlock(format.blockAlign, format.channels) > 0;
}

} // namespace

// One group per channel is the header, which contributes a single sample, and each further group
// adds 8. A mono block of 256 bytes has 64 groups and gives 63 * 8 + 1 = 505; a block holding just
// the header gives 1.
size_t LImaAdpcmCodec::SamplesPerBlock(size_t blockAlign, size_t channels) {
    const size_t group = 4 * channels;
    if (channels == 0 || blockAlign < group || blockAlign % group != 0)
        return 0;
    return (blockAlign / group - 1) * 8 + 1;
}

LWaveFormat LImaAdpcmCodec::StandardFormat(uint32_t sampleRate, uint16_t channels) {
    LWaveFormat format =
        LWaveCodecTable::AdpcmFormat(kWaveFormatImaAdpcm, sampleRate, channels, SamplesPerBlock);
    const size_t samples = SamplesPerBlock(format.blockAlign, channels);
    format.extra.resize(2);
    StoreLE16(format.extra.data(), static_cast<uint16_t>(samples));
    return format;
}

// The samples per block stated in the format are not consulted here; the decoder derives them from
// blockAlign.
std::unique_ptr<LWaveDecoder> LImaAdpcmCodec::OpenDecoder(const LWaveFormat& format) {
    if (!Usable(format))
        return nullptr;
    return std::make_unique<LImaAdpcmDecoder>(format.channels, format.blockAlign);
}

std::unique_ptr<LWaveEncoder> LImaAdpcmCodec::OpenEncoder(const LWaveFormat& format) {
    if (!Usable(format))
        return nullptr;
    // A block whose stated samples per block disagree with its size would be misread elsewhere.
    const size_t samples = SamplesPerBlock(format.blockAlign, format.channels);
    if (format.extra.size() >= 2 && LoadLE16(format.extra.data()) != samples)
        return nullptr;
    return std::make_unique<LImaAdpcmEncoder>(format.channels, format.blockAlign);
}

} // namespace sonetto
