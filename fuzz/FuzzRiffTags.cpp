// Reads the tags of fuzz input as a WAV file, then writes tags into a copy of it: nothing may
// crash or grow a buffer by a claimed size, a write that succeeds must read back, and the bytes
// of the audio ("data") chunk must never change.
#include <cstdlib>
#include <cstring>

#include "LFuzzTempFile.h"
#include "base/LFileHandle.h"
#include "formats/LAudioTagData.h"

namespace {

// The bytes of every top-level "data" chunk that lies inside the file, as a plain walk sees them.
std::string DataChunks(const std::string& path) {
    sonetto::LFileHandle file(path, sonetto::LFileHandle::Mode::Read);
    const int64_t size = file.Size();
    std::string out;
    for (int64_t at = 12; at + 8 <= size;) {
        uint8_t header[8];
        file.ReadAt(at, header, 8);
        const uint32_t length = uint32_t(header[4]) | uint32_t(header[5]) << 8 |
                                uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;
        if (std::memcmp(header, "data", 4) == 0 && at + 8 + length <= size) {
            std::string bytes(length, '\0');
            file.ReadAt(at + 8, bytes.data(), length);
            out += bytes;
        }
        at += 8 + int64_t{length} + (length & 1);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string path = fuzz::WriteFuzzFile("tags.wav", data, size);
    LAudioTagData read;
    read.ReadTags(path);
    const std::string audio = DataChunks(path);

    LAudioTagData tags;
    tags.SetTag(LAudioTagData::kTitle, size % 2 ? "Title" : "A longer title");
    tags.SetTag(LAudioTagData::kArtist, "Artist");
    tags.SetTag(LAudioTagData::kComment, std::string(size % 7, 'c'));
    if (tags.WriteTags(path)) {
        LAudioTagData back;
        back.ReadTags(path);
        if (back.GetTag(LAudioTagData::kArtist) != "Artist" ||
            back.GetTag(LAudioTagData::kTitle) != tags.GetTag(LAudioTagData::kTitle))
            std::abort();
    }
    if (DataChunks(path).substr(0, audio.size()) != audio)
        std::abort();
    return 0;
}
