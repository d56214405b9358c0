// Loads fuzz input as a project: nothing may crash or allocate by a claimed length, a failed load
// holds nothing, and what loads keeps its positions within its documents.
#include <cstdlib>

#include "LFuzzFile.h"
#include "LFuzzTempFile.h"
#include "document/LAudioCutTank.h"
#include "document/LSEFile.h"
#include "process/LHeadlessProgress.h"
#include "projects/LProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    static const bool tank = LAudioCutTank::Global().SetWorkingFolder(fuzz::FuzzFolder());
    if (!tank)
        std::abort();
    fuzz::LFuzzFile file(data, size);
    LSELoadProject record;
    record.path = file.Path();
    LHeadlessProgress progress("Loading Project");
    const LProcessResult result = RunProcess(progress, record);
    if (result != LProcessResult::kDone &&
        (!record.documents.empty() || !record.bookmarks.empty() || !record.regions.empty()))
        std::abort();
    for (const auto& document : record.documents) {
        const int32_t length = document->audio.GetEndSample();
        if (document->cursor < 0 || document->cursor > length || document->selectionEnd > length ||
            document->viewEnd > length || document->selectionStart < 0)
            std::abort();
    }
    return 0;
}
