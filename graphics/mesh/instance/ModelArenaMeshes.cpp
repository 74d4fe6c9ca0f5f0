/*
 * Walks an arena's entry table and turns the geometry it finds into mesh data. ReadArenaMeshes
 * first gathers links, vertex records and index buffers in one pass, then converts them, and in a
 * second pass hangs the bone transforms of skinned parts on the meshes it has just made.
 * GetObjectMeshes wraps that in the resource cache: one converted list per arena key, from which
 * each caller gets its own copies. Lifetime runs through reference counts, with a small owner
 * object tying the arena resource to streams that point into its memory.
 */
#include "graphics/mesh/instance/ModelArenaMeshes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/mesh/upload/MeshReadBack.h"
#include "app/kernel/render/RefCountedArray.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstring>

namespace {

constexpr uint32_t kMeshLinkType = 0x2001A;
constexpr uint32_t kMeshListCacheClass = 4;

// Entries that cannot be read or have no object are passed over, so fn may use info.object without
// a test. A null arena gives no calls.
template <class Fn>
void ForEachEntry(tz::core::Arena* arena, Fn fn)
{
    for (uint32_t i = 0; arena && i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo info{};
        if (tz::core::Arena::GetEntryInfo(arena, i, &info) && info.object)
            fn(info);
    }
}

// A skinned part's bone transforms (its stored 4x4 matrices, row vectors, one per bone of
// its interpolator) as 48-byte records: record r holds matrix r transposed to three rows of
// four floats. Empty when the record names no matrices or too few of them.
RefCountedArray BoneTransforms(const tz::core::Arena* arena, const tz::anim::SkeletonToPalette* record)
{
    RefCountedArray array;
    const tz::anim::Interpolator* interpolator = record->interpolator.Get();
    const tz::anim::PointerRecord* offsets = record->offsets.Get();
    const auto* matrices =
        offsets ? static_cast<const tz::anim::Matrix4*>(offsets->target.Get()) : nullptr;
    const uint32_t count = interpolator ? interpolator->Count() : 0;
    // The record gives only a pointer, so the interpolator's count decides how many matrices are
    // read, and the whole run must lie inside one arena object before the first is touched.
    if (!matrices || count == 0 || !ArenaObjectHolds(arena, matrices, size_t(count) * sizeof *matrices) ||
        !array.Allocate(int64_t(count), 48))
        return array;
    auto* out = reinterpret_cast<float*>(array.mData);
    // The matrix index pair is swapped on the way out. For bone 2, the value at row 3, column 0
    // goes to float 12*2 + 4*0 + 3 = 27, the last of that record's first row; column 3 of the
    // source is dropped.
    for (uint32_t r = 0; r < count; ++r)
        for (int k = 0; k < 3; ++k)
            for (int row = 0; row < 4; ++row)
                out[12 * size_t(r) + 4 * size_t(k) + size_t(row)] = matrices[r].r[row][k];
    return array;
}

// A reference on an arena resource in the form mesh streams hold owners: each stream that
// points into the arena's records keeps the resource alive through it.
class cArenaOwner final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    explicit cArenaOwner(IResourceObject* resource) : mResource(resource) { mResource->AddRef(); }

private:
    ~cArenaOwner() override { mResource->Release(); }
    IResourceObject* mResource;
};

} // namespace

namespace {

// Whether object is an entry of the arena whose type is not typeId.
bool IsEntryOfOtherType(const tz::core::Arena* arena, const void* object, uint32_t typeId)
{
    // A pointer that is no entry of this arena gives false, so the caller rejects only geometry
    // words known to name something else here.
    for (uint32_t i = 0; i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo info{};
        if (tz::core::Arena::GetEntryInfo(arena, i, &info) && info.object == object)
            return info.typeId != typeId;
    }
    return false;
}

} // namespace

bool ArenaObjectHolds(const tz::core::Arena* arena, const void* p, size_t bytes)
{
    if (!arena || !p)
        return false;
    const auto at = uintptr_t(p);
    for (uint32_t i = 0; i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo info{};
        if (!tz::core::Arena::GetEntryInfo(arena, i, &info) || !info.object)
            continue;
        // The size left after p is compared with bytes, instead of adding bytes to an address, so
        // a huge count cannot wrap round. With an object at 1000 of 64 bytes and p at 1048, 16
        // bytes fit (48 <= 64, 16 <= 64 - 48) and 17 do not.
        const auto first = uintptr_t(info.object);
        const uintptr_t size = info.requirement.kinds[0].size;
        if (at >= first && at - first <= size && bytes <= size - (at - first))
            return true;
    }
    return false;
}

cMeshListResource::~cMeshListResource()
{
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
}

