#pragma once
// A rectangle packer over one page: a binary tree of nodes kept in a vector, node 0 covering
// the whole page. Placing walks the tree from node 0: a node too small fails; a node with
// children tries its first child, then its second; a used node fails; a free node of exactly
// the size is taken; otherwise it is split along the side with the larger leftover (the first
// child is the strip of the requested width when less height than width is left over, else
// the strip of the requested height; the second child the rest) and the walk goes on into the
// first child. Releasing frees a node and merges free leaf pairs upwards. Node numbers of
// merged nodes are reused first.

#include <cstddef>
#include <cstdint>
#include <vector>

class cRectanglePacker
{
public:
    struct Node
    {
        int32_t mX0, mY0, mX1, mY1;
        int32_t mParent = -1, mFirst = -1, mSecond = -1;
        bool mUsed = false;
    };

    cRectanglePacker(int32_t width, int32_t height);

    // Clears the tree to one free node 0 covering width x height.
    void Reset(int32_t width, int32_t height);

    // The node of a width x height rectangle, or -1 when it does not fit.
    int32_t Place(int32_t width, int32_t height);
    // Frees a used leaf; false (nothing changes) for anything else.
    bool Release(int32_t node);
    // True when node is a used leaf: a rectangle handed out.
    bool IsPlaced(int32_t node) const;
    const Node& GetNode(int32_t node) const { return mNodes[size_t(node)]; }
    bool IsRootUsed() const { return mNodes[0].mUsed; }

private:
    int32_t Place(int32_t node, int32_t width, int32_t height);
    int32_t NewNode(int32_t parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    bool IsFreeLeaf(int32_t node) const;

    std::vector<Node> mNodes;
    std::vector<int32_t> mFree;
};
