// A model's geometry for the world's callers: collision triangles (in model space or moved to
// world space), bounds from the current pose, posed and source meshes, triangle corners, and
// the pose of its first mesh transferred onto a second resource.

#include "graphics/world/models/ModelWorld.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/PropertyList.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/mesh/instance/TriangleInfo.h"
#include "graphics/world/transfer/PoseTransferModel.h"

#include <cmath>
#include <cstring>

namespace {

// Answers geometry questions about a model handle: it resolves the handle to a record, brings the
// pose up to date where a query needs it, and asks one of the record's mesh instances. Collision
// queries prefer the mesh in slot 4 and fall back to slot 0, while the mesh lists come from slot
// 0. Placement is the record's transform with the local offset as its child, applied here to
// collision positions and posed meshes or handed back for the caller to apply. Collision results
// carry a counted holder, which has to be released before its record is reused or deleted.
constexpr uint32_t kSecondaryKey = 0x00F9EFC0;

// The offset is concatenated as the child, so it counts in the model's own space and the model
// transform then carries it into the world.
void CombinedTransform(const ModelRecord& r, Transform& out)
{
    out.Copy(r.transform);
    out.ConcatChild(r.localOffset);
}

// Takes the pointer by reference and nulls it after the release, so a second call on the same
// field does nothing.
void ReleaseHolder(cModelKDTree*& holder)
{
    if (holder)
        holder->Release();
    holder = nullptr;
}

// The first mesh's meshes posed at the model transform combined with the local offset (its
// scale set to 1 when unscaled); false without a first mesh.
bool PosedMeshes(const ModelRecord* r, std::vector<cMeshData*>& out, bool unscaled)
{
    if (!r || !r->meshes[0])
        return false;
    Transform placed;
    CombinedTransform(*r, placed);
    // The reset comes after the concatenation, so the offset has already been combined with the
    // model's own scale; only the resulting scale is replaced.
    if (unscaled)
        placed.SetScale(1.0f);
    return r->meshes[0]->GetPosedMeshes(placed, out);
}

} // namespace

// The caller must pass a value whose holder is null or a reference it owns, since that holder is
// released first. Without a model or a mesh the result stays empty.
void cModelWorld::GetCollisionGeometry(ModelHandle handle, CollisionGeometry& out)
{
    ReleaseHolder(out.holder);
    out = CollisionGeometry();
    // The posed tree follows the deform channels set since the last update.
    ModelRecord* r = PosedModel(handle);
    if (!r)
        return;
    Zo::ResourceKey key;
    // The secondary mesh is loaded on the first collision query that finds slot 4 empty, and kept
    // in the record for later ones. A description without the key leaves slot 4 empty, and slot 0
    // serves instead.
    if (!r->meshes[4] && cPropertyList::GetKey(r->description, kSecondaryKey, key)) {
        cModelInstance* mesh = nullptr;
        const ModelInstanceLoadFunction load = GetModelInstanceLoaders().load;
        // A group of 0xFFFFFFFF in the key means none was given and becomes 0 here; another value
        // is passed on unchanged.
        if (load && load(key.mInstance, key.mGroup == 0xFFFFFFFFu ? 0 : key.mGroup, mesh, 0) && mesh) {
            int32_t entry = 0;
            // Animation states fill the first free entry, which need not match the mesh slot, so
            // animIndex[4] records the pairing. With entries 0 and 1 taken, the state goes to
            // entry 2 and animIndex[4] becomes 2. When no entry is free, the new mesh is released
            // and the query uses slot 0.
            while (entry < kModelMeshSlots && r->animStates[entry])
                ++entry;
            if (entry < kModelMeshSlots) {
                r->meshes[4] = mesh;
                r->animStates[entry] = NewAnimationState(mesh, r->creationFlags);
                mesh->SetAnimationState(r->animStates[entry]);
                r->animIndex[4] = uint8_t(entry);
            } else {
                mesh->Release();
            }
        }
    }
    cModelInstance* mesh = r->meshes[4] ? r->meshes[4] : r->meshes[0];
    if (!mesh)
        return;
    mesh->UpdatePosedBounds(nullptr);
    ReleaseHolder(out.holder);
    mesh->GetCollisionGeometry(out);
}

