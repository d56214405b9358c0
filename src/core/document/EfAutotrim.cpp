/*
 * Finds the part of a document worth keeping from its peak summaries and deletes the rest.
 * Segments are walked in order, and their scaled peaks are copied into one table laid out by
 * block, channel and sign. The loudest byte of that table sets the level, and scans from both ends
 * look for the first entry above it. The table is complete before the level is taken, because the
 * level depends on all of it.
 */
#include "document/EfAutotrim.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/LFileHandle.h"
#include "document/LCutPeakBuilder.h"
#include "document/LDBTablesClass.h"
#include "process/LProcess.h"

namespace sonetto {

namespace {

constexpr int64_t kBlock = LCutPeakBuilder::kBlockFrames;

// Scales a peak byte by a segment gain as the wave view does: byte * (gain >> 16) >> 8, limited
// to the byte's range.
uint8_t ScalePeak(uint8_t peak, int64_t factor) {
    // A factor of 256 leaves the peak unchanged; 200 with a factor of 512 gives 400 and is limited
    // to 255.
    const int64_t v = (int64_t{peak} * factor) >> 8;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

} // namespace

LAutoTrimRange FindAutoTrimRange(const LCutListAudio& audio, int32_t thresholdDb) {
    const size_t channels = std::max<size_t>(audio.GetChannels(), 1);
    const int32_t length = audio.GetEndSample();
    const size_t blocks = size_t(length / kBlock) + 1;
    const size_t recordBytes = channels * 2;
    std::vector<uint8_t> table(blocks * recordBytes, 0);
    std::vector<uint8_t> read;

    int64_t p = 0;
    for (const LCutSegment& segment : audio.GetSegments()) {
        const int64_t segmentStart = p;
        // The position moves on before any `continue`, so a skipped segment still takes up its
        // time in the table.
        p += segment.length;
        if (segment.IsSilent() || segment.length <= 0)
            continue;
        const size_t first = size_t(segmentStart / kBlock);
        // `last` is exclusive and rounded up: with 256-frame blocks, a segment of 500 frames at
        // 300 covers blocks 1 to 3, so first is 1 and last is 4.
        const size_t last =
            std::min(blocks, size_t((segmentStart + segment.length + kBlock - 1) / kBlock));
        if (last <= first)
            continue;
        LFileHandle grf(LAudioCutTank::Global().GetGrfFilePath(segment.GetCut()),
                        LFileHandle::Mode::Read);
        if (!grf.IsOpen())
            continue;
        read.assign((last - first) * recordBytes, 0);
        const int64_t from = (segment.offset / kBlock) * static_cast<int64_t>(recordBytes);
        // Rounding down to an even count keeps whole positive and negative pairs; blocks beyond a
        // short read stay 0.
        const size_t got = grf.ReadAt(from, read.data(), read.size()) / 2 * 2;
        // A negative gain turns the wave over: its positive peaks become negative ones.
        const int64_t factor = std::abs(int64_t{segment.gain}) >> 16;
        const bool inverted = segment.gain < 0;
        for (size_t i = 0; i < got; i += 2) {
            const uint8_t positive = ScalePeak(read[i], factor);
            const uint8_t negative = ScalePeak(read[i + 1], factor);
            table[first * recordBytes + i] = inverted ? negative : positive;
            table[first * recordBytes + i + 1] = inverted ? positive : negative;
        }
    }

    const uint8_t loudest = table.empty() ? 0 : *std::max_element(table.begin(), table.end());
    const int32_t threshold = std::clamp(thresholdDb, -127, 127);
    const int64_t level = (int64_t{loudest} * LDBTablesClass::Get().Amplitude(threshold)) >> 24;
    const size_t entries = blocks * channels;
    auto loud = [&](size_t entry) {
        // The comparison is strict, so an all-zero table, whose level is 0, has no loud entry and
        // the full range is kept.
        return table[2 * entry] > level || table[2 * entry + 1] > level;
    };

    LAutoTrimRange range{0, length};
    for (size_t entry = channels; entry < entries; ++entry)
        if (loud(entry)) {
            // Dividing an entry by the channel count gives its block: a first loud block of 5
            // starts the range at 4 * 256 = 1024.
            range.start = static_cast<int32_t>((int64_t(entry / channels) - 1) * kBlock);
            break;
        }
    // The sizes are unsigned, so with a single block `blocks - 2` would wrap round to a huge
    // index.
    if (blocks > 2)
        for (size_t entry = (blocks - 2) * channels; entry >= 1; --entry)
            if (loud(entry)) {
                range.end = static_cast<int32_t>((int64_t(entry / channels) + 1) * kBlock);
                break;
            }
    return range;
}

LProcessResult Process(LProgressDialog& dialog, EfAutotrim& record) {
    dialog.SetText(0, "AutoTrim");
    dialog.SetText(1, "Please wait...");
    if (!record.audio)
        return LProcessResult::kFailed;
    const LAutoTrimRange range = FindAutoTrimRange(*record.audio, record.thresholdDb);
    // Both positions count from the untrimmed start, so the end is cut first, while range.end
    // still fits.
    record.audio->EfDeleteAfter(range.end);
    record.audio->EfDeleteBefore(range.start);
    return LProcessResult::kDone;
}

} // namespace sonetto
