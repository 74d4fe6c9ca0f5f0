// cMeshBuilder's finishing (shared attribute entries, vertex welding, deform flags, range
// grouping) and the conversion into a cMeshData.

#include "graphics/mesh/MeshBuilder.h"

#include "graphics/mesh/CopiedBlock.h"
#include "graphics/mesh/FirstOccurrences.h"
#include "graphics/mesh/HeldListBlock.h"

#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

using Tuple = std::array<uint32_t, 6>; // UV sets 0-3, colour sets 0-1; 0xFFFFFFFF none

constexpr float kWeightThreshold = 0.0001f;
constexpr float kDeltaThreshold = 0.00000001f;

// A copy of a list's elements (a std::vector or an index list); an empty list gives an empty
// array of no item size.
template <class TList>
RefCountedArray ArrayOf(const TList& values, uint16_t elementSize)
{
    if (values.empty())
        return {};
    if (values.size() > 0xFFFFFFFFu) {
        RefCountedArray none;
        none.Allocate(0, elementSize);
        return none;
    }
    return cCopiedBlock::Copy(values.data(), uint32_t(values.size()), elementSize);
}

// The array of a finished list: the list itself, which is left empty, when its room is within an
// eighth of its size past it (a mesh keeps its arrays: little room goes with it), else a copy.
template <class TList>
RefCountedArray ArrayTaking(TList& list, uint16_t elementSize)
{
    if (!list.empty() && list.capacity() - list.size() <= list.size() / 8) {
        RefCountedArray taken = tHeldListBlock<TList>::Take(list, elementSize);
        if (taken.mData)
            return taken;
    }
    return ArrayOf(list, elementSize);
}

uint32_t TupleHash(const Tuple& t)
{
    uint32_t h = 0x811C9DC5u;
    for (uint32_t value : t)
        h = (h ^ value) * 0x9E3779B1u;
    return h;
}

// Whether a table indexed by values up to largest is worth making for count entries: its size
// stays within four entries an entry and 64 K.
bool TableCovers(uint32_t largest, uint64_t count)
{
    return uint64_t(largest) < count * 4 + 65536;
}

// The size of a table over the indices into a pool of pool entries, for count indices: the
// pool's when that is small enough (an index past it then sends the caller the general way, to
// the same result), else one past the largest index, largest() (a negative index counting as
// 2^31 or more). 0 when no table is worth making.
template <class TLargest>
size_t TableSpan(size_t pool, uint64_t count, TLargest largest)
{
    if (pool != 0 && TableCovers(uint32_t(pool - 1), count))
        return pool;
    const uint32_t most = largest();
    if (most > uint32_t(INT32_MAX) || !TableCovers(most, count))
        return 0;
    return size_t(most) + 1;
}

} // namespace

// Each texture and colour set's pool (sets 0-3 and 4-5 as in a tuple) but kept becomes count
// entries, entry d its entry entry(s, d) (zero for an index past the pool's end).
template <class TEntry>
void cMeshBuilder::RebuildAttributeSets(size_t count, int32_t kept, TEntry entry)
{
    const auto rebuild = [count, &entry](size_t s, auto& pool, auto& rebuilt) {
        rebuilt.assign(count, {});
        for (size_t d = 0; d < count; ++d) {
            const uint32_t index = entry(s, d);
            if (index < pool.size())
                rebuilt[d] = pool[index];
        }
        pool.assign(rebuilt.begin(), rebuilt.end());
    };
    for (size_t s = 0; s < 6; ++s) {
        if (int32_t(s) == kept)
            continue;
        if (s < 4) {
            if (!mUVs[s].empty())
                rebuild(s, mUVs[s], mWork.mUVs);
        } else if (!mColours[s - 4].empty()) {
            rebuild(s, mColours[s - 4], mWork.mColours);
        }
    }
}

// The set's pool keeps the entries in use, distinct (ascending); every other pool holds zeros
// for each.
void cMeshBuilder::KeepOneAttributeSet(int32_t used, const std::vector<uint32_t>& distinct)
{
    if (distinct.back() + 1 == distinct.size() && KeepAttributePrefix(used, distinct.size()))
        return;
    RebuildAttributeSets(distinct.size(), -1, [&distinct, used](size_t s, size_t d) {
        return int32_t(s) == used ? distinct[d] : 0xFFFFFFFFu;
    });
}

