#include "effects/LTFFTData.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/LTrace.h"
#include "effects/LFFTTransform.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

int LTFFTData::OrderFor(int32_t sampleRate) {
    const int32_t needed = sampleRate / 30;
    for (int m = 5; m <= 15; ++m)
        if (needed <= (int32_t{1} << m))
            return m;
    return 16;
}

int32_t LTFFTData::ColumnsFor(int32_t length, int32_t bins) {
    if (bins < 1)
        return 1;
    const int64_t columns = std::max<int64_t>(1, int64_t{length / bins} * 4);
    return static_cast<int32_t>(std::min(columns, std::max<int64_t>(1, kMaxValues / bins)));
}

bool LTFFTData::Prepare(int32_t rangeStart, int32_t rangeEnd, int32_t rate) {
    if (rangeEnd <= rangeStart || rangeStart < 0)
        return false;
    const int m = OrderFor(rate);
    const int32_t b = (int32_t{1} << m) / 2;
    const int32_t l = rangeEnd - rangeStart;
    const int32_t c = ColumnsFor(l, b);
    const size_t count = static_cast<size_t>(c) * static_cast<size_t>(b);
    // Value-initialised: every column starts at zero.
    std::unique_ptr<uint16_t[]> values(new (std::nothrow) uint16_t[count]());
    if (!values)
        return false;
    m_values = std::move(values);
    start = rangeStart;
    end = rangeEnd;
    length = l;
    sampleRate = rate;
    // A rate below 1 cannot come from a document; the seconds of the grid then count frames.
    startSecond = rangeStart / std::max(rate, 1);
    endSecond = rangeEnd / std::max(rate, 1);
    order = m;
    size = int32_t{1} << m;
    bins = b;
    columns = c;
    ++revision;
    return true;
}

void LTFFTData::Clear() {
    m_values.reset();
    columns = 0;
    ++revision;
}

namespace {

// Reads `frames` frames in the blocks a source accepts.
void ReadFrames(LSoundSourceBase& reader, LSample* buffer, int64_t frames, int channels) {
    while (frames > 0) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames, kBlockFrames));
        reader.Read(buffer, n);
        buffer += static_cast<size_t>(n) * static_cast<size_t>(channels);
        frames -= n;
    }
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, ProcessTFFTCalculate& record) {
    LTFFTData* data = record.data;
    if (!data || data->columns <= 0) {
        LTRACE("Process(ProcessTFFTCalculate) nBuffers is zero!");
        return LProcessResult::kFailed;
    }
    dialog.SetProgress(0.0);
    LSoundSourceBase& reader = *record.reader;
    const int channels = std::max<int>(1, reader.GetChannels());
    const size_t width = static_cast<size_t>(channels);
    const int64_t n = data->size;
    const size_t bins = static_cast<size_t>(data->bins);
    std::vector<LSample> frames(static_cast<size_t>(n) * width);
    LFFTTransform transform(data->order);
    std::vector<double> window(static_cast<size_t>(n));
    LHammingWindow(window);
    std::vector<double> magnitudes0(bins), magnitudes1(bins);
    const std::span<double> input = transform.RealInput();
    const int64_t columns = data->columns;
    const int64_t length = data->length;
    const int channelsUsed = channels >= 2 ? 2 : 1;

    // Neighbouring columns overlap whenever L / C < N: what the last read brought in is moved
    // down instead of being read again.
    int64_t bufferStart = -1; // the frame at frames[0]; -1 for none
    int percent = 0;
    for (int64_t i = 0; i < columns; ++i) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        const int shown =
            LProgressDialog::PercentOf(static_cast<double>(i) / static_cast<double>(columns));
        if (shown != percent) {
            percent = shown;
            dialog.SetProgress(static_cast<double>(i) / static_cast<double>(columns));
        }
        const int64_t first =
            data->start + (i * (length % columns)) / columns + i * (length / columns);
        if (bufferStart >= 0 && first >= bufferStart && first < bufferStart + n) {
            const int64_t kept = bufferStart + n - first;
            std::memmove(frames.data(),
                         frames.data() + static_cast<size_t>(first - bufferStart) * width,
                         static_cast<size_t>(kept) * width * sizeof(LSample));
            ReadFrames(reader, frames.data() + static_cast<size_t>(kept) * width, n - kept,
                       channels);
        } else {
            reader.Seek(static_cast<int32_t>(first));
            ReadFrames(reader, frames.data(), n, channels);
        }
        bufferStart = first;

        for (int channel = 0; channel < channelsUsed; ++channel) {
            for (size_t k = 0; k < static_cast<size_t>(n); ++k)
                input[k] = frames[k * width + static_cast<size_t>(channel)] * window[k];
            transform.RealMagnitudes(channel == 0 ? magnitudes0 : magnitudes1);
        }
        uint16_t* column = data->Column(static_cast<int32_t>(i));
        for (size_t b = 0; b < bins; ++b) {
            const double magnitude =
                channelsUsed == 2 ? (magnitudes0[b] + magnitudes1[b]) * 0.5 : magnitudes0[b];
            column[b] = static_cast<uint16_t>(std::min(65535.0, magnitude));
        }
        ++data->revision;
    }
    return LProcessResult::kDone;
}

} // namespace sonetto
