#include "web/shared/WeldVertices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/RehashPolicy.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

static_assert(std::endian::native == std::endian::little, "a word's bytes are hashed in memory order");

struct WeldNode
{
    const uint32_t* key; // a vertex in the caller's array
    uint32_t hash;
    uint16_t value; // its new index
    WeldNode* next;
};

// The lookups of a call go this many index positions at a time: their hashes first, four
// vertices side by side, then each lookup with the bucket of a later one fetched ahead.
constexpr uint32_t kBatch = 32;
constexpr uint32_t kFetchAhead = 8;

// The process-wide weld table: the format and stride of the current call, the nodes of the
// current call and a bucket array that only grows.
struct WeldTable
{
    std::string format;
    uint32_t stride = 0;
    std::vector<uint8_t> floatWords; // per word of a vertex: whether it compares as a float
    bool allFloat = false;           // every word compares as a float
    bool anyFloat = false;
    std::vector<WeldNode> nodes;
    std::vector<WeldNode*> buckets = std::vector<WeldNode*>(1, nullptr);
    uint64_t bucketReciprocal = 0; // 2^64 / bucket count, rounded up (0 for one bucket)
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
        anyFloat = std::find(floatWords.begin(), floatWords.end(), 1) != floatWords.end();
        allFloat = std::find(floatWords.begin(), floatWords.end(), 0) == floatWords.end();
        return true;
    }

    // A word as it is hashed: an 'F' word of -0.0 is taken as +0.0, so that the two zeros,
    // which compare equal, always share a bucket.
    uint32_t HashedWord(const uint32_t* vertex, uint32_t word) const
    {
        const uint32_t bits = vertex[word];
        return floatWords[word] && bits == 0x80000000u ? 0 : bits;
    }

    // The FNV-1 hashes (over the stride x 4 bytes of each vertex, as FNV1Hash gives them) of
    // four vertices, side by side so that their multiply chains overlap.
    void HashFour(const uint32_t* const vertex[4], uint32_t hash[4]) const
    {
        uint32_t h[4] = {Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1OffsetBasis,
                         Zo::StdC::kFNV1OffsetBasis};
        for (uint32_t word = 0; word < stride; ++word)
        {
            uint32_t bits[4];
            for (int l = 0; l < 4; ++l)
                bits[l] = HashedWord(vertex[l], word);
            for (int byte = 0; byte < 32; byte += 8)
                for (int l = 0; l < 4; ++l)
                    h[l] = (h[l] * Zo::StdC::kFNV1Prime) ^ ((bits[l] >> byte) & 0xFFu);
        }
        for (int l = 0; l < 4; ++l)
            hash[l] = h[l];
    }

    uint32_t Hash(const uint32_t* vertex) const
    {
        uint32_t h = Zo::StdC::kFNV1OffsetBasis;
        for (uint32_t word = 0; word < stride; ++word)
        {
            const uint32_t bits = HashedWord(vertex, word);
            for (int byte = 0; byte < 32; byte += 8)
                h = (h * Zo::StdC::kFNV1Prime) ^ ((bits >> byte) & 0xFFu);
        }
        return h;
    }

    // The hash modulo the bucket count, by multiplying with the rounded-up reciprocal (exact
    // for every 32-bit hash and count).
    uint32_t Bucket(uint32_t hash) const
    {
        const uint64_t low = bucketReciprocal * hash;
        return uint32_t((static_cast<unsigned __int128>(low) * buckets.size()) >> 64);
    }

    void SetReciprocal() { bucketReciprocal = UINT64_MAX / buckets.size() + 1; }

    static bool FloatEqual(uint32_t a, uint32_t b)
    {
        float fa, fb;
        std::memcpy(&fa, &a, sizeof fa);
        std::memcpy(&fb, &b, sizeof fb);
        return fa == fb;
    }

    bool Equal(const uint32_t* a, const uint32_t* b) const
    {
        if (allFloat)
        {
            for (uint32_t word = 0; word < stride; ++word)
                if (!FloatEqual(a[word], b[word]))
                    return false;
            return true;
        }
        for (uint32_t word = 0; word < stride; ++word)
        {
            if (floatWords[word] ? !FloatEqual(a[word], b[word]) : a[word] != b[word])
                return false;
        }
        return true;
    }

    // Whether an 'F' word of the vertex is a NaN: then the vertex equals nothing.
    bool HasNaN(const uint32_t* vertex) const
    {
        for (uint32_t word = 0; word < stride; ++word)
            if (floatWords[word] && (vertex[word] & 0x7FFFFFFFu) > 0x7F800000u)
                return true;
        return false;
    }

    // Equal vertices hash alike (the zeros are hashed as one), so a node of another hash is
    // passed without reading its key.
    const WeldNode* Find(const uint32_t* vertex, uint32_t hash) const
    {
        for (const WeldNode* n = buckets[Bucket(hash)]; n; n = n->next)
            if (n->hash == hash && Equal(n->key, vertex))
                return n;
        return nullptr;
    }

    void Prefetch(uint32_t hash) const { __builtin_prefetch(&buckets[Bucket(hash)]); }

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
            SetReciprocal();
        }
        nodes.push_back({vertex, hash, value, nullptr});
        WeldNode* node = &nodes.back();
        WeldNode*& slot = buckets[Bucket(hash)];
        node->next = slot;
        slot = node;
    }

    void Empty()
    {
        nodes.clear();
        for (WeldNode*& head : buckets)
            head = nullptr;
        SetReciprocal();
    }
};

