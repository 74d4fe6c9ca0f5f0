/*
 * Exercises SList, a linked list that holds copies of fixed-size elements, here ints. The fixture
 * gives the list a counting allocator and an element size before any insertion, and after each
 * test clears it and expects no live block. Most tests change the list and then call Values, which
 * reads the contents and checks the list's tail and count on the way. Operations return 0 on
 * success and -1 on refusal.
 */
#include "sharing/movie/SList.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Movie::SList;
using Movie::SNode;

// Counts live blocks so that every test also shows that the list frees what it takes.
class cCountingAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char*, int) override
    {
        ++mLive;
        return std::malloc(size);
    }
    void Free(void* block, size_t) override
    {
        if (block != nullptr)
            --mLive;
        std::free(block);
    }
    int mLive = 0;
};

// Compares by tens only, so 10, 11 and 12 are equal to it though their bytes differ. That lets
// tests see where equal elements land and which of several matches is found.
class cIntComparator : public Movie::ISListComparator
{
public:
    int Compare(const void* a, const void* b) override
    {
        int left = *static_cast<const int*>(a) / 10;
        int right = *static_cast<const int*>(b) / 10;
        return left < right ? -1 : (left == right ? 0 : 1);
    }
};

class SListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mList.SetAllocator(&mAllocator);
        mList.SetElementSize(sizeof(int));
    }
    void TearDown() override
    {
        mList.Clear(nullptr);
        EXPECT_EQ(mAllocator.mLive, 0);
    }
    // Walks from the head and also proves that the links agree with the bookkeeping: the last node
    // reached must be the tail, and the number of nodes must equal the count. Both hold for an
    // empty list, where last stays null.
    std::vector<int> Values()
    {
        std::vector<int> values;
        SNode* last = nullptr;
        for (SNode* at = mList.GetHead(); at != nullptr; at = at->GetNext())
        {
            values.push_back(*static_cast<int*>(at->GetData()));
            last = at;
        }
        EXPECT_EQ(last, mList.GetTail());
        EXPECT_EQ(values.size(), mList.GetCount());
        return values;
    }
    void Fill(std::initializer_list<int> values)
    {
        // The address of the loop variable is passed each time, so the list has to copy the value
        // rather than keep the pointer. A failed ASSERT_EQ leaves Fill only, not the calling test.
        for (int value : values)
            ASSERT_EQ(mList.Append(&value, nullptr), 0);
    }

    // Declared before the list so that it still exists when the list is destroyed.
    cCountingAllocator mAllocator;
    SList mList;
};

TEST_F(SListTest, InsertAtZeroOnEmptyListMakesHeadAndTail)
{
    int first = 7;
    int second = 8;
    ASSERT_EQ(mList.InsertAt(&first, 0, nullptr), 0);
    EXPECT_EQ(mList.GetHead(), mList.GetTail());
    ASSERT_NE(mList.GetHead(), nullptr);
    ASSERT_EQ(mList.Append(&second, nullptr), 0);
    EXPECT_EQ(Values(), (std::vector<int>{7, 8}));
    // The list has two elements, so index 3 lies past the end position and is refused.
    EXPECT_EQ(mList.InsertAt(&first, 3, nullptr), -1);
}

TEST_F(SListTest, InsertAfterTailMakesNewTail)
{
    Fill({1, 2});
    int value = 3;
    ASSERT_EQ(mList.InsertAfter(&value, mList.GetTail(), nullptr), 0);
    EXPECT_EQ(*static_cast<int*>(mList.GetTail()->GetData()), 3);
    EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3}));
}

TEST_F(SListTest, RemovingOnlyNodeEmptiesList)
{
    Fill({5});
    ASSERT_EQ(mList.Remove(mList.GetHead(), nullptr), 0);
    EXPECT_EQ(mList.GetHead(), nullptr);
    EXPECT_EQ(mList.GetTail(), nullptr);
    EXPECT_EQ(mList.GetCount(), 0u);
    // A null node is refused, also on an empty list.
    EXPECT_EQ(mList.Remove(nullptr, nullptr), -1);
}

TEST_F(SListTest, InsertSortedPlacesEqualElementAfterItsEquals)
{
    cIntComparator byTens;
    // 10, 11 and 12 arrive in that order and must keep it, with 30 and 20 arriving around them.
    // Placing an equal element before its equals would give 12, 11, 10.
    for (int value : {30, 10, 11, 20, 12})
        ASSERT_EQ(mList.InsertSorted(&value, &byTens, nullptr), 0);
    EXPECT_EQ(Values(), (std::vector<int>{10, 11, 12, 20, 30}));
}

TEST_F(SListTest, PermuteMovesNodesOrRefusesNonPermutation)
{
    Fill({'x', 'y', 'z'});
    const uint32_t swap[] = {1, 0, 2};
    ASSERT_EQ(mList.Permute(swap), 0);
    EXPECT_EQ(Values(), (std::vector<int>{'y', 'x', 'z'}));
    // Index 0 appears twice and 2 is missing. The refusal must come before any node is moved,
    // since the order is compared again afterwards.
    const uint32_t repeated[] = {0, 0, 1};
    EXPECT_EQ(mList.Permute(repeated), -1);
    EXPECT_EQ(Values(), (std::vector<int>{'y', 'x', 'z'}));
}

TEST_F(SListTest, FindWithoutComparatorNeedsEveryByteEqual)
{
    Fill({100, 105});
    int key = 105;
    EXPECT_EQ(mList.Find(&key, nullptr), mList.GetTail());
    // Catches a comparison that stops after the first bytes of the element.
    key = 105 + (1 << 24);  // equal low bytes, another high byte
    EXPECT_EQ(mList.Find(&key, nullptr), nullptr);
    key = 104;
    EXPECT_EQ(mList.Find(&key, nullptr), nullptr);
    cIntComparator byTens;  // 104 is in the tens group of both: the first matches
    EXPECT_EQ(mList.Find(&key, &byTens), mList.GetHead());
}

TEST_F(SListTest, ListOperationsKeepSourceOrder)
{
    Fill({1, 4});
    // A second list on the same allocator. It is destroyed at the end of the test body, before
    // TearDown counts, so its destructor has to give its blocks back.
    SList source;
    source.SetAllocator(&mAllocator);
    source.SetElementSize(sizeof(int));
    for (int value : {2, 3})
        ASSERT_EQ(source.Append(&value, nullptr), 0);
    // The source is copied, not emptied, so it can be used three times. From 1 4 the steps give 1
    // 2 3 4, then 1 2 3 4 2 3, then 2 3 1 2 3 4 2 3.
    ASSERT_EQ(mList.InsertListAfter(&source, mList.GetHead(), nullptr), 0);
    ASSERT_EQ(mList.AppendList(&source, nullptr), 0);
    ASSERT_EQ(mList.PrependList(&source, nullptr), 0);
    EXPECT_EQ(Values(), (std::vector<int>{2, 3, 1, 2, 3, 4, 2, 3}));
    ASSERT_EQ(mList.Reverse(), 0);
    EXPECT_EQ(Values(), (std::vector<int>{3, 2, 4, 3, 2, 1, 3, 2}));
    // A node that belongs to no list cannot serve as a position; the call fails and the count
    // stays at 8.
    SNode outside;
    EXPECT_EQ(mList.InsertListBefore(&source, &outside, nullptr), -1);
    EXPECT_EQ(mList.GetCount(), 8u);
}

} // namespace
