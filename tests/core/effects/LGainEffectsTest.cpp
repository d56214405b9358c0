// The gain-type effects and the effect pipeline on bare documents: each Process(record) runs with
// a headless progress window only, as a batch script runs it. Expected samples come from the
// sample arithmetic itself (the gain multiply, the decibel table), worked out here per sample.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "document/LDBTablesClass.h"
#include "effects/LDCOffsetCorrection.h"
#include "effects/LEfAmplify.h"
#include "effects/LEfEnvelope.h"
#include "effects/LEfReverse.h"
#include "effects/LSPStereoPan.h"
#include "process/LHeadlessProgress.h"
#include "stream/LSoundTime.h"
#include "support/LCollectSink.h"
#include "support/LCutTankFolder.h"
#include "support/LFileSizeLimit.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::MakeDocument;
using test::RampSamples;
using test::ReadDocument;

// A document of `copies` segments over one cut holding `block`: long documents cost one small
// cut file.
LCutListAudio Repeated(const std::vector<int32_t>& block, int32_t rate, uint8_t channels,
                       int copies) {
    // The cut is made once; its segment is copied and then added `copies` - 1 more times. A count
    // of 1 or less gives the block once.
    LCutListAudio document = MakeDocument(block, rate, channels);
    const LCutSegment segment = *document.GetSegments().begin();
    for (int i = 1; i < copies; ++i)
        document.AddSegment(segment);
    return document;
}

// The frame `frame` of a document (all its channels).
std::vector<int32_t> FrameOf(const LCutListAudio& document, int32_t frame) {
    // Each call opens a source of its own, so the checks can jump to frames in whatever order they
    // like.
    LSoundSource reader = document.OpenSource();
    reader->Seek(frame);
    std::vector<int32_t> samples(document.GetChannels());
    reader->Read(samples.data(), 1);
    return samples;
}

// The members are public because the lambdas of AllCases stand outside the class and call Run
// through a reference to the fixture.
class Effects : public ::testing::Test {
public:
    // Runs an operation in a headless progress window that cancels at its check number
    // `cancelAt` (0: never); the window stays for the test to look at.
    template <class Record> LProcessResult Run(Record& record) {
        // A new window for each run starts its checks and errors from nothing, so `progress` tells
        // only of the latest run. `cancelAt`, in contrast, stays as set until the test puts it
        // back to 0.
        progress = std::make_unique<LHeadlessProgress>("test");
        if (cancelAt > 0)
            progress->CancelAtCheck(cancelAt);
        return RunProcess(*progress, record);
    }

    test::LCutTankFolder tank;
    std::unique_ptr<LHeadlessProgress> progress;
    int cancelAt = 0;
};

// Every effect as a pass over a range of a document.
struct EffectCase {
    const char* name;
    std::function<LProcessResult(Effects&, const LEfRange&)> run;
    bool writesCut; // a pass that writes a new cut (and so can fail on a full disk)
};

// The record types differ, so each lambda builds its own record from the range and hands it to
// Run. Amplify and Normalize are marked false because they set the gain of segments and write no
// samples; the other seven write a cut.
std::vector<EffectCase> AllCases() {
    return {
        {"Amplify",
         [](Effects& t, const LEfRange& r) {
             LEfAmplify e{r, 50};
             return t.Run(e);
         },
         false},
        {"Normalize",
         [](Effects& t, const LEfRange& r) {
             EfNormalize e{r, 100};
             return t.Run(e);
         },
         false},
        {"Fade In",
         [](Effects& t, const LEfRange& r) {
             EfFadeIn e{r};
             return t.Run(e);
         },
         true},
        {"Fade Out",
         [](Effects& t, const LEfRange& r) {
             EfFadeOut e{r};
             return t.Run(e);
         },
         true},
        {"Fade Out and Trim",
         [](Effects& t, const LEfRange& r) {
             LEfFadeOutAndTrim e{r};
             return t.Run(e);
         },
         true},
        {"Envelope",
         [](Effects& t, const LEfRange& r) {
             // The record holds a pointer to the curve, so the curve must live until Run returns.
             // With y 128 as unity, 40 takes the second point down to about 31 %, so this is not a
             // curve that changes nothing.
             PointList curve = PointList::Flat();
             curve.points[1].y = 40;
             LEfEnvelope e{r, &curve};
             return t.Run(e);
         },
         true},
        {"Stereo Pan",
         [](Effects& t, const LEfRange& r) {
             LEfStereoPan e{r, 0};
             return t.Run(e);
         },
         true},
        {"Reverse",
         [](Effects& t, const LEfRange& r) {
             LEfReverse e{r};
             return t.Run(e);
         },
         true},
        {"DC Offset Correction",
         [](Effects& t, const LEfRange& r) {
             LEfDCOffsetCorrection e{r};
             return t.Run(e);
         },
         true},
    };
}

