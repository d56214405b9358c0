/*
 * Checks the counted handle LSoundSource and the base classes behind sources and sinks. A source
 * handle that is new, reset or built from a null pointer still leads to an empty source, so calls
 * through it work without a null check. Unusable rates and channel counts give way to working
 * values, while the state or IsUsable keeps the error visible. The trace capture is set up before
 * the objects under test, because constructors and setters write the messages it looks for.
 */
#include "stream/LSoundSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "stream/LSRCNull.h"
#include "support/LCollectSink.h"
#include "support/LTraceCapture.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

TEST(LSoundSource, NewAndResetHandlesHoldTheEmptySource) {
    LSoundSource source;
    EXPECT_EQ(source->GetState(), kSourceEmpty);
    EXPECT_EQ(source->GetSampleRate(), 11025);
    EXPECT_EQ(source->GetChannels(), 1);
    EXPECT_EQ(source->GetPeakBound(), kWidePeakBound);
    // The 99s make the zeros checked below proof that Read wrote silence instead of leaving the
    // buffer alone.
    std::vector<LSample> buffer(16, 99);
    source->Read(buffer.data(), 16);
    EXPECT_EQ(buffer, std::vector<LSample>(16, 0));
    EXPECT_EQ(source->GetPositionSample(), 0);
    EXPECT_EQ(source->GetEndSample(), 0);

    source = LSoundSource(new test::LVectorSource({1, 2}, 8000, 1));
    EXPECT_EQ(source->GetState(), kSourceOk);
    source.Reset();
    EXPECT_EQ(source->GetState(), kSourceEmpty);
}

TEST(LSoundSource, NullPointerBecomesTheEmptySource) {
    test::LTraceCapture trace;
    LSoundSource source(static_cast<LSoundSourceBase*>(nullptr));
    EXPECT_EQ(source->GetState(), kSourceEmpty);
    EXPECT_TRUE(trace.Contains("Assigning a NULL object"));
}

TEST(LSoundSource, HandlesShareOneCountedObject) {
    auto* raw = new test::LVectorSource({1, 2, 3}, 8000, 1);
    LSoundSource a(raw);
    {
        LSoundSource b = a;
        // The copy raises the count to 2, and the end of the block drops it to 1; raw stays valid
        // afterwards because a still holds the object.
        EXPECT_EQ(raw->GetRefCount(), 2);
    }
    EXPECT_EQ(raw->GetRefCount(), 1);
}

TEST(LSoundSourceBase, InvalidFormatMarksStateThree) {
    test::LTraceCapture trace;
    test::LVectorSource badRate({}, 0, 1);
    EXPECT_EQ(badRate.GetSampleRate(), 44100);
    EXPECT_EQ(badRate.GetState(), kSourceBadFormat);
    test::LVectorSource noChannels({}, 8000, 0);
    EXPECT_EQ(noChannels.GetChannels(), 1);
    EXPECT_EQ(noChannels.GetState(), kSourceBadFormat);

    test::LVectorSource good({}, 8000, 1);
    // A refused setter keeps the rate already in force, here 8000, whereas the constructor above
    // has none to keep and takes 44100. The state turns bad either way.
    good.SetSampleRate(-1);
    EXPECT_EQ(good.GetSampleRate(), 8000);
    EXPECT_EQ(good.GetState(), kSourceBadFormat);
    EXPECT_TRUE(trace.Contains("LSoundSourceBase::SetSampleRate SampleRate <= 0 ERROR"));
    test::LVectorSource good2({}, 8000, 1);
    good2.SetChannels(0);
    EXPECT_EQ(good2.GetChannels(), 1);
    EXPECT_TRUE(trace.Contains("LSoundSourceBase::SetChannels nChans == 0 ERROR"));
}

TEST(LSoundSinkBase, ZeroChannelsMakeAnUnusableMonoSink) {
    test::LTraceCapture trace;
    LSoundSink sink(new test::LCollectSink(44100, 0));
    EXPECT_EQ(sink->GetChannels(), 1);
    EXPECT_FALSE(sink->IsUsable());
    EXPECT_TRUE(trace.Contains("LSoundSinkBase::LSoundSinkBase nChans == 0"));
    LSoundSink empty;
    // A default sink handle tests false, unlike a default source handle, which leads to an empty
    // object.
    EXPECT_FALSE(empty);
}

} // namespace
} // namespace sonetto
