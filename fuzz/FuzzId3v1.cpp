// Reads the ID3v1 block of fuzz input as an MP3 file and writes one into it: nothing may crash,
// the bytes before the block never change, and the written values read back.
#include <cstdlib>

#include "LFuzzTempFile.h"
#include "base/LFileHandle.h"
#include "formats/LAudioTagData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string path = fuzz::WriteFuzzFile("tags.mp3", data, size);
    LAudioTagData read;
    read.ReadTags(path);

    LAudioTagData tags;
    tags.SetTag(LAudioTagData::kArtist, "Artist");
    tags.SetTag(LAudioTagData::kGenre, size % 2 ? "17" : "jazz");
    tags.SetTag(LAudioTagData::kTrackNumber, std::to_string(size % 300));
    if (!tags.WriteTags(path))
        std::abort();
    LAudioTagData back;
    if (!back.ReadTags(path) || back.GetTag(LAudioTagData::kArtist) != "Artist")
        std::abort();
    // What came before the block is the input itself.
    LFileHandle file(path, LFileHandle::Mode::Read);
    const int64_t kept = file.Size() - 128;
    if (kept < 0 || size_t(kept) > size)
        std::abort();
    std::string bytes(size_t(kept), '\0');
    file.ReadAt(0, bytes.data(), bytes.size());
    if (bytes != std::string(reinterpret_cast<const char*>(data), size_t(kept)))
        std::abort();
    return 0;
}