// Refreshes an existing record in place. Unlike GetCollisionGeometry it does not load the
// secondary mesh; it uses slot 4 only if that is already filled. Without a mesh the record keeps
// its former contents.
void cModelWorld::GetCollisionData(ModelHandle handle, WorldCollisionRecord& record)
{
    ModelRecord* r = PosedModel(handle);
    cModelInstance* mesh = !r ? nullptr : r->meshes[4] ? r->meshes[4] : r->meshes[0];
    if (!mesh)
        return;
    mesh->UpdatePosedBounds(nullptr);
    ReleaseHolder(record.holder);
    CollisionGeometry geometry;
    mesh->GetCollisionGeometry(geometry);
    record.sourceStride = geometry.triangleStride;
    record.sourceCount = geometry.vertexCount;
    record.sourceVertices = geometry.vertices;
    record.vertexStride = geometry.vertexStride;
    record.triangleCount = geometry.triangleCount;
    record.triangles = geometry.triangles;
    record.holder = geometry.holder;
    // The position buffer is replaced only when the count changes: going from 100 to 80 vertices
    // reallocates, staying at 100 reuses the array. The values are not filled in here.
    if (record.sourceCount != record.positionCount) {
        record.positionCount = record.sourceCount;
        delete[] record.positions;
        record.positions = record.positionCount > 0 ? new float[size_t(record.positionCount) * 3] : nullptr;
    }
}

// A null record at the address asks for a new one, which the caller then owns and returns through
// FreeCollisionGeometry; a record from an earlier call is refreshed instead. True can also mean an
// empty result.
bool cModelWorld::GetWorldCollisionGeometry(ModelHandle handle, WorldCollisionRecord** recordAddress)
{
    // The load is finished before the record is looked up, because completing loads runs callbacks
    // that may change what the handle resolves to.
    FinishModelLoad(handle);
    ModelRecord* r = GetModel(handle);
    if (!r || !recordAddress)
        return false;
    WorldCollisionRecord* record = *recordAddress;
    if (record) {
        GetCollisionData(handle, *record);
    } else {
        CollisionGeometry geometry;
        GetCollisionGeometry(handle, geometry);
        record = new WorldCollisionRecord;
        record->sourceStride = geometry.triangleStride;
        record->sourceCount = geometry.vertexCount;
        record->sourceVertices = geometry.vertices;
        record->vertexStride = geometry.vertexStride;
        record->triangleCount = geometry.triangleCount;
        record->triangles = geometry.triangles;
        record->holder = geometry.holder;
        record->positionStride = 12;
        record->positionCount = std::max(record->sourceCount, 0);
        record->positions = record->positionCount > 0 ? new float[size_t(record->positionCount) * 3] : nullptr;
        *recordAddress = record;
    }
    if (record->positionCount <= 0 || !record->sourceVertices)
        return true;
    const auto* source = static_cast<const uint8_t*>(record->sourceVertices);
    // Packs the positions tightly, taking the first 12 bytes (three floats) of each source vertex.
    // With a source stride of 32, vertex 2 is read at byte 64 and written at positions[6]. Working
    // on a copy keeps the mesh's own vertices in model space.
    for (int32_t i = 0; i < record->positionCount; ++i)
        std::memcpy(&record->positions[3 * i], source + size_t(i) * record->sourceStride, 12);
    Transform placed;
    CombinedTransform(*r, placed);
    Transform::TransformPoints(placed, uint32_t(record->positionCount), record->positions, 12);
    return true;
}

void cModelWorld::FreeCollisionGeometry(WorldCollisionRecord** recordAddress)
{
    if (!recordAddress || !*recordAddress)
        return;
    WorldCollisionRecord* record = *recordAddress;
    delete[] record->positions;
    ReleaseHolder(record->holder);
    delete record;
    *recordAddress = nullptr;
}

// The secondary mesh's bounds are moved through the local offset here, while the record's own
// bounds are returned as stored. The box is three minimums, then three maximums, and is left
// untouched for an unknown model.
void cModelWorld::GetLocalBounds(ModelHandle handle, float box[6])
{
    ModelRecord* r = GetModel(handle);
    if (!r)
        return;
    if (const cModelInstance* secondary = r->meshes[4]) {
        float min[3] = {secondary->boundsMin[0], secondary->boundsMin[1], secondary->boundsMin[2]};
        float max[3] = {secondary->boundsMax[0], secondary->boundsMax[1], secondary->boundsMax[2]};
        Transform::TransformBox(r->localOffset, min, max);
        std::copy(min, min + 3, box);
        std::copy(max, max + 3, box + 3);
        return;
    }
    std::copy(r->boundsMin, r->boundsMin + 3, box);
    std::copy(r->boundsMax, r->boundsMax + 3, box + 3);
}

