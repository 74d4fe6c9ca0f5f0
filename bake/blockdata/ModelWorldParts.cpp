#include "bake/blockdata/ModelWorldParts.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"

#include <cstdint>

namespace BlockData {
namespace {

// A part is its model's handle (never 0, the handle of no model).
ModelHandle HandleOf(void* part)
{
    return ModelHandle(reinterpret_cast<uintptr_t>(part));
}

} // namespace

cModelWorldParts::cModelWorldParts(cModelWorld* world) : mWorld(world)
{
    if (mWorld)
        mWorld->AddRef();
}

cModelWorldParts::~cModelWorldParts()
{
    Clear();
    if (mWorld)
        mWorld->Release();
}

void cModelWorldParts::Clear()
{
    if (mWorld)
        for (uint64_t handle : mParts)
            mWorld->DestroyModel(ModelHandle(handle), false);
    mParts.clear();
}

void* cModelWorldParts::LoadPart(const Zo::ResourceKey& key)
{
    const ModelHandle handle = mWorld ? mWorld->CreateModel(key.mInstance, key.mGroup, kPartCreationFlags) : kNoModel;
    if (handle == kNoModel)
        return nullptr;
    mParts.push_back(handle);
    return reinterpret_cast<void*>(uintptr_t(handle));
}

void cModelWorldParts::SetPartTransform(void* part, float scale, const float rotation[9], const float position[3])
{
    ModelRecord* record = mWorld ? mWorld->GetModel(HandleOf(part)) : nullptr;
    if (!record)
        return;
    Matrix3 rows;
    for (int i = 0; i < 9; ++i)
        rows.m[i] = rotation[i];
    Transform placed;
    placed.SetScale(scale);
    placed.SetRotation(rows);
    placed.SetPosition(position);
    record->transform.Copy(placed);
}

bool cModelWorldParts::IsInWorld(void* part)
{
    const ModelRecord* record = mWorld ? mWorld->GetModel(HandleOf(part)) : nullptr;
    return record && (record->state & kModelInScene) != 0;
}

void cModelWorldParts::AddToWorld(void* part)
{
    if (mWorld)
        mWorld->SetModelInScene(HandleOf(part), true);
}

int32_t cModelWorldParts::GetHandleCount(void* part)
{
    return mWorld ? mWorld->GetMorphChannelCount(HandleOf(part)) : 0;
}

bool cModelWorldParts::GetHandleRange(void* part, int32_t handle, float& minimum, float& maximum)
{
    const ModelMorphChannel* channel = mWorld ? mWorld->GetMorphChannel(HandleOf(part), handle) : nullptr;
    if (!channel)
        return false;
    minimum = channel->low;
    maximum = channel->high;
    return true;
}

void cModelWorldParts::SetHandle(void* part, int32_t handle, int32_t mode, float value, float weight)
{
    if (mWorld)
        mWorld->SetMorphChannelAt(HandleOf(part), handle, mode, value, weight);
}

} // namespace BlockData
