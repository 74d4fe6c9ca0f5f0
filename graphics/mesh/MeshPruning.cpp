/*
 * Removes streams, index arrays and parts from a mesh, and merges several meshes into one. Parts
 * name streams by position and groups name parts by position, so a removal marks the survivors,
 * builds a table from old to new numbers, slides the survivors down and rewrites the stored
 * numbers. The strip functions choose streams by usage or domain and pass them to RemoveStreams,
 * which clears them and leaves the compaction to the two cleanup functions. Merging first works
 * out where each source's data will start, then allocates, copies and shifts, and replaces the
 * destination only as its last step.
 */
#include "graphics/mesh/MeshPruning.h"

#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// The positions are all gathered before anything is removed, because RemoveStreams renumbers the
// streams.
void RemoveStreamsWhere(cMeshData& mesh, bool (*test)(const RefSlot32&))
{
    std::vector<int32_t> doomed;
    for (size_t s = 0; s < mesh.mStreams.size(); ++s)
        if (test(mesh.mStreams[s]))
            doomed.push_back(int32_t(s));
    if (!doomed.empty())
        RemoveStreams(mesh, int32_t(doomed.size()), doomed.data());
}

} // namespace

void RemoveStreams(cMeshData& mesh, int32_t count, const int32_t* streamNumbers)
{
    // An empty list leaves the mesh entirely alone. With a positive count the cleanup below runs
    // even if every listed number is out of range.
    if (count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = streamNumbers[i];
        if (s < 0 || size_t(s) >= mesh.mStreams.size())
            continue;
        RefSlot32& stream = mesh.mStreams[size_t(s)];
        // Usage 0 marks the slot as removed for the reference pass below. Positions must not move
        // yet, since the remaining numbers in the list still refer to the old order.
        stream.mUsage = 0;
        stream.mUsageIndex = 0;
        stream.mType = 0;
        // kDomainAny keeps RemoveUnusedStreams from holding on to the cleared slot because of its
        // former domain.
        stream.mDomain = kDomainAny;
        stream.mData.Release();
        stream.mData.mItemSize = 0;
        stream.mData.mStride = 0;
    }
    bool dropped = false;
    for (MeshPart& part : mesh.mParts) {
        MeshStreamRefs kept;
        for (const MeshStreamRef& ref : part.mStreamRefs) {
            if (ref.mStream < mesh.mStreams.size() && mesh.mStreams[ref.mStream].mUsage == 0)
                dropped = true;
            else
                kept.push_back(ref);
        }
        part.mStreamRefs = kept;
    }
    // This compacts away the cleared slots, and also any other stream that no part refers to and
    // whose domain does not protect it. It has to follow the loop above, which drops the
    // references that would otherwise keep the cleared slots.
    RemoveUnusedStreams(mesh);
    if (dropped)
        RemoveUnusedIndexArrays(mesh);
}

void RemoveUnusedStreams(cMeshData& mesh)
{
    const size_t count = mesh.mStreams.size();
    std::vector<bool> keep(count, false);
    // Streams of a domain above kDomainMisc, other than kDomainAny, stay without a reference. The
    // others need at least one part that uses them.
    for (size_t s = 0; s < count; ++s)
        keep[s] = mesh.mStreams[s].mDomain > kDomainMisc && mesh.mStreams[s].mDomain != kDomainAny;
    for (const MeshPart& part : mesh.mParts)
        for (const MeshStreamRef& ref : part.mStreamRefs)
            if (ref.mStream < count)
                keep[ref.mStream] = true;
    // With four streams and only stream 1 unused, the table becomes 0, kNoSlot, 1, 2.
    std::vector<uint16_t> renumber(count, MeshStreamRef::kNoSlot);
    size_t w = 0;
    for (size_t s = 0; s < count; ++s) {
        if (!keep[s])
            continue;
        renumber[s] = uint16_t(w);
        // The write position never passes the read position, so no stream is overwritten before it
        // has been moved.
        if (w != s)
            mesh.mStreams[w] = mesh.mStreams[s];
        ++w;
    }
    mesh.mStreams.resize(w);
    // Every reference in range was marked as kept above, so none of them can pick up kNoSlot here.
    for (MeshPart& part : mesh.mParts)
        for (MeshStreamRef& ref : part.mStreamRefs)
            if (ref.mStream < count)
                ref.mStream = renumber[ref.mStream];
}

