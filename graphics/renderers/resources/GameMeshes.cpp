/*
 * Reads and writes a mesh list in two passes over the same order: first the records of the meshes,
 * then one material reference list for each mesh with a material-id stream. The reader needs the
 * meshes complete before its second pass, since their streams decide which of them own a list. The
 * list holds one reference per mesh, and a failed read releases them all.
 */
#include "graphics/renderers/resources/GameMeshes.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"

#include <cstring>
#include <vector>

namespace GameMeshes {

namespace {

constexpr int32_t kBE = Zo::IO::kEndianBig;
constexpr uint32_t kReferenceBytes = 14;

// The mesh's material-id stream, or -1.
int32_t MaterialStream(const cMeshData& mesh)
{
    return mesh.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
}

// Copies the ids out one stride apart, by memcpy so that no alignment is needed: at stride 12, id
// 2 comes from byte 24. No data or a stride under 4 gives an empty vector; s must be a valid
// stream index.
std::vector<uint32_t> Ids(const cMeshData& mesh, int32_t s)
{
    const RefCountedArray& data = mesh.mStreams[size_t(s)].mData;
    std::vector<uint32_t> ids(data.mData && data.mStride >= 4 ? data.mCount : 0);
    for (size_t i = 0; i < ids.size(); ++i)
        std::memcpy(&ids[i], static_cast<const uint8_t*>(data.mData) + i * data.mStride, 4);
    return ids;
}

void Clear(cMeshListResource& list)
{
    for (cMeshData* mesh : list.mMeshes)
        mesh->Release();
    list.mMeshes.clear();
}

bool Fail(cMeshListResource& list)
{
    Clear(list);
    return false;
}

} // namespace

bool ReadGameMeshes(Zo::IO::IStream* stream, cMeshListResource& list, IGameModelMaterials* materials)
{
    // Old meshes go before the header is checked, so a refused header also leaves the list empty.
    Clear(list);
    uint32_t version = 0, count = 0, left = 0;
    if (!stream || !Zo::IO::ReadUint32(stream, version, kBE) || version != kVersion ||
        !Zo::IO::ReadUint32(stream, count, kBE) || !Zo::IO::GetBytesLeft(stream, left) || count > left)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        cMeshData* mesh = nullptr;
        if (!ReadMeshData(stream, mesh) || !mesh)
            return Fail(list);
        // Stored at once, so that Fail releases it if a later mesh is bad.
        list.mMeshes.push_back(mesh);
    }
    for (cMeshData* mesh : list.mMeshes) {
        const int32_t s = MaterialStream(*mesh);
        if (s < 0)
            continue;
        std::vector<uint32_t> ids = Ids(*mesh, s);
        if (materials) {
            // The manager renumbers the copied ids; the mesh's array is looked up for writing only
            // after MakePrivate has succeeded.
            if (materials->ReadMaterialReferences(stream, uint32_t(ids.size()), ids.data(), nullptr, nullptr) < 0 ||
                !mesh->MakePrivate())
                return Fail(list);
            RefCountedArray& data = mesh->mStreams[size_t(s)].mData;
            for (size_t k = 0; k < ids.size(); ++k)
                std::memcpy(static_cast<uint8_t*>(data.mData) + k * data.mStride, &ids[k], 4);
        } else {
            uint32_t references = 0;
            // The product is tested in 64 bits: 400,000,000 references need 5,600,000,000 bytes,
            // which 32 bits would wrap to 1,305,032,704.
            if (!Zo::IO::ReadUint32(stream, references, kBE) || !Zo::IO::GetBytesLeft(stream, left) ||
                uint64_t(references) * kReferenceBytes > left ||
                !stream->SetPosition(int32_t(references * kReferenceBytes), Zo::IO::kPositionTypeCurrent))
                return Fail(list);
        }
    }
    return true;
}

bool WriteGameMeshes(const cMeshListResource& list, Zo::IO::IStream* stream, IGameModelMaterials* materials)
{
    if (!stream || !Zo::IO::WriteUint32(stream, kVersion, kBE) ||
        !Zo::IO::WriteUint32(stream, uint32_t(list.mMeshes.size()), kBE))
        return false;
    for (const cMeshData* mesh : list.mMeshes)
        if (!WriteMeshData(stream, *mesh))
            return false;
    for (const cMeshData* mesh : list.mMeshes) {
        const int32_t s = MaterialStream(*mesh);
        if (s < 0)
            continue;
        std::vector<uint32_t> ids = Ids(*mesh, s);
        // A zero count still gives this id stream its list, so the reader stays in step.
        if (materials ? materials->WriteMaterialReferences(uint32_t(ids.size()), ids.data(), stream, nullptr) < 0
                      : !Zo::IO::WriteUint32(stream, 0, kBE))
            return false;
    }
    return true;
}

} // namespace GameMeshes
