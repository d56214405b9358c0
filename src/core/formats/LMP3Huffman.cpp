#include "formats/LMP3Huffman.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>

#include "base/LTrace.h"
#include "formats/LMP3Tables.h"

namespace sonetto {

namespace {

constexpr int kMaxFirstBits = 9;
constexpr int kMaxLevelBits = 6;

struct Code {
    uint32_t bits;
    uint8_t length;
    uint8_t value; // (x << 4) | y
};

// Reads the code words of one table: size * size words of binary digits, each ended by a space.
std::vector<Code> ParseCodes(const LMP3HuffmanCodes& table) {
    std::vector<Code> codes;
    Code code{0, 0, 0};
    for (const char* p = table.words; *p; ++p) {
        if (*p == ' ') {
            code.value = static_cast<uint8_t>(((codes.size() / table.size) << 4) |
                                              (codes.size() % table.size));
            codes.push_back(code);
            code = Code{0, 0, 0};
        } else {
            code.bits = (code.bits << 1) | static_cast<uint32_t>(*p - '0');
            ++code.length;
        }
    }
    if (codes.size() != static_cast<size_t>(table.size) * table.size) {
        LTRACE("LMP3Huffman::ParseCodes table of size %d holds %zu words", table.size,
               codes.size());
        std::abort();
    }
    return codes;
}

// Fills one lookup level of 2^bits entries at `base` for codes that share their first `prefix`
// bits, adding further levels behind the table for codes that do not end within this one.
void BuildLevel(std::vector<uint16_t>& entries, size_t tableStart, size_t base,
                const std::vector<Code>& codes, int prefix, int bits) {
    std::vector<std::vector<Code>> longer(size_t{1} << bits);
    for (const Code& c : codes) {
        const int rest = c.length - prefix;
        const uint32_t restBits = c.bits & ((1u << rest) - 1);
        if (rest <= bits) {
            const uint32_t first = restBits << (bits - rest);
            const uint16_t leaf = static_cast<uint16_t>((rest << 8) | c.value);
            std::fill_n(entries.begin() + static_cast<ptrdiff_t>(base + first),
                        size_t{1} << (bits - rest), leaf);
        } else {
            longer[restBits >> (rest - bits)].push_back(c);
        }
    }
    for (size_t index = 0; index < longer.size(); ++index) {
        if (longer[index].empty())
            continue;
        int maxLength = 0;
        for (const Code& c : longer[index])
            maxLength = std::max<int>(maxLength, c.length);
        const int levelBits = std::min(maxLength - prefix - bits, kMaxLevelBits);
        const size_t levelStart = entries.size();
        entries.resize(levelStart + (size_t{1} << levelBits));
        const size_t offset = levelStart - tableStart;
        if (offset > 0xFFF) {
            LTRACE("LMP3Huffman::BuildLevel table too large");
            std::abort();
        }
        entries[base + index] = static_cast<uint16_t>(
            LMP3Huffman::kLink | static_cast<size_t>((levelBits - 1) << 12) | offset);
        BuildLevel(entries, tableStart, levelStart, longer[index], prefix + bits, levelBits);
    }
}

} // namespace

const LMP3Huffman& LMP3Huffman::Get() {
    static const LMP3Huffman tables;
    return tables;
}

LMP3Huffman::LMP3Huffman() {
    // Tables 16..23 and 24..31 share their code words; build each word list once.
    size_t starts[32];
    const char* built[32] = {};
    size_t builtStart[32] = {};
    int builtCount = 0;
    for (int t = 0; t < 32; ++t) {
        const LMP3HuffmanTableInfo& info = kMP3HuffmanTables[t];
        m_tables[t].linbits = info.linbits;
        starts[t] = SIZE_MAX;
        if (info.codes.size == 0)
            continue;
        for (int b = 0; b < builtCount; ++b)
            if (built[b] == info.codes.words)
                starts[t] = builtStart[b];
        const std::vector<Code> codes = ParseCodes(info.codes);
        int maxLength = 0;
        for (const Code& c : codes)
            maxLength = std::max<int>(maxLength, c.length);
        m_tables[t].firstBits = static_cast<uint8_t>(std::min(maxLength, kMaxFirstBits));
        if (starts[t] != SIZE_MAX)
            continue;
        starts[t] = m_entries.size();
        m_entries.resize(starts[t] + (size_t{1} << m_tables[t].firstBits));
        BuildLevel(m_entries, starts[t], starts[t], codes, 0, m_tables[t].firstBits);
        built[builtCount] = info.codes.words;
        builtStart[builtCount++] = starts[t];
    }
    for (int t = 0; t < 32; ++t)
        if (starts[t] != SIZE_MAX)
            m_tables[t].entries = m_entries.data() + starts[t];

    // Count1: table A codes vwxy with the words of the standard, table B with the 4 bits of the
    // inverted value; a sign bit follows each value that is not zero.
    for (int table = 0; table < 2; ++table)
        for (unsigned v = 0; v < 16; ++v) {
            const int length = table == 0 ? kMP3Count1ALength[v] : 4;
            const unsigned code = table == 0 ? kMP3Count1ACode[v] : 15 - v;
            const int signs = std::popcount(v);
            for (unsigned sign = 0; sign < (1u << signs); ++sign) {
                uint16_t values = 0;
                int next = signs - 1; // sign bits follow in the order v, w, x, y
                for (int k = 0; k < 4; ++k) {
                    unsigned value = 0;
                    if (v & (8u >> k))
                        value = ((sign >> next--) & 1) ? 2 : 1;
                    values = static_cast<uint16_t>(values | (value << (6 - 2 * k)));
                }
                const int used = length + signs;
                const unsigned first = ((code << signs) | sign) << (kCount1Bits - used);
                std::fill_n(m_count1[table] + first, size_t{1} << (kCount1Bits - used),
                            static_cast<uint16_t>((used << 8) | values));
            }
        }
}

} // namespace sonetto
