// The document writer and reader against known samples: the cut files on disk, gains, negative
// positions, seeks inside and across segments, and writers that cannot write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/LByteOrder.h"
#include "document/LCutListAudioSink.h"
#include "document/LCutListAudioSource.h"
#include "support/LCutTankFolder.h"
#include "support/LFileSizeLimit.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::MakeDocument;
using test::RampSamples;
using test::ReadDocument;

// Any failure of stat counts as missing, and a directory counts as present just as a regular file
// does.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Decodes the file as bare little-endian 32-bit samples from byte 0, with no header, in the
// interleaved order in which they were written. The size is divided by 4, so an incomplete sample
// at the end would be dropped rather than read past the buffer.
std::vector<int32_t> AudSamples(uint16_t cut) {
    const std::vector<uint8_t> bytes =
        test::ReadFileBytes(LAudioCutTank::Global().GetAudFilePath(cut));
    std::vector<int32_t> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int32_t>(LoadLE32(&bytes[4 * i]));
    return samples;
}

std::vector<uint8_t> GrfBytes(uint16_t cut) {
    return test::ReadFileBytes(LAudioCutTank::Global().GetGrfFilePath(cut));
}

// Needs a document with at least one segment, because the first one is dereferenced whatever the
// count check found. The check is an EXPECT since a fatal ASSERT cannot be used in a function that
// returns a value.
uint16_t OnlyCut(const LCutListAudio& document) {
    EXPECT_EQ(document.GetSegmentCount(), 1u);
    return document.GetSegments().begin()->GetCut();
}

class CutStream : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folder exists before the test body
    // starts and goes after the body's local documents have released their cuts.
    test::LCutTankFolder folder;
};

TEST_F(CutStream, WriterMakesTheCutFilesAndOneSegment) {
    const std::vector<int32_t> samples = RampSamples(2 * 300, 800);
    const LCutListAudio document = MakeDocument(samples, 22050, 2);
    EXPECT_EQ(document.GetSampleRate(), 22050);
    EXPECT_EQ(document.GetChannels(), 2);
    EXPECT_EQ(document.GetEndSample(), 300);
    const uint16_t cut = OnlyCut(document);
    EXPECT_EQ(cut, 0) << "the first cut of a run is 0";
    EXPECT_EQ(AudSamples(cut), samples);
    EXPECT_EQ(ReadDocument(document), samples);
    // 300 frames: two records of two channels, each a positive and a negative byte.
    const std::vector<uint8_t> grf = GrfBytes(cut);
    // Fatal on a wrong size. A peak byte is the magnitude divided by 2048, fraction dropped: 510 *
    // 800 = 408000 gives 199 and 599 * 800 = 479200 gives 233. The bytes run left positive, left
    // negative, right positive, right negative, then the same for the next block.
    ASSERT_EQ(grf.size(), 8u);
    // Block 0: left up to 510 * 800, right up to 511 * 800; block 1: 598 * 800 and 599 * 800.
    // All samples are positive, so every negative peak is 0.
    EXPECT_EQ(grf, (std::vector<uint8_t>{199, 0, 199, 0, 233, 0, 233, 0}));
}

TEST_F(CutStream, PeakRecordsFollowTheBlocks) {
    struct Case {
        const char* what;
        std::vector<int32_t> samples; // mono
        // Two bytes for each begun block of 256 frames, positive peak first. Magnitudes are cut to
        // whole units of 2048 on both sides of zero, so 2047 gives 0 and -4095 gives 1. 522240 is
        // 255 * 2048, and -600000 would be 292 units but is held at 255.
        std::vector<uint8_t> grf;
    } cases[] = {
        {"1 frame, 1 record", {4096}, {2, 0}},
        {"256 frames, 1 record", std::vector<int32_t>(256, -2048), {0, 1}},
        {"257 frames, 2 records", std::vector<int32_t>(257, 2047), {0, 0, 0, 0}},
        {"full scale and beyond is 255", {522240, -600000, 522239}, {255, 255}},
        {"2048 is one unit", {2048, -4095}, {1, 1}},
    };
    for (const Case& c : cases) {
        const LCutListAudio document = MakeDocument(c.samples, 44100, 1);
        EXPECT_EQ(GrfBytes(OnlyCut(document)), c.grf) << c.what;
    }
}

