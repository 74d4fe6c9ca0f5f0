#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <new>

namespace {

bool Matches(uint32_t value, uint32_t wanted, uint32_t wildcard)
{
    return wanted == wildcard || value == wanted;
}

bool ElementMatches(const MeshElement& element, uint32_t usage, uint32_t usageIndex, uint32_t channel)
{
    return Matches(element.mUsage, usage, cMeshData::kAnyUsage) &&
           Matches(element.mUsageIndex, usageIndex, cMeshData::kAnyUsageIndex) &&
           Matches(element.mChannel, channel, cMeshData::kAnyChannel);
}

struct RangeShape
{
    int32_t mShape;
    int32_t mStep;     // first index of primitive k is start + step x k
    int32_t mVertices; // per primitive
};

RangeShape ShapeOf(uint32_t primitive)
{
    switch (primitive) {
    case kMeshPointList: return {1, 1, 1};
    case kMeshLineList: return {2, 2, 2};
    case kMeshLineStrip: return {2, 1, 2};
    case kMeshTriangleList: return {3, 3, 3};
    case kMeshTriangleStrip: return {3, 1, 3};
    case kMeshTriangleFan: return {0, 0, 0};
    case kMeshQuadList: return {4, 4, 4};
    case kMeshQuadStrip: return {4, 2, 4};
    case kMeshPolygon: return {5, 0, 0};
    default: return {0, 0, 0};
    }
}

} // namespace

MeshPrimitive::~MeshPrimitive()
{
    Reset();
}

void MeshPrimitive::Reset()
{
    if (mMesh)
        mMesh->Release();
    mMesh = nullptr;
    mShape = 0;
    mStream = mRange = mFirst = -1;
    mVertexCount = 0;
}

cMeshData* cMeshData::Create()
{
    return new (std::nothrow) cMeshData(); // "OV_Graphics"
}

int32_t cMeshData::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t cMeshData::Release()
{
    const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

int32_t cMeshData::FindElementIndex(uint32_t usage, uint32_t usageIndex, uint32_t channel, uint32_t type) const
{
    for (size_t i = 0; i < mElements.size(); ++i) {
        const MeshElement& element = mElements[i];
        if (ElementMatches(element, usage, usageIndex, channel) && Matches(element.mType, type, kAnyType))
            return int32_t(i);
    }
    return -1;
}

const RefCountedArray& cMeshData::FindElementData(uint32_t usage, uint32_t usageIndex, uint32_t channel,
                                                  uint32_t type) const
{
    static const RefCountedArray kEmpty;
    const int32_t index = FindElementIndex(usage, usageIndex, channel, type);
    return index < 0 ? kEmpty : mElements[size_t(index)].mData;
}

bool cMeshData::FindElements(uint32_t n, int32_t* outIndices, const uint32_t* usages, const uint32_t* usageIndices,
                             const uint32_t* channels, const uint32_t* types) const
{
    bool all = true;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t index = FindElementIndex(usages ? usages[i] : kAnyUsage,
                                               usageIndices ? usageIndices[i] : kAnyUsageIndex,
                                               channels ? channels[i] : kAnyChannel, types ? types[i] : kAnyType);
        if (outIndices)
            outIndices[i] = index;
        all = all && index >= 0;
    }
    return all;
}

void cMeshData::CollectElements(std::vector<int32_t>& out, uint32_t usage, uint32_t channel, uint32_t type) const
{
    for (size_t i = 0; i < mElements.size(); ++i) {
        const MeshElement& element = mElements[i];
        if (ElementMatches(element, usage, kAnyUsageIndex, channel) && Matches(element.mType, type, kAnyType))
            out.push_back(int32_t(i));
    }
}

void cMeshData::CollectElementsOfType(std::vector<int32_t>& out, uint32_t type) const
{
    for (size_t i = 0; i < mElements.size(); ++i)
        if (mElements[i].mType == type)
            out.push_back(int32_t(i));
}

uint32_t cMeshData::GetElementCount(uint32_t type) const
{
    for (const MeshElement& element : mElements)
        if (element.mType == type)
            return element.mData.mCount;
    return 0;
}

int32_t cMeshData::SetElement(uint32_t usage, uint32_t usageIndex, uint32_t channel, uint32_t type,
                              const RefCountedArray& array)
{
    size_t i = 0;
    while (i < mElements.size() && !ElementMatches(mElements[i], usage, usageIndex, channel))
        ++i;
    if (i == mElements.size())
        mElements.emplace_back();
    MeshElement& element = mElements[i];
    element.mUsage = usage;
    element.mUsageIndex = usageIndex;
    element.mChannel = channel;
    element.mType = type;
    element.mData = array;
    return int32_t(i);
}

int32_t cMeshData::FindStreamPair(uint32_t stream, uint16_t elementId) const
{
    if (stream >= mStreams.size())
        return -1;
    const std::vector<MeshStreamPair>& pairs = mStreams[stream].mPairs;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].mElement == elementId)
            return int32_t(i);
    return -1;
}

