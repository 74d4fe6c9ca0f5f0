#pragma once
// A rectangle packer over a binary tree of nodes: Insert splits a free node across the
// dimension with more room left and takes its first child; Free releases a leaf and merges
// pairs of free leaf children back into their parent, up the tree.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::Graphics {

class RectPacker
{
public:
    struct Node
    {
        int32_t x0, y0, x1, y1; // x1 and y1 exclusive
        int32_t parent, first, second; // -1: none
        bool used;
    };

    RectPacker();
    // Clears the tree to one free root covering width x height.
    void Reset(int32_t width, int32_t height);
    // The index of the node that now holds a w x h rectangle, or -1 when none fits.
    int32_t Insert(int32_t width, int32_t height);
    // Frees a used leaf; any other index is ignored.
    void Free(int32_t index);

    const std::vector<Node>& Nodes() const { return mNodes; }

private:
    int32_t InsertAt(int32_t node, int32_t width, int32_t height);
    int32_t TakeNode();

    std::vector<Node> mNodes;
    std::vector<int32_t> mFree;
};

} // namespace OV::Graphics