TEST_F(CutStream, SharedCutKeepsItsFilesUntilTheLastSegmentGoes) {
    LCutListAudio first = MakeDocument(RampSamples(100), 44100, 1);
    // The number and both paths are fetched while the document still holds the cut, as they are
    // needed after the last reference has gone.
    const uint16_t cut = OnlyCut(first);
    const std::string aud = LAudioCutTank::Global().GetAudFilePath(cut);
    const std::string grf = LAudioCutTank::Global().GetGrfFilePath(cut);
    // Copying a document adds a reference to the same cut instead of making a second one, which is
    // why the count is 2 while one pair of files exists.
    LCutListAudio second = first;
    EXPECT_EQ(LAudioCutTank::Global().GetRefCount(cut), 2);
    first.Clear();
    EXPECT_TRUE(Exists(aud));
    EXPECT_TRUE(Exists(grf));
    second.Clear();
    EXPECT_FALSE(Exists(aud));
    EXPECT_FALSE(Exists(grf));

    // The freed number is used again, and its files are written anew.
    const LCutListAudio again = MakeDocument({7, 8}, 44100, 1);
    EXPECT_EQ(OnlyCut(again), cut);
    EXPECT_EQ(AudSamples(cut), (std::vector<int32_t>{7, 8}));
}

TEST_F(CutStream, WriterSeekShortensTheCutAndKeepsThePeaksOfTheBlock) {
    LCutListAudio document;
    {
        // The inner scope matters: the document receives its segment when the sink is released, so
        // the checks must come after the closing brace.
        LSoundSink sink = document.OpenSink(44100, 1);
        std::vector<int32_t> loud(1000, 300000);
        sink->Write(loud.data(), 1000);
        // Cuts the 1000 written frames down to 500, and the peak records from four to two. Both
        // remaining bytes are 300000 / 2048 = 146.
        sink->Seek(500);
    }
    EXPECT_EQ(document.GetEndSample(), 500);
    const uint16_t cut = OnlyCut(document);
    EXPECT_EQ(AudSamples(cut).size(), 500u);
    // Block 1 (frames 256 ... 511) still holds frames 256 ... 499 of loud audio.
    EXPECT_EQ(GrfBytes(cut), (std::vector<uint8_t>{146, 0, 146, 0}));

    // Writing on after a seek back replaces from there.
    LCutListAudio other;
    {
        LSoundSink sink = other.OpenSink(44100, 1);
        const std::vector<int32_t> first = RampSamples(10);
        sink->Write(first.data(), 10);
        // Frames 4 to 9 are given up here, not merely overwritten one by one: after two more
        // frames the document is 6 long, with nothing left of the old 6 to 9.
        sink->Seek(4);
        const std::vector<int32_t> second = {-1, -2};
        sink->Write(second.data(), 2);
    }
    EXPECT_EQ(ReadDocument(other), (std::vector<int32_t>{0, 1, 2, 3, -1, -2}));
}

// The expected samples of a document over one cut: the cut's ranges in order, times the gains.
std::vector<int32_t> Expected(const std::vector<int32_t>& cut, uint8_t channels,
                              const std::vector<LCutSegment>& segments) {
    // A deliberately plain model of the reader, built frame by frame, so that seeking and block
    // handling are checked against something that has neither.
    std::vector<int32_t> out;
    for (const LCutSegment& s : segments)
        for (int32_t f = 0; f < s.length; ++f)
            for (uint8_t c = 0; c < channels; ++c) {
                // A silent segment must not index the cut, since its offset refers to no samples.
                // Otherwise the offset counts frames and is multiplied by the channel count to
                // reach the interleaved sample.
                const int32_t v = s.IsSilent() ? 0 : cut[size_t(s.offset + f) * channels + c];
                out.push_back(s.gain == kGainUnity ? v : GainMultiply(v, s.gain));
            }
    return out;
}

