#pragma once
// Buffered reading of an MP3 file, limited to the file's audio data (everything before the end of
// the data, which stops short of an ID3v1 block). The reader keeps the count of data bytes not yet
// read, which the length estimates of the MP3 source use.

#include <cstdint>
#include <vector>

#include "base/LFileHandle.h"

namespace sonetto {

class LMP3FileInput {
public:
    LMP3FileInput();

    // Opens an existing file for reading; false when it cannot be opened. The data end starts at
    // the file size.
    bool Open(const char* path);
    bool IsOpen() const { return m_file.IsOpen(); }
    int64_t FileSize() const { return m_fileSize; }

    // Reads `count` bytes at `offset` without moving the read position (the data end does not
    // apply); returns the number of bytes read.
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count);

    // Where the data ends; reads never go past it.
    void SetDataEnd(int64_t end);
    int64_t DataEnd() const { return m_dataEnd; }

    // Reads up to `count` bytes from the read position, never past the data end; returns the
    // number read (fewer only at the data end or on a read error).
    int32_t Read(uint8_t* buffer, int32_t count);
    // Skips up to `count` bytes; returns the number skipped.
    int64_t Skip(int64_t count);
    // Copies `count` bytes that lie `ahead` bytes past the read position without consuming them;
    // false when the data ends before them.
    bool Peek(int32_t ahead, uint8_t* buffer, int32_t count);
    // Moves the read position to `offset` (clamped to 0 .. data end).
    void Seek(int64_t offset);

    int64_t Position() const { return m_bufferStart + m_bufferPos; }
    // The count of data bytes not yet read.
    int64_t DataLeft() const { return m_dataEnd - Position(); }

private:
    // Makes at least `count` bytes from the read position available in the buffer if the data
    // holds them; returns how many are available.
    int32_t Fill(int32_t count);

    LFileHandle m_file;
    int64_t m_fileSize = 0;
    int64_t m_dataEnd = 0;
    std::vector<uint8_t> m_buffer;
    int64_t m_bufferStart = 0; // file offset of m_buffer[0]
    int32_t m_bufferPos = 0;   // read position inside the buffer
    int32_t m_bufferLength = 0;
};

} // namespace sonetto
