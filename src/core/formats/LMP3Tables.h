#pragma once
// The fixed tables of MPEG audio Layer III as the standards give them (ISO/IEC 11172-3 Annex B and
// ISO/IEC 13818-3): Huffman code words, scale-factor band edges, the pre-emphasis table and the
// synthesis window. Tables derived from them for speed are built from these by the decoder parts.

#include <cstdint>

namespace sonetto {

// One of the big-value Huffman tables: `size` values per coordinate (x and y run 0..size-1) and the
// code words as a string of binary digits, one word per (x, y) in x-major order, each word followed
// by a space.
struct LMP3HuffmanCodes {
    uint8_t size;
    const char* words;
};

// The big-value code tables that the 32 table numbers refer to, indexed by table number; table 0
// (every value zero) and the unused numbers 4 and 14 have size 0.
struct LMP3HuffmanTableInfo {
    LMP3HuffmanCodes codes;
    uint8_t linbits;
};
extern const LMP3HuffmanTableInfo kMP3HuffmanTables[32];

// Count1 table A (quadruples v, w, x, y; index v*8 + w*4 + x*2 + y): code lengths and words. Table
// B is the plain 4-bit inverted value and needs no table.
extern const uint8_t kMP3Count1ALength[16];
extern const uint8_t kMP3Count1ACode[16];

// Scale-factor band edges for one sampling frequency: 22 long bands (23 edges, lines 0..576) and
// 13 short bands (14 edges, lines 0..192 of one window).
struct LMP3BandEdges {
    int16_t longEdge[23];
    int16_t shortEdge[14];
};
// Indexed by version * 3 + sampling-frequency index (MPEG-1, MPEG-2, MPEG-2.5).
extern const LMP3BandEdges kMP3BandEdges[9];

// Pre-emphasis added to the long-block scale factors when preflag is set.
extern const uint8_t kMP3Pretab[22];

// MPEG-1 scale-factor lengths (slen1, slen2) by scalefac_compress.
extern const uint8_t kMP3Slen[2][16];

// MPEG-2 scale-factor partitions: the number of scale factors in each of the four partitions, by
// table (0..2 without, 3..5 with intensity stereo in the right channel) and block kind (long,
// short, mixed).
extern const uint8_t kMP3LsfPartitions[6][3][4];

// The synthesis window D[0..256] in units of 2^-16; D[512 - i] = -D[i] for the other indices except
// the multiples of 64, where D[512 - i] = D[i].
extern const int32_t kMP3SynthesisWindowHalf[257];

// Alias-reduction coefficients c[i].
extern const double kMP3AliasCoefficients[8];

} // namespace sonetto