TEST_F(CutStream, ReaderSeeksInsideAndAcrossSegments) {
    // A stereo cut of 4000 frames with negative and positive samples.
    std::vector<int32_t> samples = RampSamples(8000, 5);
    // -x - 1 is negative even for x = 0. A step of 3 over two interleaved channels puts negative
    // values into both of them.
    for (size_t i = 0; i < samples.size(); i += 3)
        samples[i] = -samples[i] - 1;
    const LCutListAudio source = MakeDocument(samples, 44100, 2);
    const uint16_t cut = OnlyCut(source);
    LCutListAudio document(44100, 2);
    // Fields are cut, length, gain, offset. The segments start at frames 0, 300, 350, 1350 and
    // 1351 and end at 2051. 0x800000 halves and 0x1800000 is one and a half. The one-frame segment
    // takes the last frame of the cut, and the last segment goes back to its start.
    const std::vector<LCutSegment> segments = {
        {cut, 300, kGainUnity, 100}, {kSilentCut, 50, kGainUnity, 0}, {cut, 1000, 0x800000, 2000},
        {cut, 1, kGainUnity, 3999},  {cut, 700, 0x1800000, 0},
    };
    for (const LCutSegment& s : segments)
        document.AddSegment(s);
    const std::vector<int32_t> all = Expected(samples, 2, segments);
    const int32_t length = document.GetEndSample();
    ASSERT_EQ(length, 2051);

    LSoundSource reader = document.OpenSource();
    EXPECT_EQ(reader->GetPeakBound(), kWidePeakBound);
    EXPECT_EQ(test::ReadAll(*reader.Get(), 97), all);

    // Halving rounds toward minus infinity, as the shifts give.
    EXPECT_EQ(GainMultiply(-3, 0x800000), -2);

    // The seeks fall on both sides of each segment border, on the last frame, at the end, beyond
    // it and before 0. One reader serves them all, so a seek must also undo whatever the previous
    // round left behind.
    for (int32_t seek :
         {0, 1, 299, 300, 301, 349, 350, 351, 1349, 1350, 1351, 2050, 2051, 2100, -441, -1}) {
        for (int32_t block : {1, 64, 8192}) {
            SCOPED_TRACE(testing::Message() << "seek " << seek << " block " << block);
            reader->Seek(seek);
            // The position is reported as given, not clamped: -441 and 2100 come back unchanged.
            EXPECT_EQ(reader->GetPositionSample(), seek);
            std::vector<int32_t> expected;
            // Runs 20 frames past the end, or past the seek if that lies further on. Seek -441
            // expects 441 zero frames, the 2051 of the document and 20 more zeros; seek 2100
            // expects 20 zeros and nothing else.
            for (int32_t f = seek; f < std::max(seek, length) + 20; ++f)
                for (int c = 0; c < 2; ++c)
                    expected.push_back(f < 0 || f >= length ? 0 : all[size_t(f) * 2 + size_t(c)]);
            std::vector<int32_t> got;
            std::vector<int32_t> buffer(size_t(block) * 2);
            while (got.size() < expected.size()) {
                // Shortens the last read to what is still expected, so the final position can be
                // checked exactly.
                const size_t frames = std::min<size_t>(block, (expected.size() - got.size()) / 2);
                reader->Read(buffer.data(), int32_t(frames));
                got.insert(got.end(), buffer.begin(), buffer.begin() + ptrdiff_t(frames * 2));
            }
            EXPECT_EQ(got, expected);
            // Frames read as zeros before the start and after the end move the position like real
            // ones.
            EXPECT_EQ(reader->GetPositionSample(), std::max(seek, length) + 20);
        }
    }
}

TEST_F(CutStream, ReaderKeepsItsOwnSegmentsAndReadsMissingFilesAsZeros) {
    LCutListAudio document = MakeDocument(RampSamples(100, 2), 8000, 1);
    LSoundSource reader = document.OpenSource();
    // Removes all that the open reader is playing and puts 10 silent frames in its place. The
    // reader must still deliver the old 100 frames, so it cannot depend on the document's list or
    // on the document's reference to the cut.
    document.EfDelete(0, 100);
    document.EfInsertSilence(0, 10);
    EXPECT_EQ(reader->GetEndSample(), 100);
    EXPECT_EQ(test::ReadAll(*reader.Get()), RampSamples(100, 2));

    LCutListAudio lost = MakeDocument(RampSamples(10, 1), 8000, 1);
    // Takes the audio away while the segment stays. The length comes from the segment, so ten
    // zeros are read instead of an empty result.
    ASSERT_EQ(::unlink(LAudioCutTank::Global().GetAudFilePath(OnlyCut(lost)).c_str()), 0);
    EXPECT_EQ(ReadDocument(lost), std::vector<int32_t>(10, 0));
}

