/*
 * Rewrites a mesh's index lists, index arrays, primitive groups and subset streams in place,
 * leaving the vertex data itself alone. Two levels of indexing run through it: a part's main list
 * names vertices, and in a multi-indexed part each vertex names a stream element through an index
 * array. Welding, compaction and expansion renumber the first level and rearrange the second to
 * match, so a drawn corner still reaches the same stream elements. New arrays are filled from the
 * old ones and installed afterwards, which keeps the old numbers readable until the last one has
 * been translated.
 */
#include "graphics/mesh/MeshTopology.h"

#include "graphics/mesh/MeshYield.h"
#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/MeshData.h"
#include "app/kernel/render/tFixedVector.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

uint32_t At32(const RefCountedArray& array, size_t i)
{
    uint32_t value = 0;
    std::memcpy(&value, array.At(i), 4);
    return value;
}

// Number of index entries a group needs as a triangle list.
uint32_t TriangleListSize(const MeshPrimitiveGroup& group)
{
    // The result has to equal what the loops of ConvertToTriangleLists write, since the new list
    // is allocated from the sum. A strip of 6 entries needs 3 * 4 = 12; a quad list of 10 needs 6
    // * 2 = 12, its last two entries not counting. Empty groups are set aside by the caller, so
    // the difference is positive.
    const uint32_t n = uint32_t(int64_t(group.mEnd) - group.mFirst);
    switch (group.mPrimitiveType) {
    case kMeshTriangleList: return n;
    case kMeshTriangleStrip:
    case kMeshTriangleFan: return n >= 2 ? 3 * (n - 2) : 0;
    case kMeshQuadList: return 6 * (n / 4);
    default: return 0;
    }
}

// In these types each primitive has entries of its own, so ranges of whole primitives can be laid
// end to end and drawn as one. SortPrimitiveGroups joins groups on that ground.
bool IsListType(int32_t type)
{
    return type == kMeshPointList || type == kMeshLineList || type == kMeshTriangleList || type == kMeshQuadList;
}

// The vertex number at position i of a part's list (the position itself without a list).
uint32_t VertexAt(const MeshPart& part, size_t i)
{
    return part.mIndices.mData ? ReadMeshIndex(part.mIndices, i) : uint32_t(i);
}

// Width for a renumbered list that held width bytes and now holds numbers below count.
uint16_t RenumberedWidth(uint16_t width, uint64_t count)
{
    // The count decides, not the highest number: 65,535 vertices fit 2 bytes, 65,536 take 4. A
    // list already 4 bytes wide never narrows.
    return width == 4 || count > 0xFFFF ? 4 : 2;
}

// Copies list entries through map into a new array of the given width.
RefCountedArray Remapped(const RefCountedArray& list, const std::vector<uint32_t>& map, uint16_t width)
{
    // The map must have an entry for every number that occurs in the list.
    RefCountedArray out = NewVectorArray(list.mCount, width);
    for (uint32_t i = 0; i < list.mCount; ++i)
        WriteMeshIndex(out, i, map[ReadMeshIndex(list, i)]);
    return out;
}

RefCountedArray Identity(uint32_t count)
{
    RefCountedArray out = NewVectorArray(count, 4);
    for (uint32_t i = 0; i < count; ++i)
        WriteMeshIndex(out, i, i);
    return out;
}

} // namespace

