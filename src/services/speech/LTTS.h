#pragma once
// Speech synthesis with eSpeak NG (libespeak-ng, synchronous mode): the installed voices, and the
// long operation that renders text into a WAV file through LTTSAudioDest. The text is plain UTF-8:
// no SSML markup and no phoneme input is read from it. Cancel is honoured between the engine's
// buffers (its callback asks the progress window). eSpeak NG is one engine per program, so one
// synthesis runs at a time.

#include <string>
#include <vector>

#include "process/LProcess.h"

namespace sonetto {

// The names of the installed voices, in the engine's order; empty when the engine cannot start.
std::vector<std::string> LTTSVoices();

// "No Speech Engine Installed. ..." naming the packages and the "Speech"/"EngineAddress" page.
std::string LTTSMissingEngineMessage();

struct LTTS {
    std::string text;
    std::string outputPath; // recreated each time
    int voiceIndex = 0;     // into LTTSVoices()
};

// Done with the WAV file written, or with no file at all when the text gave no sound (empty text);
// cancelled and failed leave no file either. A missing engine or voice shows the missing-engine
// message.
LProcessResult Process(LProgressDialog& dialog, LTTS& request);

} // namespace sonetto
