// Decodes fuzz input as a ".gsm" file (every bit pattern is a frame) and reads and seeks it.
#include "FuzzSourceReads.h"
#include "LFuzzFile.h"
#include "formats/LGSMFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sonetto::fuzz::LFuzzFile file(data, size);
    sonetto::LGSMFileSource source(file.Path());
    sonetto::fuzz::ExerciseSource(source);
    return 0;
}
