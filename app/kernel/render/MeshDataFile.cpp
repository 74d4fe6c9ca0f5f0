// The file form of cMeshData (see MeshData.h). Every count is checked against what the
// stream still holds before anything is allocated for it, and the mesh read is checked
// as a whole before it is handed out.
#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

namespace {

// Byte order codes handed to the EndianStream helpers. Counts, sizes and references go out as
// kBig; the five fields of a primitive group are the only values in this file that use kLittle.
constexpr int32_t kBig = 0;
constexpr int32_t kLittle = 1;
// The writer stamps this number. The reader also takes 3 and parses it with exactly the same
// layout, so a change to the layout needs a new number and a branch in ReadBody.
constexpr uint16_t kVersion = 4;
// The least bytes one stream takes in the file: its codes, element count and element size.
constexpr uint64_t kMinStreamBytes = 4 + 4 + 2;
// The least one part takes: an empty main list, its vertex count and the two count bytes.
constexpr uint64_t kMinPartBytes = 6 + 4 + 1 + 1;
// Five 32-bit fields, 5 x 4 bytes. A group has a fixed size, so this is its exact size and not
// just a lower bound.
constexpr uint64_t kGroupBytes = 20;

// Widened to 64 bits so the products it is compared with can't wrap. The error value counts as
// nothing left, so a stream that can't tell its size fails every check for a count above zero
// instead of passing as almost 4 GB.
uint64_t Remaining(Zo::IO::IStream* stream)
{
    const uint32_t available = stream->GetAvailable();
    return available == Zo::IO::kSizeTypeError ? 0 : available;
}

// Reads a 6-byte header, the element count and then the element size, followed by the packed
// elements. The array comes out with a block of its own and a stride equal to the item size.
bool ReadArray(Zo::IO::IStream* stream, RefCountedArray& array)
{
    uint32_t count = 0;
    uint16_t itemSize = 0;
    if (!Zo::IO::ReadUint32(stream, count, kBig) || !Zo::IO::ReadUint16(stream, itemSize, kBig))
        return false;
    // The product needs 64 bits: 0x80000000 elements of 2 bytes would wrap to 0 in 32 bits and
    // pass the check below.
    const uint64_t bytes = uint64_t(count) * itemSize;
    if (bytes > Remaining(stream))
        return false;
    if (!array.Allocate(count, itemSize))
        return false;
    // An empty array has no data pointer to read into, so nothing is read for it. The cast loses
    // nothing, because bytes is at most what the stream reported in 32 bits.
    return bytes == 0 || Zo::IO::ReadBytes(stream, array.mData, uint32_t(bytes));
}

// The counterpart of ReadArray. The stride is not stored: a view into wider records is written
// packed, and reads back as a packed array.
bool WriteArray(Zo::IO::IStream* stream, const RefCountedArray& array)
{
    if (!Zo::IO::WriteUint32(stream, array.mCount, kBig) || !Zo::IO::WriteUint16(stream, array.mItemSize, kBig))
        return false;
    const uint64_t bytes = uint64_t(array.mCount) * array.mItemSize;
    // An array without elements, or with elements of size 0, is complete with its header; its data
    // pointer may be null.
    if (bytes == 0)
        return true;
    if (!array.mData || array.mStride < array.mItemSize)
        return false;
    if (array.mStride == array.mItemSize)
        return stream->Write(array.mData, uint32_t(bytes));
    // Picks each element out of its wider record. With an item size of 12 and a stride of 32, it
    // writes 12 bytes from offsets 0, 32, 64 and so on.
    for (uint32_t i = 0; i < array.mCount; ++i)
        if (!stream->Write(array.mData + size_t(i) * array.mStride, array.mItemSize))
            return false;
    return true;
}

// Fills the mesh in file order: streams, parts, primitive groups. It stops at the first failure
// and leaves the mesh half filled, so the caller must discard it then.
bool ReadBody(Zo::IO::IStream* stream, cMeshData& mesh)
{
    uint16_t version = 0;
    if (!Zo::IO::ReadUint16(stream, version, kBig) || (version != 3 && version != 4))
        return false;

    uint32_t streamCount = 0;
    // The constant is 64 bits wide, which makes the product 64 bits too. With 100 bytes left, at
    // most 10 streams pass, so the list can't be resized far beyond what the file could describe.
    if (!Zo::IO::ReadUint32(stream, streamCount, kBig) || streamCount * kMinStreamBytes > Remaining(stream))
        return false;
    ResizeStreams(mesh.mStreams, streamCount);
    for (RefSlot32& entry : mesh.mStreams) {
        uint8_t codes[4];
        if (!Zo::IO::ReadBytes(stream, codes, 4) || !ReadArray(stream, entry.mData))
            return false;
        entry.mUsage = codes[0];
        entry.mUsageIndex = codes[1];
        entry.mType = codes[2];
        entry.mDomain = codes[3];
    }

    uint32_t partCount = 0;
    if (!Zo::IO::ReadUint32(stream, partCount, kBig) || partCount * kMinPartBytes > Remaining(stream))
        return false;
    ResizeParts(mesh.mParts, partCount);
    for (MeshPart& part : mesh.mParts) {
        uint32_t vertexCount = 0;
        uint8_t refCount = 0;
        // The file holds the vertex count unsigned but the part keeps it signed, so anything above
        // 0x7FFFFFFF would turn negative. Each stream reference takes 4 bytes, two 16-bit numbers,
        // and the references must fit before the list is resized.
        if (!ReadArray(stream, part.mIndices) || !Zo::IO::ReadUint32(stream, vertexCount, kBig) ||
            vertexCount > 0x7FFFFFFFu || !Zo::IO::ReadUint8(stream, refCount) || 4ull * refCount > Remaining(stream))
            return false;
        part.mVertexCount = int32_t(vertexCount);
        ResizeStreamRefs(part.mStreamRefs, refCount);
        for (MeshStreamRef& ref : part.mStreamRefs)
            if (!Zo::IO::ReadUint16(stream, ref.mStream, kBig) || !Zo::IO::ReadUint16(stream, ref.mSlot, kBig))
                return false;
        uint8_t arrayCount = 0;
        if (!Zo::IO::ReadUint8(stream, arrayCount))
            return false;
        // One byte limits this list to 255 entries, so it is resized without a look at the stream;
        // ReadArray then checks each array by itself.
        ResizeIndexArrays(part.mIndexArrays, arrayCount);
        for (RefCountedArray& array : part.mIndexArrays)
            if (!ReadArray(stream, array))
                return false;
    }

    uint32_t groupCount = 0;
    if (!Zo::IO::ReadUint32(stream, groupCount, kBig) || groupCount * kGroupBytes > Remaining(stream))
        return false;
    ResizePrimitiveGroups(mesh.mPrimitiveGroups, groupCount);
    for (MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
        // The order of these fields must match the one in WriteMeshData. Negative values survive
        // the trip through uint32_t and back.
        uint32_t fields[5];
        if (!Zo::IO::ReadUint32Array(stream, fields, 5, kLittle))
            return false;
        group = {int32_t(fields[0]), int32_t(fields[1]), int32_t(fields[2]), int32_t(fields[3]), int32_t(fields[4])};
    }
    // A part without streams has nothing else that bounds its vertex count: a few bytes
    // must not claim billions of vertices that the operations would then number.
    for (const MeshPart& part : mesh.mParts)
        if (part.mStreamRefs.empty() && part.mVertexCount > int64_t(part.mIndices.mCount))
            return false;
    // Everything the processing code will trust is checked here, once.
    return mesh.IsWellFormed();
}

} // namespace