TEST_F(Effects, AnEmptyRangeChangesNothingNotEvenAnEmptyDocument) {
    for (const EffectCase& c : AllCases()) {
        LCutListAudio empty(44100, 2);
        EXPECT_EQ(c.run(*this, {&empty, 0, 0}), LProcessResult::kDone) << c.name;
        EXPECT_EQ(empty.GetEndSample(), 0) << c.name << ": no frame is made up";
        EXPECT_EQ(empty.GetSegmentCount(), 0u) << c.name;

        LCutListAudio audio = MakeDocument(RampSamples(2 * 100, 1000), 44100, 2);
        // Two forms of an empty range: start and end both at frame 40, and an end of 30 before the
        // start of 60. Both end as done, not as failed.
        for (const LEfRange range : {LEfRange{&audio, 40, 40}, LEfRange{&audio, 30, 60}}) {
            EXPECT_EQ(c.run(*this, range), LProcessResult::kDone) << c.name;
            EXPECT_EQ(ReadDocument(audio), RampSamples(2 * 100, 1000)) << c.name;
        }
    }
    // Both documents go out of scope at the end of each round, so no cut may be in use after the
    // loop. A pass that made a cut for an empty range and kept it would show here.
    EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), 0u) << "no cut was left behind";
}

TEST_F(Effects, CancelOrAFullDiskLeavesTheDocumentAndNoCut) {
    // 20000 stereo frames, three blocks: the pan's pump and the DC correction's two passes read
    // more than one block before they are done.
    const std::vector<int32_t> samples = RampSamples(2 * 20000, 13);
    // One document serves all the cases, since a cancelled or failed pass has to leave it as it
    // was.
    LCutListAudio audio = MakeDocument(samples, 44100, 2);
    // The document's own cut is counted too, so the passes are measured against this number and
    // not against 0.
    const size_t cuts = LAudioCutTank::Global().CutsInUse();
    for (const EffectCase& c : AllCases()) {
        if (!c.writesCut)
            continue;
        // The 18500 frames of the range are blocks of 8192, 8192 and 2116, so all three checks
        // come before a pass is done.
        for (int check : {1, 2, 3}) {
            cancelAt = check;
            EXPECT_EQ(c.run(*this, {&audio, 19000, 500}), LProcessResult::kCancelled)
                << c.name << " at check " << check;
            EXPECT_EQ(ReadDocument(audio), samples) << c.name;
            EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), cuts) << c.name << ": the cut is gone";
        }
        // Without this the next run would end as cancelled before the full disk could make it
        // fail.
        cancelAt = 0;
        {
            // Room for the cut files' start only.
            test::LFileSizeLimit full(16 * 1024);
            // Even at two bytes a sample the range needs 18500 * 4 = 74000 bytes, far more than
            // 16384. The braces keep the limit to this one run.
            EXPECT_EQ(c.run(*this, {&audio, 19000, 500}), LProcessResult::kFailed) << c.name;
        }
        ASSERT_EQ(progress->Errors().size(), 1u) << c.name << ": the failure is told";
        EXPECT_NE(progress->Errors()[0].find("The disk may be full."), std::string::npos);
        EXPECT_EQ(ReadDocument(audio), samples) << c.name;
        EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), cuts) << c.name;
    }
}

