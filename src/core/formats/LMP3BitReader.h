#pragma once
// MSB-first bit reading over a byte buffer, as Layer III side information and main data are coded.
// The reader never checks its position itself: its users bound the position by the part they
// decode, and the buffer must keep at least 16 readable bytes beyond the last byte it decodes so
// that a look-ahead from any position up to 64 bits past that end stays inside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sonetto {

class LMP3BitReader {
public:
    LMP3BitReader(const uint8_t* data, size_t position = 0) : m_data(data), m_position(position) {}

    // The next 64 bits from the position, first bit in the top bit; at least 57 of them are real.
    uint64_t Peek64() const {
        uint64_t word;
        std::memcpy(&word, m_data + (m_position >> 3), sizeof word);
        return __builtin_bswap64(word) << (m_position & 7);
    }
    // Reads `count` bits (0..32) as an unsigned number.
    uint32_t Read(unsigned count) {
        if (count == 0)
            return 0;
        const uint32_t value = static_cast<uint32_t>(Peek64() >> (64 - count));
        m_position += count;
        return value;
    }
    void Skip(size_t count) { m_position += count; }

    size_t Position() const { return m_position; }
    void SetPosition(size_t position) { m_position = position; }

private:
    const uint8_t* m_data;
    size_t m_position;
};

} // namespace sonetto
