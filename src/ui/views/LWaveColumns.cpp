/*
 * Reduces sound to byte-sized peaks per pixel column, either from samples or from stored peak
 * records. Each fill function walks its columns from left to right and ends column c at Frame(c +
 * 1), which is where the next one begins, so the rounding of the mapping leaves no gaps between
 * columns. The sample fills seek their source once and then read forward, while the peak file fill
 * walks the segment list and opens one file at a time. Nothing here takes a lock, so a caller
 * passes a mapping and output arrays that no other thread changes during the fill.
 */
#include "views/LWaveColumns.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace sonetto {
namespace {

// Compares before narrowing, because a frame far outside the view can give a column number that
// does not fit an int. With width 100, -5 becomes -1 and 3000 becomes 100.
int ClampColumn(int64_t c, int width) {
    return c < 0 ? -1 : (c > width ? width : static_cast<int>(c));
}

// Saturates instead of wrapping: 300 becomes 255, where a plain cast would give 44.
uint8_t Byte(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Sequential reads of one peak file with a buffer, by block records.
class GraphFile {
public:
    // An empty path or a failed open leaves m_fd at -1, which Ok reports and the destructor skips.
    GraphFile(const std::string& path, int recordBytes) : m_record(recordBytes) {
        if (!path.empty())
            m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~GraphFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    // The object owns its descriptor; a copy would close it a second time.
    GraphFile(const GraphFile&) = delete;
    GraphFile& operator=(const GraphFile&) = delete;

    bool Ok() const { return m_fd >= 0; }

    // Calls `each` with the records of blocks [first, last]; records the file does not hold read
    // as zeros (a short or damaged file draws as silence there).
    template <class Each> void Blocks(int64_t first, int64_t last, Each&& each) {
        for (int64_t block = first; block <= last;) {
            // When a record cannot be loaded the walk ends without further calls, so a caller
            // whose peaks start at 0 sees the rest as zeros.
            if (!Load(block))
                return;
            // At least 1 after a successful Load, so the loop always advances. With blocks 0 to
            // 16383 buffered, a walk from 16380 to 16390 hands out 4 records here, then loads
            // again at 16384 for the other 7.
            const int64_t inBuffer = m_bufferFirst + m_bufferBlocks - block;
            const int64_t n = std::min(inBuffer, last - block + 1);
            const uint8_t* p = m_buffer.data() + (block - m_bufferFirst) * m_record;
            for (int64_t i = 0; i < n; ++i, p += m_record)
                each(p);
            block += n;
        }
    }

private:
    static constexpr int64_t kBufferBlocks = 16384;

    // Makes `block` available in the buffer, reading ahead from it when it is not there yet. For
    // two channels a record is 4 bytes, so one read asks for 65536 bytes, the peaks of about 4.2
    // million frames.
    bool Load(int64_t block) {
        if (block >= m_bufferFirst && block < m_bufferFirst + m_bufferBlocks)
            return true;
        m_buffer.resize(static_cast<size_t>(kBufferBlocks * m_record));
        const ssize_t got =
            pread(m_fd, m_buffer.data(), m_buffer.size(), static_cast<off_t>(block * m_record));
        // Covers a read error (-1), the end of the file (0) and a cut-off last record alike.
        if (got < m_record)
            return false;
        m_bufferFirst = block;
        // Rounds down, so an incomplete record at the end of the file is not counted as buffered.
        m_bufferBlocks = got / m_record;
        return true;
    }

    int m_fd = -1;
    int m_record;
    std::vector<uint8_t> m_buffer;
    int64_t m_bufferFirst = 0;
    int64_t m_bufferBlocks = 0;
};

} // namespace

void LWaveMapping::SetView(int64_t start, int64_t length) {
    viewStart = start;
    viewLength = length;
    if (length > 0) {
        scale = static_cast<double>(std::max(width, 8)) / static_cast<double>(length);
        origin = OriginOf(start);
    }
}

// The scale must already come from SetView; only the origin moves, so a frame's distance in
// columns from another stays the same.
void LWaveMapping::SetStart(int64_t start) {
    viewStart = start;
    origin = OriginOf(start);
}

int64_t LWaveMapping::OriginOf(int64_t start) const {
    return static_cast<int64_t>(static_cast<double>(start) * scale);
}

int LWaveMapping::Column(int64_t frame) const {
    if (viewLength < 1)
        return -1;
    // Scales the absolute frame and then subtracts the origin, so a frame falls on the same
    // absolute column wherever the view starts. Scaling the distance from viewStart would round
    // differently after each scroll.
    return ClampColumn(static_cast<int64_t>(static_cast<double>(frame) * scale) - origin, width);
}

// The first frame of a column, up to the truncation. It does not clamp, so columns outside the
// view give frames outside it too.
int64_t LWaveMapping::Frame(int column) const {
    return static_cast<int64_t>(static_cast<double>(column + origin) / scale);
}

int64_t LWaveData::Length() const {
    int64_t length = 0;
    for (const LWaveSegment& segment : segments)
        length += segment.length;
    return length;
}

void LFillColumnsFromSamples(LSoundSourceBase& source, const LWaveMapping& mapping, int first,
                             int last, int displayMode, bool verticalZoom, uint8_t* upper,
                             uint8_t* lower, const LWaveStop& stop) {
    // At least 1, so that the buffer is not empty and the pointer steps below move on.
    const int channels = std::max<int>(1, source.GetChannels());
    const bool leftRight = displayMode == kWaveLeftRight && channels == 2;
    const int shift = verticalZoom ? 8 : 11;
    std::vector<LSample> buffer(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    source.Seek(static_cast<int32_t>(std::clamp<int64_t>(mapping.Frame(first), 0, INT32_MAX)));
    for (int c = first; c < last; ++c) {
        // Counted from the reader's own position, not from Frame(c), so rounding differences
        // between columns do not add up.
        int64_t n = mapping.Frame(c + 1) - source.GetPositionSample();
        // Peaks start at 0, so a column whose samples are all positive has no negative part, and
        // the reverse.
        LSample maxAll = 0, minAll = 0;
        LSample maxCh[2] = {0, 0}, minCh[2] = {0, 0};
        while (n > 0) {
            const int32_t piece = static_cast<int32_t>(std::min<int64_t>(n, kBlockFrames));
            source.Read(buffer.data(), piece);
            const LSample* p = buffer.data();
            if (leftRight) {
                for (int32_t f = 0; f < piece; ++f, p += 2)
                    for (int ch = 0; ch < 2; ++ch) {
                        maxCh[ch] = std::max(maxCh[ch], p[ch]);
                        minCh[ch] = std::min(minCh[ch], p[ch]);
                    }
            } else {
                const LSample* end = p + static_cast<ptrdiff_t>(piece) * channels;
                for (; p < end; ++p) {
                    maxAll = std::max(maxAll, *p);
                    minAll = std::min(minAll, *p);
                }
            }
            n -= piece;
        }
        if (leftRight) {
            // Widened before the negation, since the lowest value of a signed type has no positive
            // counterpart in that type. A peak of 100000 gives 48 with shift 11; with shift 8 it
            // gives 390, limited to 255.
            upper[c] = Byte(std::max<int64_t>(maxCh[0], -int64_t(minCh[0])) >> shift);
            lower[c] = Byte(std::max<int64_t>(maxCh[1], -int64_t(minCh[1])) >> shift);
        } else {
            upper[c] = Byte(int64_t(maxAll) >> shift);
            lower[c] = Byte((-int64_t(minAll)) >> shift);
        }
        // Checked after the column is stored: on a stop the columns so far are complete and the
        // later ones keep their former contents, so the caller must not take the arrays as filled.
        if (stop && stop())
            return;
    }
}

// Walks columns and segments together: `position` only moves forward, and each turn of the inner
// loop handles the piece up to the nearer of the column's end and the segment's end. A column that
// spans several segments thus collects a peak from each.
void LFillColumnsFromGraphs(const LWaveData& data, const LWaveMapping& mapping, int first, int last,
                            int displayMode, bool verticalZoom, uint8_t* upper, uint8_t* lower,
                            const LWaveStop& stop) {
    const int channels = std::max<int>(1, data.channels);
    const bool leftRight = displayMode == kWaveLeftRight && channels == 2;
    const int record = channels * 2;

    // The segment holding the first column's frame.
    size_t index = 0;
    int64_t segmentStart = 0;
    int64_t position = std::max<int64_t>(0, mapping.Frame(first));
    // A frame on a boundary belongs to the next segment: with lengths 1000 and 500, position 1000
    // selects the second. Empty segments are passed over.
    while (index < data.segments.size() && segmentStart + data.segments[index].length <= position) {
        segmentStart += data.segments[index].length;
        ++index;
    }
    std::unique_ptr<GraphFile> file;
    int64_t g = 0;
    // Must run after every change of `index`, because `file` and `g` describe the current segment.
    // A null `file` means the segment adds nothing to its columns.
    const auto openSegment = [&] {
        file.reset();
        g = 0;
        if (index >= data.segments.size())
            return;
        const LWaveSegment& segment = data.segments[index];
        // A gain below 1/256 would scale every peak to nothing: it draws as silence, and no
        // later rescaling divides by it.
        g = segment.gain >> (verticalZoom ? 13 : 16);
        if (segment.cut == kSilenceCut || g <= 0 || !data.graphPath) {
            g = 0;
            return;
        }
        file = std::make_unique<GraphFile>(data.graphPath(segment.cut), record);
        if (!file->Ok()) {
            file.reset();
            g = 0;
        }
    };
    openSegment();

    for (int c = first; c < last; ++c) {
        const int64_t columnEnd = mapping.Frame(c + 1);
        int64_t u = 0, d = 0;
        while (position < columnEnd && index < data.segments.size()) {
            const LWaveSegment& segment = data.segments[index];
            const int64_t segmentEnd = segmentStart + segment.length;
            const int64_t pieceEnd = std::min(columnEnd, segmentEnd);
            // An empty segment gives a piece of no frames, for which b - 1 would lie before a; it
            // is only stepped over.
            if (file && pieceEnd > position) {
                const int64_t a = segment.offset + (position - segmentStart);
                const int64_t b = segment.offset + (pieceEnd - segmentStart);
                int up = 0, down = 0;
                if (leftRight) {
                    // Blocks are counted from the start of the cut and b is exclusive: frames 300
                    // to 599 read blocks 1 and 2. Whole blocks count, so a peak just outside the
                    // piece can show in the column. A record holds positive then negative peak per
                    // channel, hence bytes 0 and 1 are the left channel and 2 and 3 the right.
                    file->Blocks(a >> 8, (b - 1) >> 8, [&](const uint8_t* p) {
                        up = std::max({up, int(p[0]), int(p[1])});
                        down = std::max({down, int(p[2]), int(p[3])});
                    });
                } else {
                    file->Blocks(a >> 8, (b - 1) >> 8, [&](const uint8_t* p) {
                        for (int ch = 0; ch < channels; ++ch) {
                            up = std::max(up, int(p[2 * ch]));
                            down = std::max(down, int(p[2 * ch + 1]));
                        }
                    });
                }
                // Each segment is scaled by its own gain before the column takes the largest.
                u = std::max<int64_t>(u, std::min<int64_t>(255, (up * g) >> 8));
                // g has 8 fraction bits, so gain 1.0 is 256 and keeps the peak, and half gain
                // turns 200 into 100. With vertical zoom g is 8 times larger, matching the shift
                // of 8 instead of 11 in the sample fill.
                d = std::max<int64_t>(d, std::min<int64_t>(255, (down * g) >> 8));
            }
            position = pieceEnd;
            if (position >= segmentEnd) {
                segmentStart = segmentEnd;
                ++index;
                openSegment();
            }
        }
        if (position < columnEnd)
            position = columnEnd; // beyond the data
        upper[c] = static_cast<uint8_t>(u);
        lower[c] = static_cast<uint8_t>(d);
        if (stop && stop())
            return;
    }
}

// Reads like LFillColumnsFromSamples, but merges channels and signs into a single peak.
void LFillMagnitudes(LSoundSourceBase& source, const LWaveMapping& mapping, int first, int last,
                     uint8_t* magnitude, const LWaveStop& stop) {
    const int channels = std::max<int>(1, source.GetChannels());
    std::vector<LSample> buffer(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    source.Seek(static_cast<int32_t>(std::clamp<int64_t>(mapping.Frame(first), 0, INT32_MAX)));
    for (int c = first; c < last; ++c) {
        int64_t n = mapping.Frame(c + 1) - source.GetPositionSample();
        int64_t peak = 0;
        while (n > 0) {
            const int32_t piece = static_cast<int32_t>(std::min<int64_t>(n, kBlockFrames));
            source.Read(buffer.data(), piece);
            for (size_t i = 0; i < static_cast<size_t>(piece) * static_cast<size_t>(channels); ++i)
                peak = std::max(peak, std::abs(int64_t(buffer[i])));
            n -= piece;
        }
        // The limit comes before the cast: 262144 >> 10 is 256, which would wrap to 0 and draw the
        // loudest columns as silence.
        magnitude[c] = peak < 261121 ? static_cast<uint8_t>(peak >> 10) : 255;
        if (stop && stop())
            return;
    }
}

// Expects interleaved samples and at least one channel, since the frame count is divided by it.
// 600 stereo frames give 3 blocks of 4 bytes, the last one covering only frames 512 to 599.
std::vector<uint8_t> LMakeGraphBytes(const std::vector<LSample>& samples, int channels) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    std::vector<uint8_t> bytes;
    bytes.reserve((frames + 255) / 256 * static_cast<size_t>(channels) * 2);
    for (size_t block = 0; block * 256 < frames; ++block) {
        const size_t end = std::min(frames, (block + 1) * 256);
        for (int ch = 0; ch < channels; ++ch) {
            LSample hi = 0, lo = 0;
            for (size_t f = block * 256; f < end; ++f) {
                const LSample v =
                    samples[f * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
            bytes.push_back(Byte(int64_t(hi) >> 11));
            bytes.push_back(Byte((-int64_t(lo)) >> 11));
        }
    }
    return bytes;
}

} // namespace sonetto
