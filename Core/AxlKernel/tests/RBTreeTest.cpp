/*
 * Checks the red-black tree routines through a small wrapper that compares the keys itself and
 * leaves linking and rebalancing to RBTreeInsert and RBTreeErase. The anchor ties it together: its
 * parent link is the root, its left and right links are the smallest and largest nodes, and it
 * doubles as the end of a walk. Tests change the tree, then compare Validate and the walks with
 * known keys or with a std::multiset.
 */
#include "Core/AxlKernel/memory/RBTree.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace zostl;

struct IntNode : RBTreeNodeBase
{
    int mKey = 0;
};

// Valid for nodes that came from Insert. The anchor is a bare RBTreeNodeBase with no mKey, so a
// walk must compare with the anchor before it asks for a key.
int Key(const RBTreeNodeBase* n)
{
    return static_cast<const IntNode*>(n)->mKey;
}

// A minimal set of ints over the tree routines.
class IntTree
{
public:
    IntTree() { RBTreeInitAnchor(&mAnchor); }

    // Descends to a free link and hands that parent and side to RBTreeInsert. An equal key goes
    // right, so duplicates are kept. In an empty tree the loop does not run, and the node goes in
    // with the anchor as parent, on the left side.
    RBTreeNodeBase* Insert(int key)
    {
        RBTreeNodeBase* parent = &mAnchor;
        RBTreeNodeBase* cur = mAnchor.mpNodeParent;
        RBTreeSide side = kRBTreeSideLeft;
        while (cur)
        {
            parent = cur;
            side = key < Key(cur) ? kRBTreeSideLeft : kRBTreeSideRight;
            cur = side == kRBTreeSideLeft ? cur->mpNodeLeft : cur->mpNodeRight;
        }
        IntNode& node = mStore.emplace_back();
        node.mKey = key;
        RBTreeInsert(&node, parent, &mAnchor, side);
        return &node;
    }

    // Returns null when the key is absent; among duplicates, the one met first on the way down
    // from the root.
    RBTreeNodeBase* Find(int key)
    {
        RBTreeNodeBase* cur = mAnchor.mpNodeParent;
        while (cur && Key(cur) != key)
            cur = key < Key(cur) ? cur->mpNodeLeft : cur->mpNodeRight;
        return cur;
    }

    std::vector<int> Walk() const
    {
        std::vector<int> keys;
        const RBTreeNodeBase* end = &mAnchor;
        for (const RBTreeNodeBase* n = mAnchor.mpNodeLeft; n != end; n = RBTreeIncrement(n))
            keys.push_back(Key(n));
        return keys;
    }

    std::vector<int> WalkBackward() const
    {
        std::vector<int> keys;
        const RBTreeNodeBase* end = &mAnchor;
        for (const RBTreeNodeBase* n = RBTreeDecrement(end); n != end; n = RBTreeDecrement(n))
        {
            keys.push_back(Key(n));
            // Stopping at the leftmost node keeps the loop from depending on what RBTreeDecrement
            // gives for it.
            if (n == mAnchor.mpNodeLeft)
                break;
        }
        return keys;
    }

    // Checks links, order, colours and the anchor; returns the black height of the tree.
    int Validate() const
    {
        const RBTreeNodeBase* root = mAnchor.mpNodeParent;
        // These checks are EXPECT and not ASSERT because gtest's fatal assertions need a function
        // that returns void.
        EXPECT_EQ(mAnchor.mColour, kRBTreeColourRed);
        if (!root)
        {
            EXPECT_EQ(mAnchor.mpNodeLeft, &mAnchor);
            EXPECT_EQ(mAnchor.mpNodeRight, &mAnchor);
            return 0;
        }
        EXPECT_EQ(root->mColour, kRBTreeColourBlack);
        EXPECT_EQ(root->mpNodeParent, &mAnchor);
        // Both ends are found afresh by following links, so a stale leftmost or rightmost link in
        // the anchor shows up.
        const RBTreeNodeBase* lo = root;
        while (lo->mpNodeLeft)
            lo = lo->mpNodeLeft;
        const RBTreeNodeBase* hi = root;
        while (hi->mpNodeRight)
            hi = hi->mpNodeRight;
        EXPECT_EQ(mAnchor.mpNodeLeft, lo);
        EXPECT_EQ(mAnchor.mpNodeRight, hi);
        return Check(root);
    }

