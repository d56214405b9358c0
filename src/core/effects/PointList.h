#pragma once
// A curve of at most 64 points, drawn by the user over a range: the envelope's gain curve and the
// equalizer's response. x runs 0 ... 255 across the range (0 its start, 255 its end), y 0 ... 255
// (for a gain curve 128 is unity, gain = y / 128).
//
// The record is also the file layout of "envelope.dat" and "equalizer.dat" and the parameter
// block of the batch scripts' curve commands: one count byte, then x and y per point. Whatever
// bytes a file or block holds, what comes out holds at most 64 points with x never decreasing:
// the count is limited to 64 and to the pairs actually present before anything is read, and
// Validate raises every x below its predecessor's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sonetto {

struct PointList {
    static constexpr size_t POINTLISTMAX = 64;
    // The batch block: the count byte and room for every point, used or not.
    static constexpr size_t kBlockBytes = 1 + 2 * POINTLISTMAX;

    struct Point {
        uint8_t x = 0;
        uint8_t y = 0;
        bool operator==(const Point&) const = default;
    };

    uint8_t nPoints = 0;
    std::array<Point, POINTLISTMAX> points{};

    // The flat gain curve, (0, 128) to (255, 128): what a missing or empty envelope file gives and
    // what "Set Flat" makes.
    static PointList Flat();

    // Reads a curve file. A missing or unreadable file leaves no points; a count larger than the
    // file's pairs (or than 64) reads only the pairs there are. Validates what it read.
    void Load(const std::string& path);
    // At most 64 points, and no x below the x before it.
    void Validate();
    // Writes the count byte and the points in use (1 + 2 x nPoints bytes), replacing the file
    // whole; false when it could not be written (the old file then stays).
    bool Save(const std::string& path) const;

    // Reads a batch block as Load reads a file (a short block gives the points it holds).
    void LoadBlock(std::span<const uint8_t> block);
    // The 129-byte batch block; the pairs after the last point are zeros.
    std::array<uint8_t, kBlockBytes> SaveBlock() const;

    // The points in use (never more than the record holds, whatever nPoints says).
    std::span<const Point> Used() const {
        return {points.data(), nPoints < POINTLISTMAX ? size_t{nPoints} : POINTLISTMAX};
    }
    bool operator==(const PointList& other) const;
};

} // namespace sonetto