TEST_F(Effects, AmplifyScalesTheRangeByTheGainMultiplyAndKeepsToItsRange) {
    const std::vector<int32_t> samples = RampSamples(1000, 1031);
    struct Case {
        int32_t percent;
        int32_t applied; // the percent the gains get
    };
    for (const Case c : {Case{250, 250}, Case{100, 100}, Case{1000, 400}, Case{-20, 0}}) {
        LCutListAudio audio = MakeDocument(samples, 8000, 1);
        LEfAmplify amplify{{&audio, 700, 200}, c.percent};
        ASSERT_EQ(Run(amplify), LProcessResult::kDone);
        // Dividing first cuts one hundredth to a whole number, and the order matters for getting
        // the same gain. An 8.24 unity of 2^24 would give 16777200 at 100 %, a little short of
        // one, so 100 % is expected to leave the samples untouched instead.
        const int32_t gain = kGainUnity / 100 * c.applied;
        const std::vector<int32_t> out = ReadDocument(audio);
        ASSERT_EQ(out.size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const bool inside = i >= 200 && i < 700;
            const int32_t expected =
                inside && c.applied != 100 ? GainMultiply(samples[i], gain) : samples[i];
            ASSERT_EQ(out[i], expected) << c.percent << " % at " << i;
        }
    }
}

TEST_F(Effects, NormalizeBringsThePeakToTheLevelInWholePercent) {
    struct Case {
        const char* what;
        int32_t peak;  // of the range (internal scale)
        int32_t level; // percent asked for
        int32_t percent;
    };
    const Case cases[] = {
        {"half scale to 100 %", FullScale / 2, 100, 200},
        {"a tenth of full scale is held to 400 %", FullScale / 10, 100, 400},
        {"already at the level", FullScale, 100, 100},
        {"a level above 100 is 100", FullScale / 2, 500, 200},
        {"a peak that gives a broken percent", 300000, 75, 131},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> samples(2 * 3000, 1000);
        // A search that looked at the left channel only, or forgot the sign, would miss this
        // sample.
        samples[2 * 1500 + 1] = -c.peak; // the peak, negative, in the right channel
        // If the search took this frame in, the percent would come out too low.
        samples[2 * 100] = 5 * c.peak;   // louder, but outside the range
        LCutListAudio audio = MakeDocument(samples, 44100, 2);
        EfNormalize normalize{{&audio, 3000, 1000}, c.level};
        ASSERT_EQ(Run(normalize), LProcessResult::kDone) << c.what;
        // The percent is cut down to a whole number, not rounded up, which keeps the peak from
        // passing the level. For a peak of 300000 at 75 % the exact value lies between 131 and
        // 132.
        EXPECT_EQ(NormalizePercent(c.peak, c.level), c.percent) << c.what;
        const std::vector<int32_t> out = ReadDocument(audio);
        const int64_t target = int64_t{std::min(c.level, 100)} * FullScale / 100;
        const int64_t peak = -int64_t{out[2 * 1500 + 1]};
        // The whole percent p leaves the peak within [target p / (p + 1), target] (within one
        // 16-bit step), or at 4 x the old peak when that is held to 400 %.
        if (c.percent < 400) {
            EXPECT_LE(peak, target + 16) << c.what;
            // The exact percent is below p + 1, so little is lost by cutting it: with p = 200 the
            // peak is still at least 200 / 201 of the target, about 99.5 %.
            EXPECT_GE(peak, target * c.percent / (c.percent + 1) - 16) << c.what;
        } else {
            EXPECT_NEAR(double(peak), 4.0 * c.peak, 16) << c.what;
        }
        EXPECT_EQ(out[2 * 100], 5 * c.peak) << c.what << ": outside the range";
    }

    // The most negative sample's peak needs 64 bits; a peak 4096 times full scale gives 0 %.
    EXPECT_EQ(NormalizePercent(-int64_t{INT32_MIN}, 100), 0);

    LCutListAudio silent = MakeDocument(std::vector<int32_t>(5000, 0), 44100, 1);
    EfNormalize normalize{{&silent, 5000, 0}, 100};
    ASSERT_EQ(Run(normalize), LProcessResult::kDone);
    // The segment's gain is checked, because zeros read back as zeros at whatever gain and would
    // hide a change.
    EXPECT_EQ(silent.GetSegments().begin()->gain, kGainUnity) << "a silent range is left alone";

    std::vector<int32_t> loud(20000, FullScale / 4);
    LCutListAudio audio = MakeDocument(loud, 44100, 1);
    // 20000 frames are three blocks, so the second check comes while the range is still being
    // searched for its peak.
    cancelAt = 2;
    EfNormalize cancelled{{&audio, 20000, 0}, 100};
    EXPECT_EQ(Run(cancelled), LProcessResult::kCancelled);
    EXPECT_EQ(ReadDocument(audio), loud);
}