    // The root's parent link, and in an empty tree the anchor's own links, hold this member's
    // address, so an IntTree must stay where it was built.
    RBTreeNodeBase mAnchor;
    // A deque keeps element addresses stable under emplace_back, which the links between nodes
    // need. Erased nodes stay stored here until the IntTree goes.
    std::deque<IntNode> mStore;

private:
    // A null link counts as 1 and each black node adds 1, so a lone black root gives 2.
    static int Check(const RBTreeNodeBase* n)
    {
        if (!n)
            return 1;
        for (const RBTreeNodeBase* child : {n->mpNodeLeft, n->mpNodeRight})
        {
            if (!child)
                continue;
            EXPECT_EQ(child->mpNodeParent, n);
            if (n->mColour == kRBTreeColourRed)
            {
                EXPECT_EQ(child->mColour, kRBTreeColourBlack) << "red node " << Key(n) << " has a red child";
            }
        }
        if (n->mpNodeLeft)
        {
            // Equality is allowed on the left too: Insert sends equal keys right, but a rotation
            // can lift the later one above the earlier.
            EXPECT_LE(Key(n->mpNodeLeft), Key(n));
        }
        if (n->mpNodeRight)
        {
            EXPECT_GE(Key(n->mpNodeRight), Key(n));
        }
        const int left = Check(n->mpNodeLeft);
        const int right = Check(n->mpNodeRight);
        EXPECT_EQ(left, right) << "black heights differ below " << Key(n);
        return left + (n->mColour == kRBTreeColourBlack ? 1 : 0);
    }
};

TEST(RBTree, AscendingInsertsStayBalancedAndWalkInOrder)
{
    IntTree tree;
    for (int k = 1; k <= 7; ++k)
        tree.Insert(k);
    // 1 for the null link plus two black nodes on each path down from the root.
    EXPECT_EQ(tree.Validate(), 3);
    EXPECT_EQ(tree.Walk(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(RBTreeIncrement(tree.mAnchor.mpNodeRight), &tree.mAnchor);
    EXPECT_EQ(RBTreeDecrement(&tree.mAnchor), tree.mAnchor.mpNodeRight);
    EXPECT_EQ(tree.WalkBackward(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

TEST(RBTree, SingleRootIsLeftmostRightmostAndItsSuccessorIsTheAnchor)
{
    IntTree tree;
    RBTreeNodeBase* only = tree.Insert(5);
    EXPECT_EQ(tree.mAnchor.mpNodeParent, only);
    EXPECT_EQ(tree.mAnchor.mpNodeLeft, only);
    EXPECT_EQ(tree.mAnchor.mpNodeRight, only);
    EXPECT_EQ(only->mColour, kRBTreeColourBlack);
    EXPECT_EQ(RBTreeIncrement(only), &tree.mAnchor);
    EXPECT_EQ(RBTreeDecrement(&tree.mAnchor), only);
}

TEST(RBTree, ErasingEndsUpdatesAnchor)
{
    IntTree tree;
    // This order fills the tree level by level, so 1 and 7 are leaves at either end.
    for (int k : {4, 2, 6, 1, 3, 5, 7})
        tree.Insert(k);
    RBTreeErase(tree.Find(1), &tree.mAnchor);
    EXPECT_EQ(Key(tree.mAnchor.mpNodeLeft), 2);
    RBTreeErase(tree.Find(7), &tree.mAnchor);
    EXPECT_EQ(Key(tree.mAnchor.mpNodeRight), 6);
    tree.Validate();
    EXPECT_EQ(tree.Walk(), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST(RBTree, ErasingTheOnlyNodeEmptiesTheTree)
{
    IntTree tree;
    RBTreeErase(tree.Insert(9), &tree.mAnchor);
    EXPECT_EQ(tree.mAnchor.mpNodeParent, nullptr);
    EXPECT_EQ(tree.mAnchor.mpNodeLeft, &tree.mAnchor);
    EXPECT_EQ(tree.mAnchor.mpNodeRight, &tree.mAnchor);
    // Walking the empty tree's anchor stays on it.
    EXPECT_EQ(RBTreeIncrement(&tree.mAnchor), &tree.mAnchor);
    EXPECT_EQ(RBTreeDecrement(&tree.mAnchor), &tree.mAnchor);
    // The tree takes nodes again afterwards.
    tree.Insert(3);
    EXPECT_EQ(tree.Walk(), std::vector<int>{3});
}

TEST(RBTree, RandomInsertsAndErasesMatchAnOrderedSet)
{
    std::mt19937 rng(12345);
    IntTree tree;
    std::multiset<int> model;
    for (int step = 0; step < 600; ++step)
    {
        const int key = int(rng() % 100);
        // About two steps in three insert, so the tree tends to grow between erasures.
        if (model.empty() || rng() % 3 != 0)
        {
            tree.Insert(key);
            model.insert(key);
        }
        else if (RBTreeNodeBase* n = tree.Find(key))
        {
            RBTreeErase(n, &tree.mAnchor);
            // Erasing by iterator drops one copy, as RBTreeErase does; erase(key) would drop all
            // equal keys.
            model.erase(model.find(key));
        }
        tree.Validate();
        // Stops at the first broken step, since later ones would run on a damaged tree.
        if (::testing::Test::HasFailure())
            FAIL() << "after step " << step;
    }
    EXPECT_EQ(tree.Walk(), std::vector<int>(model.begin(), model.end()));
    // Empty it completely, always from the root, which exercises the two-children path.
    while (tree.mAnchor.mpNodeParent)
    {
        RBTreeErase(tree.mAnchor.mpNodeParent, &tree.mAnchor);
        tree.Validate();
        if (::testing::Test::HasFailure())
            FAIL();
    }
    EXPECT_EQ(tree.mAnchor.mpNodeLeft, &tree.mAnchor);
}

} // namespace
