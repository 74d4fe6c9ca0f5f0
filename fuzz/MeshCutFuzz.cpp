// Fuzz target: mesh cutters over meshes read from the mesh data file. Each mesh that reads is
// cut by a plane, a sphere and a cylinder around its first position, by both clippers and a
// splitter in the modes that keep, weigh and cut straddling triangles. Every result must be
// well formed, with lists wide enough for its vertices, and the source must stay as it was.
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/cut/MeshCutter.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

cMeshData* ReadFrom(const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream.Write(data, uint32_t(size));
    stream.SetPosition(0);
    cMeshData* mesh = nullptr;
    return ReadMeshData(&stream, mesh) ? mesh : nullptr;
}

std::vector<uint8_t> Written(const cMeshData& mesh)
{
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!WriteMeshData(&stream, mesh))
        std::abort();
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    return data ? std::vector<uint8_t>(data, data + stream.GetSize()) : std::vector<uint8_t>();
}

void Check(const std::vector<OV::MeshList>& lists)
{
    for (const OV::MeshList& list : lists)
        for (const auto& [mesh, tag] : list) {
            if (!mesh || !mesh->IsWellFormed())
                std::abort();
            for (const MeshPart& part : mesh->mParts)
                if (part.mIndices.mCount && part.mIndices.mItemSize < (part.mVertexCount > 65536 ? 4 : 2))
                    std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    cMeshData* mesh = ReadFrom(data, size);
    if (!mesh)
        return 0;
    const std::vector<uint8_t> before = Written(*mesh);

    float at[3] = {0, 0, 0};
    const RefCountedArray& positions = mesh->FindStreamArray(kUsagePosition, 0, kTypeVector3);
    if (positions.mCount && positions.mItemSize >= 12)
        std::memcpy(at, positions.At(0), 12);
    const float plane[4] = {0.8f, 0.6f, 0.0f, 0.8f * at[0] + 0.6f * at[1] + 0.25f};
    const float sphere[4] = {at[0], at[1], at[2], 1.0f};
    const float cylinder[7] = {at[0], at[1], at[2], 0, 0, 1, 1.0f};
    const float* parameters[3] = {plane, sphere, cylinder};

    std::vector<OV::MeshList> lists;
    for (int32_t shape = 0; shape < 3; ++shape)
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t mode : {0, 2, 3}) {
                OV::MeshCutter* cutter = OV::CreateMeshCutter(kind, shape, parameters[shape], mode);
                if (!cutter)
                    std::abort();
                cutter->CutMeshes({mesh, mesh}, lists);
                Check(lists);
                // Cutting the results again takes them as sources in their turn.
                cutter->CutLists(lists);
                Check(lists);
                OV::ReleaseMeshLists(lists);
                cutter->Release();
            }
    if (Written(*mesh) != before)
        std::abort();
    mesh->Release();
    return 0;
}
