// Opens fuzz input as an AU file and reads and seeks it: whatever the header claims, nothing may
// crash, hang or touch memory outside its buffers.
#include "FuzzSourceReads.h"
#include "LFuzzFile.h"
#include "formats/LAuFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sonetto::fuzz::LFuzzFile file(data, size);
    sonetto::LSoundSource source = sonetto::LAuFile::OpenSource(file.Path());
    sonetto::fuzz::ExerciseSource(*source);
    return 0;
}
