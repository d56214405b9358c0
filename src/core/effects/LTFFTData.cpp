#include "effects/LTFFTData.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <span>
#include <thread>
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

// One thread's transform of a column: channel 0 (and 1) windowed and transformed, the magnitudes
// (the mean of both channels) limited to 16 bits.
class ColumnTransform {
public:
    ColumnTransform(int order, int channels, const std::vector<double>& window)
        : m_transform(order), m_window(window), m_channels(channels),
          m_magnitudes0(static_cast<size_t>(m_transform.GetSize() / 2)),
          m_magnitudes1(m_magnitudes0.size()) {}

    void Run(const LSample* frames, uint16_t* values) {
        const size_t width = static_cast<size_t>(m_channels);
        const int used = m_channels >= 2 ? 2 : 1;
        const std::span<double> input = m_transform.RealInput();
        for (int channel = 0; channel < used; ++channel) {
            for (size_t k = 0; k < input.size(); ++k)
                input[k] = frames[k * width + static_cast<size_t>(channel)] * m_window[k];
            m_transform.RealMagnitudes(channel == 0 ? m_magnitudes0 : m_magnitudes1);
        }
        for (size_t b = 0; b < m_magnitudes0.size(); ++b) {
            const double magnitude =
                used == 2 ? (m_magnitudes0[b] + m_magnitudes1[b]) * 0.5 : m_magnitudes0[b];
            values[b] = static_cast<uint16_t>(std::min(65535.0, magnitude));
        }
    }

private:
    LFFTTransform m_transform;
    const std::vector<double>& m_window;
    int m_channels;
    std::vector<double> m_magnitudes0, m_magnitudes1;
};

// Runs a batch of jobs on a few helper threads and the calling thread together, and returns when
// all are done. Worker 0 is the calling thread.
class BatchWorkers {
public:
    using Work = std::function<void(int worker, size_t job)>;

    BatchWorkers(int helpers, Work work) : m_work(std::move(work)) {
        for (int i = 1; i <= helpers; ++i)
            m_threads.emplace_back([this, i] { Loop(i); });
    }
    ~BatchWorkers() {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    void Run(size_t jobs) {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_jobs = jobs;
            m_next = 0;
            m_working = m_threads.size();
            ++m_batch;
        }
        m_wake.notify_all();
        Take(0);
        std::unique_lock<std::mutex> lock(m_lock);
        m_finished.wait(lock, [this] { return m_working == 0; });
    }

private:
    // Takes jobs until none is left.
    void Take(int worker) {
        for (;;) {
            size_t job;
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                if (m_next >= m_jobs)
                    return;
                job = m_next++;
            }
            m_work(worker, job);
        }
    }
    void Loop(int worker) {
        uint64_t done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [&] { return m_stop || m_batch != done; });
                if (m_stop)
                    return;
                done = m_batch;
            }
            Take(worker);
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                --m_working;
            }
            m_finished.notify_one();
        }
    }

    Work m_work;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake, m_finished;
    size_t m_jobs = 0, m_next = 0, m_working = 0;
    uint64_t m_batch = 0;
    bool m_stop = false;
};

// At most this many threads transform (the calling one included): the picture comes about as
// fast as the reads allow, and the rest of the machine is left alone.
constexpr unsigned kMaxTransformThreads = 4;
// The frames of one batch take about this many bytes.
constexpr int64_t kBatchBytes = int64_t{4} << 20;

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
    const int64_t columns = data->columns;
    const int64_t length = data->length;

    // The columns go in batches: this thread reads a batch's frames (testing for Cancel before
    // each column, as the progress window wants), then the batch is transformed on a few threads
    // at once. The helpers write only into the batch's own buffers; the columns of the data,
    // which a view may paint meanwhile, are written by this thread alone.
    const size_t batch = static_cast<size_t>(
        std::clamp<int64_t>(kBatchBytes / (n * channels * int64_t{sizeof(LSample)}), 1, 64));
    std::vector<std::vector<LSample>> frames(batch,
                                             std::vector<LSample>(static_cast<size_t>(n) * width));
    std::vector<std::vector<uint16_t>> values(batch, std::vector<uint16_t>(bins));
    std::vector<double> window(static_cast<size_t>(n));
    LHammingWindow(window);
    const unsigned threads =
        std::clamp(std::thread::hardware_concurrency(), 1u, kMaxTransformThreads);
    const int helpers = columns > 1 ? static_cast<int>(threads) - 1 : 0;
    std::vector<std::unique_ptr<ColumnTransform>> transforms;
    for (int i = 0; i <= helpers; ++i)
        transforms.push_back(std::make_unique<ColumnTransform>(data->order, channels, window));
    BatchWorkers workers(helpers, [&](int worker, size_t job) {
        transforms[static_cast<size_t>(worker)]->Run(frames[job].data(), values[job].data());
    });

    int64_t batchFirst = 0; // the column in slot 0
    size_t filled = 0;      // slots read
    const auto finishBatch = [&] {
        workers.Run(filled);
        for (size_t j = 0; j < filled; ++j)
            std::copy(values[j].begin(), values[j].end(),
                      data->Column(static_cast<int32_t>(batchFirst + int64_t(j))));
        ++data->revision;
        batchFirst += int64_t(filled);
        filled = 0;
    };

    // Neighbouring columns overlap whenever L / C < N: what the last read brought in is moved
    // down instead of being read again.
    int64_t previousStart = -1; // the first frame of the last column read; -1 for none
    const LSample* previous = nullptr;
    int percent = 0;
    for (int64_t i = 0; i < columns; ++i) {
        if (dialog.IsCancelled()) {
            // The columns read so far are done as well.
            finishBatch();
            return LProcessResult::kCancelled;
        }
        const int shown =
            LProgressDialog::PercentOf(static_cast<double>(i) / static_cast<double>(columns));
        if (shown != percent) {
            percent = shown;
            dialog.SetProgress(static_cast<double>(i) / static_cast<double>(columns));
        }
        const int64_t first =
            data->start + (i * (length % columns)) / columns + i * (length / columns);
        LSample* slot = frames[filled].data();
        if (previous && first >= previousStart && first < previousStart + n) {
            const int64_t kept = previousStart + n - first;
            std::memmove(slot, previous + static_cast<size_t>(first - previousStart) * width,
                         static_cast<size_t>(kept) * width * sizeof(LSample));
            ReadFrames(reader, slot + static_cast<size_t>(kept) * width, n - kept, channels);
        } else {
            reader.Seek(static_cast<int32_t>(first));
            ReadFrames(reader, slot, n, channels);
        }
        previousStart = first;
        previous = slot;
        if (++filled == batch) {
            finishBatch();
        }
    }
    if (filled > 0)
        finishBatch();
    return LProcessResult::kDone;
}

} // namespace sonetto