void RemoveUnusedIndexArrays(cMeshData& mesh)
{
    for (MeshPart& part : mesh.mParts) {
        if (!part.IsMultiIndexed())
            continue;
        const size_t count = part.mIndexArrays.size();
        // The table serves twice: first 0 marks a slot in use, then the loop below replaces each
        // mark with the slot's new number. It reads an entry before writing it, so the two
        // meanings do not mix. If slots 0 and 2 of three are used, the result is 0, kNoSlot, 1.
        // References that share a slot still share it afterwards.
        std::vector<uint16_t> renumber(count, MeshStreamRef::kNoSlot);
        for (const MeshStreamRef& ref : part.mStreamRefs)
            if (ref.mSlot < count)
                renumber[ref.mSlot] = 0; // marked
        MeshIndexArrays kept;
        for (size_t k = 0; k < count; ++k) {
            if (renumber[k] == MeshStreamRef::kNoSlot)
                continue;
            renumber[k] = uint16_t(kept.size());
            kept.push_back(part.mIndexArrays[k]);
        }
        part.mIndexArrays = kept;
        for (MeshStreamRef& ref : part.mStreamRefs)
            if (ref.mSlot < count)
                ref.mSlot = renumber[ref.mSlot];
    }
}

// A stream goes if its usage is listed, or otherwise if its domain is bone, target or animation,
// which catches the tables that no listed usage covers.
void StripAnimationData(cMeshData& mesh)
{
    RemoveStreamsWhere(mesh, [](const RefSlot32& s) {
        switch (s.mUsage) {
        case kUsageBlendIndex:
        case kUsageBlendWeight:
        case kUsageIndex:
        case kUsagePositionDelta:
        case kUsageNormalDelta:
        case kUsageColorDelta:
        case kUsageTexCoordDelta: return true;
        default: return s.mDomain == kDomainBone || s.mDomain == kDomainTarget || s.mDomain == kDomainAnimation;
        }
    });
}

void StripTangentFrames(cMeshData& mesh)
{
    RemoveStreamsWhere(mesh, [](const RefSlot32& s) {
        return s.mUsage == kUsageTangent || s.mUsage == kUsageTangentDelta || s.mUsage == kUsageBinormal ||
               s.mUsage == kUsageBinormalDelta;
    });
}

void LimitBlendWeights(cMeshData& mesh, int32_t maxWeights)
{
    // With a limit of one or less the blend-weight streams are removed altogether, packed ones
    // included.
    if (maxWeights <= 1) {
        RemoveStreamsWhere(mesh, [](const RefSlot32& s) { return s.mUsage == kUsageBlendWeight; });
        return;
    }
    for (RefSlot32& stream : mesh.mStreams) {
        // The float types 1 to 4 equal their number of floats, so the type can be compared with
        // the limit and the limit can become the new type below. Packed weights are passed over,
        // so limiting has to happen while the weights are floats.
        const int32_t c = stream.mType;
        if (stream.mUsage != kUsageBlendWeight || c < kTypeFloat || c > kTypeVector4 || c <= maxWeights)
            continue;
        const RefCountedArray& old = stream.mData;
        RefCountedArray kept = NewVectorArray(old.mCount, uint16_t(maxWeights * 4));
        for (uint32_t i = 0; i < old.mCount; ++i) {
            float weights[4] = {0, 0, 0, 0};
            std::memcpy(weights, old.At(i), size_t(c) * 4);
            // The last kept weight takes over the dropped ones, which preserves the sum: (0.4,
            // 0.3, 0.2, 0.1) limited to two becomes (0.4, 0.6). Weights are taken in stored order
            // and not sorted by size, and the blend-index stream is not changed.
            for (int32_t k = maxWeights; k < c; ++k)
                weights[maxWeights - 1] += weights[k];
            std::memcpy(kept.At(i), weights, size_t(maxWeights) * 4);
        }
        stream.mData = kept;
        stream.mType = maxWeights;
    }
}

