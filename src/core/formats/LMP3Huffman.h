#pragma once
// Lookup tables for the Layer III Huffman codes, built once from the code words of the standard.
//
// A big-value table is a tree of lookup levels. The first level is indexed by the next
// `firstBits` bits. An entry is either a leaf, (length << 8) | (x << 4) | y, where length counts
// the bits this level's entry uses, or a link (bit 15 set) to a further level indexed by the
// following ((entry >> 12) & 7) + 1 bits, at `entries` + (entry & 0xFFF).

#include <cstdint>
#include <vector>

namespace sonetto {

class LMP3Huffman {
public:
    struct Table {
        const uint16_t* entries = nullptr; // null for table 0 and the unused numbers 4 and 14
        uint8_t firstBits = 0;
        uint8_t linbits = 0;
    };

    static const LMP3Huffman& Get();

    const Table& BigValues(unsigned tableNumber) const { return m_tables[tableNumber & 31]; }
    // A count1 quadruple with its sign bits, by the next kCount1Bits bits, for table A or B:
    // (bits used << 8) | v w x y as 2 bits each (0 = 0, 1 = +1, 2 = -1), v in the top pair.
    static constexpr int kCount1Bits = 10;
    const uint16_t* Count1(bool tableB) const { return m_count1[tableB ? 1 : 0]; }

    static constexpr uint16_t kLink = 0x8000;

private:
    LMP3Huffman();

    std::vector<uint16_t> m_entries;
    Table m_tables[32];
    uint16_t m_count1[2][1 << kCount1Bits];
};

} // namespace sonetto
