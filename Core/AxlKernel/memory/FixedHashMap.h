#pragma once
// A hash map of 32-bit keys with a fixed bucket array and room for its first N entries inside
// the object; further entries each take a block of the general allocator. The bucket count
// never changes (the map never rehashes: its maximum load factor is as good as unbounded), a new
// entry goes to the front of its bucket's chain, and iteration walks the buckets in order, so
// "map order" is stable for a given set of keys. Entry addresses stay valid until the entry is
// erased or the map cleared.

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

template <typename V, size_t N, uint32_t Buckets>
class tFixedHashMap
{
public:
    using key_type = uint32_t;
    using value_type = std::pair<const uint32_t, V>;

private:
    struct Node
    {
        value_type mValue;
        Node* mpNext;
    };

public:
    template <typename NodeT, typename ValueT>
    class tIterator
    {
    public:
        tIterator() = default;
        tIterator(NodeT* const* buckets, uint32_t bucket, NodeT* node) : mBuckets(buckets), mBucket(bucket), mNode(node) {}
        ValueT& operator*() const { return mNode->mValue; }
        ValueT* operator->() const { return &mNode->mValue; }
        tIterator& operator++()
        {
            mNode = mNode->mpNext;
            while (!mNode && ++mBucket < Buckets)
                mNode = mBuckets[mBucket];
            return *this;
        }
        bool operator==(const tIterator& other) const { return mNode == other.mNode; }
        bool operator!=(const tIterator& other) const { return mNode != other.mNode; }

    private:
        NodeT* const* mBuckets = nullptr;
        uint32_t mBucket = Buckets;
        NodeT* mNode = nullptr;
    };
    using iterator = tIterator<Node, value_type>;
    using const_iterator = tIterator<const Node, const value_type>;

    tFixedHashMap()
    {
        for (size_t i = 0; i + 1 < N; ++i)
            InlineNode(i)->mpNext = InlineNode(i + 1);
        if constexpr (N > 0)
        {
            InlineNode(N - 1)->mpNext = nullptr;
            mpFree = InlineNode(0);
        }
    }
    tFixedHashMap(const tFixedHashMap& other) : tFixedHashMap() { *this = other; }
    tFixedHashMap& operator=(const tFixedHashMap& other)
    {
        if (this != &other)
        {
            clear();
            for (const value_type& item : other)
                (*this)[item.first] = item.second;
        }
        return *this;
    }
    ~tFixedHashMap() { clear(); }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    static constexpr uint32_t bucket_count() { return Buckets; }

    iterator begin() { return iterator(mBuckets, FirstBucket(), mBuckets[FirstBucket() % Buckets]); }
    iterator end() { return iterator(); }
    const_iterator begin() const
    {
        return const_iterator(ConstBuckets(), FirstBucket(), FirstBucket() < Buckets ? mBuckets[FirstBucket()] : nullptr);
    }
    const_iterator end() const { return const_iterator(); }

    iterator find(uint32_t key)
    {
        const uint32_t bucket = key % Buckets;
        for (Node* node = mBuckets[bucket]; node; node = node->mpNext)
            if (node->mValue.first == key)
                return iterator(mBuckets, bucket, node);
        return end();
    }
    const_iterator find(uint32_t key) const
    {
        const uint32_t bucket = key % Buckets;
        for (const Node* node = mBuckets[bucket]; node; node = node->mpNext)
            if (node->mValue.first == key)
                return const_iterator(ConstBuckets(), bucket, node);
        return end();
    }
    size_t count(uint32_t key) const { return find(key) == end() ? 0 : 1; }
    // The entry of the key; std::abort for an absent key (callers check with find first).
    const V& at(uint32_t key) const
    {
        const_iterator found = find(key);
        if (found == end())
            std::abort();
        return found->second;
    }
    // The entry of the key, a default-made one added when it is absent.
    V& operator[](uint32_t key)
    {
        iterator found = find(key);
        if (found != end())
            return found->second;
        Node* node = TakeNode();
        new (&node->mValue) value_type(key, V());
        Node*& head = mBuckets[key % Buckets];
        node->mpNext = head;
        head = node;
        ++mSize;
        return node->mValue.second;
    }
    void clear()
    {
        for (uint32_t bucket = 0; bucket < Buckets; ++bucket)
        {
            Node* node = mBuckets[bucket];
            mBuckets[bucket] = nullptr;
            while (node)
            {
                Node* next = node->mpNext;
                node->mValue.~value_type();
                GiveNode(node);
                node = next;
            }
        }
        mSize = 0;
    }

private:
    Node* InlineNode(size_t i) { return reinterpret_cast<Node*>(mInline + i * sizeof(Node)); }
    bool IsInlineNode(const Node* node) const
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(node);
        return p >= mInline && p < mInline + sizeof(mInline);
    }
    Node* TakeNode()
    {
        if (Node* node = mpFree)
        {
            mpFree = node->mpNext;
            return node;
        }
        void* block = Zo::GetGlobalAllocator()->MallocAligned(sizeof(Node), alignof(Node) < 16 ? 16 : alignof(Node), 0);
        if (!block)
            std::abort(); // out of memory
        return static_cast<Node*>(block);
    }
    void GiveNode(Node* node)
    {
        if (IsInlineNode(node))
        {
            node->mpNext = mpFree;
            mpFree = node;
        }
        else
            Zo::GetGlobalAllocator()->Free(node);
    }
    uint32_t FirstBucket() const
    {
        uint32_t bucket = 0;
        while (bucket < Buckets && !mBuckets[bucket])
            ++bucket;
        return bucket;
    }
    const Node* const* ConstBuckets() const { return mBuckets; }

    Node* mBuckets[Buckets] = {};
    alignas(Node) unsigned char mInline[N * sizeof(Node)];
    Node* mpFree = nullptr;
    size_t mSize = 0;
};
