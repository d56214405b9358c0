/*
 * Converts between 65-byte blocks and runs of 320 mono samples, two GSM frames at a time.
 * ForEachField is the one place that fixes the field order, and both UnpackBlock and PackBlock
 * walk it, so reading and writing stay mirror images. The decoder and the encoder each own an
 * LGSMFrame whose filter memory carries over from frame to frame, so blocks must be passed in
 * stream order. Both Open functions go through Usable and return null for a format it rejects.
 */
#include "formats/LGSMWaveCodec.h"

#include <algorithm>
#include <cstring>

#include "base/LByteOrder.h"
#include "formats/LGSMFrame.h"

namespace sonetto {

namespace {

constexpr size_t kFrame = LGSMFrame::kFrameSamples;

// Visits the parameters of one frame in packing order with their widths.
template <class Params, class Visit> void ForEachField(Params& p, Visit&& visit) {
    for (int i = 0; i < 8; ++i)
        visit(p.LARc[i], LGSMFrame::kLARBits[i]);
    for (int j = 0; j < 4; ++j) {
        visit(p.Nc[j], 7);
        visit(p.bc[j], 2);
        visit(p.Mc[j], 2);
        visit(p.xmaxc[j], 6);
        for (int i = 0; i < 13; ++i)
            visit(p.xMc[j][i], 3);
    }
}

// Two frames in a 65-byte block: the first in bits 0..259, the second in bits 260..519, each field
// least significant bit first.
void UnpackBlock(const uint8_t* in, size_t frames, LGSMParameters* params) {
    // The bit counter runs on from the first frame into the second. A frame takes 36 bits of LARc
    // and 4 * 56 bits of subframe fields, 260 in all, so the second frame starts in the middle of
    // byte 32.
    size_t bit = 0;
    for (size_t f = 0; f < frames; ++f)
        ForEachField(params[f], [&](uint8_t& field, int bits) {
            unsigned value = 0;
            // Bit b of the field comes from stream bit `bit`, counted from the low end of each
            // byte. LARc[1], for example, is bits 6..11: the top two bits of byte 0 supply its low
            // bits and the low four of byte 1 the rest.
            for (int b = 0; b < bits; ++b, ++bit)
                value |= ((in[bit >> 3] >> (bit & 7)) & 1u) << b;
            field = static_cast<uint8_t>(value);
        });
}

void PackBlock(const LGSMParameters* params, uint8_t* out) {
    // The loop below sets one bits and skips zero bits, so the block must start out cleared.
    std::memset(out, 0, LGSMWaveCodec::kBlockBytes);
    size_t bit = 0;
    for (size_t f = 0; f < 2; ++f)
        ForEachField(params[f], [&](const uint8_t& field, int bits) {
            for (int b = 0; b < bits; ++b, ++bit)
                if ((field >> b) & 1)
                    out[bit >> 3] = static_cast<uint8_t>(out[bit >> 3] | (1u << (bit & 7)));
        });
}

class LGSMWaveDecoder final : public LWaveDecoder {
public:
    size_t InputBytesFor(size_t frames) const override {
        return frames / LGSMWaveCodec::kBlockSamples * LGSMWaveCodec::kBlockBytes;
    }
    size_t FramesPerBlock() const override { return LGSMWaveCodec::kBlockSamples; }
    int32_t GetPeakBound() const override { return 0xFFFE0; }
    void Reset() override { m_frame.Reset(); }

    LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                        bool end) override {
        LCodecResult result;
        // Room for a full block is required even when the last one turns out to hold a single
        // frame.
        while (result.made + LGSMWaveCodec::kBlockSamples <= outFrames) {
            const size_t left = inBytes - result.bytesUsed;
            // A short last block still holds its first frame when it has its 33 bytes.
            size_t frames = 2;
            if (left < LGSMWaveCodec::kBlockBytes) {
                if (!end || left < 33)
                    break;
                frames = 1;
            }
            LGSMParameters params[2];
            UnpackBlock(in + result.bytesUsed, frames, params);
            for (size_t f = 0; f < frames; ++f)
                m_frame.Decode(params[f], out + result.made + f * kFrame);
            result.made += frames * kFrame;
            // A short tail is consumed whole: 40 remaining bytes yield 160 samples and count as 40
            // bytes used.
            result.bytesUsed += frames == 2 ? LGSMWaveCodec::kBlockBytes : left;
            if (frames == 1)
                break;
        }
        return result;
    }

private:
    LGSMFrame m_frame;
};

class LGSMWaveEncoder final : public LWaveEncoder {
public:
    size_t OutputBytesFor(size_t frames) const override {
        // Rounds up, since a partial block is padded to full size: 321 samples need 2 blocks, 130
        // bytes.
        return (frames + LGSMWaveCodec::kBlockSamples - 1) / LGSMWaveCodec::kBlockSamples *
               LGSMWaveCodec::kBlockBytes;
    }

    LCodecResult Encode(const int16_t* in, size_t frames, uint8_t* out, size_t outBytes,
                        bool end) override {
        LCodecResult result;
        while (outBytes - result.made >= LGSMWaveCodec::kBlockBytes) {
            // When encoding, bytesUsed counts input samples and `made` counts output bytes.
            const size_t left = frames - result.bytesUsed;
            const size_t take = std::min(left, LGSMWaveCodec::kBlockSamples);
            // The last block is padded with silence.
            if (take == 0 || (take < LGSMWaveCodec::kBlockSamples && !end))
                break;
            LSample samples[LGSMWaveCodec::kBlockSamples] = {};
            for (size_t i = 0; i < take; ++i)
                samples[i] = in[result.bytesUsed + i] * 16;
            LGSMParameters params[2];
            m_frame.Encode(samples, params[0]);
            m_frame.Encode(samples + kFrame, params[1]);
            PackBlock(params, out + result.made);
            result.made += LGSMWaveCodec::kBlockBytes;
            result.bytesUsed += take;
        }
        return result;
    }

private:
    LGSMFrame m_frame;
};

bool Usable(const LWaveFormat& format) {
    if (format.formatTag != kWaveFormatGsm610 || format.channels != 1 ||
        format.blockAlign != LGSMWaveCodec::kBlockBytes)
        return false;
    // A stated block length other than two frames would be a layout this codec does not know.
    return format.extra.size() < 2 || LoadLE16(format.extra.data()) == LGSMWaveCodec::kBlockSamples;
}

} // namespace

LWaveFormat LGSMWaveCodec::StandardFormat(uint32_t sampleRate) {
    LWaveFormat format;
    format.formatTag = kWaveFormatGsm610;
    format.channels = 1;
    format.samplesPerSec = sampleRate;
    format.blockAlign = kBlockBytes;
    format.bitsPerSample = 0;
    // The product is formed in 64 bits because sampleRate * 65 can exceed 32 bits; 8000 Hz gives
    // 1625 bytes per second.
    format.avgBytesPerSec =
        static_cast<uint32_t>(uint64_t{sampleRate} * kBlockBytes / kBlockSamples);
    format.extra.resize(2);
    StoreLE16(format.extra.data(), kBlockSamples);
    return format;
}

std::unique_ptr<LWaveDecoder> LGSMWaveCodec::OpenDecoder(const LWaveFormat& format) {
    if (!Usable(format))
        return nullptr;
    return std::make_unique<LGSMWaveDecoder>();
}

std::unique_ptr<LWaveEncoder> LGSMWaveCodec::OpenEncoder(const LWaveFormat& format) {
    if (!Usable(format))
        return nullptr;
    return std::make_unique<LGSMWaveEncoder>();
}

} // namespace sonetto
