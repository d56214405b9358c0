/*
 * Renders text to a WAV file with the process-wide eSpeak NG engine, which is started on first
 * need under one mutex. Process picks the voice by its index in the engine's list, opens an
 * LTTSAudioDest at the engine's sample rate and points g_synthesis at a record on its own stack.
 * While espeak_ng_Synthesize runs, OnSamples writes each buffer and moves the progress; its
 * outcome comes back through that record, which Process reads after the engine returns.
 */
#include "speech/LTTS.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <mutex>

#include "app/LSettingKeys.h"
#include "base/LTrace.h"
#include "speech/LTTSAudioDest.h"

namespace sonetto {

namespace {

// Guards the engine, g_sampleRate and g_synthesis. It is not recursive, so code that holds it must
// call VoiceNames, never LTTSVoices.
std::mutex g_engineLock;
bool g_engineReady = false;
int g_sampleRate = 0;

// Starts the engine once; an engine that failed is tried again next time (its data may have been
// installed meanwhile). Called with the lock held.
bool StartEngine() {
    if (g_engineReady)
        return true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status != ENS_OK) {
        char text[256];
        espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
        LTRACE("LTTS eSpeak NG cannot start: %s", text);
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
        return false;
    g_sampleRate = espeak_ng_GetSampleRate();
    // Without a usable sample rate the engine stays marked as not ready, and the next call goes
    // through the start again.
    g_engineReady = g_sampleRate > 0;
    return g_engineReady;
}

std::vector<std::string> VoiceNames() {
    std::vector<std::string> names;
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    // The list ends with a null pointer. A voice without a name still gets an entry, because
    // skipping it would shift the indexes that callers pass back as voiceIndex.
    for (; voices && *voices; ++voices)
        names.emplace_back((*voices)->name ? (*voices)->name : "");
    return names;
}

// What the engine's callback works with while one synthesis runs.
struct LSynthesis {
    LProgressDialog* dialog = nullptr;
    LTTSAudioDest* dest = nullptr;
    // The share of the progress still ahead, from 1 downwards; each callback multiplies it by
    // shrink.
    double remaining = 1;
    double shrink = 0;
    bool cancelled = false;
    bool failed = false;
};
LSynthesis* g_synthesis = nullptr;

// Returning 0 lets the engine go on and 1 stops it. The count is in samples, hence the conversion
// to bytes, and a call without samples writes nothing but still moves the progress.
int OnSamples(short* samples, int count, espeak_EVENT*) {
    LSynthesis& s = *g_synthesis;
    if (samples && count > 0 &&
        !s.dest->DataSet(samples, static_cast<size_t>(count) * sizeof(short))) {
        s.failed = true;
        return 1;
    }
    s.remaining *= s.shrink;
    s.dialog->SetProgress(1 - s.remaining);
    if (s.dialog->IsCancelled()) {
        s.cancelled = true;
        return 1; // the engine stops
    }
    return 0;
}

} // namespace

std::vector<std::string> LTTSVoices() {
    std::lock_guard lock(g_engineLock);
    if (!StartEngine())
        return {};
    return VoiceNames();
}

std::string LTTSMissingEngineMessage() {
    return "No Speech Engine Installed.\r\n\r\nIn order to use the Speech Synthesizer you must "
           "install a speech engine. You can install the free eSpeak NG engine with the packages "
           "espeak-ng and espeak-ng-data (for example: sudo apt install espeak-ng); see " +
           SettingsRead(keys::Speech::kEngineAddress);
}

LProcessResult Process(LProgressDialog& dialog, LTTS& request) {
    dialog.SetText(0, "Synthesizing Voice");
    dialog.SetText(1, "Please wait");
    // The file is made anew each time; an old one (or the rest of a failed one) goes first.
    unlink(request.outputPath.c_str());
    if (request.text.empty())
        return LProcessResult::kDone;

    std::lock_guard lock(g_engineLock);
    const std::vector<std::string> voices =
        StartEngine() ? VoiceNames() : std::vector<std::string>();
    // One test covers a missing engine and a bad index: a failed start gives an empty list, in
    // which no index is valid.
    if (request.voiceIndex < 0 || static_cast<size_t>(request.voiceIndex) >= voices.size()) {
        dialog.ShowError(LTTSMissingEngineMessage());
        return LProcessResult::kFailed;
    }
    if (espeak_ng_SetVoiceByName(voices[static_cast<size_t>(request.voiceIndex)].c_str()) !=
        ENS_OK) {
        LTRACE("Process(LTTS) the voice cannot be selected");
        return LProcessResult::kFailed;
    }
    LTTSAudioDest dest;
    if (!dest.Create(request.outputPath) ||
        !dest.WaveFormatSet(LTTSAudioDest::PcmFormat(static_cast<uint32_t>(g_sampleRate), 1, 16)))
        return LProcessResult::kFailed;

    LSynthesis synthesis;
    synthesis.dialog = &dialog;
    synthesis.dest = &dest;
    // The number of buffers is not known beforehand, so each one takes a fixed share of what is
    // left. A text of 99 bytes gives 1 - 10 / 100 = 0.9, and the progress goes 0.1, 0.19, 0.271.
    // Under 9 bytes the result is negative and is raised to 0, which fills the bar at the first
    // callback.
    synthesis.shrink = 1 - 10.0 / (static_cast<double>(request.text.size()) + 1);
    if (synthesis.shrink < 0)
        synthesis.shrink = 0;
    g_synthesis = &synthesis;
    espeak_SetSynthCallback(OnSamples);
    // Plain UTF-8 text: no SSML, no phoneme input, no pause added at the end.
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize(request.text.c_str(), request.text.size() + 1, 0, POS_CHARACTER, 0,
                             espeakCHARS_UTF8, nullptr, nullptr);
    g_synthesis = nullptr;
    // The file is closed before any of the branches below may unlink it. Cancel is tested first,
    // so a stop the user asked for is not reported as a failure, whatever status the engine
    // returned.
    const bool written = dest.Finish();
    if (synthesis.cancelled) {
        unlink(request.outputPath.c_str());
        return LProcessResult::kCancelled;
    }
    if (status != ENS_OK || synthesis.failed || !written) {
        LTRACE("Process(LTTS) espeak_ng_Synthesize FAILED");
        unlink(request.outputPath.c_str());
        return LProcessResult::kFailed;
    }
    // Create has already made the file, so a text without sound would otherwise leave an empty one
    // behind.
    if (dest.BytesWritten() == 0)
        unlink(request.outputPath.c_str());
    return LProcessResult::kDone;
}

} // namespace sonetto
