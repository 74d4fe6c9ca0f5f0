// Model instances from arbitrary object-arena images on the headless device: the image is
// loaded as an object arena, an instance is made from it, and its markers, KD-tree tests,
// arena meshes and triangle information are read; an animation state and the first skinned
// part's skeleton are read from it. The arena's meshes (from its vertex-data records or its
// links' geometry) are read, directly and through the mesh-list cache, and the last element
// of every stream and index list of theirs is touched.

#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/SkinHierarchy.h"
#include "graphics/mesh/instance/TriangleInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Open()
{
    static bool open = [] {
        compat::d3d9::ResetConfig();
        if (tz::graphics::Initialize() != 1)
            return false;
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        if (tz::graphics::CreateDevice(settings) != 1 || !EnsureArenaCoreStarted())
            return false;
        return cGraphicsDevice::RegisterGraphicsTypes();
    }();
    return open;
}

volatile uint8_t gSink;

void TouchLast(const RefCountedArray& array)
{
    if (array.mData && array.mCount && array.mItemSize) {
        uint8_t last[64] = {};
        std::memcpy(last, array.At(array.mCount - 1), array.mItemSize < sizeof last ? array.mItemSize : sizeof last);
        gSink = uint8_t(gSink + last[0]);
    }
}

// Reads every stream and index list of meshes, and releases them.
void TouchMeshes(std::vector<cMeshData*>& meshes)
{
    for (cMeshData* mesh : meshes) {
        for (const RefSlot32& stream : mesh->mStreams)
            TouchLast(stream.mData);
        for (const MeshPart& part : mesh->mParts)
            TouchLast(part.mIndices);
        mesh->Release();
    }
    meshes.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !Open())
        return 0;
    auto* arena = new cObjectArenaResource;
    arena->AddRef();
    if (arena->ReadImage(data, size)) {
        std::vector<cMeshData*> meshes;
        OV::ReadArenaMeshes(arena, meshes);
        TouchMeshes(meshes);
        OV::GetObjectMeshes(arena, meshes);
        TouchMeshes(meshes);
        // The first skinned part's skeleton: every id, hierarchy word and bind matrix.
        ArenaSkinHierarchy skin;
        if (ReadSkinHierarchy(arena, skin)) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < skin.skeleton.count; ++i)
                sum += skin.skeleton.ids[i] + skin.skeleton.hierarchy[i] + uint32_t(skin.inverseBind[i].m[15]);
            volatile uint32_t sink = sum;
            (void)sink;
        }
        auto* instance = new cModelInstance;
        instance->AddRef();
        if (instance->InitFromObjectResource(arena, [](uint32_t, uint32_t) { return nullptr; })) {
            // The arena's skinned parts and sources (not evaluated: the platform's palette
            // records are trusted to hold their bones).
            auto* built = new cModelAnimationState;
            built->AddRef();
            built->InitFromModel(arena);
            uint32_t keys[256];
            built->GetPieceBoneKeys(0, keys, false);
            built->GetPieceBoneIds(keys);
            built->Release();
            auto* state = new cModelAnimationState;
            state->flags |= cModelAnimationState::kFlagMarkers;
            instance->SetAnimationState(state);
            ModelMarker markers[8];
            instance->CollectMarkers(markers, 8);
            const float point[3] = {0, 0, 0}, end[3] = {1, 1, 1};
            instance->OverlapsPoint(point, 1.0f, instance->transform, false);
            instance->IntersectSegment(point, end, instance->transform, nullptr);
            TriangleInfo* info = nullptr;
            float corners[9];
            if (instance->GetTriangleInfo(0, info)) {
                info->GetWorldCorners(corners);
                info->Release();
            }
        }
        instance->Release();
    }
    arena->Release();
    return 0;
}