int32_t cMeshData::FindStreamElement(uint32_t stream, uint32_t usage, uint32_t usageIndex, uint32_t channel) const
{
    if (stream >= mStreams.size())
        return -1;
    const std::vector<MeshStreamPair>& pairs = mStreams[stream].mPairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const size_t element = pairs[i].mElement;
        if (element < mElements.size() && ElementMatches(mElements[element], usage, usageIndex, channel))
            return int32_t(i);
    }
    return -1;
}

bool cMeshData::AddStreamElement(uint32_t stream, uint16_t elementId, const RefCountedArray& array)
{
    if (stream >= mStreams.size())
        return false;
    MeshStream& target = mStreams[stream];
    // The sub-array index must stay below the "none" mark.
    if (target.mSubArrays.size() >= 0xFFFF)
        return false;
    target.mSubArrays.push_back(array);
    const uint16_t subArray = uint16_t(target.mSubArrays.size() - 1);
    const int32_t pair = FindStreamPair(stream, elementId);
    if (pair >= 0)
        target.mPairs[size_t(pair)].mSubArray = subArray;
    else
        target.mPairs.push_back({elementId, subArray});
    return true;
}

void cMeshData::MergeStreamElements(uint32_t stream, const std::vector<uint16_t>& ids)
{
    if (stream >= mStreams.size())
        return;
    std::vector<MeshStreamPair>& pairs = mStreams[stream].mPairs;
    for (uint16_t id : ids) {
        if (FindStreamPair(stream, id) >= 0)
            continue;
        size_t at = 0;
        while (at < pairs.size() && pairs[at].mElement < id)
            ++at;
        pairs.insert(pairs.begin() + ptrdiff_t(at), MeshStreamPair{id, 0xFFFF});
    }
}

bool cMeshData::HasSubArrays(uint32_t stream) const
{
    return stream < mStreams.size() && !mStreams[stream].mSubArrays.empty();
}

void cMeshData::CollectRanges(std::vector<int32_t>& out, uint32_t stream, uint32_t primitive, uint32_t group) const
{
    const bool onlyStream = primitive == 0 && group == kAny;
    for (size_t i = 0; i < mRanges.size(); ++i) {
        const MeshRange& range = mRanges[i];
        const bool match = onlyStream ? range.mStream == stream
                                      : Matches(range.mStream, stream, kAny) &&
                                            Matches(range.mPrimitive, primitive, 0) &&
                                            Matches(range.mGroup, group, kAny);
        if (match)
            out.push_back(int32_t(i));
    }
}

uint32_t cMeshData::RangePrimitiveCount(const MeshRange& range)
{
    if (range.mEnd < range.mStart)
        return 0;
    const uint32_t n = range.mEnd - range.mStart;
    const auto less = [n](uint32_t k) { return n > k ? n - k : 0u; };
    switch (range.mPrimitive) {
    case kMeshPointList: return n;
    case kMeshLineList: return n / 2;
    case kMeshLineStrip: return less(1);
    case kMeshTriangleList: return n / 3;
    case kMeshTriangleStrip: return less(2);
    case kMeshTriangleFan: return less(2);
    case kMeshQuadList: return n / 4;
    case kMeshQuadStrip: return less(2) / 2;
    case kMeshPolygon: return 1;
    default: return 0;
    }
}

uint32_t cMeshData::PrimitiveCount() const
{
    uint64_t total = 0;
    for (const MeshRange& range : mRanges)
        if (range.mStream < mStreams.size())
            total += RangePrimitiveCount(range);
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(total);
}

int64_t cMeshData::FindPrimitive(uint32_t k, MeshPrimitive& out)
{
    out.Reset();
    // The ranges stream by stream, each stream's in their order.
    std::vector<uint32_t> order;
    order.reserve(mRanges.size());
    for (size_t r = 0; r < mRanges.size(); ++r)
        if (mRanges[r].mStream < mStreams.size())
            order.push_back(uint32_t(r));
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return mRanges[a].mStream < mRanges[b].mStream; });
    uint64_t remaining = k;
    for (uint32_t r : order) {
        const MeshRange& range = mRanges[r];
        const uint32_t count = RangePrimitiveCount(range);
        if (remaining >= count) {
            remaining -= count;
            continue;
        }
        const RangeShape shape = ShapeOf(range.mPrimitive);
        AddRef();
        out.mMesh = this;
        out.mShape = shape.mShape;
        out.mStream = int32_t(range.mStream);
        out.mRange = int32_t(r);
        if (range.mPrimitive == kMeshPolygon) {
            out.mFirst = int32_t(range.mStart);
            out.mVertexCount = int32_t(range.mEnd - range.mStart);
        } else if (shape.mShape == 0) {
            out.mFirst = -1;
            out.mVertexCount = 0;
        } else {
            out.mFirst = int32_t(int64_t(range.mStart) + int64_t(shape.mStep) * int64_t(remaining));
            out.mVertexCount = shape.mVertices;
        }
        return -1;
    }
    return int64_t(remaining) + 1;
}
