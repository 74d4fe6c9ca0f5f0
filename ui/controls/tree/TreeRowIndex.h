#pragma once
// cTreeRowIndex: the row offsets of a tree view's sibling lists, so the node under a point is
// found by a binary search per level instead of a walk over every sibling above it; buckets of
// eight rows, each naming the child that holds its first row, narrow the search to the
// children those rows touch. A list's offsets (each child's first row, counted from the
// list's first child) are made from the nodes' row counts the first time the list is searched
// and kept until the next change of the tree's rows (expand, collapse, insert, remove), which
// clears them all; short lists are walked and never indexed. In a list of one-row children
// the row is the child's place, with no search.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Zo::AxlWin {

class TreeNode;

class cTreeRowIndex
{
public:
    // Lists of this many children or more are indexed.
    static constexpr uint32_t kIndexedChildren = 16;
    static constexpr uint32_t kBucketShift = 3;

    // Forgets every list; called whenever a row count in the tree may have changed.
    void Clear()
    {
        mLists.clear();
        mRecent = {};
    }
    // The child of parent whose rows hold the vertical offset y from the top of its first
    // child's row, with rows of height rowHeight (> 0); y becomes the offset from the top of
    // that child's row (an offset above the first row is the first child's). Null when y lies
    // past the last child's rows.
    TreeNode* Find(const TreeNode* parent, float& y, float rowHeight);
    // The same in whole rows: the child of parent holding row (counted from the list's first
    // child), row becoming the row inside that child and rows that child's row count. Null
    // when row lies past the last child's rows.
    TreeNode* FindRow(const TreeNode* parent, uint32_t& row, uint32_t& rows)
    {
        const tList* list = ListOf(parent);
        if (!list)
            return WalkRow(parent, row, rows);
        if (row >= list->mRows)
            return nullptr;
        const size_t i = list->mSingleRows ? row : ChildOf(*list, row);
        const uint32_t start = list->mSingleRows ? row : list->mStarts[i];
        rows = list->mSingleRows ? 1 : list->mStarts[i + 1] - start;
        row -= start;
        return list->mNodes[i];
    }
    // How many lists are indexed now.
    std::size_t IndexedLists() const { return mLists.size(); }

private:
    struct tList
    {
        std::vector<TreeNode*> mNodes;
        // mStarts[i] is the first row of mNodes[i]; one more entry ends the last child.
        std::vector<uint32_t> mStarts;
        // mBuckets[k] is the child holding row k * kBucketRows: a search starts between two.
        std::vector<uint32_t> mBuckets;
        uint32_t mRows = 0; // the rows of all the children
        // Every child one row: the child holding a row is mNodes[row], and the list has
        // neither starts nor buckets.
        bool mSingleRows = false;
    };
    // The index in list of the child holding row (below the list's last start).
    static size_t ChildOf(const tList& list, uint32_t row);
    // The list of parent's children, or null for a short one (walked instead).
    const tList* ListOf(const TreeNode* parent)
    {
        for (const tRecent& recent : mRecent)
            if (recent.mpParent == parent)
                return recent.mpList;
        return FindOrMakeList(parent);
    }
    const tList* FindOrMakeList(const TreeNode* parent);
    static TreeNode* WalkRow(const TreeNode* parent, uint32_t& row, uint32_t& rows);
    const tList* Remember(const TreeNode* parent, const tList* list);

    std::unordered_map<const TreeNode*, tList> mLists;
    // The last lists searched (one lookup walks one list a level), kept to skip the hashing.
    struct tRecent
    {
        const TreeNode* mpParent = nullptr;
        const tList* mpList = nullptr;
    };
    std::array<tRecent, 4> mRecent{};
    uint32_t mNextRecent = 0;
};

} // namespace Zo::AxlWin
