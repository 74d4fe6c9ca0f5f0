/*
 * Keeps registered clients in two independent lists and calls them back one list at a time. Add
 * takes a node from a list's free chain, growing the pool when it is empty, and Run walks the
 * active chain. A callback may remove any client, itself included: its own node stays linked until
 * the callback returns, so Run can still read its successor. Compact gives surplus memory back by
 * moving nodes, which is why a client's mpNode can change while it stays registered.
 */
#include "audio/middleware/core/TimerClient.h"

#include "audio/middleware/core/System.h"

namespace tz::audio::core {

namespace {

constexpr const char* kNodeBlockName = "tz::audio::core::Collection: NodeBlock";

// Overwrites mpNext, so an active node must be unlinked before it comes here.
void PushFree(Collection::List& list, CollectionNode* node)
{
    node->mpClient = nullptr;
    node->mpPrevious = nullptr;
    node->mpNext = list.mpFree;
    list.mpFree = node;
}

bool InBlock(NodeBlock* block, const CollectionNode* node)
{
    return node >= block->Nodes() && node < block->Nodes() + block->mCount;
}

} // namespace

bool Collection::Grow(System& system, List& list, uint32_t nodes)
{
    void* memory = system.Alloc(sizeof(NodeBlock) + nodes * sizeof(CollectionNode), kNodeBlockName, 16);
    if (!memory)
        return false;
    auto* block = static_cast<NodeBlock*>(memory);
    block->mpNext = nullptr;
    block->mCount = nodes;
    if (list.mpBlockTail)
        list.mpBlockTail->mpNext = block;
    else
        list.mpBlockHead = block;
    list.mpBlockTail = block;
    ++list.mBlockCount;
    // Pushing from the last node down leaves node 0 at the head, so nodes are handed out in
    // address order.
    for (uint32_t i = nodes; i-- > 0;)
        PushFree(list, &block->Nodes()[i]);
    list.mCapacity += nodes;
    return true;
}

void Collection::LinkActive(List& list, CollectionNode* node, TimerClient* client)
{
    node->mpClient = client;
    node->mpPrevious = nullptr;
    node->mpNext = list.mpActive;
    if (list.mpActive)
        list.mpActive->mpPrevious = node;
    list.mpActive = node;
    ++list.mActiveCount;
    client->mpNode = node;
}

// Leaves the node's own links untouched; the caller recycles it.
void Collection::UnlinkActive(List& list, CollectionNode* node)
{
    if (node->mpPrevious)
        node->mpPrevious->mpNext = node->mpNext;
    else
        list.mpActive = node->mpNext;
    if (node->mpNext)
        node->mpNext->mpPrevious = node->mpPrevious;
    --list.mActiveCount;
}

int Collection::Add(System& system, TimerClient* client, TimerCallback callback, void* userData, const char* name,
                    uint8_t listIndex, uint8_t flagByte)
{
    // A client still registered in either list is refused, so it never owns two nodes. These
    // refusals return 1, as a failed allocation does.
    if (!client || listIndex > 1 || client->mListIndex != TimerClient::kNotRegistered)
        return 1;
    List& list = mLists[listIndex];
    if (list.mCapacity == 0 && !Grow(system, list, kFirstBlockNodes))
        return 1;
    // With no free node every node is active, so the new block holds twice the capacity plus one:
    // after the first 74 nodes it adds 74 + 1 + 74 = 149, for a capacity of 223.
    if (!list.mpFree && !Grow(system, list, list.mActiveCount + 1 + list.mCapacity))
        return 1;
    CollectionNode* node = list.mpFree;
    list.mpFree = node->mpNext;
    LinkActive(list, node, client);
    client->mCallback = callback;
    client->mpUserData = userData;
    // Only the pointer is kept, so the string must outlive the registration.
    client->mpName = name ? name : "Unknown";
    client->mListIndex = listIndex;
    client->mFlagByte = flagByte;
    client->mFlags = 0;
    return 0;
}

void Collection::Remove(TimerClient* client)
{
    if (!client)
        return;
    if (client == mpRunning) {
        // Recycling the running node now would turn its mpNext into a free-list link and send Run
        // down the wrong chain. The list index is saved because it is reset below.
        mpDeferredNode = client->mpNode;
        mDeferredList = client->mListIndex;
    } else if (client->mListIndex <= 1 && client->mpNode) {
        List& list = mLists[client->mListIndex];
        UnlinkActive(list, client->mpNode);
        PushFree(list, client->mpNode);
    }
    client->mpNode = nullptr;
    client->mFlags = 0;
    client->mListIndex = TimerClient::kNotRegistered;
}

// A client added by a callback goes in at the head, behind the walk, so it is first called on the
// next run.
void Collection::Run(uint8_t listIndex)
{
    List& list = mLists[listIndex];
    CollectionNode* node = list.mpActive;
    while (node) {
        TimerClient* client = node->mpClient;
        mpRunning = client;
        mpDeferredNode = nullptr;
        client->mCallback(client->mpUserData, mBlockDuration);
        mpRunning = nullptr;
        // The next node is read after the call: the callback may have removed other clients.
        CollectionNode* next = node->mpNext;
        // After removing itself the client may no longer exist, so this branch touches the node
        // alone.
        if (mpDeferredNode == node) {
            List& from = mLists[mDeferredList];
            UnlinkActive(from, node);
            PushFree(from, node);
            mpDeferredNode = nullptr;
        } else {
            client->mFlags = 0;
        }
        node = next;
    }
}

void Collection::Compact(System& system)
{
    for (List& list : mLists) {
        NodeBlock* first = list.mpBlockHead;
        // Enough nodes must be free to cover the whole first block; those outside it then suffice
        // for its active clients. With blocks of 74 and 149 nodes, the first goes once at most 149
        // clients are active.
        if (list.mBlockCount < 2 || list.mCapacity - list.mActiveCount < first->mCount)
            continue;
        // Take the first block's free nodes off the free list.
        CollectionNode** link = &list.mpFree;
        while (*link) {
            if (InBlock(first, *link))
                *link = (*link)->mpNext;
            else
                link = &(*link)->mpNext;
        }
        // Move its active clients to free nodes of the other blocks, keeping their places.
        for (CollectionNode* node = list.mpActive; node; node = node->mpNext) {
            if (!InBlock(first, node))
                continue;
            // The spare leaves the free list before the copy overwrites its mpNext. Both
            // neighbours, or the list head, and the client are then pointed at the new address.
            CollectionNode* spare = list.mpFree;
            list.mpFree = spare->mpNext;
            *spare = *node;
            if (spare->mpPrevious)
                spare->mpPrevious->mpNext = spare;
            else
                list.mpActive = spare;
            if (spare->mpNext)
                spare->mpNext->mpPrevious = spare;
            spare->mpClient->mpNode = spare;
            node = spare;
        }
        list.mpBlockHead = first->mpNext;
        if (list.mpBlockTail == first)
            list.mpBlockTail = nullptr;
        --list.mBlockCount;
        list.mCapacity -= first->mCount;
        system.Free(first);
    }
}

void Collection::FreeAll(System& system)
{
    for (List& list : mLists) {
        for (CollectionNode* node = list.mpActive; node; node = node->mpNext)
            if (node->mpClient) {
                // Clients outlive the nodes, so they are marked unregistered; a later Remove finds
                // nothing to unlink and a later Add is accepted.
                node->mpClient->mpNode = nullptr;
                node->mpClient->mListIndex = TimerClient::kNotRegistered;
            }
        for (NodeBlock* block = list.mpBlockHead; block;) {
            NodeBlock* next = block->mpNext;
            system.Free(block);
            block = next;
        }
        list = List{};
    }
}

} // namespace tz::audio::core
