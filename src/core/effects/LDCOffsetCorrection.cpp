/*
 * Removes the constant offset of each channel by subtracting its mean. The first Process reads the
 * source twice, once to sum the samples and once to write them corrected, because the mean is
 * known only after the last frame. Sum and Subtract pick a loop by channel count, and the vector
 * of sums carries the result from one pass to the other. The second Process applies this to a
 * range of a document by way of a copy and ReplaceRange.
 */
#include "effects/LDCOffsetCorrection.h"

#include <algorithm>
#include <vector>

#include "base/LTrace.h"
#include "base/LVectorClones.h"

namespace sonetto {

namespace {

// Adds the samples of each channel (interleaved, 1 or 2 channels, or more) into sums[channel].
SONETTO_VECTOR_CLONES
void SumStereo(const LSample* s, int32_t frames, int64_t* sums) {
    // 64 bits are enough for a whole source: fewer than 2^31 frames of magnitude up to 2^31 stay
    // below 2^62.
    int64_t left = 0, right = 0;
    for (int32_t i = 0; i < frames; ++i) {
        left += s[2 * i];
        right += s[2 * i + 1];
    }
    sums[0] += left;
    sums[1] += right;
}

SONETTO_VECTOR_CLONES
void SumMono(const LSample* s, int32_t frames, int64_t* sums) {
    int64_t sum = 0;
    for (int32_t i = 0; i < frames; ++i)
        sum += s[i];
    sums[0] += sum;
}

// Takes each channel's mean away, saturating.
SONETTO_VECTOR_CLONES
void SubtractStereo(LSample* s, int32_t frames, const int64_t* means) {
    const int64_t left = means[0], right = means[1];
    for (int32_t i = 0; i < frames; ++i) {
        // The mean is 64-bit, so the difference cannot wrap before it is limited: 2147483600 less
        // a mean of -100 is 2147483700 and becomes 2147483647.
        s[2 * i] = ClampToRange(s[2 * i] - left, INT32_MIN, INT32_MAX);
        s[2 * i + 1] = ClampToRange(s[2 * i + 1] - right, INT32_MIN, INT32_MAX);
    }
}

SONETTO_VECTOR_CLONES
void SubtractMono(LSample* s, int32_t frames, const int64_t* means) {
    const int64_t mean = means[0];
    for (int32_t i = 0; i < frames; ++i)
        s[i] = ClampToRange(s[i] - mean, INT32_MIN, INT32_MAX);
}

void Sum(const LSample* s, int32_t frames, size_t channels, int64_t* sums) {
    if (channels == 1)
        return SumMono(s, frames, sums);
    if (channels == 2)
        return SumStereo(s, frames, sums);
    // The index modulo channels gives the right channel because each block starts on a whole
    // frame.
    for (size_t i = 0; i < size_t(frames) * channels; ++i)
        sums[i % channels] += s[i];
}

void Subtract(LSample* s, int32_t frames, size_t channels, const int64_t* means) {
    if (channels == 1)
        return SubtractMono(s, frames, means);
    if (channels == 2)
        return SubtractStereo(s, frames, means);
    for (size_t i = 0; i < size_t(frames) * channels; ++i)
        s[i] = ClampToRange(s[i] - means[i % channels], INT32_MIN, INT32_MAX);
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, LDCOffsetCorrection& record) {
    dialog.SetText(0, "DC Offset Correction");
    dialog.SetText(1, "Please wait...");
    LSoundSource source = record.source;
    LSoundSink sink = record.sink;
    // The samples are passed on without conversion, so both ends must agree in rate and channels.
    if (!source->IsOk() || !sink || !sink->IsUsable() ||
        sink->GetChannels() != source->GetChannels() ||
        sink->GetSampleRate() != source->GetSampleRate()) {
        LTRACE("Process(LDCOffsetCorrection) Source or Sink Error");
        return LProcessResult::kFailed;
    }
    const size_t channels = source->GetChannels();
    const int64_t length = std::max(source->GetEndSample(), 0);
    // At least 1, so the mean of an empty source is not a division by zero; such a source writes
    // nothing and ends as done.
    const int64_t divisor = std::max<int64_t>(length, 1);
    std::vector<LSample> block(size_t{kBlockFrames} * channels);
    // Totals in pass 1, means in pass 2. They have to be kept across blocks, so Sum adds to them
    // and does not clear them.
    std::vector<int64_t> sums(channels, 0);

    // Pass 1 over the whole source, pass 2 writes it corrected; each reads it from frame 0.
    for (int pass = 1; pass <= 2; ++pass) {
        source->Seek(0);
        for (int64_t done = 0; done < length;) {
            // Asked before each block in both passes. A cancel in pass 2 leaves the blocks already
            // written in the sink.
            if (dialog.IsCancelled())
                return LProcessResult::kCancelled;
            const auto frames =
                static_cast<int32_t>(std::min<int64_t>(kBlockFrames, length - done));
            source->Read(block.data(), frames);
            if (pass == 1) {
                Sum(block.data(), frames, channels, sums.data());
            } else {
                Subtract(block.data(), frames, channels, sums.data());
                sink->Write(block.data(), frames);
                // Write returns nothing, so a failure shows only in the state; checking after each
                // block stops the work early.
                if (sink->GetState() & kSinkWriteFailed)
                    return LProcessResult::kFailed;
            }
            done += frames;
            // Runs from 0 to 1 once in each pass.
            dialog.SetProgress(static_cast<double>(done) / static_cast<double>(divisor));
        }
        // Divided only after the last block, since every frame has to be in the sum. A sum of -7
        // over 2 frames gives -3.
        if (pass == 1)
            for (int64_t& sum : sums)
                sum /= divisor; // now the mean, truncated toward zero
    }
    return LProcessResult::kDone;
}

LProcessResult Process(LProgressDialog& dialog, LEfDCOffsetCorrection& record) {
    return ReplaceRange(dialog, record, [&](LSoundSink sink) {
        // The correction reads from this separate document, so the mean is that of the copied
        // range alone and the reading does not depend on the document being changed.
        LCutListAudio copy;
        record.audio->EfCopy(record.sStart, record.sEnd, copy);
        // The result of the inner Process, cancelled and failed included, is handed back to
        // ReplaceRange.
        LDCOffsetCorrection correction{copy.OpenSource(), std::move(sink)};
        return Process(dialog, correction);
    });
}

} // namespace sonetto