// Goes over the groups twice for each part: the first pass adds up the entries needed and marks
// what cannot become triangles, the second writes the triangles and moves each group's range onto
// the new list. Both passes must accept the same primitive types.
bool ConvertToTriangleLists(cMeshData& mesh, bool force)
{
    bool rebuiltAny = false;
    bool compact = false;
    std::vector<MeshPrimitiveGroup>& groups = mesh.mPrimitiveGroups;
    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        MeshPart& part = mesh.mParts[p];
        uint64_t needed = 0;
        bool allLists = true;
        for (MeshPrimitiveGroup& group : groups) {
            if (group.mPart != int32_t(p))
                continue;
            if (group.mPrimitiveType != kMeshTriangleList)
                allLists = false;
            // An empty group gets type 0 even when its part is skipped further down, and compact
            // has it erased at the end. Its old type has already counted towards allLists, so an
            // empty strip alone gets the part rebuilt.
            if (group.mFirst >= group.mEnd) {
                group.mPrimitiveType = kMeshPrimitiveNone;
                compact = true;
                continue;
            }
            switch (group.mPrimitiveType) {
            case kMeshTriangleList:
            case kMeshTriangleStrip:
            case kMeshTriangleFan:
            case kMeshQuadList: needed += TriangleListSize(group); break;
            default: group.mPrimitiveType = kMeshPrimitiveNone; break;
            }
        }
        if (allLists && !(force && !part.mIndices.mData))
            continue;
        // Group ranges are stored as int32_t, which limits the length of the new list.
        if (needed > 0x7FFFFFFF)
            continue;

        RefCountedArray list = NewVectorArray(uint32_t(needed), 4);
        uint32_t w = 0;
        // Vertices are read through the part's old main list, so part.mIndices may be replaced
        // only after the last group is written.
        const auto put = [&](int64_t position) { WriteMeshIndex(list, w++, VertexAt(part, size_t(position))); };
        for (MeshPrimitiveGroup& group : groups) {
            if (group.mPart != int32_t(p))
                continue;
            const int64_t first = group.mFirst;
            const int64_t end = group.mEnd;
            const uint32_t start = w;
            switch (group.mPrimitiveType) {
            case kMeshTriangleList:
                for (int64_t k = first; k < end; ++k)
                    put(k);
                break;
            case kMeshTriangleStrip:
                // Every second triangle swaps its last two corners to keep the winding: positions
                // 0 to 4 give (0, 1, 2), (1, 3, 2), (2, 3, 4). The 64-bit k keeps k + 2 from
                // overflowing near the end of the int32 range.
                for (int64_t k = first; k + 2 < end; ++k) {
                    const bool odd = ((k - first) & 1) != 0;
                    put(k);
                    put(odd ? k + 2 : k + 1);
                    put(odd ? k + 1 : k + 2);
                }
                break;
            case kMeshTriangleFan:
                for (int64_t k = first; k + 2 < end; ++k) {
                    put(first);
                    put(k + 1);
                    put(k + 2);
                }
                break;
            case kMeshQuadList:
                // Each quad is split along the diagonal from its first to its third corner: (0, 1,
                // 2) and (0, 2, 3). The bound q + 4 <= end matches the n / 4 of TriangleListSize.
                for (int64_t q = first; q + 4 <= end; q += 4) {
                    put(q);
                    put(q + 1);
                    put(q + 2);
                    put(q);
                    put(q + 2);
                    put(q + 3);
                }
                break;
            default:
                // Not drawn any more: it covers nothing of the new list.
                group.mFirst = group.mEnd = int32_t(start);
                continue;
            }
            // A strip or fan of one or two entries writes nothing and remains as an empty triangle
            // list group, since the erase below takes only type 0.
            group.mPrimitiveType = kMeshTriangleList;
            group.mFirst = int32_t(start);
            group.mEnd = int32_t(w);
        }
        part.mIndices = list;
        rebuiltAny = true;
    }
    if (compact)
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [](const MeshPrimitiveGroup& g) { return g.mPrimitiveType == kMeshPrimitiveNone; }),
                     groups.end());
    return rebuiltAny;
}

