/*
 * Stores a curve as a count byte followed by an x and a y byte for each point, and reads it back
 * from a block or a file. Both ways of loading start from a default list, limit the count to the
 * bytes present and then put the x values in order.
 */
#include "effects/PointList.h"

#include <algorithm>

#include "base/LFileHandle.h"

namespace sonetto {

PointList PointList::Flat() {
    PointList flat;
    flat.nPoints = 2;
    flat.points[0] = {0, 128};
    flat.points[1] = {255, 128};
    return flat;
}

void PointList::LoadBlock(std::span<const uint8_t> block) {
    *this = PointList();
    if (block.empty())
        return;
    // The count is limited before a byte of the points is read: a count byte may claim up to 255
    // points, four times what the record holds.
    const size_t pairs = (block.size() - 1) / 2;
    // A 6-byte block that claims 10 points yields (6 - 1) / 2 = 2; the odd byte left over is
    // ignored.
    nPoints = static_cast<uint8_t>(std::min({size_t{block[0]}, POINTLISTMAX, pairs}));
    for (size_t i = 0; i < nPoints; ++i)
        points[i] = {block[1 + 2 * i], block[2 + 2 * i]};
    Validate();
}

void PointList::Load(const std::string& path) {
    *this = PointList();
    LFileHandle file;
    // A file that cannot be opened leaves the default list, with no error reported.
    if (!file.Open(path, LFileHandle::Mode::Read))
        return;
    uint8_t bytes[kBlockBytes];
    const size_t got = file.ReadAt(0, bytes, sizeof bytes);
    LoadBlock({bytes, got});
}

void PointList::Validate() {
    nPoints = static_cast<uint8_t>(std::min<size_t>(nPoints, POINTLISTMAX));
    // Going forward carries the largest x along: 10, 50, 30, 40 becomes 10, 50, 50, 50.
    for (size_t i = 1; i < nPoints; ++i)
        points[i].x = std::max(points[i].x, points[i - 1].x);
}

bool PointList::Save(const std::string& path) const {
    const auto block = SaveBlock();
    // Only the used part is written, 5 bytes for two points.
    return WriteWholeFile(path, block.data(), 1 + 2 * size_t{block[0]});
}

std::array<uint8_t, PointList::kBlockBytes> PointList::SaveBlock() const {
    std::array<uint8_t, kBlockBytes> block{};
    const std::span<const Point> used = Used();
    block[0] = static_cast<uint8_t>(used.size());
    for (size_t i = 0; i < used.size(); ++i) {
        block[1 + 2 * i] = used[i].x;
        block[2 + 2 * i] = used[i].y;
    }
    return block;
}

bool PointList::operator==(const PointList& other) const {
    return std::ranges::equal(Used(), other.Used());
}

} // namespace sonetto