bool cMeshBuilder::KeepAttributePrefix(int32_t used, size_t count)
{
    const size_t pool = used < 4 ? mUVs[size_t(used)].size() : mColours[size_t(used - 4)].size();
    if (pool == 0)
        return false;
    // Entry d stays; past the pool's end it is zero.
    if (used < 4)
        mUVs[size_t(used)].resize(count);
    else
        mColours[size_t(used - 4)].resize(count);
    RebuildAttributeSets(count, used, [](size_t, size_t) { return 0xFFFFFFFFu; });
    return true;
}

// The attribute weld when a single texture or colour set is indexed, by every record that
// has attributes, for each of its vertices, within a range a table can cover: the tuples then
// differ in that entry alone, so their ascending order is its order and the distinct tuples
// are the entries marked in a table over its values. Returns false (nothing changed) otherwise.
bool cMeshBuilder::WeldOneAttributeSet()
{
    int32_t used = -1;
    size_t total = 0;
    for (const Primitive& p : mPrimitives) {
        if (!(p.mFlags & kAttributeChannels))
            continue;
        const size_t n = size_t(std::max(p.mVertexCount, 0));
        for (int32_t c = 0; c < 6; ++c) {
            const cIndexList& list = RecordList(p, uint32_t(2 + c));
            if (list.empty())
                continue;
            if ((used >= 0 && used != c) || list.size() < n)
                return false;
            used = c;
        }
        if (used < 0) {
            if (n)
                return false;
            continue;
        }
        total += n;
    }
    if (used < 0 || total == 0)
        return false;
    const uint32_t channel = uint32_t(2 + used);
    const size_t pool = used < 4 ? mUVs[size_t(used)].size() : mColours[size_t(used - 4)].size();
    const size_t span = TableSpan(pool, total, [this, channel] {
        uint32_t largest = 0;
        for (const Primitive& p : mPrimitives)
            if (p.mFlags & kAttributeChannels) {
                const cIndexList& list = RecordList(p, channel);
                for (size_t k = 0; k < size_t(std::max(p.mVertexCount, 0)); ++k)
                    largest = std::max(largest, uint32_t(list[k]));
            }
        return largest;
    });
    if (span == 0)
        return false;
    std::vector<uint32_t>& rank = mWork.mTable;
    rank.assign(span, 0);
    uint32_t* const marks = rank.data(); // locals: the marks' stores cannot change them
    for (const Primitive& p : mPrimitives) {
        if (!(p.mFlags & kAttributeChannels))
            continue;
        const int32_t* const entries = RecordList(p, channel).data();
        const size_t count = size_t(p.mVertexCount);
        for (size_t k = 0; k < count; ++k) {
            const uint32_t entry = uint32_t(entries[k]);
            if (entry >= span)
                return false;
            marks[entry] = 1;
        }
    }
    std::vector<uint32_t>& distinct = mWork.mDistinct; // the set's entries in use, ascending
    distinct.clear();
    for (uint32_t v = 0; v < span; ++v)
        if (rank[v]) {
            rank[v] = uint32_t(distinct.size());
            distinct.push_back(v);
        }
    // Every entry up to the largest in use: each is its own number.
    const bool identity = distinct.back() + 1 == distinct.size();
    for (Primitive& p : mPrimitives) {
        if (!(p.mFlags & kAttributeChannels))
            continue;
        // The set's index list becomes the attribute list, each entry replaced by its number.
        cIndexList& list = RecordList(p, channel);
        list.resize(size_t(p.mVertexCount));
        if (!identity)
            for (int32_t& entry : list)
                entry = int32_t(rank[uint32_t(entry)]);
        p.mAttributes.swap(list);
        for (auto& l : p.mUVs)
            l.clear();
        for (auto& l : p.mColours)
            l.clear();
    }
    KeepOneAttributeSet(used, distinct);
    return true;
}

