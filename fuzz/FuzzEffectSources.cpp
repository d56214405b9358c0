// Runs fuzz input through every gain-type effect: the first bytes are the parameters (as a batch
// block or a script would give them, any values), a curve block follows, the rest are samples of
// any value. Nothing may crash, hang, overflow (UBSan) or touch memory outside its buffers; a
// pass that completes leaves the document as long as it was (Fade Out and Trim: up to the range's
// end).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/LAudioCutTank.h"
#include "effects/LDCOffsetCorrection.h"
#include "effects/LEfAmplify.h"
#include "effects/LEfEnvelope.h"
#include "effects/LEfReverse.h"
#include "effects/LSPStereoPan.h"
#include "process/LHeadlessProgress.h"

namespace {

using namespace sonetto;

// The samples held in memory, with a file reader's rules: zeros past the ends.
class LFuzzSamples final : public LSoundSourceBase {
public:
    LFuzzSamples(std::vector<LSample> samples, uint8_t channels)
        : LSoundSourceBase(44100, channels, kWidePeakBound), m_samples(std::move(samples)) {}
    void Read(LSample* buffer, int32_t frames) override {
        const size_t channels = GetChannels();
        for (int32_t f = 0; f < frames; ++f, ++m_position)
            for (size_t c = 0; c < channels; ++c) {
                const int64_t i = m_position * int64_t(channels) + int64_t(c);
                buffer[size_t(f) * channels + c] =
                    m_position >= 0 && i < int64_t(m_samples.size()) ? m_samples[size_t(i)] : 0;
            }
    }
    int32_t GetPositionSample() override { return static_cast<int32_t>(m_position); }
    int32_t GetEndSample() override {
        return static_cast<int32_t>(m_samples.size() / GetChannels());
    }
    void Seek(int32_t frame) override { m_position = frame; }

private:
    std::vector<LSample> m_samples;
    int64_t m_position = 0;
};

// A sink that only counts.
class LCountSink final : public LSoundSinkBase {
public:
    explicit LCountSink(uint8_t channels) : LSoundSinkBase(44100, channels) {}
    void Write(const LSample*, int32_t frames) override { SetPosition(GetPosition() + frames); }
};

// Points the cut tank at a folder of the run's own, once; it is let go and removed at exit.
void UseCutFolder() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/sonetto-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        auto* path = new std::string(pattern); // outlives the static objects
        LAudioCutTank::Global().SetWorkingFolder(*path);
        std::atexit([] {
            LAudioCutTank::Global().ReleaseWorkingFolder();
            unlink((*folder + "/.sonetto-cuts.lock").c_str());
            rmdir(folder->c_str());
        });
        return path;
    }();
}

int16_t Int16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

template <class Record> void Run(Record& record) {
    LHeadlessProgress progress("fuzz");
    static_cast<void>(RunProcess(progress, record));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kParameters = 8;
    constexpr size_t kMaxFrames = 20000;
    if (size < kParameters + PointList::kBlockBytes)
        return 0;
    UseCutFolder();
    const int32_t amplify = Int16(data), level = Int16(data + 2), pan = Int16(data + 4);
    const uint8_t channels = data[6] & 1 ? 2 : 1;
    const uint8_t rangeBits = data[7];
    PointList curve;
    curve.LoadBlock({data + kParameters, PointList::kBlockBytes});
    const uint8_t* body = data + kParameters + PointList::kBlockBytes;
    const size_t words =
        std::min((size - kParameters - PointList::kBlockBytes) / 4, kMaxFrames * channels) /
        channels * channels;
    std::vector<LSample> samples(words);
    if (words > 0)
        std::memcpy(samples.data(), body, words * 4);

    // The processors on their own, over a source of the samples.
    const auto source = [&] { return LSoundSource(new LFuzzSamples(samples, channels)); };
    const int32_t frames = static_cast<int32_t>(words / channels);
    {
        LEfSoundProcess pump{LSPStereoPan(pan).OpenSource(source()), LSoundSink(new LCountSink(2)),
                             frames, 0};
        Run(pump);
        LReverseSoundProcess reverse{source(), LSoundSink(new LCountSink(channels)), frames,
                                     frames / 3};
        Run(reverse);
        LDCOffsetCorrection correction{source(), LSoundSink(new LCountSink(channels))};
        Run(correction);
    }

    // Each effect on a document of the samples, over a range the input picks (it may reach
    // outside the document).
    const int32_t s = (rangeBits & 0x0F) * frames / 15 - (rangeBits & 0x40 ? 7 : 0);
    const int32_t e =
        (rangeBits >> 4 & 0x03) * frames / 3 + frames / 4 + (rangeBits & 0x80 ? 9 : 0);
    for (int effect = 0; effect < 9; ++effect) {
        LCutListAudio audio(44100, channels);
        {
            LSoundSink sink = audio.OpenSink(44100, channels);
            for (int32_t done = 0; done < frames; done += kBlockFrames)
                sink->Write(samples.data() + size_t(done) * channels,
                            std::min(kBlockFrames, frames - done));
        }
        const int32_t length = audio.GetEndSample();
        const LEfRange range{&audio, std::min(e, length), std::clamp(s, 0, length)};
        switch (effect) {
        case 0: {
            LEfAmplify r{range, amplify};
            Run(r);
            break;
        }
        case 1: {
            EfNormalize r{range, level};
            Run(r);
            break;
        }
        case 2: {
            LEfEnvelope r{range, &curve};
            Run(r);
            break;
        }
        case 3: {
            EfFadeIn r{range};
            Run(r);
            break;
        }
        case 4: {
            LEfFadeOutAndTrim r{range};
            Run(r);
            if (audio.GetEndSample() != length && audio.GetEndSample() != range.sEnd)
                std::abort();
            continue;
        }
        case 5: {
            LEfStereoPan r{range, pan};
            Run(r);
            break;
        }
        case 6: {
            LEfReverse r{range};
            Run(r);
            break;
        }
        case 7: {
            LEfDCOffsetCorrection r{range};
            Run(r);
            break;
        }
        default: {
            EfFadeOut r{range};
            Run(r);
            break;
        }
        }
        if (audio.GetEndSample() != length)
            std::abort();
    }
    return 0;
}
