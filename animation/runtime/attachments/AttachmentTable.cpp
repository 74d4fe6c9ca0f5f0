/*
 * Keeps a hash multimap as an array of singly linked chains, with nodes from a pool inside the
 * table or, once that is used up, from the heap. Insert, Erase and Clear move nodes in and out of
 * the chains, and a pool node's next pointer serves either its chain or the free list. First and
 * Next walk the chains bucket by bucket; a rehash changes that order, so an insertion during a
 * walk can skip or repeat entries.
 */
#include "animation/runtime/attachments/AttachmentTable.h"

#include "Core/AxlKernel/memory/ZoSTLAllocator.h"

#include <cstdlib>

AttachmentTable::AttachmentTable()
{
    for (int32_t i = 0; i < kPoolNodes; ++i)
        mPool[i].next = i + 1 < kPoolNodes ? &mPool[i + 1] : nullptr;
    mFree = &mPool[0];
}

AttachmentTable::~AttachmentTable()
{
    Clear();
}

// The fields of the node are left as they were, so the caller must fill key, value and next.
AttachmentTable::Node* AttachmentTable::TakeNode()
{
    if (Node* node = mFree)
    {
        mFree = node->next;
        return node;
    }
    zostl::allocator allocator("ZoSTL");
    void* block = allocator.allocate(sizeof(Node));
    if (!block)
        std::abort(); // out of memory
    ++mHeapNodes;
    return static_cast<Node*>(block);
}

void AttachmentTable::GiveNode(Node* node)
{
    if (IsPoolNode(node))
    {
        node->next = mFree;
        mFree = node;
        return;
    }
    zostl::allocator("ZoSTL").deallocate(node, sizeof(Node));
    --mHeapNodes;
}

AttachmentTable::Node* AttachmentTable::Find(uint32_t key) const
{
    if (mBuckets.empty())
        return nullptr;
    for (Node* node = mBuckets[key % mBuckets.size()]; node; node = node->next)
        if (node->key == key)
            return node;
    return nullptr;
}

void AttachmentTable::Rehash(uint32_t buckets)
{
    std::vector<Node*> old;
    old.swap(mBuckets);
    mBuckets.assign(buckets, nullptr);
    // Runs of equal keys move together and keep their order.
    for (Node* head : old)
    {
        Node* node = head;
        while (node)
        {
            // Moving single nodes to the head of the new bucket would reverse the order of
            // duplicates.
            Node* runEnd = node;
            while (runEnd->next && runEnd->next->key == node->key)
                runEnd = runEnd->next;
            Node* rest = runEnd->next;
            Node*& bucket = mBuckets[node->key % buckets];
            runEnd->next = bucket;
            bucket = node;
            node = rest;
        }
    }
}

AttachmentTable::Node* AttachmentTable::Insert(uint32_t key, CreatureAttachment* value)
{
    const std::pair<bool, uint32_t> rehash =
        mPolicy.GetRehashRequired(mBuckets.empty() ? 1 : uint32_t(mBuckets.size()), uint32_t(mSize), 1);
    // Rehashing comes before the bucket is chosen, since the index depends on the bucket count.
    if (rehash.first)
        Rehash(rehash.second);
    else if (mBuckets.empty())
        Rehash(mPolicy.GetNextBucketCount(1));
    Node* node = TakeNode();
    node->key = key;
    node->value = value;
    Node*& head = mBuckets[key % mBuckets.size()];
    Node* last = nullptr;
    for (Node* at = head; at; at = at->next)
        if (at->key == key)
        {
            last = at;
            while (last->next && last->next->key == key)
                last = last->next;
            break;
        }
    // In a chain 5, 5, 16 of a table with 11 buckets, another 5 goes between the second 5 and 16,
    // while 27 goes to the front.
    if (last)
    {
        node->next = last->next;
        last->next = node;
    }
    else
    {
        node->next = head;
        head = node;
    }
    ++mSize;
    return node;
}

void AttachmentTable::Erase(Node* node)
{
    if (!node || mBuckets.empty())
        return;
    // Walking the links instead of the nodes lets the head and later nodes be unlinked in the same
    // way. The node's key picks the chain, so it must not have changed since the insertion.
    for (Node** link = &mBuckets[node->key % mBuckets.size()]; *link; link = &(*link)->next)
        if (*link == node)
        {
            *link = node->next;
            GiveNode(node);
            --mSize;
            return;
        }
}

AttachmentTable::Node* AttachmentTable::First() const
{
    for (Node* head : mBuckets)
        if (head)
            return head;
    return nullptr;
}

AttachmentTable::Node* AttachmentTable::Next(const Node* node) const
{
    if (node->next)
        return node->next;
    for (size_t bucket = node->key % mBuckets.size() + 1; bucket < mBuckets.size(); ++bucket)
        if (mBuckets[bucket])
            return mBuckets[bucket];
    return nullptr;
}

void AttachmentTable::Clear()
{
    for (Node*& head : mBuckets)
    {
        Node* node = head;
        head = nullptr;
        while (node)
        {
            // Read before GiveNode, which overwrites the pointer or frees the node.
            Node* next = node->next;
            GiveNode(node);
            node = next;
        }
    }
    mSize = 0;
}
