#include "effects/LEfEnvelope.h"

#include <algorithm>
#include <vector>

#include "base/LTrace.h"
#include "base/LVectorClones.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// The extra fraction bits of the ramp.
constexpr int kRampFraction = 32;

// A curve y as an 8.24 gain with the extra bits (y = 128 is 1.0).
int64_t RampGainOf(uint8_t y) {
    return int64_t{y} << (17 + kRampFraction);
}

// The frame of the range at which a point with this x lies: floor(x N / 255).
int64_t FrameAt(uint8_t x, int64_t frames) {
    return int64_t{x} * frames / 255;
}

// Each sample by its own gain: the multiply of a whole block, built for the vector units the
// processor has.
SONETTO_VECTOR_CLONES
void MultiplyEach(LSample* s, const int32_t* gains, size_t count) {
    for (size_t i = 0; i < count; ++i)
        s[i] = GainMultiply(s[i], gains[i]);
}

PointList TwoPoints(uint8_t y0, uint8_t y1) {
    PointList curve;
    curve.nPoints = 2;
    curve.points[0] = {0, y0};
    curve.points[1] = {255, y1};
    return curve;
}

} // namespace

int64_t RampGain(LSample* samples, int32_t frames, size_t channels, int64_t gain, int64_t step) {
    // The gains of a piece of frames first (a running sum, which no vector unit shortens), then
    // the multiply of the whole piece at once.
    constexpr size_t kPiece = 1024;
    int32_t gains[kPiece];
    if (channels == 0 || channels > kPiece)
        return gain + int64_t{std::max(frames, 0)} * step; // more channels than a source has
    const size_t perPiece = kPiece / channels;
    for (size_t done = 0; done < size_t(std::max(frames, 0));) {
        const size_t n = std::min(perPiece, size_t(frames) - done);
        for (size_t f = 0; f < n; ++f, gain += step)
            for (size_t c = 0; c < channels; ++c)
                gains[f * channels + c] = static_cast<int32_t>(gain >> kRampFraction);
        MultiplyEach(samples + done * channels, gains, n * channels);
        done += n;
    }
    return gain;
}

namespace {

// Writes the range ramped along the curve's points into the sink.
LProcessResult EnvelopePass(LProgressDialog& dialog, const LEfRange& range,
                            std::span<const PointList::Point> points, LSoundSinkBase& sink) {
    dialog.SetText(0, "Envelope");
    dialog.SetText(1, "Please wait...");
    LSoundSource reader = range.audio->OpenSource();
    reader->Seek(range.sStart);
    const size_t channels = range.audio->GetChannels();
    const int64_t total = range.Frames();
    int64_t done = 0;
    int64_t gain = RampGainOf(points[0].y);
    int64_t target = RampGainOf(points[1].y);
    int64_t segmentEnd = FrameAt(points[1].x, total);
    size_t next = 2;
    std::vector<LSample> block(size_t{kBlockFrames} * channels);
    for (;;) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        int64_t left = segmentEnd - done;
        while (left <= 0) {
            if (next >= points.size()) {
                // Past the last point the gain keeps heading for the last target.
                segmentEnd = total;
                left = total - done;
                break;
            }
            target = RampGainOf(points[next].y);
            segmentEnd = FrameAt(points[next].x, total);
            ++next;
            left = segmentEnd - done;
        }
        if (left <= 0)
            return LProcessResult::kDone;
        const auto frames = static_cast<int32_t>(std::min<int64_t>(left, kBlockFrames));
        reader->Read(block.data(), frames);
        const int64_t step = (target - gain) / left;
        gain = RampGain(block.data(), frames, channels, gain, step);
        sink.Write(block.data(), frames);
        if (!sink.IsOk())
            return LProcessResult::kFailed;
        done += frames;
        dialog.SetProgress(static_cast<double>(done) / static_cast<double>(total));
    }
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, LEfEnvelope& record) {
    if (record.audio && !record.IsEmpty() &&
        (!record.pPointList || record.pPointList->nPoints < 2)) {
        LTRACE("Process(LEfEnvelope) a curve needs at least 2 points");
        return LProcessResult::kFailed;
    }
    return ReplaceRange(dialog, record, [&](LSoundSink sink) {
        PointList curve = *record.pPointList;
        curve.Validate();
        return EnvelopePass(dialog, record, curve.Used(), *sink);
    });
}

LProcessResult Process(LProgressDialog& dialog, EfFadeIn& record) {
    const PointList curve = TwoPoints(0, 128);
    LEfEnvelope envelope{record, &curve};
    return Process(dialog, envelope);
}

LProcessResult Process(LProgressDialog& dialog, EfFadeOut& record) {
    const PointList curve = TwoPoints(128, 0);
    LEfEnvelope envelope{record, &curve};
    return Process(dialog, envelope);
}

LProcessResult Process(LProgressDialog& dialog, LEfFadeOutAndTrim& record) {
    if (record.audio && record.IsEmpty())
        return LProcessResult::kDone;
    EfFadeOut fade{record};
    const LProcessResult result = Process(dialog, fade);
    if (result == LProcessResult::kDone)
        record.audio->EfDeleteAfter(record.sEnd);
    return result;
}

std::string EnvelopeCaption(int x, int y, int32_t start, int32_t end, int32_t sampleRate) {
    const int64_t frame = int64_t{start} + int64_t{x} * (int64_t{end} - start) / 255;
    LSoundTime time;
    time.SetSamples(ClampToRange(frame, INT32_MIN, INT32_MAX), sampleRate);
    const auto percent = static_cast<int>(y * 0.7843137254901961);
    return "(" + time.GetText() + ", " + std::to_string(percent) + " %)";
}

} // namespace sonetto