WeldTable& Table()
{
    static WeldTable table;
    return table;
}

// A vertex with a NaN in a float word equals nothing, not even itself, so every use of it
// keeps a new copy. Those extra copies may only fill the room that the distinct indices leave
// in the caller's array; past that a repeated index takes the copy its first use made. Only
// such vertices are tracked, from the first one a call meets.
class NaNCopies
{
public:
    NaNCopies(const uint16_t* indices, uint32_t count, uint32_t vertexCount)
        : mpIndices(indices), mCount(count), mVertexCount(vertexCount)
    {
    }

    // The kept slot for a use of index that found nothing: -1 to keep a new copy (the caller
    // then records it with Kept), else the slot of its first use.
    int32_t Slot(uint16_t index)
    {
        if (index >= mVertexCount || mFirstSlot.empty() || mFirstSlot[index] < 0)
            return -1;
        if (mSpare < 0)
            mSpare = int64_t(mVertexCount) - Distinct();
        if (mSpare == 0)
            return mFirstSlot[index];
        --mSpare;
        return -1;
    }

    void Kept(uint16_t index, uint32_t slot)
    {
        if (index >= mVertexCount)
            return;
        if (mFirstSlot.empty())
            mFirstSlot.assign(mVertexCount, -1);
        if (mFirstSlot[index] < 0)
            mFirstSlot[index] = int32_t(slot);
    }

private:
    int64_t Distinct() const
    {
        std::vector<uint8_t> used(mVertexCount, 0);
        int64_t distinct = 0;
        for (uint32_t i = 0; i < mCount; ++i)
            if (mpIndices[i] < mVertexCount && !used[mpIndices[i]])
            {
                used[mpIndices[i]] = 1;
                ++distinct;
            }
        return distinct;
    }

    const uint16_t* mpIndices;
    uint32_t mCount;
    uint32_t mVertexCount;
    std::vector<int32_t> mFirstSlot; // per index of a NaN vertex: the slot of its first use
    int64_t mSpare = -1;             // room left for extra copies, counted when first needed
};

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
    const std::unique_ptr<uint32_t[]> kept(new uint32_t[size_t(vertexCount) * stride]);
    // The count of distinct indices, wanted only once a NaN vertex repeats, is taken over the
    // list as given (by then its head is rewritten).
    std::vector<uint16_t> original;
    if (table.anyFloat)
        original.assign(indices, indices + count);
    NaNCopies nanCopies(original.data(), count, vertexCount);

    uint32_t newCount = 0;
    uint32_t hashes[kBatch];
    for (uint32_t start = 0; start < count; start += kBatch)
    {
        const uint32_t batch = std::min(kBatch, count - start);
        uint32_t b = 0;
        for (; b + 4 <= batch; b += 4)
        {
            const uint32_t* four[4];
            for (uint32_t l = 0; l < 4; ++l)
                four[l] = words + size_t(indices[start + b + l]) * stride;
            table.HashFour(four, hashes + b);
        }
        for (; b < batch; ++b)
            hashes[b] = table.Hash(words + size_t(indices[start + b]) * stride);
        for (b = 0; b < std::min(kFetchAhead, batch); ++b)
            table.Prefetch(hashes[b]);

        for (b = 0; b < batch; ++b)
        {
            if (b + kFetchAhead < batch)
                table.Prefetch(hashes[b + kFetchAhead]);
            const uint32_t i = start + b;
            const uint16_t index = indices[i];
            const uint32_t hash = hashes[b];
            const uint32_t* vertex = words + size_t(index) * stride;
            if (const WeldNode* found = table.Find(vertex, hash))
            {
                indices[i] = found->value;
                continue;
            }
            const bool nan = table.anyFloat && table.HasNaN(vertex);
            if (nan)
            {
                const int32_t slot = nanCopies.Slot(index);
                if (slot >= 0)
                {
                    indices[i] = uint16_t(slot);
                    continue;
                }
                nanCopies.Kept(index, newCount);
            }
            if (stride)
                std::memcpy(kept.get() + size_t(newCount) * stride, vertex, size_t(stride) * 4);
            table.Insert(vertex, hash, uint16_t(newCount));
            indices[i] = uint16_t(newCount);
            ++newCount;
        }
    }
    vertexCount = newCount;
    if (newCount && stride)
        std::memcpy(words, kept.get(), size_t(newCount) * stride * 4);
}
