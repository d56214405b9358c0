/*
 * Holds the rules that tie bookmarks and regions to an open document, the cleaning of region names
 * for use as file names, and the conversion between milliseconds and frames. The functions keep no
 * state and work only on their arguments.
 */
#include "projects/LMarks.h"

#include <algorithm>
#include <limits>

#include "base/LPath.h"
#include "document/LSEFile.h"

namespace sonetto {

namespace {
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
constexpr std::string_view kExportExtensions[] = {".wav", ".mp3", ".au",   ".aiff", ".gsm", ".vox",
                                                  ".raw", ".ogg", ".flac", ".aac",  ".m4a"};
} // namespace

std::span<const std::string_view> LRegionExportExtensions() {
    return kExportExtensions;
}

std::string LRegionFileName(std::string_view name) {
    std::string file;
    for (const char c : name) {
        // Plain char may be signed, which would make bytes from 0x80 up negative; the unsigned
        // value lets one range test drop them. "Take 1/2." becomes "Take 12".
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code >= 0x7F ||
            std::string_view("<>:\"/\\|?*.").find(c) != std::string_view::npos)
            continue;
        file += c;
        if (file.size() == 259)
            break;
    }
    return file;
}

bool LBookmarkBelongsTo(const LBookmark& bookmark, const LSEFile& file) {
    if (!LEqualsNoCase(bookmark.documentName, file.GetDisplayName()))
        return false;
    return bookmark.owner ? bookmark.owner == &file : !file.path.empty();
}

bool LRegionBelongsTo(const LRegion& region, const LSEFile& file) {
    if (region.documentPath.empty())
        return region.owner == &file;
    return region.documentPath == file.path;
}

int32_t LFramesOfMs(int64_t milliseconds, int32_t sampleRate) {
    if (sampleRate <= 0 || milliseconds <= 0)
        return 0;
    // Whole seconds and the rest are scaled apart, which keeps the products small without changing
    // the result: 1500 ms at 44100 Hz give 44100 + 22050 = 66150 frames.
    const int64_t frames =
        (milliseconds / 1000) * sampleRate + ((milliseconds % 1000) * sampleRate) / 1000;
    return static_cast<int32_t>(std::min(frames, kMax));
}

int32_t LMsOfFrames(int64_t frames, int32_t sampleRate) {
    if (sampleRate <= 0 || frames <= 0)
        return 0;
    // Both conversions round down, so a round trip can lose time: 1 ms at 44100 Hz is 44 frames,
    // and 44 frames come back as 0 ms.
    const int64_t ms = (frames / sampleRate) * 1000 + ((frames % sampleRate) * 1000) / sampleRate;
    return static_cast<int32_t>(std::min(ms, kMax));
}

} // namespace sonetto
