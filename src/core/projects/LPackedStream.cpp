/*
 * Gathers small record fields into large file transfers and lets long runs of bytes pass the
 * buffer by. Writer and reader each track their own file offset and go strictly forward. Both hold
 * a reference to the caller's file handle, which must outlive them. The writer remembers a failure
 * until its end, so callers may put many fields and check once, but they must finish with Flush
 * because destruction writes nothing.
 */
#include "projects/LPackedStream.h"

#include <algorithm>
#include <cstring>

#include "base/LByteOrder.h"

namespace sonetto {

namespace {
constexpr size_t kBufferBytes = size_t{1} << 20;
// Transfers at least this long (the audio pieces) bypass the buffer.
constexpr size_t kDirectBytes = size_t{16} << 10;
} // namespace

LPackedWriter::LPackedWriter(const LFileHandle& file) : m_file(file) {
    m_buffer.reserve(kBufferBytes);
}

void LPackedWriter::Put(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    // The buffer has to go out first, or these bytes would land ahead of earlier ones. When that
    // flush fails, the data takes the loop below instead, where it is dropped buffer by buffer.
    if (count >= kDirectBytes && Flush()) {
        // Audio pieces go straight to the file: one copy less for most of a project.
        if (!m_file.WriteAt(m_offset, in, count))
            m_ok = false;
        m_offset += static_cast<int64_t>(count);
        return;
    }
    while (count > 0) {
        const size_t room = kBufferBytes - m_buffer.size();
        const size_t n = std::min(room, count);
        m_buffer.insert(m_buffer.end(), in, in + n);
        in += n;
        count -= n;
        if (m_buffer.size() == kBufferBytes)
            Flush();
    }
}

void LPackedWriter::PutLE32(uint32_t value) {
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    Put(bytes, 4);
}

// The offset moves on and the buffer empties even after a failure. This guarantees room for the
// loop in Put, while m_ok stops further writes from here.
bool LPackedWriter::Flush() {
    if (!m_buffer.empty()) {
        if (m_ok && !m_file.WriteAt(m_offset, m_buffer.data(), m_buffer.size()))
            m_ok = false;
        m_offset += static_cast<int64_t>(m_buffer.size());
        m_buffer.clear();
    }
    return m_ok;
}

LPackedReader::LPackedReader(const LFileHandle& file) : m_file(file), m_size(file.Size()) {}

bool LPackedReader::Get(void* bytes, size_t count) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        // Direct reading is possible only once the buffer is used up, because m_offset marks the
        // buffer's end and not the next unread byte.
        if (m_used == m_buffer.size() && count >= kDirectBytes) {
            // Audio pieces go straight to the caller: one copy less for most of a project.
            const size_t got = m_file.ReadAt(m_offset, out, count);
            m_offset += static_cast<int64_t>(got);
            if (got < count) {
                std::memset(out + got, 0, count - got);
                return false;
            }
            return true;
        }
        if (m_used == m_buffer.size()) {
            m_buffer.resize(kBufferBytes);
            const size_t got = m_file.ReadAt(m_offset, m_buffer.data(), m_buffer.size());
            m_buffer.resize(got);
            m_used = 0;
            m_offset += static_cast<int64_t>(got);
            if (got == 0) {
                std::memset(out, 0, count);
                return false;
            }
        }
        const size_t n = std::min(count, m_buffer.size() - m_used);
        std::memcpy(out, m_buffer.data() + m_used, n);
        m_used += n;
        out += n;
        count -= n;
    }
    return true;
}

bool LPackedReader::GetLE32(uint32_t& value) {
    uint8_t bytes[4];
    const bool ok = Get(bytes, 4);
    // Get fills missing bytes with zeros, so value is defined even when the read falls short.
    value = LoadLE32(bytes);
    return ok;
}

int64_t LPackedReader::Remaining() const {
    // Right after one byte of a 10-byte file is read, the buffer holds all 10 and m_offset is 10,
    // giving 0 + 9 = 9.
    return std::max<int64_t>(0, m_size - m_offset) + static_cast<int64_t>(m_buffer.size() - m_used);
}

} // namespace sonetto