// Streams used only by the dropped parts remain in the mesh until RemoveUnusedStreams is called.
void RemoveEmptyParts(cMeshData& mesh)
{
    const size_t count = mesh.mParts.size();
    std::vector<bool> drawn(count, false);
    for (size_t p = 0; p < count; ++p)
        drawn[p] = mesh.mParts[p].mIndices.mCount > 0;
    // A part without a list draws its positions: it is empty only when no group covers one.
    for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups)
        if (group.mPart >= 0 && size_t(group.mPart) < count && group.mFirst < group.mEnd &&
            !mesh.mParts[size_t(group.mPart)].mIndices.mData)
            drawn[size_t(group.mPart)] = true;
    // If the middle one of three parts is empty, the table is 0, -1, 1, and a group of part 2 then
    // names part 1.
    std::vector<int32_t> renumber(count, -1);
    size_t w = 0;
    for (size_t p = 0; p < count; ++p) {
        if (!drawn[p])
            continue;
        renumber[p] = int32_t(w);
        if (w != p)
            mesh.mParts[w] = mesh.mParts[p];
        ++w;
    }
    mesh.mParts.resize(w);
    std::vector<MeshPrimitiveGroup> groups;
    for (MeshPrimitiveGroup group : mesh.mPrimitiveGroups) {
        // Groups that cover nothing, or whose part is out of range or was dropped, go as well. The
        // range test comes before the table lookup, which it protects.
        if (group.mPart < 0 || size_t(group.mPart) >= count || renumber[size_t(group.mPart)] < 0 ||
            group.mFirst >= group.mEnd)
            continue;
        group.mPart = renumber[size_t(group.mPart)];
        groups.push_back(group);
    }
    mesh.mPrimitiveGroups = std::move(groups);
}

namespace {

// Where one source's data goes in the merged mesh. A base is the total of the same count over
// everything placed earlier, so adding it to a number from the source gives the merged number. The
// vectors run parallel to the source's own streams and parts.
struct SourceBooks
{
    int64_t mSubsetCount = 0, mSubsetBase = 0;
    int64_t mBoneCount = 0, mBoneBase = 0;
    int64_t mAnimationCount = 0, mAnimationBase = 0;
    std::vector<int32_t> mStreamTarget;    // destination stream of each source stream
    std::vector<uint64_t> mStreamBase;     // its element base there
    std::vector<int32_t> mPartTarget;      // destination part of each source part
    std::vector<uint64_t> mVertexBase;     // per source part
    std::vector<uint64_t> mMainBase;       // per source part
};

// The length of the first filled stream of a domain stands for the number of subsets, bones or
// animations in the mesh. Without such a stream the result is 0, and the source then adds nothing
// to the bases of those after it.
int64_t FirstNonEmptyOfDomain(const cMeshData& mesh, int32_t domain)
{
    for (const RefSlot32& stream : mesh.mStreams)
        if (stream.mDomain == domain && stream.mData.mCount != 0)
            return stream.mData.mCount;
    return 0;
}

// The domain is not part of the key, so a merged stream takes its domain from the first source
// that has the key.
std::tuple<int32_t, int32_t, int32_t> KeyOf(const RefSlot32& s)
{
    return {s.mUsage, s.mUsageIndex, s.mType};
}

// Words are counted in units of four bytes. The sum is formed in unsigned arithmetic and wraps at
// 32 bits.
void AddWord(uint8_t* element, int word, int64_t delta)
{
    uint32_t value = 0;
    std::memcpy(&value, element + 4 * word, 4);
    value = uint32_t(value + uint32_t(delta));
    std::memcpy(element + 4 * word, &value, 4);
}

void SetWordWhenZero(uint8_t* element, int word, int64_t count)
{
    uint32_t value = 0;
    std::memcpy(&value, element + 4 * word, 4);
    if (value == 0) {
        value = uint32_t(count);
        std::memcpy(element + 4 * word, &value, 4);
    }
}

} // namespace

