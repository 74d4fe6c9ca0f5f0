#pragma once
// Parse trees of XML asset data: pooled nodes, each with a name, a value text and an ordered
// list of children. Nodes come from one process-wide pool whose blocks double in size (16384
// nodes first), handed out from a free list or the newest block. Main thread only.

#include "simulator/assets/RefString.h"

#include <cstddef>
#include <cstdint>

namespace OV {

class cParseTreeNode
{
public:
    // The children in order; the next of the last child is null.
    cParseTreeNode* FirstChild() const { return mFirstChild; }
    cParseTreeNode* NextSibling() const;
    // Appends a node that is in no list.
    void AppendChild(cParseTreeNode* child);
    // Takes a child out of this node's list.
    void UnlinkChild(cParseTreeNode* child);
    uint32_t ChildCount() const;

    cRefString mName;
    cRefString mValue;

private:
    friend cParseTreeNode* AllocParseTreeNode();
    friend void FreeParseTree(cParseTreeNode*& node);

    cParseTreeNode* mNext = nullptr;  // circular sibling links
    cParseTreeNode* mPrev = nullptr;
    cParseTreeNode* mParent = nullptr;
    cParseTreeNode* mFirstChild = nullptr;
};

// Creates the pool (a pool that exists is kept); destroying it releases every block.
void CreateParseTreeGlobals();
void DestroyParseTreeGlobals();

// A constructed, empty node; made over a new pool when none exists.
cParseTreeNode* AllocParseTreeNode();
// Returns the node and all its descendants to the pool (a child is first taken out of its
// parent's list) and clears the pointer.
void FreeParseTree(cParseTreeNode*& node);
// The first child whose name equals name exactly (case counts); null when none.
cParseTreeNode* FindChildNode(const cParseTreeNode* node, const char* name);

struct ParseTreePoolStats
{
    uint32_t mBlocks = 0;         // blocks allocated
    uint32_t mNextBlockCount = 0; // nodes of the next block to allocate
    uint32_t mLiveNodes = 0;      // nodes handed out and not freed
};
ParseTreePoolStats GetParseTreePoolStats();

} // namespace OV
