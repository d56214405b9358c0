/*
 * Converts between 4-bit adaptive differential codes and PCM samples, one self-contained block at
 * a time. A format block is first checked and turned into a layout, which is all that a decoder or
 * encoder keeps between calls. The prediction state is set up afresh for each block from its
 * header values, so blocks do not depend on one another, but the codes inside a block must run in
 * order because each one changes the next prediction and step. The encoder advances its state with
 * the same step as the decoder, so both predict from the same reconstructed samples.
 */
#include "formats/LMsAdpcmCodec.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/LByteOrder.h"

namespace sonetto {

namespace {

// Step factors in 1/256, indexed by the raw nibble, so entries 8..15 belong to the codes -8..-1.
// Small codes shrink the step (230/256) and large ones grow it, up to 768/256 = 3x for code -8.
constexpr int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                     768, 614, 512, 409, 307, 230, 230, 230};
// Weights in 1/256 for the newest and the second newest sample. The pair {512, -256} continues a
// straight line: after 90 and 100 it predicts (100 * 512 - 90 * 256) >> 8 = 110.
constexpr int16_t kStandardCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                 {240, 0}, {460, -208}, {392, -232}};
// A step grows by at most 3x per code; damaged data must not carry it past 32-bit arithmetic.
constexpr int32_t kMaxDelta = 0x7FFFFF;

struct LCoefficient {
    int32_t c1, c2;
};

// Running state of one channel: s1 is the newest reconstructed sample, s2 the one before it. The
// step stays at 16 or more, which also keeps the division in Encode defined.
struct LMsState {
    int32_t s1 = 0, s2 = 0, delta = 16;
    LCoefficient coef{256, 0};

    // Coefficients come from the file, so the products are formed wide.
    int32_t Predict() const {
        return static_cast<int32_t>((int64_t{s1} * coef.c1 + int64_t{s2} * coef.c2) >> 8);
    }

    // Applies a signed code (-8..7); returns the new sample.
    int32_t Apply(int code) {
        // The sample is held to 16 bits before it enters the history, so the next prediction
        // starts from the clamped value in decoder and encoder alike.
        const auto sample = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{Predict()} + int64_t{code} * delta, -32768, 32767));
        s2 = s1;
        s1 = sample;
        // The mask turns a signed code back into its table index, -1 into 15. From a step of 16,
        // code 7 gives 614 * 16 >> 8 = 38, while code 0 gives 14 and is raised to 16.
        delta = static_cast<int32_t>(
            std::clamp<int64_t>((int64_t{kAdaptation[code & 15]} * delta) >> 8, 16, kMaxDelta));
        return sample;
    }

    // The code nearest to the prediction error, then applied.
    int Encode(int32_t x) {
        const int32_t error = x - Predict();
        // Half a step is added away from zero before the truncating division, which rounds to the
        // nearest code: with a step of 16, an error of 25 gives 33 / 16 = 2 and -25 gives -2.
        const int32_t half = delta / 2;
        int32_t code = (error >= 0 ? error + half : error - half) / delta;
        code = std::clamp(code, -8, 7);
        // Moves the state on by the quantized sample, not by x, so that coding errors do not build
        // up between encoder and decoder.
        Apply(static_cast<int>(code));
        return static_cast<int>(code) & 15;
    }
};

// Two's complement of four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int SignedCode(int nibble) {
    return nibble >= 8 ? nibble - 16 : nibble;
}

struct LMsLayout {
    size_t channels = 1;
    size_t blockAlign = 0;
    size_t samplesPerBlock = 0;
    std::vector<LCoefficient> coefficients;
};