TEST_F(Effects, EnvelopeRampsFromPointToPointWithoutJumps) {
    const std::vector<int32_t> constant(2 * 10000, 400000);
    struct Case {
        const char* what;
        // The block is a count followed by x, y byte pairs. x runs from 0 at the start of the
        // range to 255 at its end; y 128 is a gain of 1.0 and 255 is 255 / 128, about 1.992.
        std::vector<uint8_t> curve; // a curve block
        // frame -> expected gain (of 1.0), checked at a few frames
        std::vector<std::pair<int32_t, double>> gains;
    };
    // Over 10000 frames x 51 is frame 51 * 10000 / 255 = 2000, x 128 is 5019.6 and x 127 is
    // 4980.4. Frame 6000 lies halfway between the last two points of the third curve, so its gain
    // is (1.992 + 1) / 2 = 1.496.
    const Case cases[] = {
        {"flat: unchanged", {2, 0, 128, 255, 128}, {{0, 1}, {5000, 1}, {9999, 1}}},
        {"two points at one x change the slope, not the level",
         {4, 0, 128, 128, 128, 128, 0, 255, 0},
         {{0, 1}, {5019, 1.0}, {5020, 1.0}, {7510, 0.5}, {9999, 0.0}}},
        {"up to 200 % and down again",
         {3, 0, 0, 51, 255, 255, 128},
         {{0, 0}, {1000, 0.996}, {2000, 1.99}, {6000, 1.496}, {9999, 1.0}}},
        {"past the last point the gain heads for its y",
         {2, 0, 128, 127, 0},
         {{4980, 0.0}, {9999, 0.0}}},
    };
    for (const Case& c : cases) {
        LCutListAudio audio = MakeDocument(constant, 44100, 2);
        PointList curve;
        curve.LoadBlock(c.curve);
        LEfEnvelope envelope{{&audio, 10000, 0}, &curve};
        ASSERT_EQ(Run(envelope), LProcessResult::kDone) << c.what;
        for (const auto& [frame, gain] : c.gains) {
            const std::vector<int32_t> f = FrameOf(audio, frame);
            // The tolerance is 1000 sample units of 400000; it also covers expected gains written
            // in short form, such as 1.99 for 1.992.
            EXPECT_NEAR(f[0] / 400000.0, gain, 0.0025) << c.what << " at " << frame;
            EXPECT_EQ(f[0], f[1]) << c.what << ": both channels alike";
        }
    }

    // The fades: silence at the start in both channels, full level by the end.
    LCutListAudio audio = MakeDocument(constant, 44100, 2);
    // The range is 8000 frames long and frame f gets (f - 1000) / 8000 of the level: 0 at frame
    // 1000, and 7999 / 8000, or 399950, at frame 8999. Frame 999 lies before the range and keeps
    // its 400000.
    EfFadeIn fade{{&audio, 9000, 1000}};
    ASSERT_EQ(Run(fade), LProcessResult::kDone);
    EXPECT_EQ(FrameOf(audio, 999), (std::vector<int32_t>{400000, 400000}));
    EXPECT_EQ(FrameOf(audio, 1000), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(FrameOf(audio, 8999)[0], FrameOf(audio, 8999)[1]);
    EXPECT_NEAR(FrameOf(audio, 8999)[0], 400000 * 7999.0 / 8000, 1);
    EXPECT_EQ(audio.GetEndSample(), 10000);

    // A ramp runs between two points, so a single point is refused as a failure and not taken as a
    // constant gain.
    PointList one;
    one.nPoints = 1;
    LEfEnvelope tooFew{{&audio, 10, 0}, &one};
    EXPECT_EQ(Run(tooFew), LProcessResult::kFailed) << "a curve of one point";
}

TEST(EnvelopeCaption, NamesTheTimeAndGainUnderTheMouseOnRangesOfAnyLength) {
    // The arguments are x, y, start, end and rate, with the start before the end, the other way
    // round from an LEfRange. x 0 is the start, here 44100 frames or 1 s. In the third check x 51
    // is 51 * 44100 / 255 = 8820 frames, or 0.20 s.
    EXPECT_EQ(EnvelopeCaption(0, 128, 44100, 88200, 44100), "(0:00:01.00, 100 %)");
    EXPECT_EQ(EnvelopeCaption(255, 255, 0, 44100, 44100), "(0:00:01.00, 200 %)");
    EXPECT_EQ(EnvelopeCaption(51, 0, 0, 44100, 44100), "(0:00:00.20, 0 %)");
    // x (end - start) beyond 32 bits: the last frame a document can have.
    LSoundTime last;
    last.SetSamples(INT32_MAX, 44100);
    EXPECT_EQ(EnvelopeCaption(255, 64, 0, INT32_MAX, 44100), "(" + last.GetText() + ", 50 %)");
}

TEST_F(Effects, ALongFadeKeepsItsSlope) {
    // Ten minutes at 44.1 kHz: 26,460,000 frames. An 8.24 step of 2^24 / 26,460,000 rounds to 0;
    // the gain must still be 30 % at 3:00 and 90 % at 9:00.
    const int32_t second = 44100;
    LCutListAudio audio = Repeated(std::vector<int32_t>(size_t(second), 500000), second, 1, 600);
    EfFadeIn fade{{&audio, 600 * second, 0}};
    ASSERT_EQ(Run(fade), LProcessResult::kDone);
    // A step rounded up to 1 would fail as well: at 3:00 it would have reached 7938000 / 2^24,
    // about 47 %. The ramp has to carry more bits than the gain itself.
    EXPECT_NEAR(FrameOf(audio, 180 * second)[0], 150000, 2);
    EXPECT_NEAR(FrameOf(audio, 540 * second)[0], 450000, 2);
    EXPECT_NEAR(FrameOf(audio, 600 * second - 1)[0], 500000, 2);
}

TEST_F(Effects, TheRampIsTheGainMultiplyOfEachFramesGain) {
    // Every channel layout, against the gain multiply applied frame by frame.
    for (size_t channels : {1u, 2u, 3u}) {
        std::vector<LSample> samples(channels * 5000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(i * 7919 % 1048576) - 524288;
        std::vector<LSample> ramped = samples;
        // The ramp has 32 more bits below the gain that GainMultiply takes: 3 * 2^50 is a gain of
        // 3 * 2^18 = 786432. The step is about -85.33 a frame, a fraction a whole-number gain
        // could not keep. After 5000 frames the gain is near 359765, still positive.
        const int64_t start = int64_t{3} << 50, step = -(int64_t{1} << 40) / 3;
        // RampGain changes the buffer in place and returns the gain of the frame after the last,
        // from which a following block can go on without a jump.
        const int64_t end = RampGain(ramped.data(), 5000, channels, start, step);
        EXPECT_EQ(end, start + 5000 * step);
        for (size_t f = 0; f < 5000; ++f)
            for (size_t c = 0; c < channels; ++c) {
                const auto gain = static_cast<int32_t>((start + int64_t(f) * step) >> 32);
                ASSERT_EQ(ramped[f * channels + c], GainMultiply(samples[f * channels + c], gain))
                    << channels << " channels, frame " << f;
            }
    }
}

TEST_F(Effects, FadeOutAndTrimEndsTheDocumentWhereTheFadeEnds) {
    LCutListAudio audio = MakeDocument(RampSamples(3000, 100), 8000, 1);
    // The fade covers frames 1000 to 1999. Frames 2000 to 2999 are cut off, not silenced, so the
    // length falls from 3000 to 2000.
    LEfFadeOutAndTrim fade{{&audio, 2000, 1000}};
    ASSERT_EQ(Run(fade), LProcessResult::kDone);
    ASSERT_EQ(audio.GetEndSample(), 2000);
    const std::vector<int32_t> out = ReadDocument(audio);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 1000), RampSamples(1000, 100));
    EXPECT_EQ(out[1000], 100000) << "full level at the fade's start";
    // The ramp's sample here was 199900 and the last gain of a 1000-frame fade is about 1 / 1000,
    // so about 200 is due; the bound allows twice that.
    EXPECT_LE(out[1999], 2 * 199900 / 1000) << "nearly silent at its end";
}

