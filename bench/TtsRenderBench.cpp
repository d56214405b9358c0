// tts-render: 1000 words spoken into a WAV file the way Tool > Text To Speech does it (eSpeak NG
// through the program's WAV writer), against espeak-ng -w writing the same text in the same voice.
#include <cstdio>
#include <string>

#include "process/LHeadlessProgress.h"
#include "speech/LTTS.h"
#include "support/LBench.h"

using namespace sonetto;

int main() {
    const std::string folder = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    static const char* const kWords[] = {
        "the",  "quick", "brown", "fox",    "jumps", "over",  "a",     "lazy",   "dog,",  "and",
        "then", "sings", "seven", "songs.", "Audio", "edits", "sound", "better", "today", "again."};
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += std::string(kWords[i % 20]) + " ";
    const std::vector<std::string> voices = LTTSVoices();
    int index = -1;
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i] == "English (Great Britain)")
            index = static_cast<int>(i);
    if (index < 0) {
        std::fprintf(stderr, "tts-render: no English voice\n");
        return 2;
    }
    int failures = 0;
    const int runs = bench::Runs(3);
    const double ours = bench::TimeMedian(runs, [&] {
        LTTS speech{text, folder + "/ours.wav", index};
        LHeadlessProgress progress("Synthesize Voice");
        if (RunProcess(progress, speech) != LProcessResult::kDone)
            ++failures;
    });
    const double peer = bench::TimeProgramMedian(
        runs, {"espeak-ng", "-v", "English (Great Britain)", "-w", folder + "/peer.wav", text});
    if (failures)
        std::fprintf(stderr, "tts-render: %d renderings failed\n", failures);
    bench::PrintComparison("tts-render", ours, "espeak-ng", peer);
    return failures ? 1 : 0;
}
