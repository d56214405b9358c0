/*
 * Both passes run a whole document through one plug-in and write the result back over it. Each
 * entry point builds the processor for its plug-in and hands it to one shared routine, which opens
 * the effect source over the document and pumps it into the sink that ReplaceRange supplies. The
 * lambda's result tells ReplaceRange how the pass ended.
 */
#include "plugins/LPluginEffects.h"

#include "effects/LEfSoundProcess.h"
#include "plugins/LLV2Host.h"
#include "plugins/LSRCVSTPlugin.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

namespace {

LProcessResult ApplyPlugin(LProgressDialog& dialog, LCutListAudio* document,
                           LSoundProcessor& processor, std::string_view title,
                           std::string_view failed) {
    dialog.SetProgress(0);
    if (!document)
        return LProcessResult::kFailed;
    const LEfRange whole{document, document->GetEndSample(), 0};
    // An empty document counts as done, and no plug-in is opened for it.
    if (whole.IsEmpty())
        return LProcessResult::kDone;
    const LProcessResult result = ReplaceRange(dialog, whole, [&](LSoundSink sink) {
        LSoundSource source = processor.OpenSource(document->OpenSource());
        // A plug-in that could not start still yields a source, and only its Problem text tells.
        // This has to be asked before the source moves into the pump.
        if (const auto* effect = dynamic_cast<const LSRCPluginEffect*>(source.Get());
            effect && !effect->Problem().empty()) {
            dialog.ShowError(std::string(failed) + "\n\n" + effect->Problem());
            return LProcessResult::kFailed;
        }
        LPRSourceToSink pump{std::string(title), std::move(source), std::move(sink)};
        const LProcessResult pumped = Process(dialog, pump);
        if (pumped == LProcessResult::kFailed)
            dialog.ShowError(failed);
        return pumped;
    });
    return result;
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, ProcessApplyVSTEffect& record) {
    LSPVSTPlugin processor(record.path);
    return ApplyPlugin(dialog, record.document, processor, "Applying VST Effect", kVSTFailedText);
}

LProcessResult Process(LProgressDialog& dialog, ProcessApplyLV2Effect& record) {
    LSPLV2Effect processor(record.uri);
    return ApplyPlugin(dialog, record.document, processor, "Applying LV2 Effect", kLV2FailedText);
}

} // namespace sonetto
