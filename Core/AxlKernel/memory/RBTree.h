#pragma once
// The non-template part of the ordered containers: red-black tree nodes and the four routines
// that walk, insert and erase them.
//
// Every container keeps an anchor laid out like a node: its right field holds the rightmost
// node, its left field the leftmost node and its parent field the root; it is red. An empty
// tree's anchor points to itself in its right and left fields and has a null root. The root's
// parent is the anchor, and the anchor serves as the end position.

#include <cstdint>

namespace zostl {

enum RBTreeColour : uint8_t
{
    kRBTreeColourRed = 0,
    kRBTreeColourBlack = 1,
};

enum RBTreeSide : int
{
    kRBTreeSideLeft = 0,
    kRBTreeSideRight = 1,
};

// Node header; a container's node adds its key and value after it.
struct RBTreeNodeBase
{
    RBTreeNodeBase* mpNodeRight = nullptr;
    RBTreeNodeBase* mpNodeLeft = nullptr;
    RBTreeNodeBase* mpNodeParent = nullptr;
    uint8_t mColour = kRBTreeColourRed;
};

// Makes anchor the anchor of an empty tree.
void RBTreeInitAnchor(RBTreeNodeBase* anchor);

// The in-order successor; the rightmost node yields the anchor. The anchor of an empty tree
// yields itself.
RBTreeNodeBase* RBTreeIncrement(const RBTreeNodeBase* node);

// The in-order predecessor; the anchor yields the rightmost node. The anchor of an empty tree
// yields itself.
RBTreeNodeBase* RBTreeDecrement(const RBTreeNodeBase* node);

// Links node (made red and childless) as the left or right child of parent and rebalances.
// Inserting to the left of the anchor makes node the root of an empty tree.
void RBTreeInsert(RBTreeNodeBase* node, RBTreeNodeBase* parent, RBTreeNodeBase* anchor, RBTreeSide side);

// Unlinks node from the tree of anchor and rebalances. The node's own memory is the caller's.
void RBTreeErase(RBTreeNodeBase* node, RBTreeNodeBase* anchor);

} // namespace zostl
