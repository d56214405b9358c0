// Reads fuzz input as a ".dct" dictation file: the container's lengths are checked and its WAV
// part copied out, which the WAV reader then reads and seeks.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "FuzzSourceReads.h"
#include "LFuzzFile.h"
#include "formats/LDCTDecode.h"
#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"

namespace {
// A folder of its own for the copied WAV part, removed at exit.
struct LScratchFolder {
    LScratchFolder() {
        char pattern[] = "/tmp/sonetto-fuzz-dct-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~LScratchFolder() {
        if (!path.empty())
            rmdir(path.c_str());
    }
    std::string path;
};
const std::string& Folder() {
    static const LScratchFolder folder;
    return folder.path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sonetto::fuzz::LFuzzFile file(data, size);
    const std::string wave = Folder() + "/out.wav";
    unlink(wave.c_str());
    sonetto::LHeadlessProgress dialog;
    sonetto::LDCTDecode record{file.Path(), wave};
    const sonetto::LProcessResult result = sonetto::RunProcess(dialog, record);
    if (result == sonetto::LProcessResult::kDone) {
        sonetto::LSoundSource source = sonetto::LWaveFile::OpenSource(wave);
        sonetto::fuzz::ExerciseSource(*source.Get());
    }
    unlink(wave.c_str());
    return 0;
}
