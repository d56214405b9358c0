// The segment primitives as one table: the document before, the operation, the document after and
// the reference count of every cut afterwards.
#include "document/LCutListAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "support/LCutTankFolder.h"
#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

// A segment by letter: 'A', 'B', 'C' name cuts, 'S' silence.
struct Seg {
    char cut;
    int32_t length;
    // Offset comes before gain here, whereas LCutSegment takes gain before offset. Make and
    // Segments swap the two, so the order matters when a row is written. The defaults let {'A',
    // 1000} stand for the first 1000 frames at unity gain.
    int32_t offset = 0;
    int32_t gain = kGainUnity;
};

// Turns a list into text so that a mismatch prints both lists readably. {'A', 700, 300} becomes
// "[A 700 @300]"; the gain is added when it differs from unity, so rows that don't touch it stay
// short.
std::string Describe(const std::vector<Seg>& segments) {
    std::ostringstream out;
    for (const Seg& s : segments) {
        out << '[' << s.cut << ' ' << s.length << " @" << s.offset;
        if (s.gain != kGainUnity)
            out << " g" << s.gain;
        out << ']';
    }
    return out.str();
}

class CutListTable : public ::testing::Test {
protected:
    CutListTable() {
        // Three cuts without files: edits never touch audio.
        for (char c : {'A', 'B', 'C'}) {
            // The fixture keeps one reference to each cut for its whole life. The number therefore
            // cannot be freed and handed out again when a document drops its last segment, and the
            // letter maps stay true.
            const uint16_t cut = LAudioCutTank::Global().GetNewRefAndIncRef();
            cuts[c] = cut;
            letters[cut] = c;
        }
    }
    // Gives back the constructor's references. The body runs before the members are destroyed, so
    // the maps and the folder are still there.
    ~CutListTable() override {
        for (const auto& [letter, cut] : cuts)
            LAudioCutTank::Global().DecRef(cut);
    }

    // Adds the segments as listed, neither merged nor checked, and keeps the format of a new
    // document. Cuts are looked up by letter, so a letter other than A, B, C or S has no cut
    // behind it.
    LCutListAudio Make(const std::vector<Seg>& segments) {
        LCutListAudio document;
        for (const Seg& s : segments)
            document.AddSegment(s.cut == 'S'
                                    ? LCutSegment(kSilentCut, s.length, s.gain, s.offset)
                                    : LCutSegment(cuts[s.cut], s.length, s.gain, s.offset));
        return document;
    }

    // The reverse of Make. Silence is tested first because kSilentCut has no entry in the letter
    // map, and operator[] would add an empty one.
    std::vector<Seg> Segments(const LCutListAudio& document) {
        std::vector<Seg> out;
        for (const LCutSegment& s : document.GetSegments())
            out.push_back({s.IsSilent() ? 'S' : letters[s.GetCut()], s.length, s.offset, s.gain});
        return out;
    }

    // References held by segments (the fixture's own one left out).
    int Refs(char c) { return LAudioCutTank::Global().GetRefCount(cuts[c]) - 1; }

    // Declared before the maps and so built first: the folder is in place when the constructor
    // body asks the tank for cuts, and outlives the destructor's DecRef calls.
    test::LCutTankFolder folder;
    std::map<char, uint16_t> cuts;
    std::map<uint16_t, char> letters;
};

