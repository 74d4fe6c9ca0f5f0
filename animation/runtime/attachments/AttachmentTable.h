#pragma once
// The attachment table of a creature body: a hash multimap from a 32-bit key to attachment
// entries. Bucket = key modulo the bucket count (a prime of the containers' rehash policy,
// maximum load factor 10000, growth 2); equal keys stay next to each other, a new duplicate
// going after the last node of its key and a new key to the head of its bucket. Nodes come from
// a fixed pool of 192 inside the table and, when it runs out, from the general allocator
// ("ZoSTL"). Node addresses stay valid until the node is erased.

#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <cstdint>
#include <vector>

struct CreatureAttachment;

class AttachmentTable
{
public:
    static constexpr int32_t kPoolNodes = 192;

    struct Node
    {
        uint32_t key;
        CreatureAttachment* value;
        Node* next;
    };

    AttachmentTable();
    ~AttachmentTable();
    AttachmentTable(const AttachmentTable&) = delete;
    AttachmentTable& operator=(const AttachmentTable&) = delete;

    size_t Size() const { return mSize; }
    uint32_t BucketCount() const { return uint32_t(mBuckets.size()); }
    // The first node of the key, or null.
    Node* Find(uint32_t key) const;
    // Inserts after the last node of the key, else at the head of its bucket (rehashing first
    // when the policy asks).
    Node* Insert(uint32_t key, CreatureAttachment* value);
    // Unlinks the node and returns it to where it came from.
    void Erase(Node* node);
    // The first node of the table (bucket order), the node after one, or null.
    Node* First() const;
    Node* Next(const Node* node) const;
    // Erases every node (the entries are the caller's).
    void Clear();
    // Nodes currently taken from the general allocator.
    int32_t HeapNodes() const { return mHeapNodes; }

private:
    Node* TakeNode();
    void GiveNode(Node* node);
    bool IsPoolNode(const Node* node) const { return node >= mPool && node < mPool + kPoolNodes; }
    void Rehash(uint32_t buckets);

    std::vector<Node*> mBuckets;
    zostl::RehashPolicy mPolicy{10000.0f, 2.0f};
    size_t mSize = 0;
    int32_t mHeapNodes = 0;
    Node* mFree = nullptr;
    Node mPool[kPoolNodes];
};
