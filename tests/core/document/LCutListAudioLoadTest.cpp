// Loading sources into documents, converting documents and pasting clips of another format, in
// a headless progress window.
#include "document/LCutListAudioLoad.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "base/LFileError.h"
#include "document/LCutListAudioSink.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "stream/LConvertSource.h"
#include "stream/LPolyphaseFilter.h"
#include "support/LCutTankFolder.h"
#include "support/LFileSizeLimit.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

using test::MakeDocument;
using test::RampSamples;
using test::ReadDocument;

// The samples are interleaved, and the returned LSoundSource holds the new object, so callers do
// not free it.
LSoundSource Vector(std::vector<int32_t> samples, int32_t rate, uint8_t channels) {
    return LSoundSource(new test::LVectorSource(std::move(samples), rate, channels));
}

// The folder and the window are made before a test body runs and outlive the documents inside it,
// whose cut files lie in that folder.
class DocumentLoad : public ::testing::Test {
protected:
    test::LCutTankFolder folder;
    LHeadlessProgress progress{"Loading"};
};

TEST_F(DocumentLoad, ASourceBecomesTheWholeDocument) {
    LCutListAudio document = MakeDocument(RampSamples(10), 44100, 1);
    // These are 20000 stereo frames, with a rate and channel count that differ from the old
    // document's, so the checks show that the format comes from the source too.
    const std::vector<int32_t> samples = RampSamples(2 * 20000, 3);
    LCutListAudioLoadSource load{"Loading file x.wav", &document, Vector(samples, 22050, 2)};
    EXPECT_EQ(RunProcess(progress, load), LProcessResult::kDone);
    EXPECT_EQ(document.GetSampleRate(), 22050);
    EXPECT_EQ(document.GetChannels(), 2);
    EXPECT_EQ(document.GetSegmentCount(), 1u);
    EXPECT_EQ(ReadDocument(document), samples);
    EXPECT_EQ(progress.Line(0), "Loading file x.wav");
    EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), 1u) << "the old content's cut has gone";
}

TEST_F(DocumentLoad, CancelKeepsThePartWrittenAndFailureKeepsTheOldContent) {
    LCutListAudio document = MakeDocument(RampSamples(10), 44100, 1);
    // The second check cancels. By then one block of 8192 samples is written out of 24581, and the
    // document keeps just that block in place of its old 10 samples.
    progress.CancelAtCheck(2);
    LCutListAudioLoadSource cancelled{"c", &document, Vector(RampSamples(3 * 8192 + 5), 8000, 1)};
    EXPECT_EQ(RunProcess(progress, cancelled), LProcessResult::kCancelled);
    EXPECT_EQ(ReadDocument(document), RampSamples(8192));

    LCutListAudio kept = MakeDocument(RampSamples(10), 44100, 1);
    LCutListAudioLoadSource failed{"f", &kept, LSoundSource()}; // the empty source
    LHeadlessProgress other;
    EXPECT_EQ(RunProcess(other, failed), LProcessResult::kFailed);
    EXPECT_EQ(ReadDocument(kept), RampSamples(10));
    EXPECT_EQ(kept.GetSegmentCount(), 1u);
}

TEST_F(DocumentLoad, AFullDiskFailsTheLoadAndKeepsTheDocument) {
    LCutListAudio document = MakeDocument(RampSamples(10), 44100, 1);
    const size_t cuts = LAudioCutTank::Global().CutsInUse();
    LCutListAudioLoadSource load{"l", &document, Vector(RampSamples(50000), 44100, 1)};
    {
        // 50000 samples need more than 32768 bytes even at one byte each, so a write must fail
        // partway. The limit object lives only for this block.
        test::LFileSizeLimit full(32 * 1024);
        EXPECT_EQ(RunProcess(progress, load), LProcessResult::kFailed);
    }
    EXPECT_EQ(ReadDocument(document), RampSamples(10));
    // The cut begun by the failed load must be back with the tank.
    EXPECT_EQ(LAudioCutTank::Global().CutsInUse(), cuts);
    ASSERT_EQ(progress.Errors().size(), 1u);
    EXPECT_NE(progress.Errors()[0].find("The disk may be full."), std::string::npos);
}

