#pragma once
// A table of definition records keyed by a 32-bit id: the first N records live inside the
// table, further ones on the heap; records never move and stay until the table is cleared.
// Iteration follows the order of insertion.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace OV {

template <class T, size_t N>
class tDefinitionTable
{
public:
    struct Node
    {
        uint32_t mId = 0;
        std::string mName; // the full registered name
        T mRecord{};
    };

    Node* Find(uint32_t id)
    {
        const auto it = mIndex.find(id);
        return it == mIndex.end() ? nullptr : it->second;
    }
    // The node of id, inserting a zero-filled one (created set) when absent.
    Node& GetOrCreate(uint32_t id, bool* created)
    {
        if (Node* node = Find(id))
        {
            *created = false;
            return *node;
        }
        Node* node;
        if (mInlineUsed < N)
            node = &mInline[mInlineUsed++];
        else
            node = mHeap.emplace_back(std::make_unique<Node>()).get();
        *node = Node{};
        node->mId = id;
        mIndex.emplace(id, node);
        mOrder.push_back(node);
        *created = true;
        return *node;
    }
    bool IsInline(const Node* node) const { return node >= mInline.data() && node < mInline.data() + N; }
    const std::vector<Node*>& Nodes() const { return mOrder; }
    size_t Size() const { return mOrder.size(); }
    void Clear()
    {
        mIndex.clear();
        mOrder.clear();
        mHeap.clear();
        mInlineUsed = 0;
    }

private:
    std::array<Node, N> mInline{};
    size_t mInlineUsed = 0;
    std::vector<std::unique_ptr<Node>> mHeap;
    std::unordered_map<uint32_t, Node*> mIndex;
    std::vector<Node*> mOrder;
};

} // namespace OV
