// Model-instance helpers for the model world and the bake code: the source arena, its
// markers and the KD-tree's collision records.

#include "graphics/mesh/instance/ModelInstance.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/core/Arena.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared with a squared length, so it stands for a distance of about 0.032, not 0.001.
constexpr float kCoincident = 0.001f;
constexpr uint32_t kCollisionRecordSize = 16;
constexpr uint16_t kTextureSetId = 525;

} // namespace

// The arena resource may be the model itself or may sit inside a game model, so both interfaces
// are asked for in turn. The result is null when there is no model or it answers to neither, and
// callers such as CollectMarkers have to test for that.
cObjectArenaResource* cModelInstance::GetObjectSource() const
{
    if (!mModel)
        return nullptr;
    if (auto* arena = static_cast<cObjectArenaResource*>(mModel->QueryInterface(kObjectArenaType)))
        return arena;
    if (auto* model = static_cast<cGameModel*>(mModel->QueryInterface(kGameModelResourceType)))
        return dynamic_cast<cObjectArenaResource*>(model->mArena);
    return nullptr;
}

// Walks the arena's entries in order and turns each usable record into a marker with a placement,
// stopping once max markers are written. The return value is the number written; zero also covers
// a missing animation state, a clear marker flag, a missing arena and a max of zero or less.
int32_t cModelInstance::CollectMarkers(ModelMarker* out, int32_t max) const
{
    if (!out || !mAnimState || !(mAnimState->flags & cModelAnimationState::kFlagMarkers))
        return 0;
    const cObjectArenaResource* source = GetObjectSource();
    tz::core::Arena* arena = source ? source->GetArena() : nullptr;
    if (!arena)
        return 0;
    int32_t written = 0;
    for (uint32_t i = 0; i < arena->EntryCount() && written < max; ++i) {
        tz::core::EntryInfo entry{};
        // The size test has to pass before the copy below, which reads a whole ArenaRecordA from
        // the entry's memory.
        if (!tz::core::Arena::GetEntryInfo(arena, i, &entry) || entry.typeId != kArenaRecordATypeId || !entry.object ||
            entry.requirement.kinds[0].size < sizeof(ArenaRecordA))
            continue;
        ArenaRecordA record;
        std::memcpy(&record, entry.object, sizeof record);
        // Only markers already written in this call are compared, so when two records share a key
        // the earlier one in the arena wins and the later one takes no slot.
        if (std::any_of(out, out + written, [&](const ModelMarker& m) { return m.key == record.key; }))
            continue;
        ModelMarker& marker = out[written++];
        marker.zero = 0;
        marker.key = record.key;
        for (int k = 0; k < 3; ++k) {
            marker.pointA[k] = float(record.pointA[k]);
            marker.pointB[k] = float(record.pointB[k]);
        }
        marker.value = record.value;
        float d[3] = {marker.pointB[0] - marker.pointA[0], marker.pointB[1] - marker.pointA[1],
                      marker.pointB[2] - marker.pointA[2]};
        // Points this close give no dependable direction to normalize, so the x axis stands in.
        // Points 0.03 apart square to 0.0009 and take this branch; points 0.04 apart give 0.0016
        // and keep their own direction.
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < kCoincident) {
            d[0] = 1;
            d[1] = d[2] = 0;
        }
        Vector3Normalize(d, d);
        float p[3], q[3];
        // With d of unit length, p is a unit vector at right angles to it and q is their cross
        // product, which makes d, p, q an orthonormal frame.
        Vector3Perpendicular(p, d);
        Vector3Normalize(p, p);
        Vector3Cross(q, d, p);
        Transform& t = marker.transform;
        std::copy(marker.pointA, marker.pointA + 3, t.mPosition);
        // The axes fill the matrix three floats at a time, d first. TriangleInfo::GetWorldCorners
        // multiplies local x by those first three, so the marker's local x axis runs from pointA
        // towards pointB, and its origin is pointA.
        std::copy(d, d + 3, t.mRotation.m);
        std::copy(p, p + 3, t.mRotation.m + 3);
        std::copy(q, q + 3, t.mRotation.m + 6);
        // The matrix counts only while the rotation flag is set: GetWorldCorners skips the
        // rotation without it.
        t.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
        t.mChangeCount = uint16_t(t.mChangeCount + 2);
    }
    return written;
}

