/*
 * Checks the counted reference by counting destructor runs and reading the object's own count.
 */
#include "base/LRef.h"

#include <gtest/gtest.h>

#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

struct Counted : LRefCounted {
    explicit Counted(int* deathCount) : deaths(deathCount) {}
    // The counter lives outside the object, so it can still be read after the object has gone.
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(LRef, LastReferenceDestroysTheObject) {
    int deaths = 0;
    {
        LRef<Counted> a(new Counted(&deaths));
        LRef<Counted> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        a.Reset();
        EXPECT_EQ(deaths, 0);
        LRef<Counted>& alias = b;
        // Releasing before taking would drop the count from 1 to 0 and destroy the object being
        // assigned.
        b = alias; // self-assignment keeps it alive
        EXPECT_EQ(b->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(LRef, AssignmentReleasesTheOldObjectAfterTakingTheNew) {
    int deaths = 0;
    LRef<Counted> a(new Counted(&deaths));
    LRef<Counted> b(new Counted(&deaths));
    a = b;
    // Only the first object has gone; a and b now share the second.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(b->GetRefCount(), 2);
}

TEST(LRef, NullObjectIsReported) {
    test::LTraceCapture trace;
    LRef<Counted> a(nullptr);
    EXPECT_FALSE(a);
    EXPECT_TRUE(trace.Contains("LRef<T>::LRef Assigning a NULL object to a LRef object"));
}

} // namespace
} // namespace sonetto
