/*
 * Steps through RIFF chunks by reading a header at an offset and moving past its body until the
 * wanted one is found or a read comes up short. The caller's offset is the cursor itself, so it
 * has usually moved even when a search fails.
 */
#include "formats/LRiffWalk.h"

#include <cstring>

#include "base/LByteOrder.h"

namespace sonetto {

bool LRiffIdIs(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

bool LRiffSkipSize(const uint8_t* sizeBytes, int64_t& skip) {
    const uint32_t size = LoadLE32(sizeBytes);
    if (size >= 0x7FFFFFFFu)
        return false;
    // Chunk bodies are padded to even length, so a size of 5 skips 6 bytes.
    skip = int64_t{size} + (size & 1);
    return true;
}

bool LRiffFindWaveForm(const LFileHandle& file, int64_t& offset, int64_t* riffOffset) {
    for (;;) {
        uint8_t head[12];
        if (file.ReadAt(offset, head, 12) < 12)
            return false;
        if (LRiffIdIs(head, "RIFF") && LRiffIdIs(head + 8, "WAVE")) {
            if (riffOffset)
                *riffOffset = offset;
            offset += 12;
            return true;
        }
        const int32_t size = static_cast<int32_t>(LoadLE32(head + 4));
        const int64_t rounded = int64_t{size} + (size & 1);
        // Also catches sizes with the top bit set, which are negative here. Each step thus moves
        // at least 14 bytes forward, and the loop ends.
        if (rounded < 5)
            return false;
        offset += 8 + rounded;
    }
}

bool LRiffFindChunk(const LFileHandle& file, int64_t& offset, const char* id, uint8_t header[8]) {
    for (;;) {
        if (file.ReadAt(offset, header, 8) < 8)
            return false;
        // The offset stays on the match, so a caller looking for the next chunk of that name must
        // step past this one first.
        if (LRiffIdIs(header, id))
            return true;
        int64_t skip = 0;
        if (!LRiffSkipSize(header + 4, skip))
            return false;
        offset += 8 + skip;
    }
}

} // namespace sonetto