TEST_F(Effects, StereoPanMixesTheChannelsByThePanPosition) {
    const LDBTablesClass& db = LDBTablesClass::Get();
    const int32_t plus3 = db.Amplitude(3);
    struct Case {
        int32_t pan;
        int8_t a, b; // the decibels of the two gains
    };
    // 150 and -20 are held to the dialog's range, where sqrt(1 - p) would not be a number.
    for (const Case c : {Case{0, 3, -127}, Case{50, 0, 0}, Case{100, -127, 3}, Case{150, -127, 3},
                         Case{-20, 3, -127}, Case{25, 2, -3}}) {
        // The pairs agree with 10 log10(2 (1 - p)) for A and 10 log10(2 p) for B, rounded to whole
        // decibels: p = 0.25 gives 1.76 and -3.01, so 2 and -3. A gain of zero has no logarithm
        // and appears as -127.
        const LSPStereoPan pan(c.pan);
        EXPECT_EQ(pan.A(), c.a) << c.pan;
        EXPECT_EQ(pan.B(), c.b) << c.pan;
    }

    std::vector<int32_t> samples;
    // The periods 97 and 89 share no factor, so no pair of left and right values comes back within
    // 3000 frames, and a mix-up of frames or channels shows.
    for (int i = 0; i < 3000; ++i) {
        samples.push_back(1000 * (i % 97) - 40000); // left
        samples.push_back(-700 * (i % 89) + 25000); // right
    }
    for (int32_t position : {0, 50, 100}) {
        LCutListAudio audio = MakeDocument(samples, 44100, 2);
        LEfStereoPan pan{{&audio, 3000, 0}, position};
        ASSERT_EQ(Run(pan), LProcessResult::kDone) << position;
        const std::vector<int32_t> out = ReadDocument(audio);
        ASSERT_EQ(out.size(), samples.size());
        for (size_t f = 0; f < 3000; ++f) {
            const int32_t l = samples[2 * f], r = samples[2 * f + 1];
            // A is the gain of an output's own channel and B that of the other channel. At 0 the
            // other one is at -127 dB and adds nothing to these samples; at 100 it alone is left,
            // so the channels change places.
            int32_t el = l + r, er = l + r; // at 50: both the sum
            if (position == 0)
                el = GainMultiply(l, plus3), er = GainMultiply(r, plus3);
            if (position == 100)
                el = GainMultiply(r, plus3), er = GainMultiply(l, plus3);
            ASSERT_EQ(out[2 * f], el) << position << " at " << f;
            ASSERT_EQ(out[2 * f + 1], er) << position << " at " << f;
        }
    }
}

