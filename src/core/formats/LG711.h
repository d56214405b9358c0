#pragma once
// G.711 µ-law and A-law in the framework's sample scale: the expansions are the ITU-T expanded
// values times 16, and the compressions pick the segment and step that expand back to the nearest
// value at or below the input's magnitude. Used by raw and AU files and by WAV format tags 6 and 7.

#include <cstddef>
#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

class LG711 {
public:
    // The largest magnitude either expansion yields (A-law's top step; µ-law's is a little lower).
    static constexpr LSample kPeakBound = 0x7E000;

    static LSample MuLawExpand(uint8_t byte) { return MuLawTable()[byte]; }
    static LSample ALawExpand(uint8_t byte) { return ALawTable()[byte]; }
    static uint8_t MuLawCompress(LSample x);
    static uint8_t ALawCompress(LSample x);

    // Whole buffers, through the 256-entry expansion tables.
    static void MuLawExpand(const uint8_t* in, LSample* out, size_t count);
    static void ALawExpand(const uint8_t* in, LSample* out, size_t count);
    static void MuLawCompress(const LSample* in, uint8_t* out, size_t count);
    static void ALawCompress(const LSample* in, uint8_t* out, size_t count);

private:
    static const LSample* MuLawTable();
    static const LSample* ALawTable();
};

} // namespace sonetto
