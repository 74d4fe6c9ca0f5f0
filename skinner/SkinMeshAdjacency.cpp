// The corner adjacency of the skin mesh: edge twins through an open-addressing edge hash, and
// the pairing of edges that more than two triangles share.
//
// The probe of an edge (a, b), a <= b: h = FNV-1 over the four bytes of a, most significant
// first, with that byte taken as 0; then h ^= b. The first slot is h & mask, the step
// ((h >> 16) & (mask - 1)) | 1 (odd, so every slot is visited).

#include "skinner/SkinMesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Skinner {

namespace {

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

inline bool SlotEmpty(const SkinEdgeSlot& slot)
{
    return (slot.mLow >> 24) == 0xFFu;
}

inline uint32_t EdgeHash(uint32_t a, uint32_t b)
{
    uint32_t h = kFnvBasis;
    const uint32_t bytes[4] = {0u, (a >> 16) & 0xFFu, (a >> 8) & 0xFFu, a & 0xFFu};
    for (uint32_t byte : bytes)
        h = (h * kFnvPrime) ^ byte;
    return h ^ b;
}

// The table size BuildAdjacency needs: the fixed 32768 slots while the corners (an upper bound of
// the distinct edges) fill at most half of them, else the power of two at least twice the corner
// count, so the probe never runs out of slots. A table grown for a larger mesh is kept.
size_t AdjacencyTableSize(size_t corners)
{
    size_t size = size_t(kEdgeHashSlots);
    while (size < 2 * corners)
        size *= 2;
    return size;
}

// The first empty slot on the probe sequence of an edge known to be absent from the table
// (what EdgeHashFindMasked answers for it), four slots of the sequence looked at together;
// -1 when the table is full.
int32_t FirstEmptySlot(const SkinEdgeSlot* table, uint32_t mask, uint32_t a, uint32_t b)
{
    const uint32_t h = EdgeHash(a, b);
    uint32_t slot = h & mask;
    if (SlotEmpty(table[slot]))
        return int32_t(slot);
    const uint32_t step = ((h >> 16) & (mask - 1u)) | 1u;
    for (uint64_t probe = 0; probe <= mask; probe += 4)
    {
        const uint32_t s1 = (slot + step) & mask, s2 = (s1 + step) & mask, s3 = (s2 + step) & mask,
                       s4 = (s3 + step) & mask;
        const bool e1 = SlotEmpty(table[s1]), e2 = SlotEmpty(table[s2]), e3 = SlotEmpty(table[s3]),
                   e4 = SlotEmpty(table[s4]);
        if (e1 | e2 | e3 | e4)
            return int32_t(e1 ? s1 : e2 ? s2 : e3 ? s3 : s4);
        slot = s4;
    }
    return -1;
}

} // namespace

int32_t EdgeHashFindMasked(const SkinEdgeSlot* table, uint32_t mask, uint32_t a, uint32_t b)
{
    const uint32_t h = EdgeHash(a, b);
    uint32_t slot = h & mask;
    auto answers = [&](uint32_t s) {
        const SkinEdgeSlot& e = table[s];
        return SlotEmpty(e) || (e.mLow == a && e.mHigh == b);
    };
    if (answers(slot))
        return int32_t(slot);
    const uint32_t step = ((h >> 16) & (mask - 1u)) | 1u;
    for (uint64_t probe = 0; probe <= mask; ++probe)
    {
        slot = (slot + step) & mask;
        if (answers(slot))
            return int32_t(slot);
    }
    return -1;
}

int32_t EdgeHashFind(const SkinEdgeSlot* table, uint32_t a, uint32_t b)
{
    return EdgeHashFindMasked(table, uint32_t(kEdgeHashSlots - 1), a, b);
}