TEST_F(CutListTable, PrimitivesRewriteTheSegmentList) {
    // Frames 0 to 999 of one cut. After a split the right part keeps playing from its own place:
    // deleting 200 to 300 leaves 200 frames at offset 0 and 700 at offset 300.
    const std::vector<Seg> one = {{'A', 1000}};
    // The cuts cover 0 to 99, 100 to 199 and 200 to 299, each from its own offset 0. Deleting 50
    // to 250 thus removes B whole and leaves C from offset 50.
    const std::vector<Seg> three = {{'A', 100}, {'B', 100}, {'C', 100}};
    using Op = std::function<void(LCutListAudio & doc, const LCutListAudio& clip)>;
    struct Case {
        const char* what;
        std::vector<Seg> before;
        // Gets a clip of 10 frames of B in each row, whether it uses it or not. End positions are
        // exclusive.
        Op op;
        // The exact pieces count, not just the resulting sound. Repeating 100 to 200 twice puts
        // both copies in front of the range, so the original stays joined to its tail as 900
        // frames at offset 100. Inserting 10 silent frames at 1100 gives one segment of 110, the
        // gap of 100 included. For gains, unity is divided by 100 first: 16777216 / 100 = 167772,
        // times 150 is 25165800, slightly under one and a half.
        std::vector<Seg> after;
        // References held by the edited document alone, one for each segment that plays the cut;
        // the fixture's and the clip's are accounted for elsewhere. A letter left out of a row is
        // not checked there.
        std::map<char, int> refs;
    } cases[] = {
        {"delete inside one segment splits it",
         one,
         [](auto& d, auto&) { d.EfDelete(200, 300); },
         {{'A', 200}, {'A', 700, 300}},
         {{'A', 2}}},
        {"delete across whole segments removes them",
         three,
         [](auto& d, auto&) { d.EfDelete(50, 250); },
         {{'A', 50}, {'C', 50, 50}},
         {{'A', 1}, {'B', 0}, {'C', 1}}},
        {"delete exactly one segment's span",
         three,
         [](auto& d, auto&) { d.EfDelete(100, 200); },
         {{'A', 100}, {'C', 100}},
         {{'A', 1}, {'B', 0}, {'C', 1}}},
        {"delete from before 0",
         one,
         [](auto& d, auto&) { d.EfDelete(-50, 100); },
         {{'A', 900, 100}},
         {{'A', 1}}},
        {"backwards delete does nothing",
         one,
         [](auto& d, auto&) { d.EfDelete(100, 50); },
         one,
         {{'A', 1}}},
        {"delete before / after",
         three,
         [](auto& d, auto&) {
             // Deleting before 0 must change nothing, so the result comes from the next call
             // alone: it halves B and removes C.
             d.EfDeleteBefore(0);
             d.EfDeleteAfter(150);
         },
         {{'A', 100}, {'B', 50}},
         {{'A', 1}, {'B', 1}, {'C', 0}}},
        {"trim keeps the range",
         three,
         [](auto& d, auto&) { d.EfTrim(50, 250); },
         {{'A', 50, 50}, {'B', 100}, {'C', 50}},
         {{'A', 1}, {'B', 1}, {'C', 1}}},
        {"silence before 0 shorter than the gap does nothing",
         one,
         [](auto& d, auto&) { d.EfInsertSilence(-10, 4); },
         one,
         {{'A', 1}}},
        {"silence before 0 keeps the part after 0",
         one,
         [](auto& d, auto&) { d.EfInsertSilence(-10, 30); },
         {{'S', 20}, {'A', 1000}},
         {{'A', 1}}},
        {"silence inside splits",
         one,
         [](auto& d, auto&) { d.EfInsertSilence(300, 50); },
         {{'A', 300}, {'S', 50}, {'A', 700, 300}},
         {{'A', 2}}},
        {"silence past the end pads the gap",
         one,
         [](auto& d, auto&) { d.EfInsertSilence(1100, 10); },
         {{'A', 1000}, {'S', 110}},
         {{'A', 1}}},
        {"silence over a range keeps the length",
         one,
         [](auto& d, auto&) { d.EfSilence(100, 200); },
         {{'A', 100}, {'S', 100}, {'A', 800, 200}},
         {{'A', 2}}},
        {"paste at 0 puts the clip first",
         one,
         [](auto& d, auto& c) { d.EfPaste(0, c); },
         {{'B', 10}, {'A', 1000}},
         {{'A', 1}, {'B', 1}}},
        {"paste at the length appends",
         one,
         [](auto& d, auto& c) { d.EfPaste(1000, c); },
         {{'A', 1000}, {'B', 10}},
         {{'A', 1}, {'B', 1}}},
        {"paste past the end pads with silence",
         one,
         [](auto& d, auto& c) { d.EfPaste(1005, c); },
         {{'A', 1000}, {'S', 5}, {'B', 10}},
         {{'A', 1}, {'B', 1}}},
        {"paste before 0: clip, silence, content",
         one,
         [](auto& d, auto& c) { d.EfPaste(-5, c); },
         {{'B', 10}, {'S', 5}, {'A', 1000}},
         {{'A', 1}, {'B', 1}}},
        {"paste inside splits",
         one,
         [](auto& d, auto& c) { d.EfPaste(500, c); },
         {{'A', 500}, {'B', 10}, {'A', 500, 500}},
         {{'A', 2}, {'B', 1}}},
        {"paste at a segment boundary",
         three,
         [](auto& d, auto& c) { d.EfPaste(200, c); },
         {{'A', 100}, {'B', 100}, {'B', 10}, {'C', 100}},
         {{'A', 1}, {'B', 2}, {'C', 1}}},
        {"paste over replaces the range",
         one,
         [](auto& d, auto& c) { d.EfPasteOver(100, 200, c); },
         {{'A', 100}, {'B', 10}, {'A', 800, 200}},
         {{'A', 2}, {'B', 1}}},
        {"paste over an empty range inserts",
         one,
         [](auto& d, auto& c) { d.EfPasteOver(100, 100, c); },
         {{'A', 100}, {'B', 10}, {'A', 900, 100}},
         {{'A', 2}, {'B', 1}}},
        {"repeat 0 changes nothing",
         one,
         [](auto& d, auto&) { d.EfRepeat(100, 200, 0); },
         one,
         {{'A', 1}}},
        {"repeat 2 plays the range three times",
         one,
         [](auto& d, auto&) { d.EfRepeat(100, 200, 2); },
         {{'A', 100}, {'A', 100, 100}, {'A', 100, 100}, {'A', 900, 100}},
         {{'A', 4}}},
        {"amplify all 150 % truncates first",
         one,
         [](auto& d, auto&) { d.EfAmplifyAll(150); },
         {{'A', 1000, 0, 25165800}},
         {{'A', 1}}},
        {"amplify 0 % silences",
         one,
         [](auto& d, auto&) { d.EfAmplifyAll(0); },
         {{'A', 1000, 0, 0}},
         {{'A', 1}}},
        {"amplify a range",
         one,
         [](auto& d, auto&) { d.EfAmplify(100, 200, 50); },
         {{'A', 100}, {'A', 100, 100, 8388600}, {'A', 800, 200}},
         {{'A', 3}}},
        {"amplify beyond the ends scales only what is there",
         one,
         [](auto& d, auto&) { d.EfAmplify(-100, 2000, 50); },
         {{'A', 1000, 0, 8388600}},
         {{'A', 1}}},
        {"backwards amplify does nothing",
         one,
         [](auto& d, auto&) { d.EfAmplify(200, 100, 50); },
         one,
         {{'A', 1}}},
        {"cut moves the range out",
         three,
         [](auto& d, auto&) {
             LCutListAudio out;
             // Leaves A 50, B 50 at offset 50 and C, and moves A 50 at offset 50 and B 50 into the
             // other document. That one ends with the lambda, so its references are gone before
             // the row's counts are compared.
             d.EfCut(50, 150, out);
             d.EfPaste(0, out); // the cut part comes back first
         },
         {{'A', 50, 50}, {'B', 50}, {'A', 50}, {'B', 50, 50}, {'C', 100}},
         {{'A', 2}, {'B', 2}, {'C', 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Document and clip live in this inner scope so that both are gone when the loop below
            // looks for leaked references.
            LCutListAudio document = Make(c.before);
            const LCutListAudio clip = Make({{'B', 10}});
            c.op(document, clip);
            EXPECT_EQ(Describe(Segments(document)), Describe(c.after));
            // The clip's own reference is counted too while it lives.
            for (const auto& [letter, refs] : c.refs)
                EXPECT_EQ(Refs(letter), refs + (letter == 'B' ? 1 : 0)) << "cut " << letter;
        }
        // Catches an edit that took a reference without releasing it, even when the segment list
        // came out right.
        for (char letter : {'A', 'B', 'C'})
            EXPECT_EQ(Refs(letter), 0) << "cut " << letter << " after the documents went";
    }
}

TEST_F(CutListTable, CopyPadsWithSilenceOutsideTheDocument) {
    const LCutListAudio document = Make({{'A', 1000}});
    struct Case {
        int32_t s, e;
        // The copy is as long as the requested range, wherever that lies: -100 to 50 gives 100
        // silent frames and 50 of A, and -20 to -10 gives 10 silent frames though it misses the
        // document altogether. An empty range gives no segments.
        std::vector<Seg> copy;
    } cases[] = {
        {-100, 50, {{'S', 100}, {'A', 50}}},
        {900, 1200, {{'A', 100, 900}, {'S', 200}}},
        {-20, -10, {{'S', 10}}},
        {200, 200, {}},
    };
    for (const Case& c : cases) {
        // Starts with a format unlike the source's, so the checks below prove that EfCopy takes
        // over rate and channels, even for the empty range.
        LCutListAudio copy(8000, 2);
        document.EfCopy(c.s, c.e, copy);
        EXPECT_EQ(Describe(Segments(copy)), Describe(c.copy)) << c.s << ".." << c.e;
        EXPECT_EQ(copy.GetSampleRate(), 44100);
        EXPECT_EQ(copy.GetChannels(), 1);
    }
    test::LTraceCapture trace;
    LCutListAudio untouched = Make({{'B', 5}});
    // A backwards range is refused with a trace message, and the target keeps its old content
    // instead of being emptied.
    document.EfCopy(50, 10, untouched);
    EXPECT_EQ(Describe(Segments(untouched)), "[B 5 @0]");
    EXPECT_TRUE(trace.Contains("LCutListAudio::EfCopy sStart > sEnd"));
}

TEST_F(CutListTable, AmplifySaturatesAndPasteOfItselfWorks) {
    LCutListAudio document = Make({{'A', 10}});
    // Unity is 0x1000000, so eight doublings already pass the largest 32-bit gain. The value has
    // to stay at the top through the remaining rounds and not wrap to a negative one.
    for (int i = 0; i < 10; ++i)
        document.EfAmplifyAll(200);
    EXPECT_EQ(document.GetSegments().begin()->gain, 0x7FFFFFFF);
    // Source and target are the same object. The insertion splits the list at 5, so the clip must
    // be taken as it was before: one piece of 10 between the two halves, 20 frames in all.
    document.EfPaste(5, document);
    EXPECT_EQ(Describe(Segments(document)),
              "[A 5 @0 g2147483647][A 10 @0 g2147483647][A 5 @5 g2147483647]");
}

TEST_F(CutListTable, GrowthBeyondTheLongestDocumentIsRefused) {
    LCutListAudio document = Make({{'A', 0x40000000}});
    // Serves both as the clip and as the record of the state that refused edits must leave.
    const LCutListAudio before = document;
    // 0x40000000 is 2^30 frames. Twice that is 2^31, one more than a signed 32-bit length can
    // hold; one frame less makes 0x7FFFFFFF and is accepted.
    EXPECT_EQ(document.CheckGrowth(0x40000000, 1), LGrowth::TooLong);
    EXPECT_EQ(document.CheckGrowth(0x3FFFFFFF, 1), LGrowth::Ok);
    EXPECT_FALSE(document.EfRepeat(0, 0x40000000, 1));
    EXPECT_FALSE(document.EfPaste(0, before));
    EXPECT_FALSE(document.EfInsertSilence(10, 0x40000000));
    // The range is empty and lies at the end, so nothing is removed to make room and the full clip
    // length counts as growth.
    EXPECT_FALSE(document.EfPasteOver(0x40000000, 0x40000000, before));
    // Each refusal has to come before the first change, or a half-done edit would show here.
    EXPECT_EQ(Describe(Segments(document)), Describe(Segments(before)));
    EXPECT_TRUE(document.EfPasteOver(0, 0x40000000, before)); // replaces as much as it adds

    // A huge repeat count on a one-frame range would make a segment per repetition.
    LCutListAudio small = Make({{'A', 10}});
    // The length alone would fit, since 10 + 2000000000 is below 2147483647. The refusal is
    // therefore about the number of segments, and must come before any are added.
    EXPECT_FALSE(small.EfRepeat(0, 1, 2000000000));
    EXPECT_EQ(small.GetSegmentCount(), 1u);
}

} // namespace
} // namespace sonetto