void SortPrimitiveGroups(cMeshData& mesh)
{
    // Without subset elements the limit comes from the highest subset in use, so no group is
    // dropped for a number that is too high; negative ones still are.
    int64_t subsetCount = mesh.CountOfDomain(kDomainSubset);
    if (subsetCount == 0)
        for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups)
            subsetCount = std::max<int64_t>(subsetCount, int64_t(group.mSubset) + 1);

    std::vector<MeshPrimitiveGroup> sorted;
    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        MeshPart& part = mesh.mParts[p];
        // The groups kept, in (type, subset) order and list order within each.
        std::vector<size_t> order;
        uint64_t copied = 0;
        // Groups reaching outside the part's positions are dropped with the others.
        const int64_t positions = part.mIndices.mData ? int64_t(part.mIndices.mCount) : part.mVertexCount;
        for (size_t g = 0; g < mesh.mPrimitiveGroups.size(); ++g) {
            const MeshPrimitiveGroup& group = mesh.mPrimitiveGroups[g];
            if (group.mPart != int32_t(p) || group.mPrimitiveType < 0 || group.mPrimitiveType > 9 ||
                group.mSubset < 0 || group.mSubset >= subsetCount || group.mFirst < 0 || group.mEnd > positions)
                continue;
            order.push_back(g);
            if (group.mEnd > group.mFirst)
                copied += uint64_t(int64_t(group.mEnd) - group.mFirst);
        }
        // Stability matters: groups of equal type and subset keep their order, and so their
        // primitives are drawn in the same order as before.
        std::stable_sort(order.begin(), order.end(), [&mesh](size_t a, size_t b) {
            const MeshPrimitiveGroup& ga = mesh.mPrimitiveGroups[a];
            const MeshPrimitiveGroup& gb = mesh.mPrimitiveGroups[b];
            return std::make_pair(ga.mPrimitiveType, ga.mSubset) < std::make_pair(gb.mPrimitiveType, gb.mSubset);
        });
        // Overlapping groups copy more entries than the list holds: the new list takes them all.
        const bool explicitList = part.mIndices.mData != nullptr;
        const uint16_t width = explicitList ? part.mIndices.mItemSize : 4;
        // Never shorter than the old list. Groups over 0 to 6 and 3 to 12 of a 12-entry list copy
        // 6 + 9 = 15 entries, so the list grows to 15; if only 6 entries were covered it would
        // stay at 12, with the last 6 in no group.
        const uint64_t size = std::max<uint64_t>(explicitList ? part.mIndices.mCount : 0, copied);
        if (size > 0x7FFFFFFF)
            continue;
        RefCountedArray list = NewVectorArray(uint32_t(size), width);
        uint32_t w = 0;
        size_t i = 0;
        while (i < order.size()) {
            const int32_t type = mesh.mPrimitiveGroups[order[i]].mPrimitiveType;
            const int32_t subset = mesh.mPrimitiveGroups[order[i]].mSubset;
            const uint32_t runStart = w;
            for (; i < order.size() && mesh.mPrimitiveGroups[order[i]].mPrimitiveType == type &&
                   mesh.mPrimitiveGroups[order[i]].mSubset == subset;
                 ++i) {
                const MeshPrimitiveGroup& group = mesh.mPrimitiveGroups[order[i]];
                const uint32_t start = w;
                for (int64_t k = group.mFirst; k < group.mEnd; ++k) {
                    // Entries only change place here, not value, so an existing list keeps its
                    // width whatever that is.
                    if (explicitList)
                        std::memcpy(list.At(w), part.mIndices.At(size_t(k)), width);
                    else
                        WriteMeshIndex(list, w, uint32_t(k));
                    ++w;
                }
                // Strips and the like keep a group each, because running two together would add
                // primitives across the seam.
                if (!IsListType(type) && w > start)
                    sorted.push_back({type, int32_t(p), int32_t(start), int32_t(w), subset});
            }
            if (IsListType(type) && w > runStart)
                sorted.push_back({type, int32_t(p), int32_t(runStart), int32_t(w), subset});
        }
        part.mIndices = list;
    }
    // The groups now run by part, then type, then subset. Those that were empty or named no
    // existing part are gone.
    mesh.mPrimitiveGroups = std::move(sorted);
}

