/*
 * Changes the level of a range through the document's EfAmplify, with no samples written here.
 * Amplify passes its clamped percentage straight on. Normalize first reads the range block by
 * block for its peak, has NormalizePercent turn that peak into a percentage, and then makes the
 * same EfAmplify call.
 */
#include "effects/LEfAmplify.h"

#include <algorithm>
#include <vector>

#include "effects/LEffectTable.h"
#include "stream/LSRCPeakLimit.h"

namespace sonetto {

namespace {
constexpr int32_t kMaxNormalizePercent = 400;
} // namespace

LProcessResult Process(LProgressDialog&, LEfAmplify& record) {
    if (!record.audio)
        return LProcessResult::kFailed;
    if (!record.IsEmpty())
        record.audio->EfAmplify(record.sStart, record.sEnd,
                                kAmplifyGainParameter.Clamp(record.percent));
    return LProcessResult::kDone;
}

int32_t NormalizePercent(int64_t peak, int32_t peakLevel) {
    if (peak <= 0)
        return 100;
    const int64_t level = kNormalizePeakLevelParameter.Clamp(peakLevel);
    // Truncation keeps the raised peak from passing the level. At level 100, a peak at half of
    // full scale gives 200; one at a tenth would give about 1000 and is held to 400.
    return static_cast<int32_t>(std::min<int64_t>(level * FullScale / peak, kMaxNormalizePercent));
}

LProcessResult Process(LProgressDialog& dialog, EfNormalize& record) {
    if (!record.audio)
        return LProcessResult::kFailed;
    if (record.IsEmpty())
        return LProcessResult::kDone;
    dialog.SetText(0, "Normalizing");
    dialog.SetText(1, "Please wait...");
    LSoundSource reader = record.audio->OpenSource();
    reader->Seek(record.sStart);
    const int64_t total = record.Frames();
    std::vector<LSample> block(size_t{kBlockFrames} * reader->GetChannels());
    int64_t peak = 0;
    for (int64_t done = 0; done < total;) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        const auto frames = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, total - done));
        reader->Read(block.data(), frames);
        peak = std::max(peak, PeakOf(block.data(), size_t(frames) * reader->GetChannels()));
        done += frames;
        dialog.SetProgress(static_cast<double>(done) / static_cast<double>(total));
    }
    // The edit comes only after the whole range has been scanned, so a cancel in the loop leaves
    // the document unchanged.
    if (peak > 0)
        record.audio->EfAmplify(record.sStart, record.sEnd,
                                NormalizePercent(peak, record.peakLevel));
    return LProcessResult::kDone;
}

} // namespace sonetto