// Sets out only on success; after a failure it keeps its old value. A successful return makes no
// Release, so the mesh passes to the caller, who has to release it.
bool ReadMeshData(Zo::IO::IStream* stream, cMeshData*& out)
{
    if (!stream)
        return false;
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return false;
    // ReadBody may have filled part of the mesh. Releasing it here also drops the arrays read so
    // far.
    if (!ReadBody(stream, *mesh)) {
        mesh->Release();
        return false;
    }
    out = mesh;
    return true;
}

// Writes the layout that ReadBody parses, so the two must change together. List sizes are checked
// before the first byte goes out, but a write that fails later leaves a partial mesh in the
// stream.
bool WriteMeshData(Zo::IO::IStream* stream, const cMeshData& mesh)
{
    // Each of these sizes is stored as a 32-bit count below, and a larger one would lose its high
    // bits in the cast.
    if (!stream || mesh.mStreams.size() > 0xFFFFFFFFull || mesh.mParts.size() > 0xFFFFFFFFull ||
        mesh.mPrimitiveGroups.size() > 0xFFFFFFFFull)
        return false;
    // A reference or index-array list that does not fit its count byte would be cut silently.
    for (const MeshPart& part : mesh.mParts)
        if (part.mStreamRefs.size() > 0xFF || part.mIndexArrays.size() > 0xFF)
            return false;

    if (!Zo::IO::WriteUint16(stream, kVersion, kBig) ||
        !Zo::IO::WriteUint32(stream, uint32_t(mesh.mStreams.size()), kBig))
        return false;
    for (const RefSlot32& entry : mesh.mStreams) {
        const uint8_t codes[4] = {uint8_t(entry.mUsage), uint8_t(entry.mUsageIndex), uint8_t(entry.mType),
                                  uint8_t(entry.mDomain)};
        if (!stream->Write(codes, 4) || !WriteArray(stream, entry.mData))
            return false;
    }
    if (!Zo::IO::WriteUint32(stream, uint32_t(mesh.mParts.size()), kBig))
        return false;
    for (const MeshPart& part : mesh.mParts) {
        if (!WriteArray(stream, part.mIndices) || !Zo::IO::WriteUint32(stream, uint32_t(part.mVertexCount), kBig) ||
            !Zo::IO::WriteUint8(stream, uint8_t(part.mStreamRefs.size())))
            return false;
        for (const MeshStreamRef& ref : part.mStreamRefs)
            if (!Zo::IO::WriteUint16(stream, ref.mStream, kBig) || !Zo::IO::WriteUint16(stream, ref.mSlot, kBig))
                return false;
        if (!Zo::IO::WriteUint8(stream, uint8_t(part.mIndexArrays.size())))
            return false;
        for (const RefCountedArray& array : part.mIndexArrays)
            if (!WriteArray(stream, array))
                return false;
    }
    if (!Zo::IO::WriteUint32(stream, uint32_t(mesh.mPrimitiveGroups.size()), kBig))
        return false;
    for (const MeshPrimitiveGroup& group : mesh.mPrimitiveGroups) {
        const uint32_t fields[5] = {uint32_t(group.mPrimitiveType), uint32_t(group.mPart), uint32_t(group.mFirst),
                                    uint32_t(group.mEnd), uint32_t(group.mSubset)};
        if (!Zo::IO::WriteUint32Array(stream, fields, 5, kLittle))
            return false;
    }
    return true;
}
