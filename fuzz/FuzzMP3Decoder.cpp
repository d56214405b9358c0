// Feeds arbitrary bytes to the MP3 decoder: as a file to LMP3Source (open, read, seek, read) and
// frame by frame to LMP3FrameDecoder. Any read outside a buffer, endless loop or crash is a fault.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LFuzzFile.h"
#include "formats/LMP3FrameDecoder.h"
#include "formats/LMP3Source.h"
#include "formats/MP3Header.h"

using namespace sonetto;

namespace {

void FuzzSource(const uint8_t* data, size_t size) {
    const fuzz::LFuzzFile file(data, size);
    LMP3Source source(file.Path());
    std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source.GetChannels());
    const int32_t sizes[] = {1153, 1, kBlockFrames, 577};
    // The length grows with the data, which the fuzzer keeps small; the cap only bounds the run
    // should an estimate be huge.
    for (int i = 0; i < 256 && source.GetPositionSample() < source.GetEndSample(); ++i)
        source.Read(block.data(), sizes[i % 4]);
    const int32_t end = source.GetEndSample();
    const int32_t targets[] = {end / 2, -100, end + 5000, 1};
    for (int32_t target : targets) {
        source.Seek(target);
        source.Read(block.data(), 2000);
    }
}

void FuzzFrames(const uint8_t* data, size_t size) {
    LMP3FrameDecoder decoder;
    std::vector<LSample> out(1152 * 2);
    MP3Header header;
    for (size_t at = 0; at + 4 <= size;) {
        if (!header.Decode(data + at)) {
            ++at;
            continue;
        }
        decoder.DecodeFrame(data + at, static_cast<int32_t>(std::min<size_t>(size - at, INT32_MAX)),
                            out.data());
        at += static_cast<size_t>(header.FrameBytes());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSource(data, size);
    FuzzFrames(data, size);
    return 0;
}
