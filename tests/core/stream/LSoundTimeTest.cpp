/*
 * Checks the conversions of LSoundTime, which keeps a time as a signed 32-bit count of
 * milliseconds. Frame counts are turned into milliseconds and back for a given sample rate, and
 * times are turned into four text forms and parsed from typed text. Results beyond the 32-bit
 * range are clamped to its ends.
 */
#include "stream/LSoundTime.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

TEST(LSoundTime, FramesToMillisecondsAndBackTruncate) {
    LSoundTime t;
    // 44099 frames at 44100 Hz are 999.98 ms and give 999; the other way, 1 ms is 44.1 frames and
    // gives 44. Negative counts are cut towards zero too, hence -999.
    t.SetSamples(44099, 44100);
    EXPECT_EQ(t.GetMilliseconds(), 999);
    EXPECT_EQ(LSoundTime(1).GetSamples(44100), 44);
    t.SetSamples(-44099, 44100);
    EXPECT_EQ(t.GetMilliseconds(), -999);
    // About 596 hours of frames at 96 kHz still convert exactly.
    t.SetSamples(INT32_MAX, 96000);
    EXPECT_EQ(t.GetMilliseconds(), 22369621);
    // The trip back loses 31 frames: 2147483647 / 96 is cut to 22369621 ms, and 22369621 * 96 is
    // 2147483616. The products on the way need more than 32 bits.
    EXPECT_EQ(LSoundTime(22369621).GetSamples(96000), 2147483616);
}

TEST(LSoundTime, ExtremesSaturateInsteadOfOverflowing) {
    LSoundTime t;
    t.SetSamples(INT32_MAX, 1);
    EXPECT_EQ(t.GetMilliseconds(), INT32_MAX);
    t.SetSamples(INT32_MIN, 1);
    EXPECT_EQ(t.GetMilliseconds(), INT32_MIN);
    EXPECT_EQ(LSoundTime(INT32_MAX).GetSamples(96000), INT32_MAX);
}

TEST(LSoundTime, BadRateLeavesValueUnchanged) {
    test::LTraceCapture trace;
    LSoundTime t(1234);
    t.SetSamples(1000, 0);
    t.SetSamples(1000, -5);
    EXPECT_EQ(t.GetMilliseconds(), 1234);
    EXPECT_TRUE(trace.Contains("LSoundTime::SetSamples samplerate <= 0"));
}

// The forms differ in rounding. The standard and the seconds text round to nearest, with halves
// going away from zero, so -1500 ms reads as -0:00:02, and 3599995 ms carries right up to 1:00:00.
// The tenths text cuts instead, so 1499 ms gives 1.4. INT32_MIN is listed because its magnitude
// does not fit in a positive int32_t.
TEST(LSoundTime, TextForms) {
    struct Case {
        int32_t ms;
        const char *standard, *milliseconds, *tenths, *seconds;
    } cases[] = {
        {0, "0:00:00.00", "0:00:00.000", "0:00:00.0", "0:00:00"},
        {3599995, "1:00:00.00", "0:59:59.995", "0:59:59.9", "1:00:00"},
        {-1500, "-0:00:01.50", "-0:00:01.500", "-0:00:01.5", "-0:00:02"},
        {360000000, "100:00:00.00", "100:00:00.000", "100:00:00.0", "100:00:00"},
        {61234, "0:01:01.23", "0:01:01.234", "0:01:01.2", "0:01:01"},
        {1499, "0:00:01.50", "0:00:01.499", "0:00:01.4", "0:00:01"},
        {INT32_MIN, "-596:31:23.65", "-596:31:23.648", "-596:31:23.6", "-596:31:24"},
    };
    for (const Case& c : cases) {
        const LSoundTime t(c.ms);
        EXPECT_EQ(t.GetText(), c.standard) << c.ms;
        EXPECT_EQ(t.GetTextMilliseconds(), c.milliseconds) << c.ms;
        EXPECT_EQ(t.GetTextTenths(), c.tenths) << c.ms;
        EXPECT_EQ(t.GetTextSeconds(), c.seconds) << c.ms;
    }
}

TEST(LSoundTime, ParserReadsTypedTimes) {
    struct Case {
        const char* text;
        int32_t ms;
    } cases[] = {
        {"1:30", 90000},      {"90", 90000},
        {"0:00:01.5", 1500},  {"2.25", 2250},
        {"1:2:3", 3723000},   {"-0:01", -1000},
        {".1234", 123},       {"", 0},
        {"abc", 0},           {"1:02:03", 3723000},
        {"1.2.3", 1230},      {"12-", -12000},
        {" 1 : 3 0 ", 90000}, {"0:59:59.995", 3599995},
        {"1.5:30", 90030},    {"99999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases) {
        // Starting from 777 shows that an empty or unreadable text sets the time to zero instead
        // of leaving the old value.
        LSoundTime t(777);
        t.SetText(c.text);
        EXPECT_EQ(t.GetMilliseconds(), c.ms) << '"' << c.text << '"';
    }
}

TEST(LSoundTime, TextsRoundTripThroughTheParser) {
    for (int32_t ms : {0, 10, 1230, 59990, 3723450, -1500, 360000000}) {
        LSoundTime back;
        // The millisecond text is the form that drops nothing; the standard form would round to
        // hundredths.
        back.SetText(LSoundTime(ms).GetTextMilliseconds());
        EXPECT_EQ(back.GetMilliseconds(), ms);
    }
}

} // namespace
} // namespace sonetto
