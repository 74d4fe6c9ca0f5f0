/*
 * Creates and destroys the pooled graphics and grass controls of level objects, and computes the
 * far clip distance from the graphics ones. Each control copies its marker's record at creation,
 * so later reads do not go back to the marker. One file-wide pointer names the global graphics
 * control; creation sets it, and both object and pool destruction must clear it before its memory
 * goes away. The far clip starts from that control and is blended with each volume that contains
 * the point.
 */
#include "simulator/components/GraphicsControl.h"

#include "data/descriptors/level/GraphicsVolume.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <cstring>

namespace OV {

namespace {

cGraphicsControl* gGlobalGraphicsControl = nullptr;

const cTarnMarker* MarkerOf(const void* marker)
{
    return static_cast<const cTarnMarker*>(marker);
}

} // namespace

cComponentPool* cGraphicsControl::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

void cGraphicsControl::CreatePool(cComponentDataStorage& storage)
{
    AddComponentPool(storage, kTypeId, sizeof(cGraphicsControl), kCapacity, "OV_Simulator/cObjectPoolT/cGraphicsControl");
}

void cGraphicsControl::DestroyPool(cComponentDataStorage& storage)
{
    // The pointer is cleared only when the call reports true, so removing a pool that does not
    // hold the global control leaves it in force.
    if (RemoveComponentPool(storage, kTypeId, gGlobalGraphicsControl))
        gGlobalGraphicsControl = nullptr;
}

cGraphicsControl* cGraphicsControl::GetGlobal()
{
    return gGlobalGraphicsControl;
}

bool cGraphicsControl::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (!ObjectNounTypeIs(object, kTypeId))
        return false;
    cComponentPool* pool = GetPool();
    auto* control = pool ? static_cast<cGraphicsControl*>(pool->Alloc()) : nullptr;
    if (!control)
        return false;
    const cTarnMarker* source = MarkerOf(marker);
    if (const cGraphicsData* data = source ? source->mGraphicsData.Get() : nullptr)
    {
        std::memcpy(&control->mData, data, sizeof control->mData);
        // A later global control simply replaces the pointer; the earlier one stays in the pool
        // and from then on counts as an ordinary volume.
        if (control->mData.mGlobal)
            gGlobalGraphicsControl = control;
    }
    object.mGraphicsControl = control;
    control->mOwner = &object;
    return true;
}

void cGraphicsControl::OnObjectDestroyed(cGameObject& object)
{
    if (!object.mGraphicsControl)
        return;
    cComponentPool* pool = GetPool();
    // The handle is the first field of the record, so it can be read through the untyped pointer.
    // Looking it up in the pool means only a record the pool still knows is freed.
    const uint32_t handle = *static_cast<const uint32_t*>(object.mGraphicsControl);
    if (void* live = pool ? pool->Find(handle) : nullptr)
    {
        // Forgetting the global control before the free keeps GetFarClip from reading a released
        // record.
        if (live == gGlobalGraphicsControl)
            gGlobalGraphicsControl = nullptr;
        pool->Free(live);
    }
    object.mGraphicsControl = nullptr;
}

float cGraphicsControl::GetFarClip(float callerValue, const cOVVector3& callerPoint,
                                   const cOVVector3* localPlayerPosition)
{
    const cGraphicsControl* global = gGlobalGraphicsControl;
    if (!global)
        return callerValue;
    const cOVVector3& point = localPlayerPosition ? *localPlayerPosition : callerPoint;
    // Height counts only when the point is the local player's position; the caller's point is
    // compared without the vertical difference.
    const bool withHeight = localPlayerPosition != nullptr;
    float value = global->mData.mCamera_far_clip;
    cComponentPool* pool = GetPool();
    int32_t index = 0;
    while (const auto* control = pool ? static_cast<const cGraphicsControl*>(pool->Next(index)) : nullptr)
    {
        const cGraphicsData& data = control->mData;
        // The global control is skipped because its value is already the starting one. A control
        // without an owner has no position to measure from.
        if (control == global || !data.mCamera_blend || !control->mOwner)
            continue;
        const float distance = GraphicsVolumeDistance(control->mOwner->mPosition, point, withHeight);
        if (!GraphicsVolumeContains(data, distance))
            continue;
        // Each blend starts from the result of the one before, so where volumes overlap, pool
        // order affects the final value and the last one blended weighs on all earlier ones.
        value = BlendGraphicsValue(value, data.mCamera_far_clip, GraphicsVolumeWeight(data, distance));
    }
    return value;
}

cComponentPool* cGrassControl::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

// Unlike a graphics control, a grass control without marker data is usable: it starts enabled,
// with white tints and density 0.5. It has no global counterpart.
bool cGrassControl::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (!ObjectNounTypeIs(object, kTypeId))
        return false;
    cComponentPool* pool = GetPool();
    auto* control = pool ? static_cast<cGrassControl*>(pool->Alloc()) : nullptr;
    if (!control)
        return false;
    const cTarnMarker* source = MarkerOf(marker);
    if (const cGrassData* data = source ? source->mGrassData.Get() : nullptr)
        std::memcpy(&control->mData, data, sizeof control->mData);
    else
    {
        cGrassData& d = control->mData;
        d.mDiffuseTint = {1.0f, 1.0f, 1.0f};
        d.mSpecularTint = {1.0f, 1.0f, 1.0f};
        d.mSize = {10.0f, 10.0f, 1.0f};
        d.mOffset = {0.0f, 0.0f};
        d.mTile = {1.0f, 1.0f};
        d.mNormalLevel = 2.0f;
        d.mSpecExponent = 128.0f;
        d.mGlowLevel = 0.0f;
        d.mEmissiveLevel = 0.0f;
        d.mDensity = 0.5f;
        d.mPosVari = 0.1f;
        d.mHeightVari = 0.1f;
        d.mEnable = true;
        d.mDisplay_volume = false;
    }
    object.mGrassControl = control;
    control->mOwner = &object;
    return true;
}

void cGrassControl::OnObjectDestroyed(cGameObject& object)
{
    if (!object.mGrassControl)
        return;
    // Without a pool nothing is freed, but the object's link is still cleared, so a second call
    // does nothing.
    if (cComponentPool* pool = GetPool())
        pool->Free(object.mGrassControl);
    object.mGrassControl = nullptr;
}

} // namespace OV
