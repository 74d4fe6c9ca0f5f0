/*
 * Keeps sibling nodes in a circular doubly linked list under their parent and recycles node memory
 * through one shared pool. A node is taken from the free list first, then from the unused part of
 * the newest block, and a new block is allocated only when both are empty. Freed nodes go back to
 * the free list, and blocks are released only when the pool is destroyed.
 */
#include "simulator/assets/ParseTree.h"

#include <cstring>
#include <new>
#include <vector>

namespace OV {
namespace {

constexpr uint32_t kFirstBlockCount = 16384;

struct ParseTreeGlobals
{
    std::vector<void*> mBlocks;
    uint32_t mNextBlockCount = kFirstBlockCount;
    // Only destroyed nodes are on this list, because the link overwrites the start of the node
    // object.
    void* mFree = nullptr;      // free list, linked through each node's first word
    uint8_t* mFresh = nullptr;  // the part of the newest block not handed out yet
    uint32_t mFreshLeft = 0;
    uint32_t mLive = 0;
};

ParseTreeGlobals* gTrees = nullptr;

ParseTreeGlobals& Trees()
{
    if (!gTrees)
        CreateParseTreeGlobals();
    return *gTrees;
}

} // namespace

// The last child's mNext wraps to the first child, so reaching the first child again marks the
// end. A node without a parent has no sibling to report.
cParseTreeNode* cParseTreeNode::NextSibling() const
{
    return mParent && mNext != mParent->mFirstChild ? mNext : nullptr;
}

void cParseTreeNode::AppendChild(cParseTreeNode* child)
{
    child->mParent = this;
    if (!mFirstChild)
    {
        mFirstChild = child;
        child->mNext = child->mPrev = child;
        return;
    }
    // The first child's mPrev is the last child, which makes appending constant time without a
    // tail pointer.
    cParseTreeNode* last = mFirstChild->mPrev;
    child->mPrev = last;
    child->mNext = mFirstChild;
    last->mNext = child;
    mFirstChild->mPrev = child;
}

void cParseTreeNode::UnlinkChild(cParseTreeNode* child)
{
    if (child->mParent != this)
        return;
    if (child->mNext == child)
        mFirstChild = nullptr;
    else
    {
        child->mPrev->mNext = child->mNext;
        child->mNext->mPrev = child->mPrev;
        // Removing the first child moves the head on; the ring stays closed either way.
        if (mFirstChild == child)
            mFirstChild = child->mNext;
    }
    child->mNext = child->mPrev = child->mParent = nullptr;
}

uint32_t cParseTreeNode::ChildCount() const
{
    uint32_t n = 0;
    for (cParseTreeNode* c = mFirstChild; c; c = c->NextSibling())
        ++n;
    return n;
}

void CreateParseTreeGlobals()
{
    if (!gTrees)
        gTrees = new ParseTreeGlobals;
}

// Pointers to nodes are dead after this. A later allocation starts a new pool, again with a block
// of 16384 nodes.
void DestroyParseTreeGlobals()
{
    if (!gTrees)
        return;
    for (void* block : gTrees->mBlocks)
        ::operator delete(block);
    delete gTrees;
    gTrees = nullptr;
}

cParseTreeNode* AllocParseTreeNode()
{
    ParseTreeGlobals& t = Trees();
    void* memory;
    if (t.mFree)
    {
        memory = t.mFree;
        std::memcpy(&t.mFree, memory, sizeof(void*));
    }
    else
    {
        if (t.mFreshLeft == 0)
        {
            const uint32_t count = t.mNextBlockCount;
            auto* block = static_cast<uint8_t*>(::operator new(size_t(count) * sizeof(cParseTreeNode)));
            t.mBlocks.push_back(block);
            t.mFresh = block;
            t.mFreshLeft = count;
            // Block sizes run 16384, 32768, 65536 and so on.
            t.mNextBlockCount = count * 2;
        }
        memory = t.mFresh;
        t.mFresh += sizeof(cParseTreeNode);
        --t.mFreshLeft;
    }
    ++t.mLive;
    return new (memory) cParseTreeNode;
}

void FreeParseTree(cParseTreeNode*& node)
{
    if (!node)
        return;
    // Unlinking also nulls mParent, which is what ends the upward walk below at this node.
    if (node->mParent)
        node->mParent->UnlinkChild(node);
    // Iteratively, so that deep trees need no deep stack: free the leftmost leaf first.
    cParseTreeNode* current = node;
    node = nullptr;
    while (current)
    {
        if (cParseTreeNode* child = current->mFirstChild)
        {
            current->UnlinkChild(child);
            child->mParent = current; // walked back up to once it is freed
            current = child;
            continue;
        }
        cParseTreeNode* parent = current->mParent;
        current->~cParseTreeNode();
        ParseTreeGlobals& t = Trees();
        // The destructor has already run, so the node's first word is free to hold the link to the
        // previous list head.
        std::memcpy(static_cast<void*>(current), &t.mFree, sizeof(void*));
        t.mFree = current;
        --t.mLive;
        current = parent;
    }
}

cParseTreeNode* FindChildNode(const cParseTreeNode* node, const char* name)
{
    if (!node || !name)
        return nullptr;
    for (cParseTreeNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (std::strcmp(c->mName.c_str(), name) == 0)
            return c;
    return nullptr;
}

ParseTreePoolStats GetParseTreePoolStats()
{
    ParseTreePoolStats s;
    if (gTrees)
    {
        s.mBlocks = uint32_t(gTrees->mBlocks.size());
        s.mNextBlockCount = gTrees->mNextBlockCount;
        s.mLiveNodes = gTrees->mLive;
    }
    return s;
}

} // namespace OV
