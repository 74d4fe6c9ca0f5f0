#include "ui/controls/tree/TreeRowIndex.h"

#include <algorithm>

#include "ui/controls/tree/TreeNode.h"

namespace Zo::AxlWin {

const cTreeRowIndex::tList* cTreeRowIndex::ListOf(const TreeNode* parent)
{
    if (auto found = mLists.find(parent); found != mLists.end())
        return &found->second;
    uint32_t count = 0;
    for (const TreeNode* c = parent->FirstChild(); c && count < kIndexedChildren; c = c->NextSibling())
        ++count;
    if (count < kIndexedChildren)
        return nullptr;
    tList& list = mLists[parent];
    uint32_t row = 0;
    for (TreeNode* c = parent->FirstChild(); c; c = c->NextSibling())
    {
        list.mNodes.push_back(c);
        list.mStarts.push_back(row);
        row += c->GetRowCount();
    }
    list.mStarts.push_back(row);
    return &list;
}

TreeNode* cTreeRowIndex::Find(const TreeNode* parent, float& y, float rowHeight)
{
    if (const tList* list = ListOf(parent))
    {
        // The first start past y, less one, is the child holding y.
        const auto past = std::upper_bound(list->mStarts.begin(), list->mStarts.end(), y,
                                           [rowHeight](float v, uint32_t start) { return v < float(start) * rowHeight; });
        if (past == list->mStarts.end())
            return nullptr;
        // An offset above the first row is the first child's, as the walk below finds.
        const size_t i = past == list->mStarts.begin() ? 0 : size_t(past - list->mStarts.begin()) - 1;
        y -= float(list->mStarts[i]) * rowHeight;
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

} // namespace Zo::AxlWin
