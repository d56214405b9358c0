#pragma once
// The document writer: streams frames into a fresh cut (its ".aud" file and, through
// LCutPeakBuilder, its ".grf" peak summary) and, when its last handle goes, makes the target
// document exactly one segment over that cut, in the writer's rate and channels. Until then the
// target keeps its old content and may still be read (a conversion reads the document it is
// rebuilding).
//
// Failures are never silent. When no cut number is free or a cut file cannot be created, the
// state has kSinkUnusable; when a write does not reach the disk (a full disk, a length beyond
// 2^31 - 1 frames), it has kSinkWriteFailed and nothing more is written. A writer in either state
// leaves its target as it was and deletes its cut's files when it finishes. A writer told to
// Discard does the same (a failed load must not replace the document with what it got so far).

#include <cstdint>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "document/LCutListAudio.h"
#include "document/LCutPeakBuilder.h"
#include "stream/LSoundSinkBase.h"

namespace sonetto {

class LCutListAudioSink;

// What the user is told when a writer could not make or fill its cut: which of the two, the
// working folder, and the cause the system gave (no room, no folder, no permission, more audio
// than a document can hold).
std::string CutWriteFailedMessage(const LCutListAudioSink& writer);

class LCutListAudioSink final : public LSoundSinkBase {
public:
    // `target` must outlive the writer.
    LCutListAudioSink(LCutListAudio* target, int32_t sampleRate, uint8_t channels);
    // Finishes: the partial peak record, then the target (see above), then the writer's own
    // reference on the cut goes.
    ~LCutListAudioSink() override;

    void Write(const LSample* buffer, int32_t frames) override;
    // Moves the write position to `frame` (at least 0). The peak record of the block that holds
    // it is built again from the frames of that block before `frame` (read back from the cut) and
    // those written from now on; finishing makes the cut as long as the position then.
    void Seek(int32_t frame) override;

    // Puts everything written so far into the files, the record of a partly filled block
    // included, so a failure shows in the state before the last handle goes.
    void Flush();
    // The target is left as it is when the writer finishes.
    void Discard() { m_discard = true; }

    uint16_t GetCut() const { return m_cut; }

private:
    void WriteRecords();

    LCutListAudio* m_target;
    uint16_t m_cut = kSilentCut;
    LFileHandle m_aud;
    LFileHandle m_grf;
    LCutPeakBuilder m_peaks;
    std::vector<uint8_t> m_records; // peak records not yet in the ".grf" file
    int64_t m_recordsOffset = 0;    // where they go
    std::vector<LSample> m_swapped; // little-endian copy of a block on a big-endian host
    bool m_discard = false;
};

} // namespace sonetto