// The block's layout, or false when the format block is not one this codec can read.
bool ReadLayout(const LWaveFormat& format, LMsLayout& layout) {
    if (format.formatTag != kWaveFormatMsAdpcm || format.bitsPerSample != 4 ||
        format.channels < 1 || format.channels > 2)
        return false;
    layout.channels = format.channels;
    layout.blockAlign = format.blockAlign;
    const size_t capacity = LMsAdpcmCodec::SamplesPerBlock(format.blockAlign, format.channels);
    // Past this check a block has room for its header and at least two samples, so later divisions
    // by samplesPerBlock and the subtraction of 2 from it hold.
    if (capacity == 0)
        return false;
    layout.samplesPerBlock = capacity;
    layout.coefficients.clear();
    if (format.extra.size() >= 4) {
        // A stated count below the capacity leaves the rest of each block unused.
        const size_t stated = LoadLE16(format.extra.data());
        // A stated count under 2 or above the capacity is ignored and the capacity stands.
        if (stated >= 2 && stated <= capacity)
            layout.samplesPerBlock = stated;
        const size_t count = LoadLE16(format.extra.data() + 2);
        // An empty pair list would leave no valid predictor number, and a list longer than the
        // extra bytes would be read past its end.
        if (count == 0 || 4 + 4 * count > format.extra.size())
            return false;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = format.extra.data() + 4 + 4 * i;
            layout.coefficients.push_back(
                {static_cast<int16_t>(LoadLE16(p)), static_cast<int16_t>(LoadLE16(p + 2))});
        }
    } else {
        for (const auto& pair : kStandardCoefficients)
            layout.coefficients.push_back({pair[0], pair[1]});
    }
    return true;
}

class LMsAdpcmDecoder final : public LWaveDecoder {
public:
    explicit LMsAdpcmDecoder(LMsLayout layout) : m_layout(std::move(layout)) {}

    size_t InputBytesFor(size_t frames) const override {
        // Dividing first counts whole blocks only, so a request for less than one block gives 0.
        return frames / m_layout.samplesPerBlock * m_layout.blockAlign;
    }
    size_t FramesPerBlock() const override { return m_layout.samplesPerBlock; }
    // Nothing to clear: each block's header restores the full prediction state.
    void Reset() override {}

    LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                        bool end) override {
        LCodecResult result;
        const size_t channels = m_layout.channels;
        const size_t header = 7 * channels;
        // Room for a full block is required even if the last one turns out short. A remainder
        // smaller than a header stays unread.
        while (result.made + m_layout.samplesPerBlock <= outFrames &&
               inBytes - result.bytesUsed >= header) {
            const size_t left = inBytes - result.bytesUsed;
            size_t bytes = m_layout.blockAlign;
            if (left < bytes) {
                // More data may still come, so the partial block is left unconsumed for a later
                // call.
                if (!end)
                    break;
                bytes = left;
            }
            const size_t frames =
                DecodeBlock(in + result.bytesUsed, bytes, out + result.made * channels);
            if (frames == 0) {
                // Frames of earlier blocks stay counted, and bytesUsed stops at the start of the
                // damaged block.
                result.error = true;
                break;
            }
            result.bytesUsed += bytes;
            result.made += frames;
            if (bytes < m_layout.blockAlign)
                break;
        }
        return result;
    }

private:
    // One block of `bytes` (short only at the end of the data); 0 when its header is damaged.
    size_t DecodeBlock(const uint8_t* block, size_t bytes, LSample* out) const {
        const size_t channels = m_layout.channels;
        LMsState state[2];
        for (size_t c = 0; c < channels; ++c) {
            // The header groups its fields by kind, not by channel. In stereo the predictors are
            // at bytes 0 and 1, the steps at 2 and 4, s1 at 6 and 8, s2 at 10 and 12, and the
            // codes start at 14.
            const size_t predictor = block[c];
            if (predictor >= m_layout.coefficients.size())
                return 0;
            LMsState& s = state[c];
            s.coef = m_layout.coefficients[predictor];
            // The step is read as signed, so zero and negative values from the file are raised to
            // 16.
            s.delta = std::clamp<int32_t>(static_cast<int16_t>(LoadLE16(block + channels + 2 * c)),
                                          16, kMaxDelta);
            s.s1 = static_cast<int16_t>(LoadLE16(block + 3 * channels + 2 * c));
            s.s2 = static_cast<int16_t>(LoadLE16(block + 5 * channels + 2 * c));
            // The older sample s2 comes first in time. The factor 16 brings 16-bit values to the
            // scale of LSample.
            out[c] = s.s2 * 16;
            out[channels + c] = s.s1 * 16;
        }
        // The codes fill whole frames: for mono two frames per byte, for stereo one.
        const size_t available = (bytes - 7 * channels) * 2 / channels;
        // Bytes beyond the stated sample count are ignored, and a short last block yields only the
        // frames it holds.
        const size_t codes = std::min(available, m_layout.samplesPerBlock - 2);
        const uint8_t* data = block + 7 * channels;
        LSample* to = out + 2 * channels;
        // i counts nibbles: in stereo the high one is channel 0 and the low one channel 1, in mono
        // both go to state[0] in turn.
        for (size_t i = 0; i < codes * channels; ++i) {
            const uint8_t byte = data[i / 2];
            const int nibble = (i & 1) ? (byte & 15) : (byte >> 4);
            to[i] = state[i % channels].Apply(SignedCode(nibble)) * 16;
        }
        return 2 + codes;
    }

    LMsLayout m_layout;
};