bool MergeMeshes(const std::vector<const cMeshData*>& sourceList, cMeshData& dest)
{
    // A destination that already holds something is merged as the first source.
    cMeshData own(dest);
    // Coming first, the destination's old content gets base 0 for its subsets, bones and
    // animations. Its stream numbers can still change, since the merged streams are sorted. Null
    // entries in the list are skipped.
    std::vector<const cMeshData*> sources;
    if (!dest.mStreams.empty() || !dest.mParts.empty() || !dest.mPrimitiveGroups.empty())
        sources.push_back(&own);
    for (const cMeshData* source : sourceList)
        if (source)
            sources.push_back(source);

    // 1. Bookkeeping.
    std::vector<SourceBooks> books(sources.size());
    // Running totals: sources with 3 and 5 subsets get the bases 0 and 3.
    int64_t subsets = 0, bones = 0, animations = 0;
    for (size_t m = 0; m < sources.size(); ++m) {
        SourceBooks& b = books[m];
        b.mSubsetCount = FirstNonEmptyOfDomain(*sources[m], kDomainSubset);
        b.mBoneCount = FirstNonEmptyOfDomain(*sources[m], kDomainBone);
        b.mAnimationCount = FirstNonEmptyOfDomain(*sources[m], kDomainAnimation);
        b.mSubsetBase = subsets;
        b.mBoneBase = bones;
        b.mAnimationBase = animations;
        subsets += b.mSubsetCount;
        bones += b.mBoneCount;
        animations += b.mAnimationCount;
    }

    // 2. Streams, ordered by (usage, usage index, type); element sizes from the first source
    // that has the stream.
    std::vector<RefSlot32> streams;
    for (const cMeshData* source : sources)
        for (const RefSlot32& s : source->mStreams) {
            // Inserting at the lower bound keeps the list sorted, which the binary search needs
            // here and in the next pass.
            const auto at = std::lower_bound(streams.begin(), streams.end(), KeyOf(s),
                                             [](const RefSlot32& d, const auto& key) { return KeyOf(d) < key; });
            if (at != streams.end() && KeyOf(*at) == KeyOf(s)) {
                // Streams merged into one take the widest of their elements, so no element
                // is cut (the first source may even have had no elements).
                at->mData.mItemSize = std::max(at->mData.mItemSize, s.mData.mItemSize);
                continue;
            }
            RefSlot32 added;
            added.mUsage = s.mUsage;
            added.mUsageIndex = s.mUsageIndex;
            added.mType = s.mType;
            added.mDomain = s.mDomain;
            added.mData.mItemSize = s.mData.mItemSize;
            streams.insert(at, added);
        }
    // Parts store stream numbers in 16 bits and kNoSlot is taken to mean none, so every stream
    // number must stay below it.
    if (streams.size() > MeshStreamRef::kNoSlot)
        return false;
    std::vector<uint64_t> streamCount(streams.size(), 0);
    // A second pass is needed because an insertion in the first one can shift positions already
    // found. Two streams of one source with the same key share a destination one after the other:
    // with 100 and 50 elements their bases are 0 and 100.
    for (size_t m = 0; m < sources.size(); ++m)
        for (const RefSlot32& s : sources[m]->mStreams) {
            const auto at = std::lower_bound(streams.begin(), streams.end(), KeyOf(s),
                                             [](const RefSlot32& d, const auto& key) { return KeyOf(d) < key; });
            const size_t d = size_t(at - streams.begin());
            books[m].mStreamTarget.push_back(int32_t(d));
            books[m].mStreamBase.push_back(streamCount[d]);
            streamCount[d] += s.mData.mCount;
        }

    // 3. Parts: one destination part per distinct list of destination streams.
    std::vector<MeshPart> parts;
    std::vector<uint64_t> vertexTotal, mainTotal;
    cMeshData shape; // holds the destination parts' references for FindPartByStreams
    for (size_t m = 0; m < sources.size(); ++m)
        for (const MeshPart& part : sources[m]->mParts) {
            MeshStreamRefs refs;
            // Each reference gets its own slot, equal to its place in the list, even if the source
            // shared an index array between streams. The allocation and the index copy below rely
            // on slot and place being the same.
            for (size_t j = 0; j < part.mStreamRefs.size(); ++j)
                refs.push_back({uint16_t(books[m].mStreamTarget[part.mStreamRefs[j].mStream]), uint16_t(j)});
            int32_t d = shape.FindPartByStreams(refs);
            if (d < 0) {
                d = int32_t(shape.mParts.size());
                shape.mParts.emplace_back();
                shape.mParts.back().mStreamRefs = refs;
                vertexTotal.push_back(0);
                mainTotal.push_back(0);
            }
            // The bases are noted before this part's own counts are added, so they cover only the
            // parts placed earlier in the same destination part.
            books[m].mPartTarget.push_back(d);
            books[m].mVertexBase.push_back(vertexTotal[size_t(d)]);
            books[m].mMainBase.push_back(mainTotal[size_t(d)]);
            const uint64_t vertices = uint64_t(std::max(part.mVertexCount, 0));
            vertexTotal[size_t(d)] += vertices;
            // A source without a list writes one entry per vertex.
            mainTotal[size_t(d)] += part.mIndices.mData ? part.mIndices.mCount : vertices;
        }
    // The totals are summed in 64 bits so that they cannot wrap before this test, and they must
    // fit the signed 32-bit counts used below. A failure here leaves dest as it was.
    for (uint64_t n : streamCount)
        if (n > 0x7FFFFFFF)
            return false;
    for (size_t d = 0; d < shape.mParts.size(); ++d)
        if (vertexTotal[d] > 0x7FFFFFFF || mainTotal[d] > 0x7FFFFFFF)
            return false;

    // 4. Allocation.
    for (size_t d = 0; d < streams.size(); ++d) {
        // The merged element size was parked in the empty array, so it must be read before that
        // array is replaced.
        const uint16_t size = streams[d].mData.mItemSize;
        streams[d].mData = NewVectorArray(uint32_t(streamCount[d]), size);
    }
    for (size_t d = 0; d < shape.mParts.size(); ++d) {
        MeshPart& part = shape.mParts[d];
        part.mVertexCount = int32_t(vertexTotal[d]);
        // The main list holds vertex numbers, so its width follows the vertex total. Each index
        // array holds element numbers, so its width follows its own stream: 70000 vertices sharing
        // 300 normals need 4-byte main indices but only 2-byte normal indices.
        part.mIndices = NewVectorArray(uint32_t(mainTotal[d]), vertexTotal[d] > 0xFFFF ? 4 : 2);
        for (const MeshStreamRef& ref : part.mStreamRefs)
            part.mIndexArrays.push_back(
                NewVectorArray(uint32_t(vertexTotal[d]), streamCount[ref.mStream] > 0xFFFF ? 4 : 2));
    }

    // 5. Stream data.
    for (size_t m = 0; m < sources.size(); ++m) {
        const SourceBooks& b = books[m];
        for (size_t s = 0; s < sources[m]->mStreams.size(); ++s) {
            const RefCountedArray& from = sources[m]->mStreams[s].mData;
            RefSlot32& to = streams[size_t(b.mStreamTarget[s])];
            const uint64_t base = b.mStreamBase[s];
            // A source whose elements are narrower than the merged ones fills only the front of
            // each element, and the copy never reads past the source's element.
            const size_t bytes = std::min(from.mItemSize, to.mData.mItemSize);
            for (uint32_t i = 0; bytes && i < from.mCount; ++i)
                std::memcpy(to.mData.At(size_t(base + i)), from.At(i), bytes);
            // Blend indices move up by three for each earlier bone: after 20 bones, index 6
            // becomes 66. The range covers only the elements just copied, so data from other
            // sources is not shifted again.
            if (b.mBoneBase > 0 && to.mUsage == kUsageBlendIndex) {
                OffsetIntegerStream(to, int32_t(3 * b.mBoneBase), int64_t(base), int64_t(base + from.mCount));
            } else if (to.mType == kTypeMeshMappings && to.mData.mItemSize >= kMeshMappingsSize) {
                for (uint32_t i = 0; i < from.mCount; ++i) {
                    uint8_t* element = to.mData.At(size_t(base + i));
                    // Words 2, 4 and 6 move up by the subset, bone and animation bases, while
                    // words 1, 3 and 5 receive this source's counts if they are 0. Values already
                    // set in those three are kept.
                    AddWord(element, 2, b.mSubsetBase);
                    AddWord(element, 4, b.mBoneBase);
                    AddWord(element, 6, b.mAnimationBase);
                    SetWordWhenZero(element, 1, b.mSubsetCount);
                    SetWordWhenZero(element, 3, b.mBoneCount);
                    SetWordWhenZero(element, 5, b.mAnimationCount);
                }
            }
        }
    }

    // 6. Index data.
    for (size_t m = 0; m < sources.size(); ++m) {
        const SourceBooks& b = books[m];
        for (size_t p = 0; p < sources[m]->mParts.size(); ++p) {
            const MeshPart& from = sources[m]->mParts[p];
            MeshPart& to = shape.mParts[size_t(b.mPartTarget[p])];
            const uint64_t vertexBase = b.mVertexBase[p];
            const uint64_t mainBase = b.mMainBase[p];
            const uint32_t vertices = uint32_t(std::max(from.mVertexCount, 0));
            if (from.mIndices.mData) {
                // Source indices count from the start of their own part, so with a vertex base of
                // 100, index 5 becomes 105.
                for (uint32_t i = 0; i < from.mIndices.mCount; ++i)
                    WriteMeshIndex(to.mIndices, size_t(mainBase + i),
                                   uint32_t(vertexBase + ReadMeshIndex(from.mIndices, i)));
            } else {
                // The merged part always has a main list, so a source without one gets consecutive
                // entries. Its groups, which ranged over positions, then still cover the same
                // vertices.
                for (uint32_t i = 0; i < vertices; ++i)
                    WriteMeshIndex(to.mIndices, size_t(mainBase + i), uint32_t(vertexBase + i));
            }
            for (size_t k = 0; k < from.mStreamRefs.size(); ++k) {
                const MeshStreamRef& ref = from.mStreamRefs[k];
                const uint64_t elementBase = b.mStreamBase[ref.mStream];
                const bool indexed = ref.mSlot < from.mIndexArrays.size() && from.mIndexArrays[ref.mSlot].mData;
                for (uint32_t i = 0; i < vertices; ++i) {
                    // Without an index array, vertex i uses element i of the stream. With an
                    // element base of 40, a vertex that used element 7 now uses element 47.
                    const uint32_t element = indexed ? ReadMeshIndex(from.mIndexArrays[ref.mSlot], i) : i;
                    WriteMeshIndex(to.mIndexArrays[k], size_t(vertexBase + i), uint32_t(elementBase + element));
                }
            }
        }
    }

    // 7. Groups, with subsets moved up by those of the sources before.
    std::vector<MeshPrimitiveGroup> groups;
    int64_t subsetBase = 0;
    for (size_t m = 0; m < sources.size(); ++m) {
        int64_t largest = -1;
        for (const MeshPrimitiveGroup& group : sources[m]->mPrimitiveGroups) {
            // Groups that name no existing part are left out, and their subsets do not count
            // towards the base of the next source.
            if (group.mPart < 0 || size_t(group.mPart) >= sources[m]->mParts.size())
                continue;
            const int64_t mainBase = int64_t(books[m].mMainBase[size_t(group.mPart)]);
            // An empty group stays empty, at its source's place in the list (moved as it is,
            // its numbers could pass 32 bits).
            const bool empty = group.mFirst >= group.mEnd;
            // The range moves by the main-list base of the part: entries 0 to 30 of a part whose
            // list starts at 600 become 600 to 630.
            groups.push_back({group.mPrimitiveType, books[m].mPartTarget[size_t(group.mPart)],
                              int32_t(empty ? mainBase : group.mFirst + mainBase),
                              int32_t(empty ? mainBase : group.mEnd + mainBase), int32_t(group.mSubset + subsetBase)});
            largest = std::max<int64_t>(largest, group.mSubset);
        }
        // A source without a subset stream is taken to use the subsets up to the largest its
        // groups name: groups with subsets 0 and 2 raise the next base by 3. With no groups
        // either, the base stays.
        subsetBase += books[m].mSubsetCount ? books[m].mSubsetCount : largest + 1;
    }

    // Nothing before this point writes to dest, so both failing returns leave it unchanged, and a
    // source pointer to dest itself has been read in full by now.
    dest.mStreams = std::move(streams);
    dest.mParts = std::move(shape.mParts);
    dest.mPrimitiveGroups = std::move(groups);
    return true; // dest keeps its own attachments
}
