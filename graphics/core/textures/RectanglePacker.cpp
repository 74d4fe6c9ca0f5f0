/*
 * Divides one page into rectangles and hands out node numbers for them. The constructor resets the
 * tree, so node 0 exists before the first Place, which relies on it. Place takes the nodes for its
 * splits from NewNode, and Release feeds merged children to the free list that NewNode draws on. A
 * number is valid until its node is released or the page is reset.
 */
#include "graphics/core/textures/RectanglePacker.h"

cRectanglePacker::cRectanglePacker(int32_t width, int32_t height)
{
    mNodes.reserve(16);
    mFree.reserve(16);
    Reset(width, height);
}

void cRectanglePacker::Reset(int32_t width, int32_t height)
{
    mNodes.clear();
    mFree.clear();
    mNodes.push_back(Node{0, 0, width, height});
}

int32_t cRectanglePacker::NewNode(int32_t parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Built whole before it is stored, so a reused slot loses its old parent, children and used
    // flag.
    Node node{x0, y0, x1, y1};
    node.mParent = parent;
    if (!mFree.empty())
    {
        const int32_t n = mFree.back();
        mFree.pop_back();
        mNodes[size_t(n)] = node;
        return n;
    }
    mNodes.push_back(node);
    return int32_t(mNodes.size() - 1);
}

int32_t cRectanglePacker::Place(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return -1;
    return Place(0, width, height);
}

int32_t cRectanglePacker::Place(int32_t n, int32_t width, int32_t height)
{
    for (;;)
    {
        // A copy, since NewNode may reallocate mNodes during the split.
        const Node node = mNodes[size_t(n)];
        const int32_t w = node.mX1 - node.mX0, h = node.mY1 - node.mY0;
        if (w < width || h < height)
            return -1;
        if (node.mFirst >= 0)
        {
            const int32_t found = Place(node.mFirst, width, height);
            return found >= 0 ? found : Place(node.mSecond, width, height);
        }
        if (node.mUsed)
            return -1;
        if (w == width && h == height)
        {
            mNodes[size_t(n)].mUsed = true;
            return n;
        }
        int32_t first, second;
        // On a 128x64 page, 32x32 leaves 32 in height and 96 in width, so the first child is the
        // 32x64 column. There 32 is not less than 0, so the second split cuts off the top 32x32.
        if (h - height < w - width)
        {
            first = NewNode(n, node.mX0, node.mY0, node.mX0 + width, node.mY1);
            second = NewNode(n, node.mX0 + width, node.mY0, node.mX1, node.mY1);
        }
        else
        {
            first = NewNode(n, node.mX0, node.mY0, node.mX1, node.mY0 + height);
            second = NewNode(n, node.mX0, node.mY0 + height, node.mX1, node.mY1);
        }
        mNodes[size_t(n)].mFirst = first;
        mNodes[size_t(n)].mSecond = second;
        n = first;
    }
}

bool cRectanglePacker::IsPlaced(int32_t node) const
{
    if (node < 0 || size_t(node) >= mNodes.size())
        return false;
    const Node& n = mNodes[size_t(node)];
    return n.mUsed && n.mFirst < 0;
}

bool cRectanglePacker::IsFreeLeaf(int32_t node) const
{
    const Node& n = mNodes[size_t(node)];
    return !n.mUsed && n.mFirst < 0;
}

bool cRectanglePacker::Release(int32_t node)
{
    if (!IsPlaced(node))
        return false;
    mNodes[size_t(node)].mUsed = false;
    int32_t parent = mNodes[size_t(node)].mParent;
    while (parent >= 0)
    {
        // The reference stays valid through the loop body, because only mFree grows here and
        // mNodes does not.
        Node& p = mNodes[size_t(parent)];
        if (!IsFreeLeaf(p.mFirst) || !IsFreeLeaf(p.mSecond))
            break;
        mFree.push_back(p.mFirst);
        mFree.push_back(p.mSecond);
        mNodes[size_t(p.mFirst)].mParent = -2; // on the free list
        mNodes[size_t(p.mSecond)].mParent = -2;
        p.mFirst = p.mSecond = -1;
        parent = p.mParent;
    }
    return true;
}