TEST_F(DocumentLoad, TheMessageNamesTheRealCause) {
    // A working folder that is a file, or that is gone: the cut files cannot be made, and the
    // message says why instead of blaming the disk.
    const std::string file = folder.File("a-file");
    test::WriteFileBytes(file, {1});
    struct Case {
        std::string working;
        std::string cause;
    } cases[] = {
        {file, "A part of the path is not a folder."},
        {folder.File("gone"), "The folder does not exist."},
    };
    // The tank accepts a folder it cannot use, and the trouble shows when the load makes its
    // files. A failed load leaves no cut referenced, so the next pass can change the folder again.
    for (const Case& c : cases) {
        ASSERT_TRUE(LAudioCutTank::Global().SetWorkingFolder(c.working));
        LCutListAudio document;
        LCutListAudioLoadSource load{"l", &document, Vector(RampSamples(100), 44100, 1)};
        // A new window per case, so that Errors() holds that case's message alone.
        LHeadlessProgress window;
        EXPECT_EQ(RunProcess(window, load), LProcessResult::kFailed) << c.working;
        ASSERT_EQ(window.Errors().size(), 1u) << c.working;
        EXPECT_EQ(window.Errors()[0], "Unable to create the audio files in the working folder \"" +
                                          c.working + "\". " + c.cause);
    }
    ASSERT_TRUE(LAudioCutTank::Global().SetWorkingFolder(folder.Path()));

    // The writer's length limit is its own cause, not a full disk.
    LCutListAudio document;
    {
        LRef<LCutListAudioSink> writer(new LCutListAudioSink(&document, 8000, 1));
        // Sixteen frames from here would end 6 past INT32_MAX, so the length limit is reached
        // without writing a long file.
        writer->Seek(INT32_MAX - 10);
        const std::vector<LSample> block(16, 0);
        writer->Write(block.data(), 16);
        EXPECT_EQ(writer->GetError(), EOVERFLOW);
        EXPECT_NE(LFileErrorText(writer->GetError()).find("longer than"), std::string::npos);
        writer->Seek(0); // so finishing does not stretch the file to the frame sought
        writer->Discard();
    }
}

TEST_F(DocumentLoad, ConversionRebuildsTheDocumentItReads) {
    std::vector<int32_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int32_t(i % 441) * 100;
    LCutListAudio document = MakeDocument(samples, 44100, 1);
    // A rebuild writes a new cut while the old one is still held, so an unchanged number shows
    // that nothing was rewritten.
    const uint16_t cut = document.GetSegments().begin()->GetCut();

    LCLAConvertRateChannels same{&document, 44100, 1};
    EXPECT_EQ(RunProcess(progress, same), LProcessResult::kDone);
    EXPECT_EQ(document.GetSegments().begin()->GetCut(), cut) << "nothing to do, nothing done";

    // The oracle: the same conversion read straight from a copy.
    const LCutListAudio original = document;
    // The copy holds its own references to the cuts, so the source can still read the old samples
    // after the document has been rebuilt.
    LSoundSource expected = ConvertSourceTo(original.OpenSource(), 22050, 2);
    LCLAConvertRateChannels change{&document, 22050, 2};
    EXPECT_EQ(RunProcess(progress, change), LProcessResult::kDone);
    EXPECT_EQ(document.GetSampleRate(), 22050);
    EXPECT_EQ(document.GetChannels(), 2);
    // 44100 frames at half the rate are 22050 frames; the second channel doubles the samples, not
    // the frames.
    EXPECT_EQ(document.GetEndSample(), 22050);
    EXPECT_EQ(ReadDocument(document), test::ReadAll(*expected.Get()));
    EXPECT_EQ(progress.Line(0), "Converting rate or channels...");
}

