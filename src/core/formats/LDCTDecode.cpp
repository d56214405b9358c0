/*
 * Walks the header of a dictation file from front to back, then copies the audio behind it into a
 * new WAV file block by block. A reader over the open source keeps one running offset, so the
 * fields must be taken strictly in layout order: where one starts depends on the lengths read
 * before it. A refusal during this walk shows a message, while a failure to open, create or write
 * only leaves a trace line. The copy reads by absolute position, starting where the reader
 * stopped.
 */
#include "formats/LDCTDecode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/LByteOrder.h"
#include "base/LFileHandle.h"
#include "base/LTrace.h"
#include "process/LProcess.h"

namespace sonetto {

namespace {

// Reads the header fields in order, never past the end of the file.
class LDCTReader {
public:
    // The handle is kept by reference, so it must outlive the reader. The size given here bounds
    // all later reads and skips.
    LDCTReader(const LFileHandle& file, int64_t size) : m_file(file), m_size(size) {}

    int64_t Position() const { return m_offset; }
    int64_t Left() const { return m_size - m_offset; }

    // The offset moves only after a full read, so a failed call leaves the position as it was, and
    // U8, U16 and U32 leave their output value untouched.
    bool Read(void* bytes, size_t count) {
        if (Left() < static_cast<int64_t>(count))
            return false;
        if (m_file.ReadAt(m_offset, bytes, count) != count)
            return false;
        m_offset += static_cast<int64_t>(count);
        return true;
    }
    bool U8(uint32_t& value) {
        uint8_t b;
        if (!Read(&b, 1))
            return false;
        value = b;
        return true;
    }
    bool U16(uint32_t& value) {
        uint8_t b[2];
        if (!Read(b, 2))
            return false;
        value = LoadLE16(b);
        return true;
    }
    bool U32(uint32_t& value) {
        uint8_t b[4];
        if (!Read(b, 4))
            return false;
        value = LoadLE32(b);
        return true;
    }
    // The count is compared with the bytes left before it is added, so the offset cannot pass the
    // size.
    bool Skip(int64_t count) {
        if (count < 0 || Left() < count)
            return false;
        m_offset += count;
        return true;
    }
    // A length byte and that many bytes.
    bool SkipShortText() {
        uint32_t length;
        return U8(length) && Skip(length);
    }

private:
    const LFileHandle& m_file;
    int64_t m_size;
    int64_t m_offset = 0;
};

LProcessResult Fail(LProgressDialog& dialog, const char* message) {
    dialog.ShowError(message);
    return LProcessResult::kFailed;
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, LDCTDecode& record) {
    dialog.SetText(0, "Loading DCT File");
    dialog.SetText(1, record.source);
    dialog.SetProgress(0);
    LFileHandle file(record.source, LFileHandle::Mode::Read);
    if (!file.IsOpen()) {
        LTRACE("LDCTDecode cannot open %s", record.source.c_str());
        return LProcessResult::kFailed;
    }
    const int64_t size = file.Size();
    dialog.SetProgress(0.03);
    // A negative size counts as an empty file: the first read then fails and the load error is
    // shown.
    LDCTReader in(file, size < 0 ? 0 : size);

    uint32_t version = 0, length = 0, flags = 0;
    if (!in.U16(version) || version > 3)
        return Fail(dialog, kDCTLoadErrorMessage);
    // The stored length has 32 bits and is compared in 64, so a file of 4 GiB or more cannot
    // match.
    if (!in.U32(length) || int64_t{length} != size || !in.U32(flags) || !in.Skip(8))
        return Fail(dialog, kDCTCorruptMessage);
    // Bit 1 counts only from version 2 on; versions 0 and 1 go on reading with it set.
    if (version >= 2 && (flags & 0x2))
        return Fail(dialog, kDCTEncryptedMessage);
    if (version == 3) {
        uint32_t extra;
        if (!in.U32(extra) || extra >= length || !in.Skip(extra))
            return Fail(dialog, kDCTCorruptMessage);
    }
    if (!in.Skip(4))
        return Fail(dialog, kDCTCorruptMessage);
    for (int i = 0; i < 11; ++i)
        if (!in.SkipShortText())
            return Fail(dialog, kDCTCorruptMessage);
    dialog.SetProgress(0.06);
    uint32_t notes;
    if (!in.Skip(1) || !in.U32(notes))
        return Fail(dialog, kDCTCorruptMessage);
    if (notes > length || !in.Skip(notes))
        return Fail(dialog, kDCTNotesMessage);
    if (flags & 0x4) {
        uint32_t count;
        if (!in.U8(count))
            return Fail(dialog, kDCTCorruptMessage);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bytes;
            if (!in.SkipShortText() || !in.U32(bytes))
                return Fail(dialog, kDCTCorruptMessage);
            if (bytes > length || !in.Skip(bytes))
                return Fail(dialog, kDCTAttachmentMessage);
        }
    }
    // With version 0, empty texts, no notes and no attachments, the audio starts at offset 38;
    // version 1 adds 5 bytes for channel count and length.
    int64_t audio = in.Left();
    if (version >= 1) {
        uint32_t channels, audioLength;
        if (!in.U8(channels))
            return Fail(dialog, kDCTCorruptMessage);
        if (channels == 0)
            return Fail(dialog, kDCTZeroChannelsMessage);
        if (!in.U32(audioLength))
            return Fail(dialog, kDCTCorruptMessage);
        // A length past the end copies what there is; the WAV reader judges the rest.
        audio = std::min<int64_t>(audioLength, in.Left());
    }

    // Created only once the header has been accepted, so a refused source leaves no WAV file
    // behind.
    LFileHandle wave(record.wave, LFileHandle::Mode::CreateNew);
    if (!wave.IsOpen()) {
        LTRACE("LDCTDecode cannot create %s", record.wave.c_str());
        return LProcessResult::kFailed;
    }
    constexpr size_t kBlock = 32768;
    std::vector<uint8_t> block(kBlock);
    const int64_t start = in.Position();
    int64_t copied = 0;
    dialog.SetProgress(0.1);
    // With no audio the loop is not entered, which also keeps the progress division below from
    // dividing by zero.
    while (copied < audio) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        // The last block is cut to what remains: 70000 bytes go as 32768, 32768 and 4464.
        const size_t want = static_cast<size_t>(std::min<int64_t>(kBlock, audio - copied));
        const size_t got = file.ReadAt(start + copied, block.data(), want);
        if (got > 0 && !wave.WriteAt(copied, block.data(), got)) {
            LTRACE("LDCTDecode write to %s failed", record.wave.c_str());
            return LProcessResult::kFailed;
        }
        copied += static_cast<int64_t>(got);
        if (got < want)
            break;
        dialog.SetProgress(0.1 + 0.9 * static_cast<double>(copied) / static_cast<double>(audio));
    }
    return LProcessResult::kDone;
}

} // namespace sonetto