namespace OV {

void ReadArenaMeshes(cObjectArenaResource* resource, std::vector<cMeshData*>& out)
{
    tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    if (!arena)
        return;
    // Meshes the caller already had in out lie below this index and must not receive this arena's
    // bone transforms.
    const size_t before = out.size();
    std::vector<VertexDataLink> links;
    std::vector<const VertexDataRecord*> records;
    std::vector<tz::graphics::IndexBuffer*> indexBuffers;
    auto* manager = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    // Everything is collected before anything is converted, because conversion needs all the links
    // and pairs records with index buffers by rank, whatever order the entries come in.
    ForEachEntry(arena, [&](const tz::core::EntryInfo& entry) {
        if (entry.typeId == kMeshLinkType && entry.requirement.kinds[0].size >= 12) {
            uint32_t words[3];
            std::memcpy(words, entry.object, sizeof words);
            auto* geometry = tz::graphics::SlotAs<tz::graphics::Geometry>(words[0]);
            // A link naming another kind of object of this arena names no geometry.
            if (geometry && IsEntryOfOtherType(arena, geometry, tz::graphics::kGeometryType))
                geometry = nullptr;
            // The material word names a compiled state of this arena; the manager numbers it.
            if (geometry && words[2])
                links.push_back({geometry, manager ? manager->GetArenaMaterialId(words[2], resource)
                                                   : Materials::kNoMaterial});
        } else if (entry.typeId == kVertexDataTypeId)
            records.push_back(static_cast<const VertexDataRecord*>(entry.object));
        else if (entry.typeId == tz::graphics::kIndexBufferType)
            indexBuffers.push_back(static_cast<tz::graphics::IndexBuffer*>(entry.object));
    });
    if (!records.empty()) {
        // The local reference keeps the owner alive through the loop even if no stream takes one;
        // dropping it afterwards leaves the arena resource held only by the streams that point
        // into it.
        auto* owner = new cArenaOwner(resource);
        owner->AddRef();
        // Record k goes with index buffer k. With three records and two buffers the third record
        // yields no mesh, and a record that cannot be converted is left out without shifting the
        // others.
        for (size_t k = 0; k < records.size() && k < indexBuffers.size(); ++k)
            if (cMeshData* mesh = MeshFromVertexData(records[k], uint32_t(k), indexBuffers[k], links, owner))
                out.push_back(mesh);
        owner->Release();
    } else if (!links.empty()) {
        // The two arrays stay parallel: ids[i] is the material of geometries[i].
        std::vector<tz::graphics::Geometry*> geometries;
        std::vector<uint32_t> ids;
        for (const VertexDataLink& link : links) {
            geometries.push_back(link.geometry);
            ids.push_back(link.materialId);
        }
        MeshesFromGeometries(uint32_t(geometries.size()), geometries.data(), ids.data(), out);
    }
    // Every skinned part's bone transforms become the "pose" stream of the meshes made here.
    if (out.size() == before)
        return;
    ForEachEntry(arena, [&](const tz::core::EntryInfo& entry) {
        if (entry.typeId != tz::anim::kSkeletonToPaletteTypeId ||
            entry.requirement.kinds[0].size < sizeof(tz::anim::SkeletonToPalette))
            return;
        const RefCountedArray transforms = BoneTransforms(arena, static_cast<const tz::anim::SkeletonToPalette*>(entry.object));
        if (transforms.mCount == 0)
            return;
        for (size_t m = before; m < out.size(); ++m)
            out[m]->AddOrReplaceStream(kUsagePose, 0, kTypeBoneTransform, kDomainBone, transforms);
    });
}

void GetObjectMeshes(cObjectArenaResource* resource, std::vector<cMeshData*>& out)
{
    if (!resource)
        return;
    // The list is filed under the arena's own key with just the type changed, so it cannot be
    // mistaken for the arena resource itself.
    Zo::ResourceKey key = resource->GetResourceKey();
    key.mType = kMeshListType;
    cMeshListResource* list = nullptr;
    IResourceObject* cached = nullptr;
    if (cResourceCache* cache = GetResourceCache(); cache && cache->FindResource(key, &cached) && cached)
        list = dynamic_cast<cMeshListResource*>(cached);
    // A cached object of another class is given back and a new list is built. In both cases this
    // function holds one reference on list, which the last line drops.
    if (!list) {
        if (cached)
            cached->Release();
        list = new cMeshListResource;
        list->AddRef();
        ReadArenaMeshes(resource, list->mMeshes);
        if (RegisterWithKey(key, list))
            SetCachePolicy(int32_t(kMeshListCacheClass), list);
        else
            list->SetResourceKey(key);
        list->SetCacheClass(kMeshListCacheClass);
    }
    for (cMeshData* mesh : list->mMeshes) {
        // Callers may skin or move what they receive, so they get copies and the cached meshes
        // stay as converted. Each copy's reference passes to the caller through out.
        cMeshData* copy = cMeshData::Create();
        *copy = *mesh;
        out.push_back(copy);
    }
    list->Release();
}

} // namespace OV
