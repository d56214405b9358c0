// Reads fuzz input as a curve file and as a batch block: whatever the bytes, at most 64 points
// come out, never more than the pairs present, with x never decreasing, both ways alike, and what
// is saved reads back the same.
#include <cstdint>
#include <cstdlib>

#include "LFuzzFile.h"
#include "effects/PointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    fuzz::LFuzzFile file(data, size);
    PointList fromFile;
    fromFile.Load(file.Path());
    PointList fromBlock;
    fromBlock.LoadBlock({data, size});
    if (!(fromFile == fromBlock))
        std::abort();
    const size_t pairs = size > 0 ? (size - 1) / 2 : 0;
    if (fromBlock.nPoints > PointList::POINTLISTMAX || fromBlock.nPoints > pairs)
        std::abort();
    for (size_t i = 1; i < fromBlock.nPoints; ++i)
        if (fromBlock.points[i].x < fromBlock.points[i - 1].x)
            std::abort();
    PointList back;
    back.LoadBlock(fromBlock.SaveBlock());
    if (!(back == fromBlock))
        std::abort();
    return 0;
}
