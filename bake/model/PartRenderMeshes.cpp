/*
 * Turns one rig record into render geometry at the end of a skin mesh. AppendPartRenderMesh checks
 * the record, has LoadPartMeshes choose a model key and fetch that model's meshes, appends them,
 * then moves what was added to where the record stands. A loader given at construction supplies
 * the meshes as it likes; without one, saved handle values become morph weights, set on a model
 * instance before its meshes are collected. The mesh references end up with AppendPartRenderMesh,
 * which releases them whether or not the load succeeded. The count of posed parts is the state
 * that changes between calls.
 */
#include "bake/model/PartRenderMeshes.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "bake/skin/RigidMeshAppend.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "graphics/world/models/ModelWorld.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <algorithm>
#include <cmath>

namespace Skinner {
namespace {

// The part's model keys by side in its property list (the block's own key without them).
constexpr uint32_t kModelKeyLeft = 0x18C1DBE0u;
constexpr uint32_t kModelKeyRight = 0x0F48EB09u;
constexpr uint32_t kModelKeyCentre = 0x3A3B9D21u;

// v x rotation (the rows are the part's axes).
SkinVector3 Turn(const float (&rotation)[9], const SkinVector3& v)
{
    SkinVector3 out;
    float* o = &out.x;
    // A row vector times the matrix: column a is read at a, 3 + a and 6 + a, so v = (1, 0, 0)
    // comes out as row 0. Reading a row here instead would apply the inverse turn.
    for (int a = 0; a < 3; ++a)
        o[a] = v.x * rotation[a] + v.y * rotation[3 + a] + v.z * rotation[6 + a];
    return out;
}

void TurnFloats(const float (&rotation)[9], float (&v)[3])
{
    // The result is complete before v is overwritten, since each output component needs the three
    // old ones.
    const SkinVector3 turned = Turn(rotation, SkinVector3{v[0], v[1], v[2]});
    v[0] = turned.x, v[1] = turned.y, v[2] = turned.z;
}

// The record's block description and the handle values its part saves (neither for a record
// the skin lacks).
std::vector<cPartRenderMeshes::sHandleValue> PartHandleValues(const cCreatureSkin& skin, int32_t record,
                                                              const cPropertyList*& description)
{
    description = nullptr;
    const cSkinPartData* data = skin.mPartData;
    if (!data || record < 0 || size_t(record) >= data->mRecords.size())
        return {};
    const SkinPartRecord& r = data->mRecords[size_t(record)];
    // The property lists may be fewer than the records; the description then stays null while the
    // handle values are still returned.
    if (size_t(record) < skin.mPartPropertyLists.size())
        description = skin.mPartPropertyLists[size_t(record)];
    std::vector<cPartRenderMeshes::sHandleValue> values;
    // The record owns the range from mDeformFirst for mDeformCount entries of three parallel
    // lists. The loop ends early at the shortest list, so a range that runs past it gives fewer
    // values.
    for (uint32_t d = r.mDeformFirst; d < uint32_t(r.mDeformFirst) + r.mDeformCount && d < data->mDeformIds.size() &&
                                      d < data->mDeformValues.size() && d < data->mDeformWeights.size();
         ++d)
        values.push_back({data->mDeformIds[d], data->mDeformValues[d], data->mDeformWeights[d]});
    return values;
}

} // namespace

cPartRenderMeshes::cPartRenderMeshes(tLoadMeshes load) : mLoad(load) {}

bool cPartRenderMeshes::LoadModelMeshes(uint32_t instance, uint32_t group, std::vector<cMeshData*>& out)
{
    return LoadMorphedModelMeshes(instance, group, {}, out);
}

bool cPartRenderMeshes::LoadMorphedModelMeshes(uint32_t instance, uint32_t group, const std::vector<float>& weights,
                                               std::vector<cMeshData*>& out)
{
    cModelInstance* model = nullptr;
    if (!LoadModelInstanceByKey(instance, group, model, 0) || !model)
        return false;
    // The weights must be set before the meshes are collected below, or the pose would come too
    // late for them. An empty list leaves the model as stored.
    if (!weights.empty())
        model->SetMorphWeights(weights.data(), uint32_t(weights.size()));
    const bool found = model->CollectSourceMeshes(out);
    model->Release();
    return found;
}

std::vector<float> cPartRenderMeshes::MorphWeights(const cPropertyList* description,
                                                   const std::vector<sHandleValue>& values)
{
    // The channels as the model world reads them: in the order of the model's morph targets.
    const std::vector<ModelMorphChannel> channels = cModelWorld::ReadDeformChannels(description);
    std::vector<float> weights(channels.size(), 0.0f);
    bool any = false;
    // Every channel with a matching id takes the value, and when two saved values name the same
    // channel the later one replaces the earlier.
    for (const sHandleValue& saved : values)
        for (size_t i = 0; i < channels.size(); ++i)
        {
            const ModelMorphChannel& channel = channels[i];
            if (channel.id != saved.mChannel)
                continue;
            // With a range of -1 to 1, a value of 0.75 gives -1 + 2 x 0.75 = 0.5, and a blend
            // weight of 0.5 makes that 0.25. The clamp comes before the blend weight, so a value
            // of 1.5 is first cut from 2 to 1 and then weighs 0.5.
            const float value = std::clamp(channel.low + (channel.high - channel.low) * saved.mValue, channel.low,
                                           channel.high);
            weights[i] = value * saved.mWeight;
            any = true;
        }
    // A match counts even when its weight comes out as 0, so an empty result means that no channel
    // was named, not that the pose is neutral.
    return any ? weights : std::vector<float>();
}

std::vector<float> cPartRenderMeshes::PartMorphWeights(const cCreatureSkin& skin, int32_t record)
{
    const cPropertyList* description = nullptr;
    const std::vector<sHandleValue> values = PartHandleValues(skin, record, description);
    return MorphWeights(description, values);
}

Zo::ResourceKey cPartRenderMeshes::PartModelKey(const cCreatureSkin& skin, int32_t record)
{
    const cSkinPartData* data = skin.mPartData;
    if (!data || record < 0 || size_t(record) >= data->mRecords.size())
        return {};
    const SkinPartRecord& r = data->mRecords[size_t(record)];
    Zo::ResourceKey model{r.mKeyInstance, 0, r.mKeyGroup};
    const cPropertyList* properties =
        size_t(record) < skin.mPartPropertyLists.size() ? skin.mPartPropertyLists[size_t(record)] : nullptr;
    // The order of the ids is their priority. An id that is present but yields no key does not end
    // the search, and model starts as the block's own key for the case that none is found.
    for (uint32_t id : {kModelKeyCentre, kModelKeyLeft, kModelKeyRight})
        if (properties && properties->HasProperty(id) && cPropertyList::GetKey(properties, id, model))
            break;
    return model;
}

bool cPartRenderMeshes::LoadPartMeshes(const cCreatureSkin& skin, int32_t record, tLoadMeshes load,
                                       std::vector<cMeshData*>& out, bool* posed)
{
    const cPropertyList* description = nullptr;
    const std::vector<sHandleValue> values = PartHandleValues(skin, record, description);
    return LoadPartMeshes(PartModelKey(skin, record), description, values, load, out, posed);
}

bool cPartRenderMeshes::LoadPartMeshes(const Zo::ResourceKey& model, const cPropertyList* description,
                                       const std::vector<sHandleValue>& values, tLoadMeshes load,
                                       std::vector<cMeshData*>& out, bool* posed)
{
    // With a loader given, the handle values are not used and posed is not written, so a caller
    // must initialise its flag, as AppendPartRenderMesh does.
    if (load)
        return load(model.mInstance, model.mGroup, out);
    const std::vector<float> weights = MorphWeights(description, values);
    // Reported before the load, so a posed part is counted even if its model then fails to load.
    if (posed)
        *posed = !weights.empty();
    return LoadMorphedModelMeshes(model.mInstance, model.mGroup, weights, out);
}

bool cPartRenderMeshes::AppendPartRenderMesh(const cCreatureSkin& skin, int32_t record, cSkinMesh& out)
{
    const cSkinPartData* data = skin.mPartData;
    if (!data || record < 0 || size_t(record) >= data->mRecords.size())
        return false;
    const SkinPartRecord& r = data->mRecords[size_t(record)];
    std::vector<cMeshData*> meshes;
    bool posed = false;
    const bool loaded = LoadPartMeshes(skin, record, mLoad, meshes, &posed);
    if (posed)
        ++mPosedParts;
    if (!loaded)
    {
        // A failed load can still have put meshes in the list, and their references belong to this
        // method.
        for (cMeshData* mesh : meshes)
            mesh->Release();
        return false;
    }
    // The skin mesh may already hold the skin and other parts. These start sizes limit the
    // transform below to what this record adds; the three lists can differ in length, so each has
    // its own start.
    const size_t p0 = out.mPositions.size(), n0 = out.mNormals.size(), t0 = out.mTangentFrames.size();
    bool appended = false;
    for (cMeshData* mesh : meshes)
    {
        // The append stands left of the || so that it runs for every mesh; the other way round,
        // the first success would skip the rest.
        appended = (mesh && AppendRigidMeshToSkin(*mesh, out)) || appended;
        if (mesh)
            mesh->Release();
    }
    if (!appended)
        return false;
    for (size_t i = p0; i < out.mPositions.size(); ++i)
    {
        // Scale, then turn, then move: with scale 2, no rotation and position (10, 0, 0), the
        // point (1, 0, 0) becomes (2, 0, 0) and then (12, 0, 0). Moving first would scale the
        // offset as well.
        SkinVector3 p = out.mPositions[i];
        p.x *= r.mScale, p.y *= r.mScale, p.z *= r.mScale;
        const SkinVector3 turned = Turn(r.mRotation, p);
        out.mPositions[i] = SkinVector3{turned.x + r.mPosition[0], turned.y + r.mPosition[1], turned.z + r.mPosition[2]};
    }
    // Directions take the rotation alone: a move does not affect them, and one scale for the three
    // axes does not tilt them.
    for (size_t i = n0; i < out.mNormals.size(); ++i)
        out.mNormals[i] = Turn(r.mRotation, out.mNormals[i]);
    for (size_t i = t0; i < out.mTangentFrames.size(); ++i)
    {
        TurnFloats(r.mRotation, out.mTangentFrames[i].mTangent);
        TurnFloats(r.mRotation, out.mTangentFrames[i].mBitangent);
    }
    return true;
}

} // namespace Skinner
