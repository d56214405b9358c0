/*
 * Pans a stereo range by building each output channel from both inputs at whole-decibel gains. The
 * pan position becomes two levels, which OpenSource lays out as a symmetrical 2 x 2 matrix. The
 * mixer turns the levels into integer gains once, at construction, then pulls its inner source
 * block by block and mixes into the caller's buffer. Process copies the range first and runs the
 * mixer over that copy into the sink that ReplaceRange supplies.
 */
#include "effects/LSPStereoPan.h"

#include <algorithm>
#include <cmath>

#include "base/LVectorClones.h"
#include "document/LDBTablesClass.h"
#include "effects/LEffectTable.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

namespace {

LSample Saturate(int64_t v) {
    return ClampToRange(v, INT32_MIN, INT32_MAX);
}

// a x ga + b x gb for whole rows of samples, built for the vector units the processor has. The
// gain multiply by exactly 1.0 gives the sample itself, so two unity gains (the middle position)
// are a plain sum, with the same result.
SONETTO_VECTOR_CLONES
void MixRows(const LSample* a, const LSample* b, int32_t ga, int32_t gb, LSample* out, size_t n) {
    if (ga == kGainUnity && gb == kGainUnity) {
        for (size_t i = 0; i < n; ++i)
            out[i] = Saturate(int64_t{a[i]} + b[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = Saturate(int64_t{GainMultiply(a[i], ga)} + GainMultiply(b[i], gb));
}

// Two inputs to two outputs, the case every stereo pan takes: the channels apart into rows, each
// output row mixed from both, and the rows together again (rows mix faster than frames do).
void MixStereo(const LSample* in, LSample* out, int32_t frames, const int32_t* g, LSample* rows) {
    const size_t n = size_t(std::max(frames, 0));
    LSample* left = rows;
    LSample* right = rows + n;
    LSample* outLeft = rows + 2 * n;
    LSample* outRight = rows + 3 * n;
    for (size_t i = 0; i < n; ++i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
    }
    // Gains lie output by output, so a pan arrives as g = {a, b, b, a}: the first pair makes the
    // left row, the second the right.
    MixRows(left, right, g[0], g[1], outLeft, n);
    MixRows(left, right, g[2], g[3], outRight, n);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = outLeft[i];
        out[2 * i + 1] = outRight[i];
    }
}

} // namespace

// The base class is initialized before m_inner takes the pointer, so it may still read inner; the
// body must use m_inner, as inner has been moved from.
LSRCChannelMixer::LSRCChannelMixer(LSoundSource inner, std::vector<std::vector<int8_t>> levels)
    : LSoundSourceBase(inner->GetSampleRate(), static_cast<uint8_t>(levels.size()), kWidePeakBound),
      m_inner(std::move(inner)) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
    const size_t inputs = m_inner->GetChannels();
    const LDBTablesClass& db = LDBTablesClass::Get();
    // Starting from 0 keeps an input silent when its list of levels is too short to name it.
    m_gains.assign(levels.size() * inputs, 0);
    for (size_t k = 0; k < levels.size(); ++k)
        for (size_t j = 0; j < inputs && j < levels[k].size(); ++j)
            m_gains[k * inputs + j] = db.Amplitude(levels[k][j]);
    m_work.resize(size_t{kBlockFrames} * inputs);
    if (inputs == 2 && levels.size() == 2)
        m_rows.resize(4 * size_t{kBlockFrames});
}

void LSRCChannelMixer::Read(LSample* buffer, int32_t frames) {
    const size_t inputs = m_inner->GetChannels();
    const size_t outputs = GetChannels();
    while (frames > 0) {
        // The work buffers hold kBlockFrames frames, so a longer request is split here.
        const int32_t n = std::min(frames, kBlockFrames);
        m_inner->Read(m_work.data(), n);
        if (inputs == 2 && outputs == 2) {
            MixStereo(m_work.data(), buffer, n, m_gains.data(), m_rows.data());
        } else {
            for (int32_t i = 0; i < n; ++i)
                for (size_t k = 0; k < outputs; ++k) {
                    // Summed in 64 bits and saturated once at the end, so that a passing excess
                    // which a later channel cancels is not clipped.
                    int64_t sum = 0;
                    for (size_t j = 0; j < inputs; ++j)
                        sum +=
                            GainMultiply(m_work[size_t(i) * inputs + j], m_gains[k * inputs + j]);
                    buffer[size_t(i) * outputs + k] = Saturate(sum);
                }
        }
        buffer += size_t(n) * outputs;
        frames -= n;
    }
}

int8_t LSPStereoPan::GainDecibels(double gain) {
    // Also catches NaN, and keeps 0 away from the logarithm.
    if (!(gain > 0))
        return LDBTablesClass::kOffDb;
    const double db = 20 * std::log10(gain);
    // Half a decibel outward, then truncation: 1.4142 is 3.01 dB, 3.51 after the shift, so 3;
    // 0.7071 gives -3.51, so -3. The clamp keeps the cast within int8_t.
    const double rounded = std::trunc(gain >= 1 ? db + 0.5 : db - 0.5);
    return static_cast<int8_t>(std::clamp(rounded, -127.0, 127.0));
}

LSPStereoPan::LSPStereoPan(int32_t pan) {
    // The limit keeps both square roots real. At 50 each gain is 0.99998, which rounds to 0 dB; at
    // 0 they are 3 dB and off.
    const double p = kStereoPanParameter.Clamp(pan) * 0.01;
    m_a = GainDecibels(std::sqrt(1 - p) * 1.4142);
    m_b = GainDecibels(std::sqrt(p) * 1.4142);
}

LSoundSource LSPStereoPan::OpenSource(LSoundSource source) {
    return LSoundSource(new LSRCChannelMixer(std::move(source), {{m_a, m_b}, {m_b, m_a}}));
}

LProcessResult Process(LProgressDialog& dialog, LEfStereoPan& record) {
    return ReplaceRange(dialog, record, [&](LSoundSink sink) {
        dialog.SetText(0, "Stereo Pan");
        dialog.SetText(1, "Please wait...");
        LCutListAudio copy;
        record.audio->EfCopy(record.sStart, record.sEnd, copy);
        // The mixer keeps its own gains, so the temporary LSPStereoPan may go once the source is
        // open. The copy is declared before the pump and so outlives it.
        LPRSourceToSink pump{"Process Audio",
                             LSPStereoPan(record.pan).OpenSource(copy.OpenSource()),
                             std::move(sink)};
        return Process(dialog, pump);
    });
}

} // namespace sonetto
