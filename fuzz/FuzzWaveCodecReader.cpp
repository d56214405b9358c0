// Compressed WAV files with fuzzed format blocks and data. The input's first bytes choose a
// format tag of the codec table and the block's fields (channels, block alignment, bits, codec
// data); the rest is the data chunk. So every decoder sees fields and data no encoder would make,
// through the compressed-WAV reader's refill, damage skipping and seeking.
#include <cstring>

#include "FuzzSourceReads.h"
#include "LFuzzFile.h"
#include "base/LByteOrder.h"
#include "formats/LWavFileHeader.h"
#include "formats/LWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    static constexpr uint16_t kTags[] = {
        kWaveFormatMsAdpcm,  kWaveFormatIeeeFloat, kWaveFormatALaw,       kWaveFormatMuLaw,
        kWaveFormatImaAdpcm, kWaveFormatGsm610,    kWaveFormatMpegLayer3, kWaveFormatExtensible};
    if (size < 8)
        return 0;
    LWaveFormat format;
    format.formatTag = kTags[data[0] % (sizeof kTags / sizeof kTags[0])];
    format.channels = static_cast<uint16_t>(1 + (data[1] & 1));
    format.samplesPerSec = 8000u + 1000u * (data[1] >> 1);
    format.blockAlign = LoadLE16(data + 2);
    format.bitsPerSample = data[4];
    format.avgBytesPerSec = LoadLE16(data + 5) + 1u;
    const size_t extra = std::min<size_t>(data[7], size - 8);
    format.extra.assign(data + 8, data + 8 + extra);
    const size_t dataBytes = size - 8 - extra;
    std::vector<uint8_t> file =
        LWavFileHeader::Build(format, static_cast<uint32_t>(dataBytes),
                              static_cast<uint32_t>(38 + format.CbSize() + dataBytes));
    file.insert(file.end(), data + 8 + extra, data + size);
    fuzz::LFuzzFile input(file.data(), file.size());
    LSoundSource source = LWaveFile::OpenSource(input.Path());
    fuzz::ExerciseSource(*source);
    return 0;
}
