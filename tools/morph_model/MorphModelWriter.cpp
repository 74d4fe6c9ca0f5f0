/*
 * Turns a plain mesh with morph targets into the bytes of an object arena image. The source is
 * checked first, then six objects are built in local storage, with entry numbers standing wherever
 * one refers to another. They are added to a temporary arena in enum order, the arena is written
 * to a memory stream, and the stream is copied into the caller's vector. The arena only points at
 * the local objects, so they must outlive the write and be popped before the arena is released.
 */
#include "tools/morph_model/MorphModelWriter.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/MemoryRequirement.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <cstddef>
#include <cstring>

namespace {

namespace g = tz::graphics;

// The index buffer's stored words: a triangle list (4) of 16-bit indices (format 101),
// write-only (usage 0x8).
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kSixteenBitIndices = 101;
constexpr uint32_t kWriteOnly = 0x8;

// The entries, in the order the header lists them.
enum eEntry : uint32_t { kIndexData, kIndexBuffer, kGeometry, kMaterial, kMeshLink, kVertexData, kEntries };

// The mesh link as stored: a reference list of one (the geometry first, then the count and
// the material).
struct MeshLinkRecord
{
    // Both references hold entry numbers, not addresses; the count covers only the reference after
    // it, the material.
    uint32_t geometry; // reference
    uint32_t count;
    uint32_t material; // reference
};
// The struct is handed to the arena as raw bytes, so padding or a moved field would change the
// stored form.
static_assert(sizeof(MeshLinkRecord) == 12 && offsetof(MeshLinkRecord, material) == 8);

// The geometry as stored, with no vertex streams: its header alone.
static_assert(sizeof(g::Geometry) == g::kGeometryHeaderSize);

// Storage for arena objects, 16-byte aligned.
struct alignas(16) Chunk
{
    uint8_t bytes[16];
};

// Rounds up to whole chunks, so the storage can be larger than its object: 6 bytes of indices take
// one chunk of 16. Entry sizes therefore come from the data, not from the vector. The chunks start
// zeroed.
std::vector<Chunk> Storage(size_t bytes) { return std::vector<Chunk>((bytes + 15) / 16); }

// One 16-byte element: three floats and a zero.
void PutElement(uint8_t* at, const float* xyz)
{
    const float values[4] = {xyz[0], xyz[1], xyz[2], 0};
    std::memcpy(at, values, sizeof values);
}

bool Fail(std::string& error, const std::string& message)
{
    error = message;
    return false;
}

} // namespace

