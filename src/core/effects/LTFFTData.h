#pragma once
// The temporal view's data: a time-frequency picture of a range of a document, as C columns of
// B = N / 2 magnitudes each (N = 2^m frames per transform), computed once by the process
// ProcessTFFTCalculate. The columns spread evenly over the range; each starts filled with zeros,
// so a picture shown while it is being computed is black where nothing has been computed yet.
//
// The column count is (L / B) * 4, but never more than kMaxValues / B columns: a long selection
// would otherwise ask for about 8 bytes per analysed frame (12.7 GB for ten hours). Capped, the
// columns spread over the range just the same, and the data stays within 32 MB.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "process/LProcess.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LTFFTData {
public:
    // At most this many magnitudes (2 bytes each) in all.
    static constexpr int64_t kMaxValues = int64_t{1} << 24;

    // The transform order for a sample rate: the smallest m in 5 ... 15 with R / 30 <= 2^m (in
    // integers), else 16.
    static int OrderFor(int32_t sampleRate);
    // C for a range of `length` frames and B bins: (length / B) * 4, 0 made 1, at most
    // kMaxValues / B.
    static int32_t ColumnsFor(int32_t length, int32_t bins);

    // Takes the range [start, end) of a document at `sampleRate` with new zeroed columns; the
    // values before are gone. False, with nothing changed, when end <= start or the memory for
    // the columns cannot be had.
    bool Prepare(int32_t start, int32_t end, int32_t sampleRate);
    // Lets go of the columns (C becomes 0).
    void Clear();

    int32_t start = 0;       // S, the first frame analysed
    int32_t end = 0;         // E
    int32_t length = 0;      // L = E - S
    int32_t startSecond = 0; // S / R, truncated
    int32_t endSecond = 0;   // E / R
    int32_t sampleRate = 44100;
    int order = 5;       // m
    int32_t size = 32;   // N = 2^m
    int32_t bins = 16;   // B = N / 2
    int32_t columns = 0; // C
    // Changes whenever the values do, so that a view can tell that its picture is out of date.
    uint32_t revision = 0;

    // Column c (0 ... C - 1): B magnitudes.
    const uint16_t* Column(int32_t c) const {
        return m_values.get() + static_cast<size_t>(c) * static_cast<size_t>(bins);
    }
    uint16_t* Column(int32_t c) {
        return m_values.get() + static_cast<size_t>(c) * static_cast<size_t>(bins);
    }
    // The bytes the columns take.
    size_t ValueBytes() const {
        return static_cast<size_t>(columns) * static_cast<size_t>(bins) * sizeof(uint16_t);
    }

private:
    std::unique_ptr<uint16_t[]> m_values;
};

// Computes every column of `data` (prepared) from `reader`, a reader of the document the range
// belongs to: column i reads N frames from S + (i * (L mod C)) / C + i * (L / C) (past the end
// of the range, and of the document, as they come: the reader gives zeros past its end), windows
// each channel (periodic Hamming), transforms it and keeps min(65535, |X[b]|) for b < B; with two
// channels or more the mean of channels 0 and 1. Cancelled between columns (the columns done stay);
// kFailed without columns.
struct ProcessTFFTCalculate {
    LTFFTData* data = nullptr;
    LSoundSource reader;
};
LProcessResult Process(LProgressDialog& dialog, ProcessTFFTCalculate& record);

} // namespace sonetto