TEST(ChannelMixer, SumsAtTheGainsAndSaturates) {
    // The mixing source on its own, with the loudest samples: each output is the saturated sum of
    // the gain multiplies, whatever fast path a pan position takes.
    const std::vector<int32_t> samples = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN,
                                          INT32_MAX, 123456,    -654321,   0,         7};
    const LDBTablesClass& db = LDBTablesClass::Get();
    for (int32_t position : {0, 25, 50, 100}) {
        const LSPStereoPan pan(position);
        // This pan object is a temporary that is gone before the source is read, so the source has
        // to carry the gains itself. The `pan` above only tells which gains to expect.
        LSoundSource mixed = LSPStereoPan(position).OpenSource(
            LSoundSource(new test::LVectorSource(samples, 44100, 2, INT32_MAX)));
        EXPECT_EQ(mixed->GetPeakBound(), kWidePeakBound);
        const std::vector<int32_t> out = test::ReadAll(*mixed.Get());
        ASSERT_EQ(out.size(), samples.size());
        const int32_t a = db.Amplitude(pan.A()), b = db.Amplitude(pan.B());
        for (size_t f = 0; f < 5; ++f) {
            const int32_t l = samples[2 * f], r = samples[2 * f + 1];
            // The sum is made in 64 bits before it is limited. At position 50 the first frame adds
            // up to 2 * INT32_MAX and is held to INT32_MAX, while INT32_MIN + INT32_MAX in the
            // third frame is -1 and must pass unchanged.
            EXPECT_EQ(out[2 * f], ClampToRange(int64_t{GainMultiply(l, a)} + GainMultiply(r, b),
                                               INT32_MIN, INT32_MAX))
                << position << " at " << f;
            EXPECT_EQ(out[2 * f + 1], ClampToRange(int64_t{GainMultiply(l, b)} + GainMultiply(r, a),
                                                   INT32_MIN, INT32_MAX))
                << position << " at " << f;
        }
    }
}