void cMeshBuilder::WeldAttributes()
{
    if (WeldOneAttributeSet())
        return;
    std::vector<Tuple>& tuples = mWork.mTuples;
    tuples.clear();
    size_t total = 0;
    for (const Primitive& p : mPrimitives)
        total += p.mFlags & kAttributeChannels ? size_t(std::max(p.mVertexCount, 0)) : 0;
    tuples.reserve(total);
    std::vector<size_t> starts(mPrimitives.size());
    for (size_t r = 0; r < mPrimitives.size(); ++r) {
        Primitive& p = mPrimitives[r];
        starts[r] = tuples.size();
        if (!(p.mFlags & kAttributeChannels))
            continue;
        for (size_t k = 0; k < size_t(p.mVertexCount); ++k) {
            Tuple t;
            for (size_t s = 0; s < 4; ++s)
                t[s] = k < p.mUVs[s].size() ? uint32_t(p.mUVs[s][k]) : 0xFFFFFFFFu;
            for (size_t s = 0; s < 2; ++s)
                t[4 + s] = k < p.mColours[s].size() ? uint32_t(p.mColours[s][k]) : 0xFFFFFFFFu;
            tuples.push_back(t);
        }
        for (auto& list : p.mUVs)
            list.clear();
        for (auto& list : p.mColours)
            list.clear();
    }
    if (tuples.empty())
        return;

    // The distinct tuples numbered in ascending order: found once through their first
    // occurrences, then only those sorted.
    std::vector<uint32_t>& firstNumber = mWork.mNumbers;
    const uint32_t count = NumberFirstOccurrences(
        uint32_t(tuples.size()), [&tuples](uint32_t i) { return TupleHash(tuples[i]); },
        [&tuples](uint32_t a, uint32_t b) { return tuples[a] == tuples[b]; },
        [&tuples](uint32_t i) { return &tuples[i]; }, firstNumber);
    std::vector<Tuple>& distinct = mWork.mDistinctTuples;
    distinct.clear();
    distinct.reserve(count);
    for (uint32_t t = 0; t < tuples.size(); ++t)
        if (firstNumber[t] == distinct.size())
            distinct.push_back(tuples[t]);
    std::vector<uint32_t>& order = mWork.mDistinct;
    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&distinct](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<uint32_t>& rank = mWork.mTable;
    rank.resize(count);
    // The tuples are not read again: their list takes the distinct ones in order.
    std::vector<Tuple>& sorted = tuples;
    sorted.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        rank[order[k]] = k;
        sorted[k] = distinct[order[k]];
    }
    // Each tuple's number of its first occurrence becomes its number in that order.
    std::vector<uint32_t>& number = firstNumber;
    for (uint32_t& entry : number)
        entry = rank[entry];

    for (size_t r = 0; r < mPrimitives.size(); ++r) {
        Primitive& p = mPrimitives[r];
        if (!(p.mFlags & kAttributeChannels))
            continue;
        p.mAttributes.resize(size_t(p.mVertexCount));
        for (size_t k = 0; k < p.mAttributes.size(); ++k)
            p.mAttributes[k] = int32_t(number[starts[r] + k]);
    }
    RebuildAttributeSets(sorted.size(), -1, [&sorted](size_t s, size_t d) { return sorted[d][s]; });
}

