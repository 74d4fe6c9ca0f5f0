// Takes arbitrary bytes for a KD-tree mesh block as an arena image would carry it: the
// block check must refuse anything unsound without reading outside the bytes, and the
// walks and queries over a block it accepts must stay inside it and end.
#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/KDTreeMeshQuery.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeBBoxQuery.h"
#include "platform/src/collision/VolumeLineQuery.h"
#include "platform/src/core/ArenaContext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tz::collision;

namespace {

struct Buffer
{
    explicit Buffer(size_t n) : bytes(n + 16, 0) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)); }
    std::vector<uint8_t> bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int types = InitVolumeTypes();
    (void)types;
    if (size > (1u << 20))
        return 0;
    Buffer block(size);
    if (size)
        std::memcpy(block.data(), data, size);
    // The loader's path: Fixup checks the block against the entry's size.
    tz::core::ArenaContext context;
    context.currentSize = uint32_t(size);
    if (KDTreeMesh::Fixup(block.data(), &context) == 0)
        return 0;
    auto* mesh = reinterpret_cast<KDTreeMesh*>(block.data());
    if (mesh->Type() != KDTreeMesh::GetAggregateType())
        std::abort();
    const KDTree* tree = mesh->Tree();
    const BBox box{tree->boxMin, tree->boxMax};
    const Vec4 centre = (box.min + box.max) * 0.5f;
    const Vec4 lines[][2] = {{box.min, box.max}, {box.max, box.min}, {centre + V4(0, 0, 100), centre - V4(0, 0, 100)}};

    tz::core::MemoryRequirement r;
    VolumeLineQuery::GetResourceDescriptor(0, 4, &r);
    Buffer lineMemory(r.kinds[0].size);
    VolumeLineQuery* lq = VolumeLineQuery::Create(lineMemory.data(), 0, 4);
    for (const auto& l : lines) {
        lq->Reset(nullptr, nullptr, 0, l[0], l[1]);
        lq->closestMode = 1;
        for (int calls = 0; calls < 1000; ++calls) {
            if (KDTreeMeshLineQuery(mesh, lq, nullptr) != 0)
                break;
            lq->numResults = 0;
            lq->numVolumes = 0;
        }
    }
    VolumeBBoxQuery::GetResourceDescriptor(0, 4, &r);
    Buffer boxMemory(r.kinds[0].size);
    VolumeBBoxQuery* bq = VolumeBBoxQuery::Create(boxMemory.data(), 0, 4);
    bq->Begin(nullptr, 0, box);
    for (int calls = 0; calls < 1000; ++calls)
        if (KDTreeMeshBBoxQuery(mesh, bq, nullptr) != 0)
            break;
    return 0;
}
