#include "document/LCutListAudioLoad.h"

#include "base/LTrace.h"
#include "document/LCutListAudioSink.h"
#include "stream/LConvertSource.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

int Process(LProgressDialog& dialog, LCutListAudioLoadSource& record) {
    if (!record.target)
        return 2;
    LRef<LCutListAudioSink> writer(new LCutListAudioSink(
        record.target, record.source->GetSampleRate(), record.source->GetChannels()));
    int result;
    {
        LPRSourceToSink pump{record.caption, record.source, LSoundSink(writer)};
        result = Process(dialog, pump);
    }
    // The pump may not see the last write fail; the files are complete only after the flush.
    writer->Flush();
    if (record.source->IsOk() && !writer->IsOk()) {
        dialog.ShowError("Unable to write the audio to the working folder \"" +
                         LAudioCutTank::Global().GetWorkingFolder() + "\". The disk may be full.");
        result = 2;
    }
    if (result == 2)
        writer->Discard();
    return result; // releasing the writer makes the target its audio
}

int Process(LProgressDialog& dialog, LCLAConvertRateChannels& record) {
    LCutListAudio* audio = record.audio;
    if (!audio)
        return 2;
    if (audio->GetSampleRate() == record.sampleRate && audio->GetChannels() == record.channels)
        return 0;
    LSoundSource source = ConvertSourceTo(audio->OpenSource(), record.sampleRate, record.channels);
    if (source->GetSampleRate() != record.sampleRate || source->GetChannels() != record.channels) {
        LTRACE("Process(LCLAConvertRateChannels) cannot convert to %d Hz, %u channels",
               record.sampleRate, unsigned(record.channels));
        return 2;
    }
    // The segment list as it was: a conversion cut short must not replace the document.
    const LCutListAudio before = *audio;
    LCutListAudioLoadSource load{"Converting rate or channels...", audio, source};
    const int result = Process(dialog, load);
    if (result != 0)
        *audio = before;
    return result;
}

int Process(LProgressDialog& dialog, LCLAPasteOver& record) {
    if (!record.audio || !record.clip)
        return 2;
    const LCutListAudio* clip = record.clip;
    LCutListAudio converted;
    if (!clip->HasFormatOf(*record.audio)) {
        converted = *clip;
        LCLAConvertRateChannels conversion{&converted, record.audio->GetSampleRate(),
                                           record.audio->GetChannels()};
        const int result = Process(dialog, conversion);
        if (result != 0)
            return result;
        clip = &converted;
    }
    const LGrowth growth = record.audio->CheckPasteOver(record.start, record.end, *clip);
    if (growth != LGrowth::Ok) {
        dialog.ShowError(GrowthMessage(growth));
        return 2;
    }
    record.audio->EfPasteOver(record.start, record.end, *clip);
    return 0;
}

} // namespace sonetto