TEST_F(Effects, ReverseTurnsTheRangeAroundFrameByFrame) {
    // Two blocks and one frame, inside a longer document.
    const int32_t frames = 2 * 8192 + 1;
    std::vector<int32_t> samples = RampSamples(2 * size_t(frames + 300), 3);
    LCutListAudio audio = MakeDocument(samples, 44100, 2);
    LEfReverse reverse{{&audio, 100 + frames, 100}};
    ASSERT_EQ(Run(reverse), LProcessResult::kDone);
    const std::vector<int32_t> out = ReadDocument(audio);
    ASSERT_EQ(out.size(), samples.size());
    for (int32_t f = 0; f < frames + 300; ++f) {
        // Frame 100 and frame 16484 change places, and the middle frame, 8292, stays where it is.
        // Outside the range a frame maps to itself.
        const int32_t from = f >= 100 && f < 100 + frames ? 100 + frames - 1 - (f - 100) : f;
        ASSERT_EQ(out[2 * size_t(f)], samples[2 * size_t(from)]) << f;
        ASSERT_EQ(out[2 * size_t(f) + 1], samples[2 * size_t(from) + 1]) << f;
    }
    EXPECT_EQ(progress->Line(0), "Reversing Sound");
}

TEST_F(Effects, DCOffsetCorrectionTakesEachChannelsMeanAway) {
    std::vector<int32_t> samples;
    for (int i = 0; i < 20000; ++i) {
        // The swings cancel out over 20000 frames, a multiple of 4, so the means are exactly 100
        // and -37 and the result can be compared without a tolerance.
        samples.push_back((i % 2 ? 3000 : -3000) + 100);  // left: +100
        samples.push_back((i % 4 < 2 ? 500 : -500) - 37); // right: -37
    }
    LCutListAudio audio = MakeDocument(samples, 44100, 2);
    LEfDCOffsetCorrection correction{{&audio, 20000, 0}};
    ASSERT_EQ(Run(correction), LProcessResult::kDone);
    const std::vector<int32_t> out = ReadDocument(audio);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i] - (i % 2 ? -37 : 100)) << i;

    // Sums of the loudest samples need 64 bits, and a subtraction past the range saturates.
    std::vector<int32_t> extreme = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX};
    LCutListAudio wide = MakeDocument(extreme, 44100, 1);
    LEfDCOffsetCorrection saturating{{&wide, 4, 0}};
    ASSERT_EQ(Run(saturating), LProcessResult::kDone);
    // The sum is 4294967293, and a quarter of it is cut to 1073741823. INT32_MIN less that mean is
    // out of range and stays at INT32_MIN, while INT32_MAX gives 1073741824.
    const int64_t mean = (int64_t{INT32_MIN} + 3 * int64_t{INT32_MAX}) / 4;
    EXPECT_EQ(ReadDocument(wide),
              (std::vector<int32_t>{INT32_MIN, int32_t(INT32_MAX - mean), int32_t(INT32_MAX - mean),
                                    int32_t(INT32_MAX - mean)}));
}