class LMsAdpcmEncoder final : public LWaveEncoder {
public:
    explicit LMsAdpcmEncoder(LMsLayout layout) : m_layout(std::move(layout)) {}

    size_t OutputBytesFor(size_t frames) const override {
        // Rounds up, since a partial last block needs a block's room too: with 500 samples per
        // block, 501 frames need two.
        return (frames + m_layout.samplesPerBlock - 1) / m_layout.samplesPerBlock *
               m_layout.blockAlign;
    }

    LCodecResult Encode(const int16_t* in, size_t frames, uint8_t* out, size_t outBytes,
                        bool end) override {
        LCodecResult result;
        const size_t channels = m_layout.channels;
        while (outBytes - result.made >= m_layout.blockAlign) {
            size_t take = m_layout.samplesPerBlock;
            // Here bytesUsed counts input frames, not bytes.
            const size_t left = frames - result.bytesUsed;
            if (left < take) {
                if (!end || left == 0)
                    break;
                take = left;
            }
            result.made += EncodeBlock(in + result.bytesUsed * channels, take, out + result.made);
            result.bytesUsed += take;
        }
        return result;
    }

private:
    // The sample of channel c at frame i of the block; a block shorter than two frames repeats
    // its only frame for the second header sample.
    static int32_t At(const int16_t* in, size_t frames, size_t channels, size_t i, size_t c) {
        // Needs at least one frame; Encode never passes an empty block.
        return in[std::min(i, frames - 1) * channels + c];
    }

    // The squared error of coding a channel of the block with a predictor and a starting step.
    int64_t TrialError(const int16_t* in, size_t frames, size_t c, LCoefficient coef,
                       int32_t delta) const {
        const size_t channels = m_layout.channels;
        LMsState s;
        s.coef = coef;
        s.delta = delta;
        s.s2 = At(in, frames, channels, 0, c);
        s.s1 = At(in, frames, channels, 1, c);
        int64_t error = 0;
        for (size_t i = 2; i < frames; ++i) {
            const int32_t x = in[i * channels + c];
            // Encode leaves the reconstructed sample in s1, so the difference below is the error a
            // listener would get, including the effects of clamping and step changes.
            s.Encode(x);
            const int64_t e = x - s.s1;
            error += e * e;
        }
        return error;
    }

