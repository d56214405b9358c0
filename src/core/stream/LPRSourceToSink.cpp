#include "stream/LPRSourceToSink.h"

#include <vector>

#include "base/LTrace.h"
#include "stream/LConvertSource.h"
#include "stream/LSRCPeakLimit.h"

namespace sonetto {

LProcessResult Process(LProgressDialog& dialog, LPRSourceToSink& record) {
    dialog.SetText(0, record.caption);
    dialog.SetText(1, "Please wait...");
    dialog.SetProgress(0);

    // Our own handles keep both alive for the whole run, whatever the record's owner does.
    LSoundSource source = record.source;
    LSoundSink sink = record.sink;
    if (!source->IsOk()) {
        LTRACE("LPRSourceToSink::Process Source Error");
        return LProcessResult::kFailed;
    }
    if (!sink || !sink->IsUsable()) {
        LTRACE("LPRSourceToSink::Process Sink Error");
        return LProcessResult::kFailed;
    }

    source = ConvertSourceTo(source, sink->GetSampleRate(), sink->GetChannels());
    // A block laid out for other channels or another rate would be written as garbage.
    if (!source->IsOk() || source->GetSampleRate() != sink->GetSampleRate() ||
        source->GetChannels() != sink->GetChannels()) {
        LTRACE("LPRSourceToSink::Process Format Error: %d Hz %u channels into %d Hz %u channels",
               source->GetSampleRate(), source->GetChannels(), sink->GetSampleRate(),
               sink->GetChannels());
        return LProcessResult::kFailed;
    }
    source = LSPPeakLimit(FullScale).OpenSource(source);

    // In output frames, after the wrapping.
    double total = static_cast<double>(source->GetEndSample());
    if (total == 0)
        total = 1.0;
    std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source->GetChannels());
    for (;;) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        source->Read(block.data(), kBlockFrames);
        const int64_t position = source->GetPositionSample();
        const int64_t end = source->GetEndSample();
        if (position >= end) {
            // The last block: the frames before the end are real.
            const int64_t frames = kBlockFrames - (position - end);
            if (frames > 0 && frames <= kBlockFrames)
                sink->Write(block.data(), static_cast<int32_t>(frames));
            break;
        }
        sink->Write(block.data(), kBlockFrames);
        // A full disk or a broken pipe: the rest would be lost as well.
        if (sink->GetState() & kSinkWriteFailed)
            break;
        dialog.SetProgress(static_cast<double>(position) / total);
    }
    if (sink->GetState() & kSinkWriteFailed) {
        // A sink that gave up because the user cancelled while it waited (an encoder that does
        // not read) ends the pump as a cancel, not as a failure.
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        LTRACE("LPRSourceToSink::Process Sink Write Error");
        return LProcessResult::kFailed;
    }
    return LProcessResult::kDone;
}

} // namespace sonetto