TEST_F(CutStream, WriterThatCannotCreateItsFilesLeavesTheDocument) {
    LCutListAudio document = MakeDocument(RampSamples(10), 44100, 1);
    // The document holds cut 0, so the sink opened below will be given cut 1. The path must be
    // known beforehand to block it.
    const std::string before = LAudioCutTank::Global().GetAudFilePath(1);
    ASSERT_EQ(::mkdir(before.c_str(), 0700), 0); // the next cut's ".aud" cannot be made
    {
        LSoundSink sink = document.OpenSink(8000, 2);
        EXPECT_FALSE(sink->IsUsable());
        const std::vector<int32_t> frames(20, 5);
        // Writing to an unusable sink is allowed and has no effect. Releasing it must not pass on
        // its format either, so the rate stays 44100 and not 8000.
        sink->Write(frames.data(), 10);
    }
    EXPECT_EQ(document.GetSampleRate(), 44100);
    EXPECT_EQ(ReadDocument(document), RampSamples(10));
    EXPECT_FALSE(Exists(LAudioCutTank::Global().GetGrfFilePath(1)));
    ::rmdir(before.c_str());
}

TEST_F(CutStream, WriterOnAFullDiskFailsAndLeavesTheDocument) {
    LCutListAudio document = MakeDocument(RampSamples(10), 44100, 1);
    uint16_t cut;
    {
        // Built directly instead of through OpenSink, to reach GetCut and GetState on the concrete
        // type.
        LRef<LCutListAudioSink> writer(new LCutListAudioSink(&document, 44100, 2));
        // Kept for the last check, which needs the path after the writer is gone.
        cut = writer->GetCut();
        const std::vector<int32_t> block(size_t(kBlockFrames) * 2, 1000);
        {
            test::LFileSizeLimit full(100000);
            for (int i = 0; i < 4; ++i)
                writer->Write(block.data(), kBlockFrames);
            // Must happen while the limit is in force, so that samples still buffered also meet
            // it.
            writer->Flush();
        }
        // The failure shows in the state bits, while IsUsable stays true because the files could
        // be created. A caller has to look at both.
        EXPECT_TRUE(writer->GetState() & kSinkWriteFailed);
        EXPECT_TRUE(writer->IsUsable());
    }
    EXPECT_EQ(ReadDocument(document), RampSamples(10));
    EXPECT_FALSE(Exists(LAudioCutTank::Global().GetAudFilePath(cut)));
}

TEST_F(CutStream, DiscardedWriterLeavesTheDocument) {
    LCutListAudio document = MakeDocument({1, 2, 3}, 44100, 1);
    {
        LRef<LCutListAudioSink> writer(new LCutListAudioSink(&document, 8000, 1));
        const std::vector<int32_t> frames = {9, 9};
        writer->Write(frames.data(), 2);
        // Without this, releasing the writer would replace the document's three samples with the
        // two written here, as a normal release does.
        writer->Discard();
    }
    EXPECT_EQ(ReadDocument(document), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CutStream, NoFreeCutMakesAnUnusableWriter) {
    LAudioCutTank& tank = LAudioCutTank::Global();
    std::vector<uint16_t> taken;
    // kSilentCut doubles as the answer for "none free". It is the one 16-bit value that is never
    // handed out, which leaves 65536 - 1 = 65535 cuts to take.
    for (uint16_t cut; (cut = tank.GetNewRefAndIncRef()) != kSilentCut;)
        taken.push_back(cut);
    EXPECT_EQ(taken.size(), 65535u);
    LCutListAudio document;
    {
        LSoundSink sink = document.OpenSink(44100, 1);
        EXPECT_FALSE(sink->IsUsable());
    }
    EXPECT_EQ(document.GetSegmentCount(), 0u);
    // The tank is shared by the whole process, so the numbers must go back or later tests would
    // find none.
    for (uint16_t cut : taken)
        tank.DecRef(cut);
}

} // namespace
} // namespace sonetto