bool WriteMorphModelImage(const cMorphModelSource& source, std::vector<uint8_t>& image, std::string& error)
{
    // Cleared before the first check, so a refused source also leaves the caller an empty image.
    image.clear();
    const size_t vertexCount = source.mVertices.size();
    // 0x10000 is the most vertices a 16-bit index can tell apart, 0 to 65535.
    if (vertexCount == 0 || vertexCount > 0x10000)
        return Fail(error, "a morph model holds 1 to 65536 vertices, not " + std::to_string(vertexCount));
    if (source.mIndices.empty() || source.mIndices.size() % 3 != 0)
        return Fail(error, "a morph model's triangle list has " + std::to_string(source.mIndices.size()) + " indices");
    for (uint16_t index : source.mIndices)
        if (index >= vertexCount)
            return Fail(error, "index " + std::to_string(index) + " is past the vertices");
    // The fill loop below reads each target by the base mesh's vertex numbers, so a shorter target
    // would be read past its end.
    for (size_t t = 0; t < source.mTargets.size(); ++t)
        if (source.mTargets[t].mChanges.size() != vertexCount)
            return Fail(error, "morph target " + std::to_string(t) + " has another vertex count");
    if (!EnsureArenaCoreStarted())
        return Fail(error, "the arena core cannot start");

    // Indexed by eEntry, like the objects table further down; a change to the enum's order must be
    // made in all three places.
    const uint32_t types[kEntries] = {g::kInertType,      g::kIndexBufferType,      g::kGeometryType,
                                      g::kRenderStateBlockType, g::kReferenceListType, kVertexDataTypeId};
    for (uint32_t type : types)
        if (!tz::core::TypeRegistry::FindOrAdd(type))
            return Fail(error, "the type registry has no room");

    // 0: the indices.
    const uint32_t indexCount = uint32_t(source.mIndices.size());
    std::vector<Chunk> indices = Storage(2 * size_t(indexCount));
    std::memcpy(indices.data(), source.mIndices.data(), 2 * size_t(indexCount));

    // 1: the index buffer over entry 0.
    g::IndexBuffer indexBuffer{};
    indexBuffer.count = indexCount;
    indexBuffer.flags = kWriteOnly;
    indexBuffer.format = kSixteenBitIndices;
    indexBuffer.primitiveType = kTriangleList;
    // An entry number in place of a pointer to the indices.
    indexBuffer.initialData = kIndexData;

    // 2: the geometry drawing all of entry 1.
    g::Geometry geometry{};
    geometry.size = uint32_t(g::Geometry::SizeFor(0));
    geometry.primitiveType = int32_t(kTriangleList);
    geometry.indexBuffer = kIndexBuffer;
    // Three indices a triangle: the 6 indices of a quad give 2.
    geometry.primitiveCount = indexCount / 3;
    geometry.indexCount = indexCount;
    geometry.vertexCount = uint32_t(vertexCount);

    // 3: the material, compiled from its render states (no pipeline: the draw's own shaders).
    const uint32_t stateCount = uint32_t(source.mRenderStates.size());
    // The description is only the input of the compile step; it is not stored in the arena.
    std::vector<Chunk> description = Storage(g::RenderStateDescription::GetSizeRequirements(stateCount).kinds[0].size);
    g::RenderStateDescription* d = g::RenderStateDescription::Init(description.data(), 0, stateCount);
    if (!d)
        return Fail(error, "the material's description cannot be made");
    for (const auto& [state, value] : source.mRenderStates)
        d->SetRenderState(state, value, true);
    std::vector<Chunk> material = Storage(g::RenderStateBlock::GetSizeRequirements(d).kinds[0].size);
    // The block is built inside the material vector, which must stay alive and unresized until the
    // arena has been written.
    g::RenderStateBlock* block = g::RenderStateBlock::Compile(material.data(), d);
    if (!block || !g::RenderStateBlock::Validate(block, uint32_t(material.size() * sizeof(Chunk))))
        return Fail(error, "the material's render states cannot be compiled");

    // 4: the mesh link.
    MeshLinkRecord link{kGeometry, 1, kMaterial};

    // 5: the vertex data: the header, the position, normal and tangent blocks (base, then the
    // targets), the texture coordinates.
    const uint64_t blocks = uint64_t(source.mTargets.size()) + 1;
    // Worked out in 64 bits so that a large source cannot wrap before the size check; past it, the
    // offsets fit their 32-bit words.
    const uint64_t blockBytes = 16 * uint64_t(vertexCount);
    const uint64_t recordBytes = sizeof(VertexDataRecord) + 3 * blocks * blockBytes + blockBytes;
    if (recordBytes > 0x7FFFFFFF)
        return Fail(error, "the vertex data does not fit the record");
    std::vector<Chunk> vertexData = Storage(size_t(recordBytes));
    auto* bytes = reinterpret_cast<uint8_t*>(vertexData.data());
    VertexDataRecord header{};
    header.words[0] = kVertexDataVersion;
    // Words 1 to 4 are byte offsets from the record's start: positions, normals, tangents, texture
    // coordinates. With 4 vertices and 1 target, a block is 64 bytes and there are 2 blocks, so
    // they lie 0, 128, 256 and 384 bytes past the header.
    for (int k = 0; k < 4; ++k)
        header.words[1 + k] = uint32_t(sizeof(VertexDataRecord) + uint64_t(k) * blocks * blockBytes);
    header.words[12] = uint32_t(source.mTargets.size());
    header.words[13] = uint32_t(vertexCount);
    std::memcpy(bytes, &header, sizeof header);
    for (uint64_t b = 0; b < blocks; ++b)
        for (size_t v = 0; v < vertexCount; ++v) {
            // Block 0 is the base mesh and block b is target b - 1, at the same offset within all
            // three runs.
            const cMorphModelSource::Vertex& at = b == 0 ? source.mVertices[v] : source.mTargets[b - 1].mChanges[v];
            const uint64_t offset = b * blockBytes + 16 * uint64_t(v);
            PutElement(bytes + header.words[1] + offset, at.mPosition);
            PutElement(bytes + header.words[2] + offset, at.mNormal);
            PutElement(bytes + header.words[3] + offset, at.mTangent);
        }
    // Texture coordinates have a single block, taken from the base, since targets do not change
    // them.
    for (size_t v = 0; v < vertexCount; ++v) {
        const float uv[3] = {source.mVertices[v].mU, source.mVertices[v].mV, 0};
        PutElement(bytes + header.words[4] + 16 * v, uv);
    }

    auto* arena = new cObjectArenaResource;
    arena->AddRef();
    // From here failures are gathered in ok instead of returning, so that the stream and the arena
    // are released on every path.
    bool ok = arena->CreateArena(kEntries + 2, types, kEntries);
    // Sizes here are the exact stored ones, without the rounding of Storage; the material gives
    // its own compiled size.
    const struct
    {
        void* object;
        size_t size;
        uint32_t alignment;
    } objects[kEntries] = {{indices.data(), 2 * size_t(indexCount), 4},
                           {&indexBuffer, sizeof indexBuffer, 4},
                           {&geometry, sizeof geometry, 4},
                           {block, block->size, 16},
                           {&link, sizeof link, 4},
                           {vertexData.data(), size_t(recordBytes), 16}};
    // Stops at the first object that fails or lands under another number, as the geometry, index
    // buffer and mesh link would then refer to the wrong entries.
    for (uint32_t e = 0; ok && e < kEntries; ++e) {
        tz::core::MemoryBlocks object;
        object.blocks[0] = objects[e].object;
        tz::core::MemoryRequirement requirement;
        requirement.kinds[0] = {uint32_t(objects[e].size), objects[e].alignment};
        // The references above are these entry numbers.
        ok = arena->GetArena()->AddObject(object, requirement, types[e]) == e;
    }
    auto* stream = new Zo::IO::MemoryStream;
    stream->AddRef();
    // The stream is made without a buffer, so it has to grow as the arena is written.
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ok = ok && arena->Write(stream);
    if (ok) {
        image.resize(stream->GetSize());
        // Writing leaves the position at the end, so it is rewound before the read; a short read
        // counts as a failure.
        stream->SetPosition(0);
        ok = stream->Read(image.data(), uint32_t(image.size())) == image.size();
    }
    stream->Release();
    // The objects are this function's: none is released with the arena.
    if (tz::core::Arena* live = arena->GetArena())
        while (live->EntryCount())
            live->PopEntry();
    // Gives up the one reference taken above, after the entries are popped.
    arena->Release();
    if (!ok) {
        // The image may already be sized or partly filled when the read fails.
        image.clear();
        return Fail(error, "the arena image cannot be written");
    }
    return true;
}