namespace {

// The distinct vertices of a record (each the first of its kind, in ascending order of position,
// normal and attribute index) when each position index, within a range a table can cover, comes
// with one normal and attribute index only: then the position alone tells the vertices apart and
// orders them, and byPosition gives each position index its vertex's number. Returns false when it
// does not hold.
bool DistinctByPosition(const cMeshBuilder::Primitive& p, size_t n, size_t pool, bool normals, bool attributes,
                        std::vector<uint32_t>& byPosition, std::vector<uint32_t>& distinct)
{
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const int32_t* positions = p.mPositions.data();
    const size_t span = TableSpan(pool, n, [positions, n] {
        uint32_t largest = 0;
        for (size_t v = 0; v < n; ++v)
            largest = std::max(largest, uint32_t(positions[v]));
        return largest;
    });
    if (span == 0)
        return false;
    std::vector<uint32_t>& first = byPosition;
    first.assign(span, kNone);
    // Locals: the table's stores cannot change them.
    uint32_t* const firsts = first.data();
    const int32_t* const normalList = normals ? p.mNormals.data() : nullptr;
    const int32_t* const attributeList = attributes ? p.mAttributes.data() : nullptr;
    for (uint32_t v = 0; v < n; ++v) {
        if (uint32_t(positions[v]) >= span)
            return false;
        uint32_t& f = firsts[uint32_t(positions[v])];
        if (f == kNone)
            f = v;
        else if ((normalList && normalList[f] != normalList[v]) || (attributeList && attributeList[f] != attributeList[v]))
            return false;
    }
    distinct.clear();
    for (uint32_t& f : first)
        if (f != kNone) {
            distinct.push_back(f);
            f = uint32_t(distinct.size() - 1);
        }
    return true;
}

// The distinct vertices of a record and each vertex's number among them, in general: through the
// first occurrences of each kind, then only those sorted.
void WeldRecord(const cMeshBuilder::Primitive& p, size_t n, bool normals, bool attributes,
                std::vector<uint32_t>& firstNumber, std::vector<uint32_t>& rank, std::vector<uint32_t>& distinct,
                std::vector<uint32_t>& remap)
{
    // Vertices equal in position, normal and attribute index are one; the distinct ones,
    // each the first of its kind, are ordered by position, normal and attribute index.
    // They are found once through their first occurrences, then only they are sorted.
    const auto key = [&](uint32_t v) {
        return std::array<int32_t, 3>{p.mPositions[v], normals ? p.mNormals[v] : 0, attributes ? p.mAttributes[v] : 0};
    };
    const uint32_t count = NumberFirstOccurrences(
        uint32_t(n),
        [&key](uint32_t v) {
            const std::array<int32_t, 3> k = key(v);
            uint32_t h = uint32_t(k[0]) * 0x9E3779B1u;
            h = (h ^ uint32_t(k[1])) * 0x85EBCA77u;
            return (h ^ uint32_t(k[2])) * 0xC2B2AE3Du;
        },
        [&key](uint32_t a, uint32_t b) { return key(a) == key(b); },
        [&p](uint32_t v) { return &p.mPositions[v]; }, firstNumber);
    distinct.clear();
    distinct.reserve(count);
    for (uint32_t v = 0; v < n; ++v)
        if (firstNumber[v] == distinct.size())
            distinct.push_back(v);
    std::sort(distinct.begin(), distinct.end(), [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
    rank.resize(count);
    for (uint32_t k = 0; k < count; ++k)
        rank[firstNumber[distinct[k]]] = k;
    remap.resize(n);
    for (uint32_t v = 0; v < n; ++v)
        remap[v] = rank[firstNumber[v]];
}

} // namespace

void cMeshBuilder::WeldVertices()
{
    for (Primitive& p : mPrimitives) {
        const size_t n = size_t(p.mVertexCount);
        const bool normals = p.mNormals.size() >= n && !p.mNormals.empty();
        const bool attributes = p.mAttributes.size() >= n && !p.mAttributes.empty();
        std::vector<uint32_t>& distinct = mWork.mDistinct;
        // Each triangle index within the record becomes its vertex's number.
        int32_t* const triangles = p.mTriangles.data();
        const size_t corners = p.mTriangles.size();
        if (DistinctByPosition(p, n, mPositions.size(), normals, attributes, mWork.mTable, distinct)) {
            const uint32_t* byPosition = mWork.mTable.data();
            const int32_t* positions = p.mPositions.data();
            if (distinct.size() == mWork.mTable.size()) {
                // Every position of the table in use: each position is its vertex's number.
                for (size_t t = 0; t < corners; ++t)
                    if (uint32_t(triangles[t]) < n)
                        triangles[t] = positions[triangles[t]];
            } else {
                for (size_t t = 0; t < corners; ++t)
                    if (uint32_t(triangles[t]) < n)
                        triangles[t] = int32_t(byPosition[positions[triangles[t]]]);
            }
        } else {
            std::vector<uint32_t>& remap = mWork.mRemap;
            WeldRecord(p, n, normals, attributes, mWork.mNumbers, mWork.mTable, distinct, remap);
            const uint32_t* number = remap.data();
            for (size_t t = 0; t < corners; ++t)
                if (uint32_t(triangles[t]) < n)
                    triangles[t] = int32_t(number[triangles[t]]);
        }
        cIndexList& out = mWork.mIndices;
        auto compact = [&distinct, &out](cIndexList& list) {
            if (list.empty())
                return;
            out.clear();
            int32_t* kept = out.Extend(distinct.size());
            for (size_t d = 0; d < distinct.size(); ++d)
                kept[d] = list[distinct[d]];
            list.swap(out);
        };
        compact(p.mPositions);
        if (normals)
            compact(p.mNormals);
        if (attributes)
            compact(p.mAttributes);
        p.mVertexCount = int32_t(distinct.size());
    }
}

// Every position index of the held record comes with one normal and one attribute entry, so the
// welds over its lists would find: for the attribute set, the entries in use numbered in
// ascending order, the set's pool keeping them; for the vertices, one a position in use, in
// ascending order of position. Both come from the held entries, one per position.
void cMeshBuilder::WeldHeldRecord()
{
    Primitive& p = mPrimitives[size_t(mHeldRecord)];
    const uint32_t held = mHeldChannels;
    const uint32_t attributeChannel = mHeldAttribute;
    mHeldRecord = -1;
    mHeldChannels = mHeldAttribute = 0;
    if (p.mPositions.empty() && mHeldDropped == 0) {
        mHeldShared = false;
        return;
    }
    // Shared to the end, every position of the span marked in use and the entries' numbers the
    // positions' own: each position is in use with the attribute entry of its own number and
    // the one normal, as the table would have said. Anything else reads the table.
    bool sharedSpan = false;
    if (mHeldShared) {
        uint8_t all = 1;
        for (const uint8_t inUse : mSharedInUse)
            all &= inUse;
        sharedSpan = all && mSharedDelta == 0;
        if (sharedSpan)
            mHeldShared = false;
        else
            WriteSharedEntries();
    }
    const uint64_t* const table = mCorners.data();
    const uint32_t stamp = mStamp;
    const auto normalOf = [table](uint32_t v) { return uint32_t(table[v] >> kHeldEntryBits) & (kHeldEntryLimit - 1); };
    const auto attributeOf = [table](uint32_t v) { return uint32_t(table[v]) & (kHeldEntryLimit - 1); };
    // The positions in use, ascending, and the largest attribute entry among them.
    std::vector<uint32_t>& inUse = mWork.mRemap;
    const uint32_t span = uint32_t(mCorners.size());
    inUse.resize(span);
    uint32_t* const found = inUse.data();
    uint32_t count = 0, largest = 0, apart = 0; // apart: 0 while each entry is its position's number
    uint32_t last = 0; // the largest position in use
    // Most often every position of the span is in use, each with the attribute entry of its own
    // number (the corners' numbers shared by both channels): that is found in one pass without
    // branches, which the compiler vectorises, instead of the gathering scan below.
    uint64_t off = sharedSpan ? 0 : 1;
    if (!sharedSpan && attributeChannel && span <= kHeldEntryLimit) {
        const uint64_t stampAndAttribute = ~(uint64_t(kHeldEntryLimit - 1) << kHeldEntryBits);
        const uint64_t stampBits = uint64_t(stamp) << kHeldStampShift;
        off = 0;
        for (uint32_t v = 0; v < span; ++v)
            off |= (table[v] ^ (stampBits | v)) & stampAndAttribute;
    }
    if (off == 0) {
        // Shared, the vertices are written without the list (vertex d is position d).
        if (!sharedSpan)
            for (uint32_t v = 0; v < span; ++v)
                found[v] = v;
        count = span;
        last = span - 1;
    } else {
        for (uint32_t v = 0; v < span; ++v) {
            const uint64_t entry = table[v];
            if (uint32_t(entry >> kHeldStampShift) == stamp) {
                const uint32_t attribute = uint32_t(entry) & (kHeldEntryLimit - 1);
                found[count++] = v;
                largest = std::max(largest, attribute);
                apart |= attribute ^ v;
                last = v;
            }
        }
    }
    inUse.resize(count);
    // Every position from 0 up in use, each with the attribute entry of its own number: the
    // entries in use are 0 up to count, each its own rank.
    const bool ownEntries = attributeChannel && apart == 0 && last + 1 == count;

    std::vector<uint32_t>& rank = mWork.mTable;
    if (ownEntries) {
        if (!KeepAttributePrefix(int32_t(attributeChannel) - 2, count)) {
            std::vector<uint32_t>& distinct = mWork.mDistinct;
            distinct.resize(count);
            for (uint32_t a = 0; a < count; ++a)
                distinct[a] = a;
            KeepOneAttributeSet(int32_t(attributeChannel) - 2, distinct);
        }
    } else if (attributeChannel) {
        rank.assign(size_t(largest) + 1, 0);
        for (uint32_t v : inUse)
            rank[attributeOf(v)] = 1;
        std::vector<uint32_t>& distinct = mWork.mDistinct; // the set's entries in use, ascending
        distinct.resize(size_t(largest) + 1);
        uint32_t* const entries = distinct.data();
        uint32_t* const ranks = rank.data();
        uint32_t distinctCount = 0;
        for (uint32_t a = 0; a <= largest; ++a)
            if (ranks[a]) {
                ranks[a] = distinctCount;
                entries[distinctCount++] = a;
            }
        distinct.resize(distinctCount);
        KeepOneAttributeSet(int32_t(attributeChannel) - 2, distinct);
    }

    // The triangles, each vertex as its number: its position's rank among those in use.
    if (last + 1 != count)
        RestoreHeldPositions(p, 0);
    mHeldDropped = 0;
    const int32_t* const positions = p.mPositions.data();
    if (last + 1 == count) {
        WriteHeldTriangles(p.mTriangles, [positions](int32_t corner) { return positions[corner]; }, true);
    } else {
        std::vector<uint32_t>& number = mWork.mNumbers;
        number.resize(size_t(last) + 1);
        for (size_t d = 0; d < count; ++d)
            number[inUse[d]] = uint32_t(d);
        const uint32_t* const byPosition = number.data();
        WriteHeldTriangles(
            p.mTriangles, [positions, byPosition](int32_t corner) { return int32_t(byPosition[positions[corner]]); },
            false);
    }

    // Vertex d: the position inUse[d] with its entries.
    // The kept positions get room of their size (they go to the mesh as they are); the corners'
    // list keeps its room in the work lists, for the next build's record.
    cIndexList& out = mWork.mIndices;
    out.clear();
    if (out.capacity() < count || out.capacity() - count > count / 8) {
        cIndexList fitted;
        fitted.reserve(count);
        out.swap(fitted);
    }
    int32_t* const kept = out.Extend(count);
    p.mNormals.clear();
    p.mAttributes.clear();
    int32_t* const normals = held & kChannelNormal ? p.mNormals.Extend(count) : nullptr;
    int32_t* const attributes = attributeChannel ? p.mAttributes.Extend(count) : nullptr;
    const uint32_t* const positionsInUse = inUse.data();
    const uint32_t* const ranks = rank.data();
    if (normals && ownEntries && sharedSpan) {
        const int32_t normal = int32_t(mSharedNormal);
        for (uint32_t d = 0; d < count; ++d) {
            kept[d] = int32_t(d);
            normals[d] = normal;
            attributes[d] = int32_t(d);
        }
    } else if (normals && ownEntries) {
        // The positions in use are 0 up to count: vertex d is position d.
        for (uint32_t d = 0; d < count; ++d) {
            kept[d] = int32_t(d);
            normals[d] = int32_t(normalOf(d));
            attributes[d] = int32_t(d);
        }
    } else if (normals && attributes) {
        for (size_t d = 0; d < count; ++d) {
            const uint32_t v = positionsInUse[d];
            kept[d] = int32_t(v);
            normals[d] = int32_t(normalOf(v));
            attributes[d] = int32_t(ranks[attributeOf(v)]);
        }
    } else {
        for (size_t d = 0; d < count; ++d) {
            const uint32_t v = positionsInUse[d];
            kept[d] = int32_t(v);
            if (normals)
                normals[d] = int32_t(normalOf(v));
            if (attributes)
                attributes[d] = int32_t(ownEntries ? v : ranks[attributeOf(v)]);
        }
    }
    p.mPositions.swap(out);
    p.mVertexCount = int32_t(count);
}

void cMeshBuilder::MarkDeformFlags()
{
    if (mBones.empty() && mMorphs.empty())
        return; // nothing weighted or moved
    std::vector<uint32_t>& weighted = mWork.mTable;
    std::vector<uint32_t>& movedPositions = mWork.mDistinct;
    std::vector<uint32_t>& movedNormals = mWork.mRemap;
    weighted.assign(mPositions.size(), 0);
    movedPositions.assign(mPositions.size(), 0);
    movedNormals.assign(mNormals.size(), 0);
    for (const Bone& bone : mBones)
        for (size_t i = 0; i < bone.mVertices.size() && i < bone.mWeights.size(); ++i)
            if (bone.mWeights[i] > kWeightThreshold && size_t(bone.mVertices[i]) < weighted.size())
                ++weighted[size_t(bone.mVertices[i])];
    auto lengthSquared = [](const Vec3& d) { return d[0] * d[0] + d[1] * d[1] + d[2] * d[2]; };
    for (const Morph& morph : mMorphs) {
        for (size_t i = 0; i < morph.mPositionIndices.size(); ++i)
            if (lengthSquared(morph.mPositionDeltas[i]) > kDeltaThreshold &&
                size_t(morph.mPositionIndices[i]) < movedPositions.size())
                ++movedPositions[size_t(morph.mPositionIndices[i])];
        for (size_t i = 0; i < morph.mNormalIndices.size(); ++i)
            if (lengthSquared(morph.mNormalDeltas[i]) > kDeltaThreshold &&
                size_t(morph.mNormalIndices[i]) < movedNormals.size())
                ++movedNormals[size_t(morph.mNormalIndices[i])];
    }
    for (Primitive& p : mPrimitives) {
        for (int32_t index : p.mPositions) {
            if (size_t(index) >= weighted.size())
                continue;
            if (weighted[size_t(index)])
                p.mFlags |= kFlagSkinned;
            if (movedPositions[size_t(index)])
                p.mFlags |= kFlagPositionMorph;
            if ((p.mFlags & (kFlagSkinned | kFlagPositionMorph)) == (kFlagSkinned | kFlagPositionMorph))
                break;
        }
        for (int32_t index : p.mNormals)
            if (size_t(index) < movedNormals.size() && movedNormals[size_t(index)]) {
                p.mFlags |= kFlagNormalMorph;
                break;
            }
    }
}

void cMeshBuilder::GroupRanges()
{
    std::vector<Range> out;
    std::vector<std::pair<int32_t, int32_t>> pieces; // (first, end) of the record's list, in their new order
    for (size_t i = 0; i < mPrimitives.size(); ++i) {
        Primitive& p = mPrimitives[i];
        const int32_t size = int32_t(p.mTriangles.size());
        pieces.clear();
        int32_t length = 0;
        for (int32_t t = 0; t <= 9; ++t)
            for (size_t j = 0; j < mSubsets.size(); ++j) {
                const int32_t groupStart = length;
                for (const Range& range : mRanges) {
                    if (range.mPrimitive != int32_t(i) || range.mType != t || range.mSubset != int32_t(j))
                        continue;
                    const int32_t first = std::clamp(range.mFirst, 0, size);
                    const int32_t end = std::clamp(range.mEnd < 0 ? size : range.mEnd, first, size);
                    pieces.push_back({first, end});
                    length += end - first;
                    if (t != kTriangleList)
                        out.push_back({t, int32_t(i), groupStart, length, int32_t(j)});
                }
                if (t == kTriangleList && length > groupStart)
                    out.push_back({t, int32_t(i), groupStart, length, int32_t(j)});
            }
        // Pieces that follow each other from the start to the end leave the list as it is.
        int32_t at = 0;
        for (const auto& [first, end] : pieces)
            if (end != first)
                at = at >= 0 && first == at ? end : -1;
        if (at == size)
            continue;
        cIndexList& list = mWork.mIndices;
        list.clear();
        list.reserve(size_t(length));
        for (const auto& [first, end] : pieces)
            std::copy(p.mTriangles.begin() + first, p.mTriangles.begin() + end, list.Extend(size_t(end - first)));
        p.mTriangles.swap(list);
    }
    mRanges = std::move(out);
}

void cMeshBuilder::Build()
{
    ReleaseHeldRecord(); // a mesh asked for before End: the records as described
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return;

    // The pools' and triangle lists' sizes: the room the next build starts with, so that its
    // lists, filled alike, end up the size of their room and go to its mesh as they are.
    mPoolRoom[0] = std::max(mPoolRoom[0], mPositions.size());
    mPoolRoom[1] = std::max(mPoolRoom[1], mNormals.size());
    for (size_t s = 0; s < 4; ++s)
        mPoolRoom[2 + s] = std::max(mPoolRoom[2 + s], mUVs[s].size());
    for (size_t s = 0; s < 2; ++s)
        mPoolRoom[6 + s] = std::max(mPoolRoom[6 + s], mColours[s].size());
    mTriangleRoom.clear();
    for (const Primitive& p : mPrimitives)
        mTriangleRoom.push_back(p.mTriangles.size());

    const int32_t positions = mPositions.empty() ? -1
                                                 : mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                                                            ArrayTaking(mPositions, 12));
    const int32_t normals =
        mNormals.empty() ? -1 : mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, ArrayTaking(mNormals, 12));
    if (!mTangents.empty())
        mesh->AddOrReplaceStream(kUsageTangent, 0, kTypeVector3, kDomainSurface, ArrayOf(mTangents, 12));
    if (!mBinormals.empty())
        mesh->AddOrReplaceStream(kUsageBinormal, 0, kTypeVector3, kDomainSurface, ArrayOf(mBinormals, 12));
    std::array<int32_t, 4> uvs{-1, -1, -1, -1};
    std::array<int32_t, 2> colours{-1, -1};
    for (size_t s = 0; s < 4; ++s)
        if (!mUVs[s].empty())
            uvs[s] = mesh->AddOrReplaceStream(kUsageTexCoord, int32_t(s), kTypeVector2, kDomainMaterial, ArrayTaking(mUVs[s], 8));
    for (size_t s = 0; s < 2; ++s)
        if (!mColours[s].empty())
            colours[s] =
                mesh->AddOrReplaceStream(kUsageColor, int32_t(s), kTypeColorU32, kDomainMaterial, ArrayTaking(mColours[s], 4));
    for (size_t j = 0; j < mBones.size(); ++j) {
        if (mBones[j].mVertices.empty())
            continue;
        mesh->AddOrReplaceStream(kUsageBlendWeight, int32_t(j), kMeshTypeSparseFloat, kDomainBone,
                                 ArrayOf(mBones[j].mWeights, 4));
        mesh->AddOrReplaceStream(kUsageBlendIndex, int32_t(j), kTypeInt32, kDomainBone, ArrayOf(mBones[j].mVertices, 4));
    }
    for (size_t j = 0; j < mMorphs.size(); ++j) {
        const Morph& morph = mMorphs[j];
        if (!morph.mPositionIndices.empty()) {
            mesh->AddOrReplaceStream(kUsagePositionDelta, int32_t(j), kMeshTypeSparseVector3, kDomainTarget,
                                     ArrayOf(morph.mPositionDeltas, 12));
            mesh->AddOrReplaceStream(kUsagePositionDelta, int32_t(j), kTypeInt32, kDomainTarget,
                                     ArrayOf(morph.mPositionIndices, 4));
        }
        if (!morph.mNormalIndices.empty()) {
            mesh->AddOrReplaceStream(kUsageNormalDelta, int32_t(j), kMeshTypeSparseVector3, kDomainTarget,
                                     ArrayOf(morph.mNormalDeltas, 12));
            mesh->AddOrReplaceStream(kUsageNormalDelta, int32_t(j), kTypeInt32, kDomainTarget,
                                     ArrayOf(morph.mNormalIndices, 4));
        }
    }
    if (!mBoneMatrices.empty())
        mesh->AddOrReplaceStream(kUsagePose, 0, kTypeBoneTransform, kDomainBone, ArrayOf(mBoneMatrices, 48));
    if (!mSubsets.empty()) {
        std::vector<uint32_t> ids, materials;
        for (const Subset& subset : mSubsets) {
            ids.push_back(subset.mId);
            materials.push_back(subset.mMaterial);
        }
        mesh->AddOrReplaceStream(kUsageSubsetId, 0, kTypeInt32, kDomainSubset, ArrayOf(ids, 4));
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, ArrayOf(materials, 4));
    }

    for (Primitive& p : mPrimitives) {
        mesh->mParts.emplace_back();
        const int32_t part = int32_t(mesh->mParts.size() - 1);
        mesh->mParts.back().mVertexCount = p.mVertexCount;
        mesh->mParts.back().mIndices = ArrayTaking(p.mTriangles, 4);
        if (positions >= 0 && (p.mFlags & kChannelPosition))
            mesh->AddStreamToPart(part, positions, ArrayTaking(p.mPositions, 4));
        if (normals >= 0 && (p.mFlags & kChannelNormal))
            mesh->AddStreamToPart(part, normals, ArrayTaking(p.mNormals, 4));
        if (!p.mAttributes.empty()) {
            // Every texture and colour stream of the record reads the one attribute array.
            MeshPart& added = mesh->mParts.back();
            added.mIndexArrays.push_back(ArrayTaking(p.mAttributes, 4));
            const uint16_t slot = uint16_t(added.mIndexArrays.size() - 1);
            for (size_t s = 0; s < 4; ++s)
                if (uvs[s] >= 0 && (p.mFlags & (kChannelUV0 << s)))
                    added.mStreamRefs.push_back({uint16_t(uvs[s]), slot});
            for (size_t s = 0; s < 2; ++s)
                if (colours[s] >= 0 && (p.mFlags & (kChannelColour0 << s)))
                    added.mStreamRefs.push_back({uint16_t(colours[s]), slot});
        }
    }
    for (const Range& range : mRanges)
        mesh->mPrimitiveGroups.push_back({range.mType, range.mPrimitive, range.mFirst, range.mEnd, range.mSubset});

    mMesh = mesh;
    Clear();
}
