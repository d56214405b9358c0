/*
 * Serves sequential reads, look-ahead and seeks on one file from a 64 KiB buffer. Read and Peek go
 * through Fill, which slides the unread bytes to the front and tops the buffer up from the file.
 * Seek keeps the buffer when the target lies in it and otherwise empties it, leaving the file
 * access to the next Fill. Open must come first, since the data end is 0 until then.
 */
#include "formats/LMP3FileInput.h"

#include <algorithm>
#include <cstring>

namespace sonetto {

namespace {

constexpr int32_t kBufferBytes = 64 * 1024;

} // namespace

LMP3FileInput::LMP3FileInput() : m_buffer(kBufferBytes) {}

bool LMP3FileInput::Open(const char* path) {
    if (!m_file.Open(path, LFileHandle::Mode::Read))
        return false;
    m_fileSize = std::max<int64_t>(m_file.Size(), 0);
    m_dataEnd = m_fileSize;
    return true;
}

int32_t LMP3FileInput::ReadAt(int64_t offset, uint8_t* buffer, int32_t count) {
    return static_cast<int32_t>(m_file.ReadAt(offset, buffer, static_cast<size_t>(count)));
}

void LMP3FileInput::SetDataEnd(int64_t end) {
    m_dataEnd = std::clamp<int64_t>(end, 0, m_fileSize);
    // Lowering the end below the read position pulls the position back, so DataLeft cannot turn
    // negative.
    if (Position() > m_dataEnd)
        Seek(m_dataEnd);
}

int32_t LMP3FileInput::Fill(int32_t count) {
    const int64_t wanted = std::min<int64_t>(count, DataLeft());
    if (m_bufferLength - m_bufferPos >= wanted)
        return static_cast<int32_t>(wanted);
    // Move what is left to the front, then read behind it.
    const int32_t keep = m_bufferLength - m_bufferPos;
    std::memmove(m_buffer.data(), m_buffer.data() + m_bufferPos, static_cast<size_t>(keep));
    // The start moves up by the bytes dropped before m_bufferPos is zeroed, which leaves
    // Position() unchanged.
    m_bufferStart += m_bufferPos;
    m_bufferPos = 0;
    m_bufferLength = keep;
    // Negative when the data end was lowered while bytes beyond it were buffered; then nothing is
    // read.
    const int64_t room = std::min<int64_t>(kBufferBytes - keep, m_dataEnd - m_bufferStart - keep);
    if (room > 0)
        m_bufferLength +=
            ReadAt(m_bufferStart + keep, m_buffer.data() + keep, static_cast<int32_t>(room));
    return static_cast<int32_t>(std::min<int64_t>(wanted, m_bufferLength));
}

int32_t LMP3FileInput::Read(uint8_t* buffer, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        const int32_t available = Fill(std::min(count - done, kBufferBytes));
        if (available <= 0)
            break;
        std::memcpy(buffer + done, m_buffer.data() + m_bufferPos, static_cast<size_t>(available));
        m_bufferPos += available;
        done += available;
    }
    return done;
}

int64_t LMP3FileInput::Skip(int64_t count) {
    const int64_t n = std::clamp<int64_t>(count, 0, DataLeft());
    Seek(Position() + n);
    return n;
}

bool LMP3FileInput::Peek(int32_t ahead, uint8_t* buffer, int32_t count) {
    // With both values limited to half the buffer, ahead + count fits in one fill.
    if (ahead < 0 || count > kBufferBytes / 2 || ahead > kBufferBytes / 2)
        return false;
    if (Fill(ahead + count) < ahead + count)
        return false;
    std::memcpy(buffer, m_buffer.data() + m_bufferPos + ahead, static_cast<size_t>(count));
    return true;
}

void LMP3FileInput::Seek(int64_t offset) {
    offset = std::clamp<int64_t>(offset, 0, m_dataEnd);
    if (offset >= m_bufferStart && offset <= m_bufferStart + m_bufferLength) {
        m_bufferPos = static_cast<int32_t>(offset - m_bufferStart);
        return;
    }
    m_bufferStart = offset;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

} // namespace sonetto
