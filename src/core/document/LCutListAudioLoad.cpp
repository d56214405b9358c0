/*
 * Brings audio into a document in three layers: pasting may convert a copy of the clip, converting
 * reads a document and loads the result back into it, and loading pumps a source into a cut
 * writer. The writer replaces its target only when its last handle goes, so failure and
 * cancellation are settled around that moment.
 */
#include "document/LCutListAudioLoad.h"

#include "base/LFileError.h"
#include "base/LTrace.h"
#include "document/LCutListAudioSink.h"
#include "stream/LConvertSource.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

LProcessResult Process(LProgressDialog& dialog, LCutListAudioLoadSource& record) {
    if (!record.target)
        return LProcessResult::kFailed;
    // This handle keeps the writer alive when the pump's goes at the end of the block, so it can
    // still be flushed, checked and discarded.
    LRef<LCutListAudioSink> writer(new LCutListAudioSink(
        record.target, record.source->GetSampleRate(), record.source->GetChannels()));
    LProcessResult result;
    {
        LPRSourceToSink pump{record.caption, record.source, LSoundSink(writer)};
        result = Process(dialog, pump);
    }
    // The pump may not see the last write fail; the files are complete only after the flush.
    writer->Flush();
    if (record.source->IsOk() && !writer->IsOk()) {
        dialog.ShowError(CutWriteFailedMessage(*writer));
        result = LProcessResult::kFailed;
    }
    // Only a failure is discarded; after a cancel the part written so far still replaces the
    // target.
    if (result == LProcessResult::kFailed)
        writer->Discard();
    return result; // releasing the writer makes the target its audio
}

LProcessResult Process(LProgressDialog& dialog, LCLAConvertRateChannels& record) {
    LCutListAudio* audio = record.audio;
    if (!audio)
        return LProcessResult::kFailed;
    if (audio->GetSampleRate() == record.sampleRate && audio->GetChannels() == record.channels)
        return LProcessResult::kDone;
    LSoundSource source = ConvertSourceTo(audio->OpenSource(), record.sampleRate, record.channels);
    if (source->GetSampleRate() != record.sampleRate || source->GetChannels() != record.channels) {
        LTRACE("Process(LCLAConvertRateChannels) cannot convert to %d Hz, %u channels",
               record.sampleRate, unsigned(record.channels));
        return LProcessResult::kFailed;
    }
    // The segment list as it was: a conversion cut short must not replace the document.
    const LCutListAudio before = *audio;
    LCutListAudioLoadSource load{"Converting rate or channels...", audio, source};
    const LProcessResult result = Process(dialog, load);
    // A cancelled load has already replaced the document. The copy held references on the old cuts
    // throughout, so their files are still there to return to.
    if (result != LProcessResult::kDone)
        *audio = before;
    return result;
}

LProcessResult Process(LProgressDialog& dialog, LCLAPasteOver& record) {
    if (!record.audio || !record.clip)
        return LProcessResult::kFailed;
    const LCutListAudio* clip = record.clip;
    // Declared outside the block because clip may point at it until the paste.
    LCutListAudio converted;
    if (!clip->HasFormatOf(*record.audio)) {
        converted = *clip;
        LCLAConvertRateChannels conversion{&converted, record.audio->GetSampleRate(),
                                           record.audio->GetChannels()};
        const LProcessResult result = Process(dialog, conversion);
        if (result != LProcessResult::kDone)
            return result;
        clip = &converted;
    }
    // Checked after the conversion, which can change the length: 44100 frames at 44100 Hz become
    // about 88200 at 88200 Hz.
    const LGrowth growth = record.audio->CheckPasteOver(record.start, record.end, *clip);
    if (growth != LGrowth::Ok) {
        dialog.ShowError(GrowthMessage(growth));
        return LProcessResult::kFailed;
    }
    record.audio->EfPasteOver(record.start, record.end, *clip);
    return LProcessResult::kDone;
}

} // namespace sonetto
