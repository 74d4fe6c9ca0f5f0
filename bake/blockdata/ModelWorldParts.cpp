/*
 * Creates models in a model world and hands them out as opaque part pointers, which are the model
 * handles cast to void*. mParts records the handles made here, so Clear and the destructor destroy
 * those models and no others. The posing, scene and handle calls turn the pointer back into a
 * model handle and pass it to the world; without a world they do nothing or report null, false, 0
 * or an empty box.
 */
#include "bake/blockdata/ModelWorldParts.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace BlockData {
namespace {

// A part is its model's handle (never 0, the handle of no model).
ModelHandle HandleOf(void* part)
{
    return ModelHandle(reinterpret_cast<uintptr_t>(part));
}

// Grows box by the mesh's first position stream (3 or 4 floats a vertex).
void IncludePositions(const cMeshData& mesh, sBox& box)
{
    // Three-float positions are preferred, four-float ones are the fallback. Either way only x, y
    // and z are read, 12 bytes, which is why smaller items are refused below.
    int32_t at = mesh.FindStream(kUsagePosition, 0, kTypeVector3);
    if (at < 0)
        at = mesh.FindStream(kUsagePosition, 0, kTypeVector4);
    if (at < 0)
        return;
    const RefCountedArray& positions = mesh.mStreams[size_t(at)].mData;
    if (!positions.mData || positions.mItemSize < 12 || positions.mStride < 12)
        return;
    for (uint32_t i = 0; i < positions.mCount; ++i)
    {
        float p[3];
        std::memcpy(p, positions.At(i), sizeof(p));
        for (int axis = 0; axis < 3; ++axis)
        {
            box.mMin[axis] = std::min(box.mMin[axis], p[axis]);
            box.mMax[axis] = std::max(box.mMax[axis], p[axis]);
        }
    }
}

} // namespace

cModelWorldParts::cModelWorldParts(cModelWorld* world) : mWorld(world)
{
    if (mWorld)
        mWorld->AddRef();
}

cModelWorldParts::~cModelWorldParts()
{
    // The models must go while the world is still referenced, since Clear calls into it.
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
    return LoadPartModel(key.mInstance, key.mGroup, kPartCreationFlags);
}

void* cModelWorldParts::LoadPartModel(uint32_t instance, uint32_t group, uint32_t flags)
{
    const ModelHandle handle = mWorld ? mWorld->CreateModel(instance, group, flags) : kNoModel;
    if (handle == kNoModel)
        return nullptr;
    // Only models that were really made are recorded, so a failed load leaves nothing to release.
    mParts.push_back(handle);
    return reinterpret_cast<void*>(uintptr_t(handle));
}

void cModelWorldParts::ReleasePart(void* part)
{
    // A pointer that is not in mParts is ignored. A match also means mWorld is set, as mParts is
    // filled only through a world.
    const uint64_t handle = HandleOf(part);
    const auto found = std::find(mParts.begin(), mParts.end(), handle);
    if (found == mParts.end())
        return;
    mParts.erase(found);
    mWorld->DestroyModel(ModelHandle(handle), false);
}

sBox cModelWorldParts::GetMeshBox(void* part)
{
    // Starts inverted so that the first position sets both ends: a single point (1, 2, 3) gives
    // minimum and maximum (1, 2, 3).
    sBox box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    std::vector<cMeshData*> meshes;
    if (mWorld)
        mWorld->UpdateModelMeshes(HandleOf(part), meshes);
    for (cMeshData* mesh : meshes)
    {
        if (mesh)
        {
            IncludePositions(*mesh, box);
            // Each listed mesh comes with a reference, given up once its positions are read.
            mesh->Release();
        }
    }
    return box;
}

void cModelWorldParts::SetPartTransform(void* part, float scale, const float rotation[9], const float position[3])
{
    ModelRecord* record = mWorld ? mWorld->GetModel(HandleOf(part)) : nullptr;
    if (!record)
        return;
    Matrix3 rows;
    for (int i = 0; i < 9; ++i)
        rows.m[i] = rotation[i];
    // The pose is built whole and copied over the record's, so a call replaces the last pose
    // instead of adding to it.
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
    // Without a channel the method has already returned, so minimum and maximum keep the caller's
    // values.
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
