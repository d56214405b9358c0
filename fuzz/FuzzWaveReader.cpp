// Opens fuzz input as a WAV file and reads and seeks it within bounds: nothing may crash, hang or
// touch memory outside its buffers, whatever the header claims.
#include <climits>
#include <cstdint>
#include <vector>

#include "LFuzzFile.h"
#include "formats/LWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    fuzz::LFuzzFile file(data, size);
    LSoundSource source = LWaveFile::OpenSource(file.Path());
    if (!source->IsOk())
        return 0;
    std::vector<LSample> buffer(static_cast<size_t>(kBlockFrames) * source->GetChannels());
    const int32_t end = source->GetEndSample();
    // A declared length may be far larger than the file: read a bounded number of blocks.
    for (int block = 0; block < 16 && source->GetPositionSample() < end; ++block)
        source->Read(buffer.data(), block % 2 ? kBlockFrames : 777);
    const int32_t past = end < INT32_MAX - 5 ? end + 5 : INT32_MAX;
    for (int32_t to : {end / 2, -100, end - 1, past, 0}) {
        source->Seek(to);
        source->Read(buffer.data(), 333);
    }
    return 0;
}
