// Opens fuzz input as an AIFF file and reads and seeks it: chunk sizes, rates and channel counts
// are checked before use.
#include "FuzzSourceReads.h"
#include "LFuzzFile.h"
#include "formats/LAifFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sonetto::fuzz::LFuzzFile file(data, size);
    sonetto::LSoundSource source = sonetto::LAifFile::OpenSource(file.Path());
    sonetto::fuzz::ExerciseSource(*source);
    return 0;
}