    // Chooses, per channel, the predictor pair and starting step that code the block best, writes
    // the header and the codes; returns the bytes written (a short block only at the end).
    size_t EncodeBlock(const int16_t* in, size_t frames, uint8_t* out) {
        const size_t channels = m_layout.channels;
        LMsState state[2];
        for (size_t c = 0; c < channels; ++c) {
            int64_t best = INT64_MAX;
            size_t bestPredictor = 0;
            int32_t bestDelta = 16;
            for (size_t p = 0; p < m_layout.coefficients.size(); ++p) {
                const LCoefficient coef = m_layout.coefficients[p];
                // A starting step near the first prediction errors, so the first codes are not
                // wasted on growing it.
                LMsState probe;
                probe.coef = coef;
                probe.s2 = At(in, frames, channels, 0, c);
                probe.s1 = At(in, frames, channels, 1, c);
                int64_t sum = 0;
                const size_t look = std::min<size_t>(frames, 6);
                for (size_t i = 2; i < look; ++i) {
                    // The probe predicts from the true samples, as no step exists yet to quantize
                    // with.
                    sum += std::abs(in[i * channels + c] - probe.Predict());
                    probe.s2 = probe.s1;
                    probe.s1 = in[i * channels + c];
                }
                // Half the mean absolute error of up to four predictions: errors of 100, 120, 80
                // and 100 give 400 / 4 / 2 = 50. The upper limit keeps the stored step positive
                // when it is read back as signed 16-bit.
                const int32_t delta = std::clamp<int32_t>(
                    static_cast<int32_t>(look > 2 ? sum / static_cast<int64_t>(look - 2) / 2 : 16),
                    16, 32767);
                const int64_t error = TrialError(in, frames, c, coef, delta);
                // On a tie the lower predictor number wins; a block of one or two frames has no
                // codes and thus takes predictor 0.
                if (error < best) {
                    best = error;
                    bestPredictor = p;
                    bestDelta = delta;
                }
            }
            LMsState& s = state[c];
            s.coef = m_layout.coefficients[bestPredictor];
            s.delta = bestDelta;
            s.s2 = At(in, frames, channels, 0, c);
            s.s1 = At(in, frames, channels, 1, c);
            out[c] = static_cast<uint8_t>(bestPredictor);
            StoreLE16(out + channels + 2 * c, static_cast<uint16_t>(s.delta));
            StoreLE16(out + 3 * channels + 2 * c, static_cast<uint16_t>(s.s1));
            StoreLE16(out + 5 * channels + 2 * c, static_cast<uint16_t>(s.s2));
        }
        const size_t codes = frames > 2 ? frames - 2 : 0;
        // Mono packs two frames per byte; an odd count leaves a silent last code.
        const size_t count = codes * channels;
        const size_t bytes = (count + 1) / 2;
        uint8_t* data = out + 7 * channels;
        // The codes are ORed in nibble by nibble, so the bytes must start at zero.
        std::fill_n(data, bytes, 0);
        for (size_t i = 0; i < count; ++i) {
            const int code = state[i % channels].Encode(in[2 * channels + i]);
            data[i / 2] = static_cast<uint8_t>(data[i / 2] | ((i & 1) ? code : code << 4));
        }
        // Only mono can get here. Encoding the prediction itself has zero error and gives code 0,
        // so the padding sample follows the predicted course.
        if (count % 2)
            data[count / 2] =
                static_cast<uint8_t>(data[count / 2] | state[0].Encode(state[0].Predict()));
        return 7 * channels + bytes;
    }

    LMsLayout m_layout;
};

} // namespace

size_t LMsAdpcmCodec::SamplesPerBlock(size_t blockAlign, size_t channels) {
    if (channels == 0 || blockAlign < 7 * channels)
        return 0;
    // Two samples sit in the header and each code adds one: 256 bytes in mono give 249 * 2 + 2 =
    // 500, and 512 bytes in stereo give 498 * 2 / 2 + 2 = 500.
    return (blockAlign - 7 * channels) * 2 / channels + 2;
}

LWaveFormat LMsAdpcmCodec::StandardFormat(uint32_t sampleRate, uint16_t channels) {
    LWaveFormat format =
        LWaveCodecTable::AdpcmFormat(kWaveFormatMsAdpcm, sampleRate, channels, SamplesPerBlock);
    const size_t samples = SamplesPerBlock(format.blockAlign, channels);
    // Sample count, pair count and seven pairs of 16-bit values, 32 bytes in the order ReadLayout
    // expects.
    format.extra.resize(4 + 4 * 7);
    StoreLE16(format.extra.data(), static_cast<uint16_t>(samples));
    StoreLE16(format.extra.data() + 2, 7);
    for (size_t i = 0; i < 7; ++i) {
        StoreLE16(format.extra.data() + 4 + 4 * i,
                  static_cast<uint16_t>(kStandardCoefficients[i][0]));
        StoreLE16(format.extra.data() + 6 + 4 * i,
                  static_cast<uint16_t>(kStandardCoefficients[i][1]));
    }
    return format;
}

std::unique_ptr<LWaveDecoder> LMsAdpcmCodec::OpenDecoder(const LWaveFormat& format) {
    LMsLayout layout;
    if (!ReadLayout(format, layout))
        return nullptr;
    return std::make_unique<LMsAdpcmDecoder>(std::move(layout));
}

std::unique_ptr<LWaveEncoder> LMsAdpcmCodec::OpenEncoder(const LWaveFormat& format) {
    LMsLayout layout;
    if (!ReadLayout(format, layout))
        return nullptr;
    return std::make_unique<LMsAdpcmEncoder>(std::move(layout));
}

} // namespace sonetto