int32_t MergeSubsetsByMaterial(cMeshData& mesh)
{
    const int32_t materialStream = mesh.FindStream(kUsageMaterialId, 0, kTypeInt32);
    if (materialStream < 0)
        return -1;
    const int32_t subsetStream = mesh.FindStream(kUsageSubsetId, 0, kTypeInt32);
    const RefCountedArray materials = mesh.mStreams[size_t(materialStream)].mData;
    const RefCountedArray subsets = subsetStream < 0 ? RefCountedArray() : mesh.mStreams[size_t(subsetStream)].mData;
    // A subset outside a stream reads as -1.
    const auto read = [](const RefCountedArray& array, int32_t c) {
        return c >= 0 && uint32_t(c) < array.mCount ? int32_t(At32(array, size_t(c))) : -1;
    };

    std::map<std::pair<int32_t, int32_t>, int32_t> numbers; // sorted by (material, subset id)
    std::vector<int32_t> sources;
    // The numbers follow the order of first use; the map's sorting serves only the lookup. With
    // materials 7, 3, 7, no subset ids, and groups using subsets 2, 1, 0, the groups become 0, 1,
    // 0 and sources holds 2, 1. Subsets that no group uses get no number and disappear.
    for (MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
        const int32_t c = group.mSubset;
        const std::pair<int32_t, int32_t> key{read(materials, c), subsetStream < 0 ? -1 : read(subsets, c)};
        auto found = numbers.lower_bound(key);
        if (found == numbers.end() || found->first != key) {
            found = numbers.emplace_hint(found, key, int32_t(sources.size()));
            sources.push_back(c);
        }
        group.mSubset = found->second;
    }

    // A stream that a part draws from is vertex data whatever its domain says: it stays.
    std::vector<bool> referenced(mesh.mStreams.size(), false);
    for (const MeshPart& part : mesh.mParts)
        for (const MeshStreamRef& ref : part.mStreamRefs)
            if (ref.mStream < referenced.size())
                referenced[ref.mStream] = true;
    const uint32_t count = uint32_t(sources.size());
    for (size_t s = 0; s < mesh.mStreams.size(); ++s) {
        RefSlot32& stream = mesh.mStreams[s];
        if (stream.mDomain != kDomainSubset || stream.mData.mCount == 0 || referenced[s])
            continue; // a stream without elements has nothing to renumber
        const RefCountedArray& old = stream.mData;
        RefCountedArray shrunk = NewVectorArray(count, old.mItemSize);
        // Element k comes from the first old subset that received number k. A source outside this
        // stream is passed over, as its streams may differ in length.
        for (uint32_t k = 0; k < count; ++k)
            if (sources[k] >= 0 && uint32_t(sources[k]) < old.mCount)
                std::memcpy(shrunk.At(k), old.At(size_t(sources[k])), old.mItemSize);
        stream.mData = shrunk;
    }
    return int32_t(count);
}

// An array without data makes any two vertices differ, even a vertex and itself, so nothing in
// such a part is welded. With no index arrays at all, any two agree.
bool SameVertex(const MeshPart& part, uint32_t a, uint32_t b)
{
    for (const RefCountedArray& array : part.mIndexArrays)
        if (!array.mData || ReadMeshIndex(array, a) != ReadMeshIndex(array, b))
            return false;
    return true;
}

void WeldVertices(cMeshData& mesh)
{
    for (MeshPart& part : mesh.mParts) {
        if (!part.IsMultiIndexed() || part.mVertexCount <= 0)
            continue;
        const uint32_t n = uint32_t(part.mVertexCount);
        std::vector<uint32_t> order(n);
        for (uint32_t v = 0; v < n; ++v)
            order[v] = v;
        // One stable sort per array: the last array sorted is the primary key.
        for (const RefCountedArray& array : part.mIndexArrays) {
            if (array.mCount == 0)
                continue;
            std::stable_sort(order.begin(), order.end(), [&array](uint32_t a, uint32_t b) {
                return ReadMeshIndex(array, a) < ReadMeshIndex(array, b);
            });
        }
        MeshYield();

        std::vector<uint32_t> unique;
        std::vector<uint32_t> remap(n);
        // The sorts made equal vertices neighbours, so comparing with the last unique one is
        // enough. One index array 5, 3, 5, 3 sorts the vertices to 1, 3, 0, 2, which gives unique
        // 1, 0 and remap 1, 0, 1, 0; the array shrinks to 3, 5.
        for (uint32_t v : order) {
            if (unique.empty() || !SameVertex(part, unique.back(), v))
                unique.push_back(v);
            remap[v] = uint32_t(unique.size() - 1);
        }
        const uint32_t count = uint32_t(unique.size());

        // The main list is rewritten through the new numbers; without one, the positions
        // were the vertex numbers and the part gets a list that keeps them.
        if (part.mIndices.mData) {
            part.mIndices = Remapped(part.mIndices, remap, RenumberedWidth(part.mIndices.mItemSize, count));
        } else {
            // Passing 1 as the old width leaves the choice between 2 and 4 bytes to the count
            // alone.
            RefCountedArray list = NewVectorArray(n, RenumberedWidth(1, count));
            for (uint32_t i = 0; i < n; ++i)
                WriteMeshIndex(list, i, remap[i]);
            part.mIndices = list;
        }
        MeshYield();

        for (RefCountedArray& array : part.mIndexArrays) {
            if (!array.mData)
                continue;
            RefCountedArray welded = NewVectorArray(count, 4);
            for (uint32_t k = 0; k < count; ++k)
                WriteMeshIndex(welded, k, ReadMeshIndex(array, unique[k]));
            array = welded;
        }
        part.mVertexCount = int32_t(count);
        MeshYield();
    }
}

