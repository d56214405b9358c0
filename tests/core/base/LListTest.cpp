/*
 * Checks a list through its iterators: insertion at both ends and around an element, removal,
 * copying and misuse. Items turns a list into a vector so that order and content are compared in
 * one step. The misuse test also reads the captured trace, since a refused call reports itself
 * there and returns an invalid iterator.
 */
#include "base/LList.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

std::vector<int> Items(const LList<int>& list) {
    return {list.begin(), list.end()};
}

TEST(LList, AddRemoveKeepsOrderAndIteratorsStable) {
    LList<int> list;
    auto two = list.AddTail(2);
    list.AddHead(1);
    auto four = list.AddTail(4);
    list.AddAfter(two, 3);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));

    // Removing a neighbour leaves the other iterators usable.
    auto next = list.Remove(two);
    EXPECT_EQ(*next, 3);
    list.AddBefore(four, 35);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 35, 4}));
    // End() is a valid place to insert before, which appends; AddAfter and Remove refuse it.
    list.AddBefore(list.End(), 5);
    EXPECT_EQ(*list.Last(), 5);
    EXPECT_EQ(list.GetCount(), 5u);
}

TEST(LList, CopiesAreIndependent) {
    LList<int> a;
    a.AddTail(1);
    LList<int> b = a;
    b.AddTail(2);
    *b.First() = 7;
    EXPECT_EQ(Items(a), (std::vector<int>{1}));
    EXPECT_EQ(Items(b), (std::vector<int>{7, 2}));
}

TEST(LList, MisusedIteratorsAreReportedAndIgnored) {
    test::LTraceCapture trace;
    LList<int> a, b;
    auto inB = b.AddTail(1);
    // An iterator of another list is refused, and neither list changes.
    EXPECT_FALSE(a.AddAfter(inB, 2).IsValid());
    EXPECT_FALSE(a.AddAfter(a.End(), 2).IsValid());
    EXPECT_FALSE(a.Remove(a.End()).IsValid());
    EXPECT_TRUE(trace.Contains("LList<T>::AddAfter called with an invalid iterator"));
    EXPECT_TRUE(trace.Contains("LList<T>::Remove called with an invalid iterator"));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b.GetCount(), 1u);
}

} // namespace
} // namespace sonetto
