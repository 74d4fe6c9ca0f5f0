/*
 * Growth of an index list is checked in two ways: resize, which must zero what it adds, and Room
 * with Commit, which writes entries past the end and joins them later. Both tests start from a
 * list whose spare room holds old values, so entries that were not properly set show up.
 */
#include "graphics/mesh/IndexList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list holding entries, its room past them (up to room entries) left with stale values.
cIndexList ListWithStaleRoom(const std::vector<int32_t>& entries, size_t room)
{
    cIndexList list;
    // Clearing keeps the room but not the entries, so the values from 100 upwards stay behind in
    // the storage for resize to overwrite.
    for (size_t k = 0; k < room; ++k)
        list.push_back(int32_t(100 + k));
    list.clear();
    for (int32_t e : entries)
        list.push_back(e);
    return list;
}

TEST(IndexListTest, ResizeKeepsTheEntriesAndAddsZeros)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> entries;
        size_t room; // 0: no room beyond the entries
        size_t size;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"empty, no room", {}, 0, 3, {0, 0, 0}},
        {"within the room", {7}, 8, 4, {7, 0, 0, 0}},
        {"all the room", {}, 4, 4, {0, 0, 0, 0}},
        {"past the room", {5, 6}, 2, 5, {5, 6, 0, 0, 0}},
        {"shrinking", {1, 2, 3}, 0, 1, {1}},
        {"same size", {1, 2}, 0, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        cIndexList list = ListWithStaleRoom(c.entries, c.room);
        list.resize(c.size);
        EXPECT_TRUE(list == c.expected) << c.name;
        EXPECT_GE(list.capacity(), c.size) << c.name;
    }
}

TEST(IndexListTest, EntriesWaitingPastTheEndSurviveGrowthAndJoinOnCommit)
{
    struct Case
    {
        const char* name;
        size_t room; // entries' room before the waiting ones are written
        size_t firstBatch, secondBatch;
    };
    // The second batch makes the room grow in all but the first case.
    const Case cases[] = {
        {"within the room", 16, 2, 3},
        {"growing on the second batch", 3, 2, 3},
        {"growing on each batch", 0, 4, 5},
    };
    for (const Case& c : cases) {
        cIndexList list = ListWithStaleRoom({1, 2}, c.room);
        // The offset counts from the list's end, so offset 0 is the slot just after entry 2.
        int32_t* out = list.Room(0, c.firstBatch);
        for (size_t k = 0; k < c.firstBatch; ++k)
            out[k] = int32_t(10 + k);
        // The pointer has to be fetched again, because growing may move the storage; the first
        // batch must move along although it is not yet part of the list.
        out = list.Room(c.firstBatch, c.secondBatch);
        for (size_t k = 0; k < c.secondBatch; ++k)
            out[k] = int32_t(20 + k);
        EXPECT_TRUE(list == (std::vector<int32_t>{1, 2})) << c.name; // nothing joined yet
        // Takes the whole first batch and one entry of the second: with batches of 2 and 3 the
        // list becomes 1, 2, 10, 11, 20.
        list.Commit(c.firstBatch + 1);
        std::vector<int32_t> expected{1, 2};
        for (size_t k = 0; k < c.firstBatch; ++k)
            expected.push_back(int32_t(10 + k));
        expected.push_back(20);
        EXPECT_TRUE(list == expected) << c.name;
        EXPECT_GE(list.capacity(), 2 + c.firstBatch + c.secondBatch) << c.name;
    }
}

} // namespace