void ToMultiIndexed(cMeshData& mesh)
{
    for (MeshPart& part : mesh.mParts) {
        if (part.IsMultiIndexed())
            continue;
        // Without a main list the positions are the vertex numbers: the identity stands in.
        const RefCountedArray list = part.mIndices.mData ? part.mIndices : Identity(uint32_t(std::max(part.mVertexCount, 0)));
        // The old main list becomes the array all streams share, and the new main list just counts
        // up. A list 4, 4, 9 turns into index array 4, 4, 9 with main list 0, 1, 2 and three
        // vertices, so repeated corners become separate vertices until they are welded.
        part.mIndexArrays.push_back(list);
        for (MeshStreamRef& ref : part.mStreamRefs)
            ref.mSlot = 0;
        part.mVertexCount = int32_t(list.mCount);
        part.mIndices = Identity(list.mCount);
    }
}

void ExpandPart(MeshPart& part)
{
    if (!part.mIndices.mData)
        return; // every position is its own vertex already
    const uint32_t count = part.mIndices.mCount;
    if (int64_t(count) == part.mVertexCount)
        return;
    if (!part.IsMultiIndexed()) {
        part.mIndexArrays.push_back(part.mIndices);
        for (MeshStreamRef& ref : part.mStreamRefs)
            ref.mSlot = 0;
    } else {
        for (RefCountedArray& array : part.mIndexArrays) {
            if (!array.mData)
                continue;
            // Chains both levels into one: main list 2, 0, 2 over index array 10, 11, 12 gives 12,
            // 10, 12. The main list must stay as it was until every array is done.
            RefCountedArray expanded = NewVectorArray(count, 4);
            for (uint32_t i = 0; i < count; ++i)
                WriteMeshIndex(expanded, i, ReadMeshIndex(array, ReadMeshIndex(part.mIndices, i)));
            array = expanded;
        }
    }
    part.mIndices = Identity(count);
    part.mVertexCount = int32_t(count);
}

void CompactVertices(cMeshData& mesh)
{
    // Needed first because vertices are dropped by shortening index arrays; the streams keep all
    // their elements.
    ToMultiIndexed(mesh);
    for (MeshPart& part : mesh.mParts) {
        if (!part.mIndices.mData)
            continue;
        const RefCountedArray& main = part.mIndices;
        // Maps old vertex numbers to new ones, -1 while unseen. It is indexed by list entries, so
        // these must lie below mVertexCount.
        std::vector<int32_t> table(size_t(part.mVertexCount), -1);
        tFixedVector<uint32_t, 512> firstUse;
        RefCountedArray list = NewVectorArray(main.mCount, main.mItemSize);
        for (uint32_t i = 0; i < main.mCount; ++i) {
            const uint32_t v = ReadMeshIndex(main, i);
            // A list 5, 2, 5 fills firstUse with 5, 2 and is rewritten as 0, 1, 0, leaving two
            // vertices.
            if (table[v] < 0) {
                table[v] = int32_t(firstUse.size());
                firstUse.push_back(v);
            }
            WriteMeshIndex(list, i, uint32_t(table[v]));
        }
        part.mIndices = list;
        part.mVertexCount = int32_t(firstUse.size());
        for (RefCountedArray& array : part.mIndexArrays) {
            if (!array.mData)
                continue;
            // Entries are picked in firstUse order and copied unchanged, so the array keeps its
            // width.
            RefCountedArray compacted = NewVectorArray(uint32_t(firstUse.size()), array.mItemSize);
            for (size_t k = 0; k < firstUse.size(); ++k)
                std::memcpy(compacted.At(k), array.At(firstUse[k]), array.mItemSize);
            array = compacted;
        }
        MeshYield();
    }
}
