/*
 * Hands out rectangles of one area as node indices, which are also what Free takes back. Reset has
 * to run first, because Insert refuses while there is no root. InsertAt searches and splits,
 * TakeNode supplies the nodes for a split, and Free puts merged children on the list that TakeNode
 * uses up before the vector grows.
 */
#include "graphics/core/textures/RectPacker.h"

namespace OV::Graphics {

RectPacker::RectPacker()
{
    mNodes.reserve(16);
    mFree.reserve(16);
}

void RectPacker::Reset(int32_t width, int32_t height)
{
    mNodes.clear();
    mFree.clear();
    mNodes.push_back({0, 0, width, height, -1, -1, -1, false});
}

int32_t RectPacker::TakeNode()
{
    // A reused node still has its old contents, so the caller must overwrite every field, as
    // InsertAt does after a split.
    if (!mFree.empty())
    {
        const int32_t index = mFree.back();
        mFree.pop_back();
        return index;
    }
    mNodes.push_back({});
    return int32_t(mNodes.size() - 1);
}

int32_t RectPacker::Insert(int32_t width, int32_t height)
{
    if (mNodes.empty() || width < 0 || height < 0)
        return -1;
    return InsertAt(0, width, height);
}

int32_t RectPacker::InsertAt(int32_t index, int32_t width, int32_t height)
{
    for (;;)
    {
        // Taken by value because TakeNode can grow mNodes, which would leave a reference dangling.
        Node node = mNodes[size_t(index)];
        const int32_t nodeWidth = node.x1 - node.x0, nodeHeight = node.y1 - node.y0;
        if (nodeWidth < width || nodeHeight < height)
            return -1;
        if (node.first >= 0)
        {
            const int32_t found = InsertAt(node.first, width, height);
            return found >= 0 ? found : InsertAt(node.second, width, height);
        }
        if (node.used)
            return -1;
        if (nodeWidth == width && nodeHeight == height)
        {
            mNodes[size_t(index)].used = true;
            return index;
        }
        const int32_t first = TakeNode(), second = TakeNode();
        // In a 100x100 root, 30x20 leaves 80 in height and 70 in width, so the first child is the
        // strip 100x20. There 0 is less than 70, so the next split cuts off 30x20, which fits
        // exactly.
        if (nodeHeight - height < nodeWidth - width)
        {
            mNodes[size_t(first)] = {node.x0, node.y0, node.x0 + width, node.y1, index, -1, -1, false};
            mNodes[size_t(second)] = {node.x0 + width, node.y0, node.x1, node.y1, index, -1, -1, false};
        }
        else
        {
            mNodes[size_t(first)] = {node.x0, node.y0, node.x1, node.y0 + height, index, -1, -1, false};
            mNodes[size_t(second)] = {node.x0, node.y0 + height, node.x1, node.y1, index, -1, -1, false};
        }
        mNodes[size_t(index)].first = first;
        mNodes[size_t(index)].second = second;
        index = first;
    }
}

void RectPacker::Free(int32_t index)
{
    if (index < 0 || size_t(index) >= mNodes.size())
        return;
    Node& node = mNodes[size_t(index)];
    if (!node.used || node.first >= 0)
        return; // not a used leaf
    node.used = false;
    auto freeLeaf = [this](int32_t i) {
        const Node& n = mNodes[size_t(i)];
        return !n.used && n.first < 0;
    };
    // Goes on upwards only while both children are free leaves, so one used or split sibling ends
    // the merging.
    for (int32_t parent = node.parent; parent >= 0; parent = mNodes[size_t(parent)].parent)
    {
        Node& p = mNodes[size_t(parent)];
        if (!freeLeaf(p.first) || !freeLeaf(p.second))
            break;
        mFree.push_back(p.first);
        mFree.push_back(p.second);
        mNodes[size_t(p.first)].parent = -1;
        mNodes[size_t(p.second)].parent = -1;
        p.first = p.second = -1;
    }
}

} // namespace OV::Graphics
