/*
 * Changes the speed, the pitch or both of a range by wrapping a copy of it in a chain of sources
 * and pumping the result over the range. Simple mode resamples, constant pitch stretches in time,
 * and constant speed resamples and then stretches back to the old length. The new length is worked
 * out before the pass, because the growth check and ReplaceRangeWith both need it.
 */
#include "effects/LEfChangeSpeedPitch.h"

#include <algorithm>

#include "stream/LPRSourceToSink.h"
#include "stream/LPolyphaseFilter.h"
#include "stream/LSRCConvertRate.h"
#include "stream/LSRCTimeStretch.h"

namespace sonetto {

namespace {

// Rounds to the nearest frame: 1000 frames at 150 % give (100000 + 75) / 150 = 667. A negative
// count becomes 0, and the result is capped because 10 % makes the sound ten times longer.
int32_t StretchedFrames(int64_t frames, int32_t percent) {
    const int64_t p = SpeedPitchPercent(percent);
    return static_cast<int32_t>(
        std::min<int64_t>((std::max<int64_t>(frames, 0) * 100 + p / 2) / p, INT32_MAX));
}

} // namespace

int32_t SpeedPitchPercent(int32_t percent) {
    return std::clamp(percent, 10, 300);
}

int32_t SpeedPitchRate(int32_t rate, int32_t percent) {
    // The rate falls as the speed rises, so fewer frames are made: 44100 at 200 % gives 22050.
    return static_cast<int32_t>(int64_t{rate} * 100 / SpeedPitchPercent(percent));
}

int64_t SpeedPitchFrames(LSpeedPitchMode mode, int32_t percent, int64_t frames, int32_t rate) {
    const int64_t p = SpeedPitchPercent(percent);
    switch (mode) {
    case LSpeedPitchMode::kSimple:
        return rate > 0 ? FramesAtRate(frames, rate, SpeedPitchRate(rate, percent)) : frames;
    case LSpeedPitchMode::kConstantPitch:
        // The same rounding as in StretchedFrames, so the length announced for the range agrees
        // with the one the stretch is asked for.
        return (frames * 100 + p / 2) / p;
    case LSpeedPitchMode::kConstantSpeed:
        break;
    }
    return frames;
}

// The base keeps the input's own rate while the inner source converts to SpeedPitchRate. Fewer or
// more frames at an unchanged rate are what shift speed and pitch together.
LSRCSpeedPitch::LSRCSpeedPitch(LSoundSource input, int32_t percent)
    : LSoundSourceBase(input->GetSampleRate(), input->GetChannels(), input->GetPeakBound()) {
    const int32_t rate = input->GetSampleRate();
    if (!input->IsOk())
        SetState(kSourceInnerFailed);
    // The input is moved away here, so its rate and state have to be read before this line.
    m_inner = LSPConvertRate(SpeedPitchRate(rate, percent)).OpenSource(std::move(input));
    SetPeakBound(m_inner->GetPeakBound());
}

LSoundSource LSPSpeedPitch::OpenSource(LSoundSource source) {
    return LSoundSource(new LSRCSpeedPitch(std::move(source), m_percent));
}

LSoundSource LSPTimeStretch::OpenSource(LSoundSource source) {
    const int32_t frames = StretchedFrames(source->GetEndSample(), m_percent);
    return LSoundSource(new LSRCTimeStretch(std::move(source), frames));
}

LSoundSource LSPPitchShift::OpenSource(LSoundSource source) {
    const int32_t frames = std::max(source->GetEndSample(), 0);
    // Resampling alters speed and pitch, and stretching to the original count undoes the speed: at
    // 200 %, 1000 frames become about 500 and then 1000 again.
    return LSoundSource(
        new LSRCTimeStretch(LSPSpeedPitch(m_percent).OpenSource(std::move(source)), frames));
}

std::shared_ptr<LSoundProcessor> MakeSpeedPitchProcessor(LSpeedPitchMode mode, int32_t percent) {
    switch (mode) {
    case LSpeedPitchMode::kSimple:
        return std::make_shared<LSPSpeedPitch>(percent);
    case LSpeedPitchMode::kConstantPitch:
        return std::make_shared<LSPTimeStretch>(percent);
    case LSpeedPitchMode::kConstantSpeed:
        break;
    }
    return std::make_shared<LSPPitchShift>(percent);
}

LProcessResult Process(LProgressDialog& dialog, LEfChangeSpeedPitch& record) {
    if (!record.audio)
        return LProcessResult::kFailed;
    if (record.sEnd < record.sStart)
        return LProcessResult::kDone;
    dialog.SetText(0, "Speed and Pitch Change");
    dialog.SetText(1, "Please wait...");
    const int64_t frames = SpeedPitchFrames(record.mode, record.percent, record.Frames(),
                                            record.audio->GetSampleRate());
    if (RefusedGrowth(dialog, record.audio->CheckGrowth(frames - record.Frames(), 2)))
        return LProcessResult::kFailed;
    const LProcessResult result = ReplaceRangeWith(dialog, record, frames, [&](LSoundSink sink) {
        // Declared before the pump, so the copy outlives the sources that were opened on it.
        LCutListAudio copy;
        record.audio->EfCopy(record.sStart, record.sEnd, copy);
        LPRSourceToSink pump{
            "Process Audio",
            MakeSpeedPitchProcessor(record.mode, record.percent)->OpenSource(copy.OpenSource()),
            std::move(sink)};
        return Process(dialog, pump);
    });
    // On success the range follows its new audio: 100 to 1100 at 200 % with constant pitch ends at
    // 600. A cancelled or failed pass keeps the old end.
    if (result == LProcessResult::kDone)
        record.sEnd = static_cast<int32_t>(record.sStart + frames);
    return result;
}

} // namespace sonetto