// Hands back the mesh's posed box without the local offset; the record's stored bounds get the
// offset version, unless kModelKeepBounds freezes them.
bool cModelWorld::UpdateBoundsFromPose(ModelHandle handle, float box[6])
{
    ModelRecord* r = PosedModel(handle);
    if (!r || !r->meshes[0] || !r->meshes[0]->UpdatePosedBounds(box))
        return false;
    if ((r->state & kModelKeepBounds) == 0) {
        float min[3] = {box[0], box[1], box[2]};
        float max[3] = {box[3], box[4], box[5]};
        Transform::TransformBox(r->localOffset, min, max);
        std::copy(min, min + 3, r->boundsMin);
        std::copy(max, max + 3, r->boundsMax);
        const float* p = r->localOffset.mPosition;
        // The sphere is centred on the model's origin, so it must reach across the offset as well
        // as the mesh. Offset (3, 4, 0), scale 2 and mesh radius 1 give 5 + 2 = 7.
        r->radius = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) + r->localOffset.mScale * r->meshes[0]->radius;
    }
    return true;
}

bool cModelWorld::GetPosedMeshes(ModelHandle handle, std::vector<cMeshData*>& out)
{
    return PosedMeshes(PosedModel(handle), out, false);
}

bool cModelWorld::GetPosedMeshesUnscaled(ModelHandle handle, std::vector<cMeshData*>& out)
{
    return PosedMeshes(PosedModel(handle), out, true);
}

// Poses the meshes with a default transform and returns the placement separately, so the caller
// applies it.
bool cModelWorld::GetPosedMeshesLocal(ModelHandle handle, std::vector<cMeshData*>& out, Transform& outTransform)
{
    ModelRecord* r = PosedModel(handle);
    if (!r || !r->meshes[0])
        return false;
    CombinedTransform(*r, outTransform);
    return r->meshes[0]->GetPosedMeshes(Transform(), out);
}

bool cModelWorld::GetSourceMeshes(ModelHandle handle, std::vector<cMeshData*>& out, Transform& outTransform)
{
    if (UpdateModelMeshes(handle, out) == 0)
        return false;
    CombinedTransform(*GetModel(handle), outTransform);
    return true;
}

// Appends to the list and returns only the number added: a list growing from 3 to 5 entries gives
// 2.
int32_t cModelWorld::UpdateModelMeshes(ModelHandle handle, std::vector<cMeshData*>& out)
{
    // The meshes follow the deform channels set since the last update.
    ModelRecord* r = PosedModel(handle);
    const size_t before = out.size();
    if (!r || !r->meshes[0] || !r->meshes[0]->CollectSourceMeshes(out))
        return 0;
    return int32_t(out.size() - before);
}

int32_t cModelWorld::DispatchModelMesh(ModelHandle handle, void* drawArgument)
{
    ModelRecord* r = Resolve(handle);
    ApplyMorphWeightsIfMarked(r);
    return r && r->meshes[0] ? r->meshes[0]->Dispatch(drawArgument, nullptr, nullptr) : 0;
}

// The corners are written only on success. The triangle info is a reference owned here, so it is
// released on each path, even when the lookup fails but still set it.
bool cModelWorld::GetTriangleCorners(ModelHandle handle, int32_t primitive, float a[3], float b[3], float c[3])
{
    TriangleInfo* info = nullptr;
    if (!GetTriangleInfo(handle, primitive, info, false) || !info) {
        if (info)
            info->Release();
        return false;
    }
    float corners[9];
    const bool found = info->GetWorldCorners(corners);
    info->Release();
    if (!found)
        return false;
    std::copy(corners, corners + 3, a);
    std::copy(corners + 3, corners + 6, b);
    std::copy(corners + 6, corners + 9, c);
    return true;
}

bool cModelWorld::TransferPose(ModelHandle handle, std::vector<cMeshData*>& outMeshes, IResourceObject*& outResource,
                               cBoneOffsetHolder*& outHolder, const Transform& root)
{
    ModelRecord* r = PosedModel(handle);
    if (!r || !r->meshes[0])
        return false;
    return TransferPoseSucceeded(r->meshes[0], outMeshes, outResource, outHolder, root);
}

// Clears the output first, so it is null when 3 is returned for a missing model or first mesh.
int32_t cModelWorld::BuildPosedModel(ModelHandle handle, cGameModel*& out, const Zo::ResourceKey& key)
{
    out = nullptr;
    ModelRecord* r = GetModel(handle);
    ApplyMorphWeightsIfMarked(r);
    if (!r || !r->meshes[0])
        return 3;
    return ::BuildPosedModel(r->meshes[0], out, key.mInstance, key.mType, key.mGroup, Transform());
}
