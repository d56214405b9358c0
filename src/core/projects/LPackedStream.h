#pragma once
// Sequential, buffered reading and writing of the packed little-endian records of the program's
// own files (projects, bookmark lists) over a file handle.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/LFileHandle.h"

namespace sonetto {

class LPackedWriter {
public:
    explicit LPackedWriter(const LFileHandle& file);
    // Writes what is buffered; false when anything could not be written.
    bool Flush();
    bool IsOk() const { return m_ok; }

    void Put(const void* bytes, size_t count);
    void PutU8(uint8_t value) { Put(&value, 1); }
    void PutLE32(uint32_t value);

private:
    const LFileHandle& m_file;
    std::vector<uint8_t> m_buffer;
    int64_t m_offset = 0;
    bool m_ok = true;
};

class LPackedReader {
public:
    explicit LPackedReader(const LFileHandle& file);
    // Reads `count` bytes; false (with what there was read and the rest zero) on a short read.
    bool Get(void* bytes, size_t count);
    bool GetU8(uint8_t& value) { return Get(&value, 1); }
    bool GetLE32(uint32_t& value);
    // The bytes left in the file after what was read.
    int64_t Remaining() const;

private:
    const LFileHandle& m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    int64_t m_offset = 0; // of the buffer's end in the file
    int64_t m_size = 0;
};

} // namespace sonetto
