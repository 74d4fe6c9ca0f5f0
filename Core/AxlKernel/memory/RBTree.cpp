#include "Core/AxlKernel/memory/RBTree.h"

namespace zostl {

namespace {

using Node = RBTreeNodeBase;

inline bool IsRed(const Node* n)
{
    return n && n->mColour == kRBTreeColourRed;
}

inline Node* Minimum(Node* n)
{
    while (n->mpNodeLeft)
        n = n->mpNodeLeft;
    return n;
}

inline Node* Maximum(Node* n)
{
    while (n->mpNodeRight)
        n = n->mpNodeRight;
    return n;
}

// Puts replacement where child hangs below its parent (or as the root).
inline void ReplaceChild(Node* child, Node* replacement, Node* anchor)
{
    Node* parent = child->mpNodeParent;
    if (parent == anchor)
        anchor->mpNodeParent = replacement;
    else if (parent->mpNodeLeft == child)
        parent->mpNodeLeft = replacement;
    else
        parent->mpNodeRight = replacement;
}

// Left rotation: x's right child y takes x's place, x becomes y's left child and y's old
// left subtree becomes x's right subtree. RotateRight is the mirror image.
void RotateLeft(Node* x, Node* anchor)
{
    Node* y = x->mpNodeRight;
    x->mpNodeRight = y->mpNodeLeft;
    if (y->mpNodeLeft)
        y->mpNodeLeft->mpNodeParent = x;
    ReplaceChild(x, y, anchor);
    y->mpNodeParent = x->mpNodeParent;
    y->mpNodeLeft = x;
    x->mpNodeParent = y;
}

void RotateRight(Node* x, Node* anchor)
{
    Node* y = x->mpNodeLeft;
    x->mpNodeLeft = y->mpNodeRight;
    if (y->mpNodeRight)
        y->mpNodeRight->mpNodeParent = x;
    ReplaceChild(x, y, anchor);
    y->mpNodeParent = x->mpNodeParent;
    y->mpNodeRight = x;
    x->mpNodeParent = y;
}

} // namespace

void RBTreeInitAnchor(RBTreeNodeBase* anchor)
{
    anchor->mpNodeRight = anchor;
    anchor->mpNodeLeft = anchor;
    anchor->mpNodeParent = nullptr;
    anchor->mColour = kRBTreeColourRed;
}

RBTreeNodeBase* RBTreeIncrement(const RBTreeNodeBase* node)
{
    Node* x = const_cast<Node*>(node);
    if (!x->mpNodeParent) // only the anchor of an empty tree has no parent
        return x;
    if (x->mpNodeRight)
        return Minimum(x->mpNodeRight);

    Node* up = x->mpNodeParent;
    while (x == up->mpNodeRight)
    {
        x = up;
        up = up->mpNodeParent;
    }
    // Climbing from the rightmost node passes the root and the anchor (whose right field is
    // the rightmost node) and stops with x at the anchor: the anchor is the successor then.
    return x->mpNodeRight == up ? x : up;
}

RBTreeNodeBase* RBTreeDecrement(const RBTreeNodeBase* node)
{
    Node* x = const_cast<Node*>(node);
    if (!x->mpNodeParent)
        return x;
    // The anchor: red, and its parent (the root) has it as parent. The root itself is black.
    if (x->mColour == kRBTreeColourRed && x->mpNodeParent->mpNodeParent == x)
        return x->mpNodeRight;
    if (x->mpNodeLeft)
        return Maximum(x->mpNodeLeft);

    Node* up = x->mpNodeParent;
    while (x == up->mpNodeLeft)
    {
        x = up;
        up = up->mpNodeParent;
    }
    return up;
}

void RBTreeInsert(RBTreeNodeBase* node, RBTreeNodeBase* parent, RBTreeNodeBase* anchor, RBTreeSide side)
{
    node->mpNodeLeft = nullptr;
    node->mpNodeRight = nullptr;
    node->mpNodeParent = parent;
    node->mColour = kRBTreeColourRed;

    if (side == kRBTreeSideLeft)
    {
        parent->mpNodeLeft = node; // for the anchor this is its leftmost field
        if (parent == anchor)
        {
            anchor->mpNodeParent = node;
            anchor->mpNodeRight = node;
        }
        else if (parent == anchor->mpNodeLeft)
            anchor->mpNodeLeft = node;
    }
    else
    {
        parent->mpNodeRight = node;
        if (parent == anchor->mpNodeRight)
            anchor->mpNodeRight = node;
    }

    // Restore the red-black properties: a red node's parent must be black.
    Node* x = node;
    while (x != anchor->mpNodeParent && IsRed(x->mpNodeParent))
    {
        Node* p = x->mpNodeParent;
        Node* g = p->mpNodeParent; // p is red, so not the root: g is a real node
        if (p == g->mpNodeLeft)
        {
            Node* uncle = g->mpNodeRight;
            if (IsRed(uncle))
            {
                p->mColour = kRBTreeColourBlack;
                uncle->mColour = kRBTreeColourBlack;
                g->mColour = kRBTreeColourRed;
                x = g;
                continue;
            }
            if (x == p->mpNodeRight)
            {
                RotateLeft(p, anchor);
                x = p;
                p = x->mpNodeParent;
            }
            p->mColour = kRBTreeColourBlack;
            g->mColour = kRBTreeColourRed;
            RotateRight(g, anchor);
        }
        else
        {
            Node* uncle = g->mpNodeLeft;
            if (IsRed(uncle))
            {
                p->mColour = kRBTreeColourBlack;
                uncle->mColour = kRBTreeColourBlack;
                g->mColour = kRBTreeColourRed;
                x = g;
                continue;
            }
            if (x == p->mpNodeLeft)
            {
                RotateRight(p, anchor);
                x = p;
                p = x->mpNodeParent;
            }
            p->mColour = kRBTreeColourBlack;
            g->mColour = kRBTreeColourRed;
            RotateLeft(g, anchor);
        }
    }
    anchor->mpNodeParent->mColour = kRBTreeColourBlack;
}

void RBTreeErase(RBTreeNodeBase* node, RBTreeNodeBase* anchor)
{
    Node* z = node;
    Node* x = nullptr;       // the node that moves into the removed position (may be null)
    Node* xParent = nullptr; // its parent, kept because x may be null
    uint8_t removedColour = z->mColour;

    if (z->mpNodeLeft && z->mpNodeRight)
    {
        // Two children: the successor y takes z's place and colour; the fix-up concerns y's
        // old position.
        Node* y = Minimum(z->mpNodeRight);
        removedColour = y->mColour;
        x = y->mpNodeRight;
        if (y->mpNodeParent == z)
            xParent = y;
        else
        {
            xParent = y->mpNodeParent;
            if (x)
                x->mpNodeParent = xParent;
            xParent->mpNodeLeft = x;
            y->mpNodeRight = z->mpNodeRight;
            y->mpNodeRight->mpNodeParent = y;
        }
        y->mpNodeLeft = z->mpNodeLeft;
        y->mpNodeLeft->mpNodeParent = y;
        ReplaceChild(z, y, anchor);
        y->mpNodeParent = z->mpNodeParent;
        y->mColour = z->mColour;
        // z had two children, so it was neither leftmost nor rightmost.
    }
    else
    {
        x = z->mpNodeLeft ? z->mpNodeLeft : z->mpNodeRight;
        xParent = z->mpNodeParent;
        if (x)
            x->mpNodeParent = xParent;
        ReplaceChild(z, x, anchor);

        if (anchor->mpNodeLeft == z) // leftmost has no left child, so x is its right child
            anchor->mpNodeLeft = x ? Minimum(x) : xParent; // the anchor when the tree empties
        if (anchor->mpNodeRight == z)
            anchor->mpNodeRight = x ? Maximum(x) : xParent;
    }

    if (removedColour == kRBTreeColourBlack)
    {
        // x carries an extra black; push it up or resolve it by rotations.
        while (x != anchor->mpNodeParent && !IsRed(x))
        {
            if (x == xParent->mpNodeLeft)
            {
                Node* w = xParent->mpNodeRight; // the sibling exists: x's side lacks a black
                if (IsRed(w))
                {
                    w->mColour = kRBTreeColourBlack;
                    xParent->mColour = kRBTreeColourRed;
                    RotateLeft(xParent, anchor);
                    w = xParent->mpNodeRight;
                }
                if (!IsRed(w->mpNodeLeft) && !IsRed(w->mpNodeRight))
                {
                    w->mColour = kRBTreeColourRed;
                    x = xParent;
                    xParent = xParent->mpNodeParent;
                    continue;
                }
                if (!IsRed(w->mpNodeRight))
                {
                    w->mpNodeLeft->mColour = kRBTreeColourBlack;
                    w->mColour = kRBTreeColourRed;
                    RotateRight(w, anchor);
                    w = xParent->mpNodeRight;
                }
                w->mColour = xParent->mColour;
                xParent->mColour = kRBTreeColourBlack;
                w->mpNodeRight->mColour = kRBTreeColourBlack;
                RotateLeft(xParent, anchor);
                x = anchor->mpNodeParent;
            }
            else
            {
                Node* w = xParent->mpNodeLeft;
                if (IsRed(w))
                {
                    w->mColour = kRBTreeColourBlack;
                    xParent->mColour = kRBTreeColourRed;
                    RotateRight(xParent, anchor);
                    w = xParent->mpNodeLeft;
                }
                if (!IsRed(w->mpNodeLeft) && !IsRed(w->mpNodeRight))
                {
                    w->mColour = kRBTreeColourRed;
                    x = xParent;
                    xParent = xParent->mpNodeParent;
                    continue;
                }
                if (!IsRed(w->mpNodeLeft))
                {
                    w->mpNodeRight->mColour = kRBTreeColourBlack;
                    w->mColour = kRBTreeColourRed;
                    RotateLeft(w, anchor);
                    w = xParent->mpNodeLeft;
                }
                w->mColour = xParent->mColour;
                xParent->mColour = kRBTreeColourBlack;
                w->mpNodeLeft->mColour = kRBTreeColourBlack;
                RotateRight(xParent, anchor);
                x = anchor->mpNodeParent;
            }
        }
        if (x)
            x->mColour = kRBTreeColourBlack;
    }

    z->mpNodeLeft = z->mpNodeRight = z->mpNodeParent = nullptr;
}

} // namespace zostl
