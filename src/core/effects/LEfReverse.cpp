/*
 * Writes a range of frames in reverse order. The pump walks the source from the end of the range
 * towards its start, turns each block around in memory and appends it to the sink, so the reversed
 * blocks join into one reversed range. The document effect runs this pump inside ReplaceRange,
 * which puts the result in place of the range.
 */
#include "effects/LEfReverse.h"

#include <algorithm>
#include <vector>

#include "base/LTrace.h"
#include "base/LVectorClones.h"

namespace sonetto {

namespace {

SONETTO_VECTOR_CLONES
void ReverseMono(const LSample* in, LSample* out, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        out[i] = in[frames - 1 - i];
}

// Frames change places but the two samples inside each do not: L0 R0 L1 R1 becomes L1 R1 L0 R0.
SONETTO_VECTOR_CLONES
void ReverseStereo(const LSample* in, LSample* out, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        out[2 * i] = in[2 * (frames - 1 - i)];
        out[2 * i + 1] = in[2 * (frames - 1 - i) + 1];
    }
}

// The input and output must be separate buffers, since writing the first output frame in place
// would destroy an input frame still to be read.
void ReverseFrames(const LSample* in, LSample* out, int32_t frames, size_t channels) {
    if (channels == 1)
        return ReverseMono(in, out, frames);
    if (channels == 2)
        return ReverseStereo(in, out, frames);
    for (int32_t i = 0; i < frames; ++i)
        std::copy_n(in + size_t(frames - 1 - i) * channels, channels, out + size_t(i) * channels);
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, LReverseSoundProcess& record) {
    if (record.sEnd <= record.sStart)
        return LProcessResult::kDone;
    dialog.SetText(0, "Reversing Sound");
    dialog.SetText(1, "Please wait...");
    LSoundSource source = record.source;
    LSoundSink sink = record.sink;
    if (!source->IsOk() || !sink || !sink->IsUsable() ||
        sink->GetChannels() != source->GetChannels()) {
        LTRACE("Process(LReverseSoundProcess) Source or Sink Error");
        return LProcessResult::kFailed;
    }
    const size_t channels = source->GetChannels();
    std::vector<LSample> forward(size_t{kBlockFrames} * channels);
    std::vector<LSample> backward(forward.size());
    const int64_t total = int64_t{record.sEnd} - record.sStart;
    int64_t position = record.sEnd;
    for (int64_t remaining = total; remaining > 0;) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        const auto frames = static_cast<int32_t>(std::min<int64_t>(remaining, kBlockFrames));
        // Steps back before reading, because Read runs forward from the position. A range of 0 to
        // 20000 is read at 11808, at 3616 and last at 0, where only 3616 frames remain.
        position -= frames;
        source->Seek(static_cast<int32_t>(position));
        source->Read(forward.data(), frames);
        ReverseFrames(forward.data(), backward.data(), frames, channels);
        sink->Write(backward.data(), frames);
        if (sink->GetState() & kSinkWriteFailed)
            return LProcessResult::kFailed;
        remaining -= frames;
        dialog.SetProgress(static_cast<double>(total - remaining) / static_cast<double>(total));
    }
    return LProcessResult::kDone;
}

LProcessResult Process(LProgressDialog& dialog, LEfReverse& record) {
    return ReplaceRange(dialog, record, [&](LSoundSink sink) {
        dialog.SetText(0, "Reverse");
        // The sink is moved into this local record so that no handle outlives the pass;
        // ReplaceRange fails a pass whose writer is still held elsewhere.
        LReverseSoundProcess reverse{record.audio->OpenSource(), std::move(sink), record.sEnd,
                                     record.sStart};
        return Process(dialog, reverse);
    });
}

} // namespace sonetto
