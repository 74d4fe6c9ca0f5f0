// Fuzz target: the mesh data file. A file that reads must write, and what it writes must read
// back to the same bytes; every primitive the groups name can be located.
#include "app/kernel/render/MeshData.h"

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
    mesh->Release();
    return 0;
}
