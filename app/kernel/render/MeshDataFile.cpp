// The file form of cMeshData (see MeshData.h). Every count is checked against what the
// stream still holds before anything is allocated for it.
#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

namespace {

constexpr int32_t kBig = 0;
constexpr int32_t kLittle = 1;
constexpr uint16_t kVersion = 4;
// The least bytes one element takes in the file: its ids, item count and item size.
constexpr uint64_t kMinElementBytes = 4 + 4 + 2;
// The least one stream takes: an empty array, its id and the two count bytes.
constexpr uint64_t kMinStreamBytes = 6 + 4 + 1 + 1;
constexpr uint64_t kRangeBytes = 20;

uint64_t Remaining(Zo::IO::IStream* stream)
{
    const uint32_t available = stream->GetAvailable();
    return available == Zo::IO::kSizeTypeError ? 0 : available;
}

bool ReadArray(Zo::IO::IStream* stream, RefCountedArray& array)
{
    uint32_t count = 0;
    uint16_t itemSize = 0;
    if (!Zo::IO::ReadUint32(stream, count, kBig) || !Zo::IO::ReadUint16(stream, itemSize, kBig))
        return false;
    const uint64_t bytes = uint64_t(count) * itemSize;
    if (bytes > Remaining(stream))
        return false;
    if (!array.Allocate(count, itemSize))
        return false;
    return bytes == 0 || Zo::IO::ReadBytes(stream, array.mData, uint32_t(bytes));
}

bool WriteArray(Zo::IO::IStream* stream, const RefCountedArray& array)
{
    if (!Zo::IO::WriteUint32(stream, array.mCount, kBig) || !Zo::IO::WriteUint16(stream, array.mItemSize, kBig))
        return false;
    const uint64_t bytes = uint64_t(array.mCount) * array.mItemSize;
    if (bytes == 0)
        return true;
    if (!array.mData || array.mStride < array.mItemSize)
        return false;
    if (array.mStride == array.mItemSize)
        return stream->Write(array.mData, uint32_t(bytes));
    for (uint32_t i = 0; i < array.mCount; ++i)
        if (!stream->Write(array.mData + size_t(i) * array.mStride, array.mItemSize))
            return false;
    return true;
}

bool ReadBody(Zo::IO::IStream* stream, cMeshData& mesh)
{
    uint16_t version = 0;
    if (!Zo::IO::ReadUint16(stream, version, kBig) || (version != 3 && version != 4))
        return false;

    uint32_t elementCount = 0;
    if (!Zo::IO::ReadUint32(stream, elementCount, kBig) || elementCount * kMinElementBytes > Remaining(stream))
        return false;
    mesh.mElements.resize(elementCount);
    for (MeshElement& element : mesh.mElements) {
        uint8_t ids[4];
        if (!Zo::IO::ReadBytes(stream, ids, 4) || !ReadArray(stream, element.mData))
            return false;
        element.mUsage = ids[0];
        element.mUsageIndex = ids[1];
        element.mChannel = ids[2];
        element.mType = ids[3];
    }

    uint32_t streamCount = 0;
    if (!Zo::IO::ReadUint32(stream, streamCount, kBig) || streamCount * kMinStreamBytes > Remaining(stream))
        return false;
    mesh.mStreams.resize(streamCount);
    for (MeshStream& entry : mesh.mStreams) {
        uint8_t pairCount = 0;
        if (!ReadArray(stream, entry.mData) || !Zo::IO::ReadUint32(stream, entry.mId, kBig) ||
            !Zo::IO::ReadUint8(stream, pairCount) || 4ull * pairCount > Remaining(stream))
            return false;
        entry.mPairs.resize(pairCount);
        for (MeshStreamPair& pair : entry.mPairs)
            if (!Zo::IO::ReadUint16(stream, pair.mElement, kBig) || !Zo::IO::ReadUint16(stream, pair.mSubArray, kBig))
                return false;
        uint8_t subArrayCount = 0;
        if (!Zo::IO::ReadUint8(stream, subArrayCount))
            return false;
        entry.mSubArrays.resize(subArrayCount);
        for (RefCountedArray& array : entry.mSubArrays)
            if (!ReadArray(stream, array))
                return false;
    }

    uint32_t rangeCount = 0;
    if (!Zo::IO::ReadUint32(stream, rangeCount, kBig) || rangeCount * kRangeBytes > Remaining(stream))
        return false;
    mesh.mRanges.resize(rangeCount);
    for (MeshRange& range : mesh.mRanges) {
        uint32_t fields[5];
        if (!Zo::IO::ReadUint32Array(stream, fields, 5, kLittle))
            return false;
        range = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    }
    return true;
}

} // namespace

bool ReadMeshData(Zo::IO::IStream* stream, cMeshData*& out)
{
    if (!stream)
        return false;
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return false;
    if (!ReadBody(stream, *mesh)) {
        mesh->Release();
        return false;
    }
    out = mesh;
    return true;
}

bool WriteMeshData(Zo::IO::IStream* stream, const cMeshData& mesh)
{
    if (!stream || mesh.mElements.size() > 0xFFFFFFFFull || mesh.mStreams.size() > 0xFFFFFFFFull ||
        mesh.mRanges.size() > 0xFFFFFFFFull)
        return false;
    // A pair or sub-array list that does not fit its count byte would be cut silently.
    for (const MeshStream& entry : mesh.mStreams)
        if (entry.mPairs.size() > 0xFF || entry.mSubArrays.size() > 0xFF)
            return false;

    if (!Zo::IO::WriteUint16(stream, kVersion, kBig) ||
        !Zo::IO::WriteUint32(stream, uint32_t(mesh.mElements.size()), kBig))
        return false;
    for (const MeshElement& element : mesh.mElements) {
        const uint8_t ids[4] = {uint8_t(element.mUsage), uint8_t(element.mUsageIndex), uint8_t(element.mChannel),
                                uint8_t(element.mType)};
        if (!stream->Write(ids, 4) || !WriteArray(stream, element.mData))
            return false;
    }
    if (!Zo::IO::WriteUint32(stream, uint32_t(mesh.mStreams.size()), kBig))
        return false;
    for (const MeshStream& entry : mesh.mStreams) {
        if (!WriteArray(stream, entry.mData) || !Zo::IO::WriteUint32(stream, entry.mId, kBig) ||
            !Zo::IO::WriteUint8(stream, uint8_t(entry.mPairs.size())))
            return false;
        for (const MeshStreamPair& pair : entry.mPairs)
            if (!Zo::IO::WriteUint16(stream, pair.mElement, kBig) || !Zo::IO::WriteUint16(stream, pair.mSubArray, kBig))
                return false;
        if (!Zo::IO::WriteUint8(stream, uint8_t(entry.mSubArrays.size())))
            return false;
        for (const RefCountedArray& array : entry.mSubArrays)
            if (!WriteArray(stream, array))
                return false;
    }
    if (!Zo::IO::WriteUint32(stream, uint32_t(mesh.mRanges.size()), kBig))
        return false;
    for (const MeshRange& range : mesh.mRanges) {
        const uint32_t fields[5] = {range.mPrimitive, range.mStream, range.mStart, range.mEnd, range.mGroup};
        if (!Zo::IO::WriteUint32Array(stream, fields, 5, kLittle))
            return false;
    }
    return true;
}