TEST_F(DocumentLoad, AConvertedDocumentLastsAsLongAtTheNewRate) {
    // Through one stage, a pre-stage and the exact steps of rates typed by hand (44101: phases
    // sharing rows of taps).
    const std::pair<int32_t, int32_t> pairs[] = {{44100, 48000}, {48000, 44100}, {44100, 8000},
                                                 {8000, 44100},  {11025, 96000}, {44100, 44101}};
    for (auto [from, to] : pairs) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        // A prime count that none of the six ratios turns into a whole number of frames, so the
        // rounding is tested too: 10007 * 48000 / 44100 is about 10892.2.
        const int32_t frames = 10007;
        LCutListAudio document = MakeDocument(RampSamples(2 * frames), from, 2);
        LCLAConvertRateChannels change{&document, to, 2};
        ASSERT_EQ(RunProcess(progress, change), LProcessResult::kDone);
        EXPECT_EQ(document.GetSampleRate(), to);
        EXPECT_EQ(document.GetEndSample(), FramesAtRate(frames, from, to));
    }
}

TEST_F(DocumentLoad, AConversionCutShortOrImpossibleLeavesTheDocumentAsItWas) {
    // Long enough for more than one block at the new rate.
    LCutListAudio document = MakeDocument(RampSamples(100000), 44100, 1);
    // Splits the one segment at 100 and puts the silence between, so the checks also cover the
    // segment list and not only the samples.
    document.EfInsertSilence(100, 50); // three segments
    const std::vector<int32_t> before = ReadDocument(document);
    // The 100000 frames become about 18141 at 8000 Hz, more than two blocks of 8192, so the second
    // check comes in mid-conversion. A cancelled load keeps its written part; a cancelled
    // conversion keeps none.
    progress.CancelAtCheck(2);
    LCLAConvertRateChannels cancelled{&document, 8000, 1};
    EXPECT_EQ(RunProcess(progress, cancelled), LProcessResult::kCancelled);
    EXPECT_EQ(document.GetSampleRate(), 44100);
    EXPECT_EQ(document.GetSegmentCount(), 3u);
    EXPECT_EQ(ReadDocument(document), before);

    LCLAConvertRateChannels impossible{&document, 44100, 3};
    LHeadlessProgress other;
    EXPECT_EQ(RunProcess(other, impossible), LProcessResult::kFailed);
    EXPECT_EQ(ReadDocument(document), before);
}

TEST_F(DocumentLoad, PasteConvertsAClipOfAnotherFormatAndRefusesTooLongAResult) {
    LCutListAudio document = MakeDocument(RampSamples(2 * 100), 44100, 2);
    const LCutListAudio clip = MakeDocument(RampSamples(50, 7), 22050, 1);
    LCLAPasteOver paste{&document, 10, 20, &clip};
    EXPECT_EQ(RunProcess(progress, paste), LProcessResult::kDone);
    // Frames 10 to 20 are replaced by the clip, whose 50 frames at 22050 Hz become 100 at 44100
    // Hz: 190 frames in all.
    EXPECT_EQ(document.GetEndSample(), 100 - 10 + 100);
    EXPECT_EQ(document.GetChannels(), 2);
    EXPECT_EQ(clip.GetSampleRate(), 22050) << "the clip itself is not converted";

    LCutListAudio huge;
    // A silent segment has no cut file, so a document 15 frames short of the int32_t limit costs
    // no disk space; 100 more frames cannot fit.
    huge.EfInsertSilence(0, 0x7FFFFFF0);
    const LCutListAudio same = MakeDocument(RampSamples(100), 44100, 1);
    LCLAPasteOver tooLong{&huge, 0, 0, &same};
    LHeadlessProgress other;
    EXPECT_EQ(RunProcess(other, tooLong), LProcessResult::kFailed);
    EXPECT_EQ(huge.GetEndSample(), 0x7FFFFFF0);
    ASSERT_EQ(other.Errors().size(), 1u);
    EXPECT_EQ(other.Errors()[0], GrowthMessage(LGrowth::TooLong));
}

} // namespace
} // namespace sonetto