// Hands out pointers into the KD-tree's own arrays instead of copies. The output is cleared first,
// so a false return leaves it empty.
bool cModelInstance::GetCollisionGeometry(CollisionGeometry& out) const
{
    out = CollisionGeometry{};
    const tz::collision::KDTreeMesh* tree = mKDTree ? mKDTree->GetTree() : nullptr;
    if (!tree)
        return false;
    out.triangleStride = kCollisionRecordSize;
    out.vertexStride = kCollisionRecordSize;
    // Derived from the triangles, not stored in the tree: a largest vertex number of 7 gives 8.
    // The first call scans every triangle and later calls reuse the answer.
    out.vertexCount = mKDTree->GetVertexCount();
    out.triangleCount = tree->NumTriangles();
    out.vertices = tree->Vertices();
    out.triangles = tree->Triangles();
    // This reference goes out with the geometry and keeps the arrays' holder alive while they are
    // in use; whoever receives the geometry has to give it back.
    mKDTree->AddRef();
    out.holder = mKDTree;
    return true;
}

void cModelInstance::CollectTextures(std::vector<cTexture*>& out, bool (*filter)(const cTexture*)) const
{
    CollectMaterialTextures(materialInfos, materials, out, filter);
}

// Gathers from two places, the texture sets of the material infos and then the materials
// themselves. Results are appended to what out already holds, and a texture used twice is listed
// twice. A null filter accepts every texture.
void cModelInstance::CollectMaterialTextures(const std::vector<cMaterialInfo*>& infos,
                                             const std::vector<Materials::cMaterial*>& materials,
                                             std::vector<cTexture*>& out, bool (*filter)(const cTexture*))
{
    for (const cMaterialInfo* info : infos) {
        if (!info)
            continue;
        for (const cMaterialInfoData* entry : info->GetEntries()) {
            // Entries with another id, null entries and entries of another class all end up as a
            // null set and are passed over.
            const auto* set = entry && entry->mId == kTextureSetId ? dynamic_cast<const cMITextureSetData*>(entry)
                                                                   : nullptr;
            if (!set)
                continue;
            // Bounded by the slot array as well as by the stated count, so a larger count cannot
            // read past the slots.
            for (uint32_t k = 0; k < set->mSet.mCount && k < kTextureSetSlots; ++k) {
                cTexture* texture = set->mSet.mSlots[k].mTexture;
                if (texture && (!filter || filter(texture))) {
                    // Each listing takes its own use, so the caller has one to return for every
                    // element added here.
                    texture->AddUse();
                    out.push_back(texture);
                }
            }
        }
    }
    if (auto* manager = static_cast<const Materials::cMaterialManager*>(::GetMaterialManager()))
        for (const Materials::cMaterial* material : materials)
            manager->CollectMaterialTextures(material, out, filter);
}

// Poses the first part with a caller-chosen evaluation, then puts the part's former one back. True
// means that a part was there to pose; the result of the posing itself is not passed on.
bool cModelInstance::EvaluateFirstPart(SkinEvaluation evaluation)
{
    if (!mAnimState || mAnimState->parts.empty())
        return false;
    cModelAnimationPart& part = mAnimState->parts.front();
    const SkinEvaluation previous = part.evaluator ? part.evaluator->SwapEvaluation(evaluation) : nullptr;
    cModelAnimationState::EvaluatePartPose(part, nullptr);
    // Restoring must follow the posing, or the temporary evaluation would stay in force for later
    // poses of this part.
    if (part.evaluator)
        part.evaluator->SwapEvaluation(previous);
    InitSkinPaletteContext();
    return true;
}