void cSkinMesh::BuildAdjacency()
{
    if (!CornersInRange()) {
        mNonManifoldEdges.clear();
        mCornerTwin.clear();
        mPositionCorner.clear();
        return;
    }
    const size_t corners = mCornerPosition.size();
    const int32_t triangles = TriangleCount();
    mNonManifoldEdges.resize(size_t(triangles));
    mCornerTwin.resize(corners);
    mPositionCorner.resize(mPositions.size());
    // A mesh of more than 16384 corners gets a larger table than the fixed 32768 slots: the table
    // is never full, and no edge is written outside it. The twins do not depend on its size.
    mEdgeHash.resize(std::max(mEdgeHash.size(), AdjacencyTableSize(corners)));
    std::memset(mEdgeHash.data(), 0xFF, mEdgeHash.size() * sizeof(SkinEdgeSlot));
    const uint32_t mask = uint32_t(mEdgeHash.size() - 1);
    // The probe of the edge hash clusters (tens of slots an edge on a regular grid), so each
    // placed edge's slot is also listed under its smaller position: a repeated edge is found
    // there among a few neighbours, and only a new edge walks the probe to its first empty slot.
    // The edge hash is filled slot for slot as the probe alone fills it. The index holds each
    // position's first entry (positions + 1 of them, from counting every corner's edge under
    // its smaller end), then the entries, each a slot, unused ones all ones.
    const size_t positions = mPositions.size();
    mEdgeIndex.assign(positions + 1, 0u);
    for (size_t k = 0; k < corners; ++k)
    {
        const uint32_t from = mCornerPosition[k];
        const uint32_t to = mCornerPosition[size_t(NextCorner(int32_t(k)))];
        ++mEdgeIndex[(from < to ? from : to) + 1];
    }
    for (size_t p = 0; p < positions; ++p)
        mEdgeIndex[p + 1] += mEdgeIndex[p];
    mEdgeIndex.resize(positions + 1 + corners, ~0u);
    const uint32_t* const first = mEdgeIndex.data();
    uint32_t* const entries = mEdgeIndex.data() + positions + 1;
    size_t listed = 0;
    for (int32_t t = 0; t < triangles; ++t)
    {
        const int32_t order[3] = {3 * t + 2, 3 * t, 3 * t + 1};
        for (int32_t k : order)
        {
            const uint32_t from = mCornerPosition[size_t(k)];
            const uint32_t to = mCornerPosition[size_t(NextCorner(k))];
            if (from < mPositionCorner.size())
                mPositionCorner[from] = k;
            const uint32_t a = from < to ? from : to;
            const uint32_t b = from < to ? to : from;
            int32_t slot = -1;
            uint32_t e = first[a];
            for (; e < first[a + 1] && entries[e] != ~0u; ++e)
                if (mEdgeHash[entries[e]].mHigh == b)
                {
                    slot = int32_t(entries[e]);
                    break;
                }
            if (slot < 0)
            {
                slot = FirstEmptySlot(mEdgeHash.data(), mask, a, b);
                if (slot < 0)
                {
                    mCornerTwin[size_t(k)] = k; // cannot happen with the table sized above
                    continue;
                }
                entries[e] = uint32_t(slot);
            }
            SkinEdgeSlot& entry = mEdgeHash[size_t(slot)];
            if (!SlotEmpty(entry))
            {
                const int32_t f = int32_t(entry.mCorner);
                const int32_t g = mCornerTwin[size_t(f)];
                mCornerTwin[size_t(f)] = k;
                mCornerTwin[size_t(k)] = g;
                if (g != f && mCornerTwin[size_t(g)] == f)
                    mNonManifoldEdges[listed++] = g;
            }
            else
            {
                mCornerTwin[size_t(k)] = k;
                entry = SkinEdgeSlot{a, b, uint32_t(k)};
            }
        }
    }
    mNonManifoldEdges.resize(listed);
}

void cSkinMesh::ResolveNonManifoldEdges()
{
    const size_t corners = mCornerTwin.size();
    std::vector<std::pair<int32_t, bool>> ring;
    for (int32_t c : mNonManifoldEdges)
    {
        if (c < 0 || size_t(c) >= corners)
            continue;
        // The corners around the edge, each with the direction its triangle runs along it.
        ring.clear();
        int32_t k = c;
        do
        {
            ring.emplace_back(k, mCornerPosition[size_t(k)] < mCornerPosition[size_t(NextCorner(k))]);
            k = mCornerTwin[size_t(k)];
        } while (k != c && k >= 0 && size_t(k) < corners && ring.size() <= corners);
        while (ring.size() >= 2)
        {
            size_t match = 1;
            while (match < ring.size() && ring[match].second == ring[0].second)
                ++match;
            if (match == ring.size())
                break;
            const int32_t a = ring[0].first, b = ring[match].first;
            mCornerTwin[size_t(a)] = b;
            mCornerTwin[size_t(b)] = a;
            ring.erase(ring.begin() + std::ptrdiff_t(match));
            ring.erase(ring.begin());
        }
        for (const auto& left : ring)
            mCornerTwin[size_t(left.first)] = left.first;
    }
    mNonManifoldEdges.clear();
}

void cSkinMesh::ResetCharts()
{
    mCornerUv.assign(mCornerPosition.size(), -1);
    DeleteCharts();
    mTriangleChart.assign(size_t(TriangleCount()), 0);
}

} // namespace Skinner
