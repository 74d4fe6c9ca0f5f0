#include "web/shared/WeldVertices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct WeldNode
{
    const uint32_t* key; // a vertex in the caller's array
    uint32_t hash;
    uint16_t value; // its new index
    WeldNode* next;
};

// The process-wide weld table: the format and stride of the current call, the nodes of the
// current call and a bucket array that only grows.
struct WeldTable
{
    std::string format;
    uint32_t stride = 0;
    std::vector<uint8_t> floatWords; // per word of a vertex: whether it compares as a float
    std::vector<uint32_t> hashed;    // a vertex's words as they are hashed
    std::vector<WeldNode> nodes;
    std::vector<WeldNode*> buckets = std::vector<WeldNode*>(1, nullptr);
    zostl::RehashPolicy policy{1.0f, 2.0f};

    bool SetFormat(const char* text)
    {
        if (!text)
            return false;
        const size_t length = std::strlen(text);
        if (length % 2)
            return false;
        uint32_t words = 0;
        for (size_t i = 0; i < length; i += 2)
        {
            if (text[i + 1] < '0' || text[i + 1] > '9')
                return false;
            words += uint32_t(text[i + 1] - '0');
        }
        format.assign(text, length);
        stride = words;
        floatWords.clear();
        for (size_t i = 0; i < length; i += 2)
            floatWords.insert(floatWords.end(), size_t(text[i + 1] - '0'), text[i] == 'F');
        hashed.resize(words);
        return true;
    }

    // FNV-1 over the vertex bytes, with every 'F' word of -0.0 taken as +0.0 so that the
    // two zeros, which compare equal, always share a bucket (hashed in one pass over a copy).
    uint32_t Hash(const uint32_t* vertex)
    {
        for (uint32_t word = 0; word < stride; ++word)
        {
            const uint32_t bits = vertex[word];
            hashed[word] = floatWords[word] && bits == 0x80000000u ? 0 : bits;
        }
        return Zo::StdC::FNV1Hash(hashed.data(), size_t(stride) * sizeof(uint32_t), Zo::StdC::kFNV1OffsetBasis);
    }

    bool Equal(const uint32_t* a, const uint32_t* b) const
    {
        for (uint32_t word = 0; word < stride; ++word)
        {
            if (floatWords[word])
            {
                float fa, fb;
                std::memcpy(&fa, a + word, sizeof fa);
                std::memcpy(&fb, b + word, sizeof fb);
                if (!(fa == fb))
                    return false;
            }
            else if (a[word] != b[word])
                return false;
        }
        return true;
    }

    const WeldNode* Find(const uint32_t* vertex, uint32_t hash) const
    {
        for (const WeldNode* n = buckets[hash % buckets.size()]; n; n = n->next)
            if (Equal(n->key, vertex))
                return n;
        return nullptr;
    }

    void Insert(const uint32_t* vertex, uint32_t hash, uint16_t value)
    {
        const auto [grow, count] =
            policy.GetRehashRequired(uint32_t(buckets.size()), uint32_t(nodes.size()), 1);
        if (grow)
        {
            std::vector<WeldNode*> larger(count, nullptr);
            for (WeldNode* head : buckets)
                while (head)
                {
                    WeldNode* next = head->next;
                    WeldNode*& slot = larger[head->hash % count];
                    head->next = slot;
                    slot = head;
                    head = next;
                }
            buckets.swap(larger);
        }
        nodes.push_back({vertex, hash, value, nullptr});
        WeldNode* node = &nodes.back();
        WeldNode*& slot = buckets[hash % buckets.size()];
        node->next = slot;
        slot = node;
    }

    void Empty()
    {
        nodes.clear();
        for (WeldNode*& head : buckets)
            head = nullptr;
    }
};

WeldTable& Table()
{
    static WeldTable table;
    return table;
}

} // namespace

void WeldVertices(const char* format, void* vertices, uint32_t& vertexCount, uint16_t* indices, int32_t indexCount)
{
    WeldTable& table = Table();
    table.Empty();
    if (!table.SetFormat(format))
        return;
    const uint32_t stride = table.stride;
    auto* words = static_cast<uint32_t*>(vertices);
    const uint32_t count = indexCount > 0 ? uint32_t(indexCount) : 0;
    // Nodes point at each other: no reallocation while the call inserts.
    table.nodes.reserve(count);
    std::vector<uint32_t> kept(size_t(vertexCount) * stride);

    // A vertex with a NaN in a float word equals nothing, not even itself, so every use of
    // it keeps a new copy. Those extra copies may only fill the room that the distinct
    // indices leave in the caller's array; past that a repeated index takes the copy its
    // first use made.
    const bool hasFloats = table.format.find('F') != std::string::npos;
    std::vector<int32_t> firstSlot;
    uint32_t spare = 0;
    if (hasFloats)
    {
        firstSlot.assign(vertexCount, -1);
        uint32_t distinct = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (indices[i] < vertexCount && firstSlot[indices[i]] == -1)
            {
                firstSlot[indices[i]] = -2;
                ++distinct;
            }
        spare = vertexCount - distinct;
        for (int32_t& slot : firstSlot)
            slot = -1;
    }

    uint32_t newCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t index = indices[i];
        const uint32_t* vertex = words + size_t(index) * stride;
        const uint32_t hash = table.Hash(vertex);
        if (const WeldNode* found = table.Find(vertex, hash))
        {
            indices[i] = found->value;
            continue;
        }
        if (hasFloats && index < vertexCount)
        {
            if (firstSlot[index] >= 0)
            {
                // A repeat of a vertex that never compares equal.
                if (spare == 0)
                {
                    indices[i] = uint16_t(firstSlot[index]);
                    continue;
                }
                --spare;
            }
            else
                firstSlot[index] = int32_t(newCount);
        }
        if (stride)
            std::memcpy(kept.data() + size_t(newCount) * stride, vertex, size_t(stride) * 4);
        table.Insert(vertex, hash, uint16_t(newCount));
        indices[i] = uint16_t(newCount);
        ++newCount;
    }
    vertexCount = newCount;
    if (newCount && stride)
        std::memcpy(words, kept.data(), size_t(newCount) * stride * 4);
}
