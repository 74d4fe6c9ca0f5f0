#include "ui/controls/tree/TreeRowIndex.h"

#include <cstddef>

#include "ui/controls/tree/TreeNode.h"

namespace Zo::AxlWin {

const cTreeRowIndex::tList* cTreeRowIndex::Remember(const TreeNode* parent, const tList* list)
{
    mRecent[mNextRecent++ % mRecent.size()] = {parent, list};
    return list;
}

const cTreeRowIndex::tList* cTreeRowIndex::FindOrMakeList(const TreeNode* parent)
{
    if (auto found = mLists.find(parent); found != mLists.end())
        return Remember(parent, &found->second);
    uint32_t count = 0;
    for (const TreeNode* c = parent->FirstChild(); c && count < kIndexedChildren; c = c->NextSibling())
        ++count;
    if (count < kIndexedChildren)
        return Remember(parent, nullptr);
    tList& list = mLists[parent];
    uint32_t row = 0;
    list.mSingleRows = true;
    for (TreeNode* c = parent->FirstChild(); c; c = c->NextSibling())
    {
        list.mNodes.push_back(c);
        row += c->GetRowCount();
        list.mSingleRows = list.mSingleRows && c->GetRowCount() == 1;
    }
    list.mRows = row;
    if (list.mSingleRows)
        return Remember(parent, &list); // no starts or buckets: a child's start is its place
    list.mStarts.reserve(list.mNodes.size() + 1);
    row = 0;
    for (const TreeNode* c : list.mNodes)
    {
        list.mStarts.push_back(row);
        row += c->GetRowCount();
    }
    list.mStarts.push_back(row);
    list.mBuckets.reserve((row >> kBucketShift) + 1);
    uint32_t child = 0;
    for (uint32_t first = 0; first < row; first += 1u << kBucketShift)
    {
        while (list.mStarts[child + 1] <= first)
            ++child;
        list.mBuckets.push_back(child);
    }
    return Remember(parent, &list);
}

size_t cTreeRowIndex::ChildOf(const tList& list, uint32_t row)
{
    if (list.mSingleRows)
        return row;
    // The child holding the row is the last whose start is not past it (the starts rise
    // strictly), between the children holding the first rows of its bucket and the next.
    // The halving has no branch to guess wrong: points come from anywhere.
    const uint32_t* starts = list.mStarts.data();
    const size_t bucket = row >> kBucketShift;
    size_t base = list.mBuckets[bucket];
    size_t n = (bucket + 1 < list.mBuckets.size() ? list.mBuckets[bucket + 1] : list.mStarts.size() - 2) - base + 1;
    while (n > 1)
    {
        const size_t half = n / 2;
        base = starts[base + half] <= row ? base + half : base;
        n -= half;
    }
    return base;
}

TreeNode* cTreeRowIndex::Find(const TreeNode* parent, float& y, float rowHeight)
{
    if (const tList* list = ListOf(parent))
    {
        // The last start ends the last child: an offset there or beyond is past the list.
        if (float(list->mRows) * rowHeight <= y)
            return nullptr;
        // The row holding y, with the division's rounding undone against the products the
        // walk compares; an offset above the first row is the first child's.
        uint32_t row = 0;
        if (y > 0.0f)
        {
            row = uint32_t(y / rowHeight);
            if (row > 0 && float(row) * rowHeight > y)
                --row;
            else if (float(row + 1) * rowHeight <= y)
                ++row;
        }
        const size_t i = ChildOf(*list, row);
        y -= float(list->mSingleRows ? uint32_t(i) : list->mStarts[i]) * rowHeight;
        return list->mNodes[i];
    }
    for (TreeNode* c = parent->FirstChild(); c; c = c->NextSibling())
    {
        const float block = float(c->GetRowCount()) * rowHeight;
        if (y < block)
            return c;
        y -= block;
    }
    return nullptr;
}

TreeNode* cTreeRowIndex::WalkRow(const TreeNode* parent, uint32_t& row, uint32_t& rows)
{
    for (TreeNode* c = parent->FirstChild(); c; c = c->NextSibling())
    {
        if (row < c->GetRowCount())
        {
            rows = c->GetRowCount();
            return c;
        }
        row -= c->GetRowCount();
    }
    return nullptr;
}

} // namespace Zo::AxlWin
