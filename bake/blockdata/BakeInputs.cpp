/*
 * Prepares the inputs of a bake in independent steps: it expands record keys into the keys to
 * load, adds a per-vertex material stream to a mesh, and places the posed parts in the part world.
 * Only the instancer keeps state between calls; its slot list doubles as its progress counter. The
 * mesh channel is built by one general routine that takes the value function as a parameter.
 */
#include "bake/blockdata/BakeInputs.h"

#include "bake/BakeRequest.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshStreaming.h"

#include <algorithm>
#include <cstring>

namespace BlockData {

std::vector<Zo::ResourceKey> RenderModelLoadKeys(const Zo::ResourceKey& key)
{
    std::vector<Zo::ResourceKey> out{{key.mInstance, kGraphicsModelType, key.mGroup}};
    const uint32_t group = key.mGroup;
    // The group 0x40606000, for example, passes the first two tests: its top two bits are 01 and
    // its third byte is 0x60.
    if ((group >> 30) == 1u && (group >> 16 & 0xFFu) == 0x60u && Bake::CreatureLevel(group) == 0)
        out.push_back({key.mInstance, kGraphicsModelType, Bake::WithLevel(group, 1)});
    return out;
}

std::vector<Zo::ResourceKey> MaterialLayerKeys(const cPropertyList* material)
{
    std::vector<Zo::ResourceKey> out;
    Zo::ResourceKey base;
    if (cPropertyList::GetKey(material, kMaterialBase, base))
    {
        // The base key's instance seeds the hash, so each result equals the hash of the base name
        // with the suffix appended, provided the instance is itself the lower-case hash of that
        // name.
        for (const char* suffix : kLayerSuffixes)
            out.push_back({Zo::StdC::FNV1HashString8(suffix, base.mInstance, Zo::StdC::kFNV1CaseLower), base.mType,
                           base.mGroup});
        return out;
    }
    for (uint32_t id : kMaterialLayers)
    {
        Zo::ResourceKey key;
        if (cPropertyList::GetKey(material, id, key))
            out.push_back(key);
    }
    return out;
}

int32_t CommonHandleCount(int32_t modelHandles, int32_t recordHandles)
{
    // 40 model handles and 35 recorded values give 32; a negative count gives 0.
    return std::max(0, std::min(std::min(modelHandles, kMaxPartHandles), recordHandles));
}

bool AddMaterialIndexStream(cMeshData& mesh, int32_t type,
                            const std::function<int32_t(uint32_t index, uint32_t reference)>& value)
{
    const int32_t at = mesh.FindStream(kUsageMaterialId, 0);
    if (at < 0)
        return false;
    // Held while read: the new stream may move the mesh's streams.
    const RefCountedArray references = mesh.mStreams[size_t(at)].mData;
    const int32_t domain = mesh.mStreams[size_t(at)].mDomain;
    const uint32_t count = references.mCount;
    RefCountedArray values;
    // Allocating before the mesh is touched is what leaves it unchanged on failure.
    if (!values.Allocate(int64_t(count), 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t reference = 0;
        // Entries narrower than 4 bytes are not read; the value function then gets reference 0.
        if (references.mItemSize >= 4)
            std::memcpy(&reference, references.At(i), 4);
        const int32_t v = value(i, reference);
        std::memcpy(values.At(i), &v, 4);
    }
    mesh.AddOrReplaceStream(kUsageSubsetId, 0, type, domain, values);
    return true;
}

int32_t ProgramMaterialKey(uint32_t materialId)
{
    int32_t key = -1;
    if (const void* item = MaterialKeyItem(OV::LookupMaterial(materialId)))
        std::memcpy(&key, item, 4);
    return key;
}

bool AddMaterialChannel(cMeshData& mesh, tMaterialKeyOf keyOf)
{
    return AddMaterialIndexStream(mesh, kTypeInt32, [keyOf](uint32_t, uint32_t reference) { return keyOf(reference); });
}

bool cPartInstancer::Step(const std::vector<sInstancePart>& parts, IPartWorld& world)
{
    Zo::StdC::Stopwatch slice(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    // The number of slots is the index of the next part, so the caller must pass the same parts in
    // the same order at each step.
    while (mSlots.size() < parts.size())
    {
        const sInstancePart& part = parts[mSlots.size()];
        void* model = nullptr;
        if (!part.mbHidden)
        {
            model = world.LoadPart(part.mKey);
            // A part whose model cannot be loaded gets the default part; if that fails too, its
            // slot stays null and the part still counts as handled.
            if (!model)
                model = world.LoadPart({kDefaultPartInstance, kGraphicsModelType, kDefaultPartGroup});
        }
        mSlots.push_back(model);
        if (model)
        {
            world.SetPartTransform(model, part.mScale, part.mRotation, part.mPosition);
            if (!world.IsInWorld(model))
                world.AddToWorld(model);
            const int32_t count = CommonHandleCount(world.GetHandleCount(model), int32_t(part.mHandles.size()));
            for (int32_t h = 0; h < count; ++h)
            {
                float minimum = 0.0f, maximum = 0.0f;
                // The stored handle is a fraction of the range: 0.25 in a range from -1 to 3 sets
                // 0.
                if (world.GetHandleRange(model, h, minimum, maximum))
                    world.SetHandle(model, h, 3, minimum + (maximum - minimum) * part.mHandles[size_t(h)], 1.0f);
            }
        }
        // Checking the time only after a part guarantees that every step with parts left handles
        // at least one, however slow it is.
        if (slice.GetElapsedTime() >= kInstanceSliceMicroseconds)
            break;
    }
    return mSlots.size() == parts.size();
}

} // namespace BlockData