TEST_F(Effects, TheGenericApplyReplacesOnlyTheRangeStartingCold) {
    // Pan at 0 over [1000, 3000) of a stereo document, as the streaming effects are applied.
    const std::vector<int32_t> samples = RampSamples(2 * 4000, 50);
    LCutListAudio audio = MakeDocument(samples, 44100, 2);
    LSPStereoPan pan(0);
    LHeadlessProgress window("apply");
    // It starts as failed, so the check below also catches a window that did not run the callback.
    LProcessResult result = LProcessResult::kFailed;
    window.Open(nullptr, [&](LProgressDialog& dialog) {
        result = ApplyEffect(dialog, {&audio, 3000, 1000}, pan, "Stereo Pan");
        return true;
    });
    ASSERT_EQ(result, LProcessResult::kDone);
    EXPECT_EQ(window.Line(0), "Stereo Pan");
    const std::vector<int32_t> out = ReadDocument(audio);
    ASSERT_EQ(out.size(), samples.size()) << "the length is kept";
    const int32_t plus3 = LDBTablesClass::Get().Amplitude(3);
    // i counts samples, two to a frame, so frames 1000 to 2999 are the indices 2000 to 5999.
    for (size_t i = 0; i < out.size(); ++i) {
        const bool inside = i >= 2 * 1000 && i < 2 * 3000;
        ASSERT_EQ(out[i], inside ? GainMultiply(samples[i], plus3) : samples[i]) << i;
    }
}

TEST_F(Effects, ThePumpStopsAtAFailedSourceOrSink) {
    const std::vector<int32_t> samples = RampSamples(2 * 20000, 5);
    auto source = [&] { return LSoundSource(new test::LVectorSource(samples, 44100, 2)); };
    struct Case {
        const char* what;
        std::function<LSoundSink()> sink;
        bool failedSource;
        LProcessResult result;
        size_t written; // frames the sink got
    };
    // This second reference to the sink lets the test read what was collected after the pump has
    // had it.
    LRef<test::LCollectSink> last;
    const Case cases[] = {
        {"all of it", [&] { return LSoundSink(last = MakeRef<test::LCollectSink>(44100, 2)); },
         false, LProcessResult::kDone, 19000},
        {"no sink: read and dropped", [] { return LSoundSink(); }, false, LProcessResult::kDone, 0},
        {"a full disk stops the pass",
         [&] {
             last = MakeRef<test::LCollectSink>(44100, 2);
             // Frames 500 to 19499 go in blocks of 8192, 8192 and 2616. The first block fits under
             // 9000; the second would reach 16384 and is refused whole, which leaves 8192 frames.
             last->failAfterFrames = 9000;
             return LSoundSink(last);
         },
         false, LProcessResult::kFailed, 8192},
        {"a sink of other channels",
         [&] { return LSoundSink(last = MakeRef<test::LCollectSink>(44100, 1)); }, false,
         LProcessResult::kFailed, 0},
        {"a failed source",
         [&] { return LSoundSink(last = MakeRef<test::LCollectSink>(44100, 2)); }, true,
         LProcessResult::kFailed, 0},
    };
    for (const Case& c : cases) {
        // Cleared so that the case without a sink does not look at the sink of the case before it.
        last = {};
        LEfSoundProcess pump{c.failedSource ? LSoundSource() : source(), c.sink(), 19500, 500};
        EXPECT_EQ(Run(pump), c.result) << c.what;
        if (last) {
            EXPECT_EQ(last->samples.size() / last->GetChannels(), c.written) << c.what;
        }
    }
    // The range starts at sStart.
    LRef<test::LCollectSink> sink = MakeRef<test::LCollectSink>(44100, 2);
    LEfSoundProcess pump{source(), LSoundSink(sink), 600, 500};
    ASSERT_EQ(Run(pump), LProcessResult::kDone);
    // Frames 500 to 599 of the stereo source are its samples 1000 to 1199.
    EXPECT_EQ(sink->samples, std::vector<int32_t>(samples.begin() + 1000, samples.begin() + 1200));
    EXPECT_EQ(progress->Checks(), 2) << "once per block and once when done";
}

} // namespace
} // namespace sonetto
