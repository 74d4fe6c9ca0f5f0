// Fuzz target: the mesh data file and the mesh operations. A file that reads must write, and
// what it writes must read back to the same bytes; every primitive the groups name can be
// located. Every mesh that reads then goes through each operation on a copy of its own, and
// each operation must leave a mesh that is still well formed.
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshPacking.h"
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshWelding.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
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
        std::abort(); // everything the reader accepts can be written
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    return data ? std::vector<uint8_t>(data, data + stream.GetSize()) : std::vector<uint8_t>();
}

// Runs operation on a private copy of mesh and checks what it leaves.
template <class TOperation>
void OnCopy(const cMeshData& mesh, TOperation operation)
{
    cMeshData* copy = new cMeshData(mesh);
    copy->AddRef();
    if (!copy->MakePrivate())
        std::abort();
    operation(*copy);
    if (!copy->IsWellFormed())
        std::abort();
    copy->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    cMeshData* mesh = ReadFrom(data, size);
    if (!mesh)
        return 0;
    const std::vector<uint8_t> first = Written(*mesh);
    cMeshData* again = ReadFrom(first.data(), first.size());
    if (!again || Written(*again) != first)
        std::abort();
    again->Release();

    const uint32_t count = mesh->CountPrimitives();
    for (uint32_t k = 0; k < count && k < 64; ++k) {
        MeshPrimitiveIterator it;
        if (mesh->PositionPrimitiveIterator(it, k) != -1)
            std::abort();
    }
    MeshPrimitiveIterator past;
    if (mesh->PositionPrimitiveIterator(past, count) != 0)
        std::abort();
    for (uint32_t p = 0; p < mesh->mParts.size() && p < 64; ++p)
        (void)mesh->FindPartStream(int32_t(p), 0, 0, -1);

    const std::vector<uint8_t> before = Written(*mesh);
    OnCopy(*mesh, [](cMeshData& m) { ConvertToTriangleLists(m, true); });
    OnCopy(*mesh, [](cMeshData& m) {
        ConvertToTriangleLists(m, false);
        SortPrimitiveGroups(m);
    });
    OnCopy(*mesh, [](cMeshData& m) { SortPrimitiveGroups(m); });
    OnCopy(*mesh, [](cMeshData& m) { (void)MergeSubsetsByMaterial(m); });
    OnCopy(*mesh, [](cMeshData& m) { WeldVertices(m); });
    OnCopy(*mesh, [](cMeshData& m) { CompactVertices(m); });
    OnCopy(*mesh, [](cMeshData& m) { RemoveUnusedStreams(m); });
    OnCopy(*mesh, [](cMeshData& m) {
        StripAnimationData(m);
        StripTangentFrames(m);
        LimitBlendWeights(m, 2);
    });
    OnCopy(*mesh, [](cMeshData& m) {
        UnpackStandardStreams(m);
        PackBlendData(m);
        PackNormals(m);
    });
    OnCopy(*mesh, [mesh](cMeshData& m) {
        cMeshData merged;
        if (MergeMeshes({mesh, mesh}, merged) && !merged.IsWellFormed())
            std::abort();
        (void)m;
    });
    OnCopy(*mesh, [](cMeshData& m) {
        WeldPositions(m);
        DropDegenerateTriangles(m);
    });
    OnCopy(*mesh, [](cMeshData& m) { WeldStreams(m); });
    OnCopy(*mesh, [](cMeshData& m) { DropDegenerateTrianglesJoinAttributes(m); });
    // The operations worked on copies: the mesh read is as it was.
    if (Written(*mesh) != before)
        std::abort();
    mesh->Release();
    return 0;
}
