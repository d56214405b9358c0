#include "effects/LEfSoundProcess.h"

#include <algorithm>
#include <vector>

#include "base/LTrace.h"
#include "document/LCutListAudioSink.h"

namespace sonetto {

LProcessResult Process(LProgressDialog& dialog, LEfSoundProcess& record) {
    if (record.sEnd <= record.sStart)
        return LProcessResult::kDone;
    dialog.SetText(1, "Please wait...");
    LSoundSource source = record.source;
    LSoundSink sink = record.sink;
    if (!source->IsOk()) {
        LTRACE("Process(LEfSoundProcess) Source Error");
        return LProcessResult::kFailed;
    }
    if (sink && (!sink->IsUsable() || sink->GetChannels() != source->GetChannels())) {
        LTRACE("Process(LEfSoundProcess) Sink Error");
        return LProcessResult::kFailed;
    }
    if (record.sStart != 0)
        source->Seek(record.sStart);
    const int64_t total = int64_t{record.sEnd} - record.sStart;
    std::vector<LSample> buffer(size_t{kBlockFrames} * source->GetChannels());
    int64_t done = 0;
    for (;;) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        if (done >= total)
            return LProcessResult::kDone;
        const auto frames = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, total - done));
        source->Read(buffer.data(), frames);
        if (sink) {
            sink->Write(buffer.data(), frames);
            // A full disk: the rest would be lost as well.
            if (sink->GetState() & kSinkWriteFailed) {
                LTRACE("Process(LEfSoundProcess) Sink Write Error");
                return LProcessResult::kFailed;
            }
        }
        done += frames;
        dialog.SetProgress(static_cast<double>(done) / static_cast<double>(total));
    }
}

namespace {

// The new cut of one effect pass: a document writer whose audio, once the pass is complete and on
// disk, replaces the range.
class LEffectOutput {
public:
    LEffectOutput(int32_t sampleRate, uint8_t channels);
    ~LEffectOutput();
    LEffectOutput(const LEffectOutput&) = delete;
    LEffectOutput& operator=(const LEffectOutput&) = delete;

    LSoundSink Sink() const;
    // Ends the pass that wrote into Sink(), whose other handles must be gone (see ReplaceRange).
    LProcessResult Finish(LProgressDialog& dialog, LProcessResult pass, const LEfRange& range);

private:
    LCutListAudio m_written;
    LRef<LCutListAudioSink> m_writer;
};

LEffectOutput::LEffectOutput(int32_t sampleRate, uint8_t channels)
    : m_written(sampleRate, channels),
      m_writer(new LCutListAudioSink(&m_written, sampleRate, channels)) {}

LEffectOutput::~LEffectOutput() {
    // Finish was not reached: what was written is not wanted.
    if (m_writer)
        m_writer->Discard();
}

LSoundSink LEffectOutput::Sink() const {
    return LSoundSink(m_writer);
}

LProcessResult LEffectOutput::Finish(LProgressDialog& dialog, LProcessResult pass,
                                     const LEfRange& range) {
    if (!m_writer)
        return LProcessResult::kFailed;
    LProcessResult result = pass;
    // The last frames are on disk only after the flush; a write that fails there fails the pass.
    m_writer->Flush();
    if (result != LProcessResult::kCancelled && !m_writer->IsOk()) {
        dialog.ShowError(CutWriteFailedMessage(*m_writer));
        result = LProcessResult::kFailed;
    }
    if (m_writer->GetRefCount() != 1) {
        LTRACE("LEffectOutput::Finish the writer is still held elsewhere");
        result = LProcessResult::kFailed;
    }
    if (result != LProcessResult::kDone)
        m_writer->Discard();
    m_writer.Reset(); // the written cut becomes m_written's audio, unless discarded
    if (result != LProcessResult::kDone)
        return result;
    if (!range.audio || m_written.GetEndSample() != range.Frames()) {
        LTRACE("LEffectOutput::Finish %d frames written for a range of %d",
               m_written.GetEndSample(), range.Frames());
        return LProcessResult::kFailed;
    }
    const LGrowth growth = range.audio->CheckPasteOver(range.sStart, range.sEnd, m_written);
    if (growth != LGrowth::Ok) {
        dialog.ShowError(GrowthMessage(growth));
        return LProcessResult::kFailed;
    }
    range.audio->EfPasteOver(range.sStart, range.sEnd, m_written);
    return LProcessResult::kDone;
}

} // namespace

LProcessResult ReplaceRange(LProgressDialog& dialog, const LEfRange& range,
                            const std::function<LProcessResult(LSoundSink sink)>& pass) {
    if (!range.audio)
        return LProcessResult::kFailed;
    if (range.IsEmpty())
        return LProcessResult::kDone;
    LEffectOutput output(range.audio->GetSampleRate(), range.audio->GetChannels());
    // The pass's handle of the sink is gone by the end of this statement.
    const LProcessResult result = pass(output.Sink());
    return output.Finish(dialog, result, range);
}

LProcessResult ApplyEffect(LProgressDialog& dialog, const LEfRange& range,
                           LSoundProcessor& processor, std::string_view text) {
    return ReplaceRange(dialog, range, [&](LSoundSink sink) {
        dialog.SetText(0, text);
        LEfSoundProcess pump{processor.OpenSource(range.audio->OpenSource()), std::move(sink),
                             range.sEnd, range.sStart};
        return Process(dialog, pump);
    });
}

} // namespace sonetto
