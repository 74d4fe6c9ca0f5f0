// Models and groups of a model world: creation from descriptions or raw meshes, the
// description's properties, meshes and animation states, scene membership, destruction.

#include "graphics/world/models/ModelWorld.h"

#include "graphics/core/maths/Vector.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Property ids. The detail meshes use four consecutive ids starting at kLodKey, so 0x00F9EFBB to
// 0x00F9EFBE are taken. kAsyncLoading and kPlaceholderSwitch are read from the application's
// property list, the others from a model's description.
constexpr uint32_t kLodKey = 0x00F9EFBB;
constexpr uint32_t kSecondaryKey = 0x00F9EFC0;
constexpr uint32_t kAlternativeKey = 0x00F9EFC1;
constexpr uint32_t kAnimationIndices = 0x060CBBEF;
constexpr uint32_t kOffsetPosition = 0x00FBA610;
constexpr uint32_t kOffsetScale = 0x00FBA611;
constexpr uint32_t kOffsetRotation = 0x00FBA613;
constexpr uint32_t kColour = 0x00FBA612;
constexpr uint32_t kVisible = 0x03704E55;
constexpr uint32_t kFallbackBounds = 0x031D2791;
constexpr uint32_t kFallbackRadius = 0x031D2792;
constexpr uint32_t kExplicitBounds = 0x00F9EFBA;
constexpr uint32_t kExplicitRadius = 0x00F9EFB9;
constexpr uint32_t kLodDistances = 0x02E33A81;
// AttachDescriptionExtras reads the same property by its literal value, so the two have to stay
// equal.
constexpr uint32_t kEffectRange = 0x02A907B8;
constexpr uint32_t kAsyncLoading = 0x3DD1848D;
constexpr uint32_t kPlaceholderSwitch = 37;
constexpr uint32_t kPlaceholderInstance = 0x1565205F;
constexpr uint32_t kPlaceholderGroup = 0xD94352ED;


// The box (minimum, maximum) through the offset transform: the box of its eight corners.
void TransformBox(const Transform& t, const float in[6], float outMin[3], float outMax[3])
{
    // Starting from an inverted box lets the first corner set both limits. The outputs are
    // overwritten before the input is read, so the input must not share storage with them.
    for (int i = 0; i < 3; ++i) {
        outMin[i] = FLT_MAX;
        outMax[i] = -FLT_MAX;
    }
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks minimum or maximum on one axis: corner 5 (binary
        // 101) takes maximum x, minimum y and maximum z.
        const float p[3] = {in[(corner & 1) ? 3 : 0], in[(corner & 2) ? 4 : 1], in[(corner & 4) ? 5 : 2]};
        float q[3];
        // Rotates the corner as a row vector, then scales, then moves it. With scale 2, no
        // rotation and position (10, 0, 0), a box from -1 to 1 spans 8 to 12 in x.
        for (int j = 0; j < 3; ++j)
            q[j] = t.mScale * (p[0] * t.mRotation.m[j] + p[1] * t.mRotation.m[3 + j] + p[2] * t.mRotation.m[6 + j]) +
                   t.mPosition[j];
        for (int j = 0; j < 3; ++j) {
            outMin[j] = std::min(outMin[j], q[j]);
            outMax[j] = std::max(outMax[j], q[j]);
        }
    }
}

// Radius of the sphere about the model's origin, not about the box centre, that encloses the box.
// It takes the largest absolute coordinate per axis: minimum (-3, -1, 0) and maximum (1, 2, 0)
// give (3, 2, 0), a radius of about 3.61.
float RadiusOfBox(const float min[3], const float max[3])
{
    const float v[3] = {std::max(max[0], -min[0]), std::max(max[1], -min[1]), std::max(max[2], -min[2])};
    return Vector3Length(v);
}

// Succeeds only when a loader is installed, reports success and delivers a mesh. The output is
// nulled first, so without a loader the caller's slot is empty and not stale.
bool LoadMesh(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    out = nullptr;
    const ModelInstanceLoadFunction load = GetModelInstanceLoaders().load;
    return load && load(instance, group, out, flags) && out;
}

// A new animation state for the mesh, flags from the creation flags, built from the mesh's
// model resource.
cModelAnimationState* CreateAnimationState(cModelInstance* instance, uint32_t creationFlags)
{
    // The state is returned with one reference that belongs to the caller. A null mesh, or one
    // without a model, still yields a state, just not initialised from a resource.
    auto* state = new cModelAnimationState;
    state->AddRef();
    state->SetFlags((creationFlags & kCreateStaticAnimation) != 0, (creationFlags & kCreateAnimationFlag2) != 0);
    cGraphicsResource* model = instance ? instance->GetModel() : nullptr;
    if (model) {
        // A model resource comes in one of two forms, and each has its own initialiser. The arena
        // form is tried first.
        if (auto* arena = static_cast<cObjectArenaResource*>(model->QueryInterface(kObjectArenaType)))
            state->InitFromModel(arena);
        else if (auto* compiled = static_cast<cGameModel*>(model->QueryInterface(kGameModelResourceType)))
            state->InitFromModelParts(compiled);
    }
    return state;
}

// Stand-alone state with no model behind it, for meshes that BindAnimationStates cannot match to a
// valid animation index. The caller owns the one reference.
cModelAnimationState* CreateStaticAnimationState()
{
    auto* state = new cModelAnimationState;
    state->AddRef();
    state->SetFlags(true, false);
    state->InitFromModel(nullptr);
    return state;
}

} // namespace

cModelAnimationState* cModelWorld::NewAnimationState(cModelInstance* mesh, uint32_t creationFlags)
{
    return CreateAnimationState(mesh, creationFlags);
}

// Works for the scene and the detached list alike, because both are circular and a linked record
// never has null neighbours. A null next therefore means "in no list", which makes a repeated call
// harmless and is what DestroyModelRecord tests.
void cModelWorld::Unlink(ModelRecord* record)
{
    if (!record->next)
        return;
    record->next->prev = record->prev;
    record->prev->next = record->next;
    record->next = record->prev = nullptr;
}

// Inserts just before the list head, which is the tail of the circle, so the list keeps insertion
// order. The record must not be in a list already, or its old neighbours would keep pointing at
// it.
void cModelWorld::LinkScene(ModelRecord* record)
{
    record->prev = mScene.prev;
    record->next = &mScene;
    mScene.prev->next = record;
    mScene.prev = record;
}

void cModelWorld::LinkDetached(ModelRecord* record)
{
    record->prev = mDetached.prev;
    record->next = &mDetached;
    mDetached.prev->next = record;
    mDetached.prev = record;
}

ModelRecord* cModelWorld::GetModel(ModelHandle handle) const { return ModelRecords::FindModel(handle, this); }
ModelGroupRecord* cModelWorld::GetGroup(ModelHandle handle) const { return ModelRecords::FindGroup(handle, this); }
ModelRecord* cModelWorld::Resolve(ModelHandle handle) { return ModelRecords::FindModel(handle, this); }

// Tries the key as a description first and as a raw mesh second. A description always yields a
// model, even if its meshes fail to load or are still queued; a raw mesh yields one only when it,
// or the placeholder, loads.
ModelHandle cModelWorld::CreateModel(uint32_t instance, uint32_t group, uint32_t creationFlags)
{
    if (!mLive)
        return kNoModel;
    cPropertyList* description = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (properties && properties->GetPropertyList(instance, group, description) && description) {
        ModelRecord* record = ModelRecords::TakeModel(this);
        if ((creationFlags & kCreateDetached) == 0) {
            LinkScene(record);
            record->state |= kModelInScene;
        } else {
            LinkDetached(record);
        }
        record->state |= kModelVisible;
        // The flags must be stored before the build steps below, which read them from the record
        // to decide what to apply.
        record->creationFlags = creationFlags;
        // The record takes its own reference, and the one obtained with the lookup is dropped at
        // the end of this branch. The description thus stays valid through the build.
        description->AddRef();
        record->description = description;
        ++mStatistics[0];
        // A placement-only model gets its offset, bounds and extras but no meshes. It is marked
        // loaded at once because nothing is left to wait for.
        if ((creationFlags & kCreatePlacementOnly) != 0) {
            record->state |= kModelLoaded;
            ApplyDescription(record, description);
        } else {
            BuildModel(record, description, instance, group);
        }
        // Copied after the build, so that flags set while building are included.
        record->seenState = record->state;
        description->Release();
        return ModelRecords::HandleOf(record);
    }
    // Only worlds created with raw meshes allowed go on to treat the key as a mesh.
    if (!mAllowRawMeshes)
        return kNoModel;
    cModelInstance* mesh = nullptr;
    if (!LoadMesh(instance, group, mesh, creationFlags & kCreateStaticAnimation)) {
        // The placeholder mesh is used only when the application's switch exists and is true. On
        // failure no record has been taken yet, so there is nothing to undo.
        bool placeholder = false;
        if (!cPropertyList::GetBool(&AppPropertyList(), kPlaceholderSwitch, placeholder) || !placeholder ||
            !LoadMesh(kPlaceholderInstance, kPlaceholderGroup, mesh, creationFlags & kCreateStaticAnimation))
            return kNoModel;
    }
    ModelRecord* record = ModelRecords::TakeModel(this);
    LinkScene(record);
    record->state |= kModelVisible | kModelInScene;
    record->creationFlags = creationFlags;
    // The record takes over the loaded mesh's reference, which ReleaseMeshes gives up later.
    record->meshes[0] = mesh;
    // A raw mesh has no description and so no local offset; its bounds are copied untransformed.
    record->radius = mesh->radius;
    std::copy(mesh->boundsMin, mesh->boundsMin + 3, record->boundsMin);
    std::copy(mesh->boundsMax, mesh->boundsMax + 3, record->boundsMax);
    record->animStates[0] = CreateAnimationState(mesh, creationFlags);
    mesh->SetAnimationState(record->animStates[0]);
    record->animIndex[0] = 0;
    record->state |= kModelLoaded;
    record->seenState = record->state;
    ++mStatistics[0];
    return ModelRecords::HandleOf(record);
}

// Applies the description, then either loads the meshes at once or queues a request. Until
// LoadModelMeshes has run, the loaded flag stays clear and the model shows the bounds the
// description supplied.
void cModelWorld::BuildModel(ModelRecord* record, cPropertyList* description, uint32_t instance, uint32_t group)
{
    record->state &= ~kModelLoaded;
    // A detached model skips this step, and with it the description's offset, bounds, colour and
    // extras.
    if ((record->creationFlags & kCreateDetached) == 0)
        ApplyDescription(record, description);
    bool async = false;
    cPropertyList::GetBool(&AppPropertyList(), kAsyncLoading, async);
    // With asynchronous loading off, the meshes load here. With it on, they do so only if SlotOf
    // finds nothing for this handle and the meshes are already resident, when queueing would gain
    // nothing.
    if (!async || (!SlotOf(ModelRecords::HandleOf(record)) && AreMeshesResident(description))) {
        // Drops a request still queued for this model, which could otherwise load the meshes a
        // second time later.
        CancelLoad(ModelRecords::HandleOf(record));
        LoadModelMeshes(description, record, record->creationFlags);
        return;
    }
    ModelLoadRequest request;
    request.handle = ModelRecords::HandleOf(record);
    request.description = description;
    request.instance = instance;
    request.group = group;
    request.creationFlags = record->creationFlags;
    QueueLoad(request);
}

// Rebuilds the record's offset, bounds, visibility, detail distances and colour from the
// description. It starts from defaults (no offset, a box from -1 to 1, radius 1), so a property
// that has gone from the description leaves no old offset or bounds behind.
void cModelWorld::ApplyDescription(ModelRecord* record, cPropertyList* description)
{
    Transform& offset = record->localOffset;
    offset = Transform();
    record->radius = 1.0f;
    for (int i = 0; i < 3; ++i) {
        record->boundsMin[i] = -1.0f;
        record->boundsMax[i] = 1.0f;
    }
    float scale = 1.0f;
    // Scale has to be read before position, because the position is multiplied by it: scale 2 and
    // position (1, 2, 3) store (2, 4, 6).
    if (cPropertyList::GetFloat(description, kOffsetScale, scale)) {
        offset.SetScale(scale);
        ++offset.mChangeCount;
    }
    float position[3];
    if (cPropertyList::GetVector3(description, kOffsetPosition, position)) {
        const float scaled[3] = {position[0] * offset.mScale, position[1] * offset.mScale, position[2] * offset.mScale};
        offset.SetPosition(scaled);
        offset.mFlags |= Transform::kFlagPosition;
        ++offset.mChangeCount;
    }
    float angles[3];
    if (cPropertyList::GetVector3(description, kOffsetRotation, angles)) {
        // Descriptions give angles in degrees and the matrix builder takes radians; 90 becomes
        // about 1.5708.
        const float radians[3] = {angles[0] * 0.017453292f, angles[1] * 0.017453292f, angles[2] * 0.017453292f};
        Matrix3 rotation;
        Matrix3FromEulerAngles(rotation, radians);
        offset.SetRotation(rotation);
        offset.mFlags |= Transform::kFlagRotation;
        ++offset.mChangeCount;
    }
    // A description without this property counts as visible. The result goes into its own flag, so
    // it does not disturb kModelVisible, which is set at creation.
    bool visible = true;
    cPropertyList::GetBool(description, kVisible, visible);
    if (visible)
        record->state &= ~kModelHiddenByDescription;
    else
        record->state |= kModelHiddenByDescription;

    const float offsetDistance = Vector3Length(offset.mPosition);
    float box[6];
    bool boxRead = false;
    bool radiusRead = false;
    // The fallback bounds serve only while neither slot 0 nor slot 4 holds a mesh, the two slots
    // BoundsFromMeshes can take bounds from.
    if (!record->meshes[0] && !record->meshes[4]) {
        if (cPropertyList::GetBBox(description, kFallbackBounds, box)) {
            TransformBox(offset, box, record->boundsMin, record->boundsMax);
            boxRead = true;
        }
        float r = 0.0f;
        if (cPropertyList::GetFloat(description, kFallbackRadius, r)) {
            // The sphere must reach from the model's origin over the offset sphere, so the offset
            // length is added to the scaled radius. A stored offset of (3, 4, 0), scale 2 and
            // radius 1.5 give 5 + 3 = 8.
            record->radius = offsetDistance + offset.mScale * r;
            radiusRead = true;
        }
    }
    // These two flags tell BoundsFromMeshes which values to leave alone, and tell GetModelBounds
    // and GetModelRadius that no load is needed for an answer.
    record->state &= ~(kModelExplicitBounds | kModelExplicitRadius);
    bool explicitBox = false;
    if (cPropertyList::GetBBox(description, kExplicitBounds, box)) {
        TransformBox(offset, box, record->boundsMin, record->boundsMax);
        // An explicit box fixes the radius too, since the radius is derived from it below unless
        // one is given. An explicit radius alone fixes only the radius, and the box still comes
        // from the mesh.
        record->state |= kModelExplicitBounds | kModelExplicitRadius;
        explicitBox = true;
    }
    float r = 0.0f;
    if (cPropertyList::GetFloat(description, kExplicitRadius, r)) {
        record->radius = offsetDistance + offset.mScale * r;
        // The box supplies the radius when it is explicit, even if a fallback radius was read, or
        // when only a fallback box was found.
        record->state |= kModelExplicitRadius;
    } else if (explicitBox || (boxRead && !radiusRead)) {
        record->radius = RadiusOfBox(record->boundsMin, record->boundsMax);
    }
    // A level pinned through SetFixedLOD survives a new pass over the description.
    if ((record->creationFlags & kCreateFixedLOD) == 0) {
        uint32_t count = 0;
        const float* distances = nullptr;
        if (cPropertyList::GetArrayFloat(description, kLodDistances, count, distances) && count > 0) {
            // The count is capped to fit its byte, so 300 distances are stored as 255. The
            // distances are kept as a pointer and not copied, which is why ReleaseModelResources
            // clears it together with the description.
            record->maxLod = uint8_t(std::min<uint32_t>(count, 255));
            record->lodDistances = distances;
        } else {
            record->lodDistances = nullptr;
        }
    }
    float colour[4];
    if (cPropertyList::GetColorRGBA(description, kColour, colour)) {
        std::copy(colour, colour + 4, record->colour);
        record->state |= kModelColour;
    }
    // Runs after the offset and bounds are set, because it ends by telling the listeners that the
    // model was added.
    AttachDescriptionExtras(record);
    ++record->transform.mChangeCount;
}

// Frees the record's effects and lights and nulls both pointers, so a second call does nothing.
// With stopEffects false the effects are released without being told to stop.
void cModelWorld::ReleaseExtras(ModelRecord* record, bool stopEffects)
{
    if (record->effects) {
        const int32_t mode = (record->creationFlags & kCreateEffectsStopAtOnce) != 0 ? 0 : 1;
        for (ModelEffect& effect : *record->effects) {
            // The effect array can hold unused slots, because AttachDescriptionExtras sizes it
            // with one to spare.
            if (!effect.effect)
                continue;
            if (stopEffects)
                effect.effect->StopEffect(mode);
            effect.effect->Release();
        }
        delete record->effects;
        record->effects = nullptr;
    }
    if (record->lights) {
        if (ILightingEnvironment* lighting = mPasses[0].object)
            for (int32_t id : record->lights->ids)
                if (id != -1)
                    lighting->RemoveLight(id);
        delete record->lights;
        record->lights = nullptr;
    }
}

// Creates the effects and light data a description asks for, then reports the model as added. It
// runs when a description is applied and when a model returns to the scene. With kCreateNoExtras
// it does nothing, and that includes the ModelAdded call.
void cModelWorld::AttachDescriptionExtras(ModelRecord* record)
{
    if ((record->creationFlags & kCreateNoExtras) != 0)
        return;
    // Old extras go first, so applying a description again replaces them and does not double them.
    ReleaseExtras(record, true);
    const cPropertyList* description = record->description;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if ((record->creationFlags & kCreateNoDescriptionEffects) == 0 &&
        cPropertyList::GetArrayKey(description, 0x02A907B5, count, keys) && count > 0) {
        EffectsManager* effects = GetEffectsManager();
        // The world and transform arrays run parallel to the effect keys and may be shorter. Keys
        // past their end use the fallback world and the model's own transform.
        uint32_t worldCount = 0;
        const Zo::ResourceKey* worldKeys = nullptr;
        cPropertyList::GetArrayKey(description, 0x02A907B9, worldCount, worldKeys);
        uint32_t transformCount = 0;
        const void* transforms = nullptr;
        cPropertyList::GetArrayTransform(description, 0x02A907B6, transformCount, transforms);
        IEffectsWorld* fallback = mEffectsWorld ? mEffectsWorld : effects ? effects->GetDefaultEffectsWorld() : nullptr;
        uint32_t known = 0;
        for (uint32_t i = 0; i < count; ++i)
            known += effects && effects->HasEffect(keys[i].mInstance) ? 1 : 0;
        // One slot per effect the manager knows, plus one: three keys of which two are known give
        // three slots. The loop below also stops when the slots are full.
        auto* records = new std::vector<ModelEffect>(known + 1);
        size_t next = 0;
        for (uint32_t i = 0; i < count && next < records->size(); ++i) {
            IEffectsWorld* world = fallback;
            // A key with its own world entry uses that world only. If the lookup finds none, the
            // effect is skipped and not moved to the fallback.
            if (i < worldCount && effects)
                world = effects->FindEffectsWorld(worldKeys[i].mInstance);
            IEffectInstance* effect = nullptr;
            if (!world || !world->CreateEffect(keys[i].mInstance, effect) || !effect)
                continue;
            // A slot is taken only after the effect exists, so failures leave no gaps. The
            // parallel arrays are still indexed by key: if key 0 fails, key 1 lands in slot 0 but
            // keeps transform 1.
            ModelEffect& slot = (*records)[next++];
            slot.effect = effect;
            effect->SetOwner(6, this);
            Transform placed;
            placed.Copy(record->transform);
            if (i < transformCount) {
                // The relative transform is kept in the slot as well as being combined with the
                // model's current one.
                slot.relative.Copy(static_cast<const Transform*>(transforms)[i]);
                placed.ConcatChild(slot.relative);
            }
            effect->SetTransform(placed);
            // A new effect takes on the model's present state: it starts only if the model's
            // effects are in range, and it is hidden if the model is not visible.
            if ((record->state & kModelEffectsInRange) != 0)
                effect->StartEffect(0);
            if ((record->state & kModelVisible) == 0)
                effect->SetHidden(true);
            slot.id = keys[i].mInstance;
            slot.tag = 0;
        }
        record->effects = records;
    }
    // A range set through SetEffectRange is kept; otherwise it is read anew, starting from 0.
    if ((record->creationFlags & kCreateOwnEffectRange) == 0) {
        record->effectRange = 0.0f;
        cPropertyList::GetFloat(description, 0x02A907B8, record->effectRange);
    }
    // Cleared before reading, so a property that is gone turns the behaviour off. ReleaseExtras
    // above has already stopped the old effects under the previous setting.
    record->creationFlags &= ~kCreateEffectsStopAtOnce;
    bool stopAtOnce = false;
    if (cPropertyList::GetBool(description, 0x02A907BA, stopAtOnce) && stopAtOnce)
        record->creationFlags |= kCreateEffectsStopAtOnce;
    const float* intensities = nullptr;
    // The intensity array decides how many lights there are, and without it, or without a lighting
    // environment, none are recorded.
    if (mPasses[0].object && cPropertyList::GetArrayFloat(description, 0x049FC837, count, intensities) && count > 0) {
        auto* lights = new ModelLights;
        lights->ids.assign(count, -1);
        lights->intensities.assign(intensities, intensities + count);
        uint32_t n = 0;
        const float* data = nullptr;
        // An array of another length than the intensities is not used.
        if (cPropertyList::GetArrayVector3(description, 0x049FC838, n, data) && n == count)
            lights->colours.assign(data, data + 3 * n);
        if (cPropertyList::GetArrayFloat(description, 0x049FC839, n, data) && n == count)
            lights->radii.assign(data, data + n);
        if (cPropertyList::GetArrayVector3(description, 0x049FC83A, n, data) && n == count)
            lights->offsets.assign(data, data + 3 * n);
        record->lights = lights;
    }
    if (mManager) {
        const ModelHandle handle = ModelRecords::HandleOf(record);
        // Iterates over a copy, so a listener may add or remove listeners during the call. One
        // removed midway is still called this time.
        const std::vector<IModelListener*> listeners = mManager->GetListeners();
        for (IModelListener* listener : listeners)
            listener->ModelAdded(handle);
    }
}

// Empties every mesh slot along with the animation states. The two arrays are cleared in one loop
// but do not correspond by index, because BindAnimationStates packs the states.
void cModelWorld::ReleaseMeshes(ModelRecord* record)
{
    for (int32_t i = 0; i < kModelMeshSlots; ++i) {
        if (record->meshes[i]) {
            // The mesh lets go of its state first, in case other references keep the mesh alive
            // after this release.
            record->meshes[i]->SetAnimationState(nullptr);
            record->meshes[i]->Release();
        }
        record->meshes[i] = nullptr;
        if (record->animStates[i])
            record->animStates[i]->Release();
        record->animStates[i] = nullptr;
        record->animIndex[i] = kNoAnimationIndex;
    }
}

// Replaces the record's meshes with those the description names: slots 0 to 3 hold the detail
// levels, 4 the secondary mesh and 5 the alternative one. A mesh that fails to load leaves its
// slot empty and does not stop the others.
void cModelWorld::LoadModelMeshes(cPropertyList* description, ModelRecord* record, uint32_t creationFlags)
{
    ReleaseMeshes(record);
    const uint32_t ownGroup = description->GetResourceKey().mGroup;
    for (uint32_t i = 0; i < 4; ++i) {
        Zo::ResourceKey key;
        if (!cPropertyList::GetKey(description, kLodKey + i, key))
            break;
        // Group 0xFFFFFFFF means "the description's own group" here. For the secondary mesh below,
        // the same value becomes group 0.
        LoadMesh(key.mInstance, key.mGroup == 0xFFFFFFFFu ? ownGroup : key.mGroup, record->meshes[i], creationFlags);
    }
    Zo::ResourceKey key;
    if ((creationFlags & kCreateAlternativeMesh) != 0 && cPropertyList::GetKey(description, kAlternativeKey, key))
        LoadMesh(key.mInstance, key.mGroup == 0xFFFFFFFFu ? ownGroup : key.mGroup, record->meshes[5], 0);
    if (cPropertyList::GetKey(description, kSecondaryKey, key))
        LoadMesh(key.mInstance, key.mGroup == 0xFFFFFFFFu ? 0 : key.mGroup, record->meshes[4], 0);
    // States and bounds are both derived from the meshes, so these steps follow the loads. The
    // loaded flag is set only once they are done.
    BindAnimationStates(record);
    BoundsFromMeshes(record);
    ApplyMorphWeights(record);
    record->state |= kModelLoaded;
    ++record->transform.mChangeCount;
}

// Takes bounds from detail mesh 0, or from the secondary mesh if slot 0 is empty; with neither,
// the record keeps what it has. Box and radius are checked separately, so an explicit radius can
// go with a box from the mesh.
void cModelWorld::BoundsFromMeshes(ModelRecord* record)
{
    const cModelInstance* mesh = record->meshes[0] ? record->meshes[0] : record->meshes[4];
    if (!mesh)
        return;
    if ((record->state & kModelExplicitBounds) == 0) {
        const float box[6] = {mesh->boundsMin[0], mesh->boundsMin[1], mesh->boundsMin[2],
                              mesh->boundsMax[0], mesh->boundsMax[1], mesh->boundsMax[2]};
        TransformBox(record->localOffset, box, record->boundsMin, record->boundsMax);
    }
    if ((record->state & kModelExplicitRadius) == 0)
        record->radius = Vector3Length(record->localOffset.mPosition) + record->localOffset.mScale * mesh->radius;
}

// Gives every loaded mesh an animation state. With an index array in the description, meshes can
// share states; without one, each gets its own. States are packed from slot 0 of animStates, and
// animIndex maps a mesh slot to its state.
void cModelWorld::BindAnimationStates(ModelRecord* record)
{
    uint32_t count = 0;
    const int32_t* indices = nullptr;
    if (record->description &&
        cPropertyList::GetArrayInt32(record->description, kAnimationIndices, count, indices)) {
        // One state per distinct valid index, stored in index order.
        int32_t position[kModelMeshSlots];
        std::fill(std::begin(position), std::end(position), -1);
        // For meshes in slots 0 to 3 and indices 0, 0, 2, 2, indices 0 and 2 are wanted. State 0
        // is built from mesh 0 and state 1 from mesh 2, and animIndex becomes 0, 0, 1, 1.
        bool wanted[kModelMeshSlots] = {};
        for (int32_t i = 0; i < kModelMeshSlots; ++i)
            if (record->meshes[i] && uint32_t(i) < count && indices[i] >= 0 && indices[i] <= 5)
                wanted[indices[i]] = true;
        int32_t made = 0;
        for (int32_t index = 0; index < kModelMeshSlots; ++index) {
            if (!wanted[index])
                continue;
            record->animStates[made] = CreateAnimationState(record->meshes[index], record->creationFlags);
            position[index] = made++;
        }
        for (int32_t i = 0; i < kModelMeshSlots; ++i) {
            cModelInstance* mesh = record->meshes[i];
            if (!mesh)
                continue;
            if (uint32_t(i) < count && indices[i] >= 0 && indices[i] <= 5 && position[indices[i]] >= 0) {
                record->animIndex[i] = uint8_t(position[indices[i]]);
                mesh->SetAnimationState(record->animStates[position[indices[i]]]);
            } else {
                // A mesh past the end of the array, or with an index outside 0 to 5, gets a static
                // state. It is not stored in animStates, so PlayAnimation and the other calls on
                // the record do not reach it.
                cModelAnimationState* state = CreateStaticAnimationState();
                mesh->SetAnimationState(state);
                state->Release();
                record->animIndex[i] = kNoAnimationIndex;
            }
        }
        return;
    }
    int32_t made = 0;
    for (int32_t i = 0; i < kModelMeshSlots; ++i) {
        cModelInstance* mesh = record->meshes[i];
        if (!mesh)
            continue;
        // Packing skips empty mesh slots: with meshes in slots 0 and 4 the states are 0 and 1, and
        // animIndex[4] is 1.
        record->animStates[made] = CreateAnimationState(mesh, record->creationFlags);
        mesh->SetAnimationState(record->animStates[made]);
        record->animIndex[i] = uint8_t(made++);
    }
}

void cModelWorld::NotifyRemoved(ModelHandle handle)
{
    if (!mManager)
        return;
    const std::vector<IModelListener*> listeners = mManager->GetListeners();
    for (IModelListener* listener : listeners)
        listener->ModelRemoved(handle);
}

// Undoes what ties a model to the scene: grid entry, lighting, effects and lights. Meshes and
// description stay, so SetModelInScene can bring the model back without loading.
void cModelWorld::DetachFromScene(ModelRecord* record)
{
    // A negative grid handle means the model is not in the grid.
    if (record->gridHandle >= 0 && mGrid.GetLevelCount() > 0)
        mGrid.Remove(uint32_t(record->gridHandle));
    record->gridHandle = -1;
    ILightingEnvironment* lighting = mPasses[0].object;
    if (record->lighting && lighting)
        lighting->ReleaseModelLighting(record->lighting);
    record->lighting = nullptr;
    ReleaseExtras(record, true);
    // The listeners hear of the removal while the handle still belongs to this record, but after
    // its effects and lights are gone.
    NotifyRemoved(ModelRecords::HandleOf(record));
}

// Drops every reference the record holds and nulls the pointers, so it can be given back for
// reuse. The creation flags are replaced by a single marker.
void cModelWorld::ReleaseModelResources(ModelRecord* record)
{
    record->creationFlags = kCreateResourcesReleased;
    if (record->description)
        record->description->Release();
    record->description = nullptr;
    record->lodDistances = nullptr;
    if (record->observer)
        record->observer->Release();
    record->observer = nullptr;
    ReleaseMeshes(record);
    if (record->materialOverride)
        record->materialOverride->Release();
    record->materialOverride = nullptr;
    // Effects are not stopped here; for a live model DetachFromScene has already stopped and
    // released them.
    ReleaseExtras(record, false);
}

// Moves a model between the scene and the detached list. It does nothing when the model is already
// where it is asked to be, so listeners get no repeated notice and extras are not rebuilt.
void cModelWorld::SetModelInScene(ModelHandle handle, bool inScene)
{
    ModelRecord* record = Resolve(handle);
    if (!record || !mLive || ((record->state & kModelInScene) != 0) == inScene)
        return;
    Unlink(record);
    if (inScene) {
        LinkScene(record);
        AttachDescriptionExtras(record);
        record->state |= kModelInScene;
    } else {
        LinkDetached(record);
        DetachFromScene(record);
        record->state &= ~kModelInScene;
    }
}

// A count of 0 makes an empty group; a negative count, or a null array with a positive count,
// makes none. Member positions match the input positions because unusable handles still fill a
// slot.
ModelHandle cModelWorld::CreateModelGroup(int32_t count, const ModelHandle* handles)
{
    if (!mLive || count < 0 || (count > 0 && !handles))
        return kNoModel;
    ModelGroupRecord* group = ModelRecords::TakeGroup(this);
    group->prev = mGroups.prev;
    group->next = &mGroups;
    mGroups.prev->next = group;
    mGroups.prev = group;
    group->members.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        ModelGroupMember member;
        // A member that is not a live model of this world is kept as an empty slot.
        if (ModelRecord* model = Resolve(handles[i])) {
            member.handle = handles[i];
            member.transform.Copy(model->transform);
            // Every membership counts once, so a handle listed twice adds two. DestroyGroupRecord
            // gives these back one by one.
            ++model->extraRefs;
        }
        group->members.push_back(member);
    }
    return ModelRecords::HandleOf(group);
}

void cModelWorld::ReleaseHandle(ModelHandle handle)
{
    if (ModelRecord* record = Resolve(handle)) {
        // The model goes when its count is 0 or 1. From 2, the first call lowers it to 1 and the
        // second destroys the model.
        if (record->extraRefs < 2)
            DestroyModelRecord(record);
        else
            --record->extraRefs;
    }
}

// The caller's idea of the handle's kind must match the handle, or nothing happens. A model is
// destroyed at once whatever its extraRefs; groups that still list it skip the dead handle later.
void cModelWorld::DestroyModel(ModelHandle handle, bool isGroup)
{
    if (isGroup != ModelRecords::IsGroupHandle(handle))
        return;
    if (isGroup) {
        if (ModelGroupRecord* group = GetGroup(handle))
            DestroyGroupRecord(group);
        return;
    }
    if (ModelRecord* record = Resolve(handle))
        DestroyModelRecord(record);
}

void cModelWorld::DestroyGroupRecord(ModelGroupRecord* group)
{
    // Must be read before the links are cleared, as it also decides about the release at the end.
    const bool live = mLive && group->next;
    if (live) {
        group->next->prev = group->prev;
        group->prev->next = group->next;
        group->next = group->prev = nullptr;
    }
    std::vector<ModelGroupMember> members;
    // The members are moved out because the group record is given back before they are handled.
    members.swap(group->members);
    ModelRecords::GiveBackGroup(group);
    for (const ModelGroupMember& member : members) {
        ModelRecord* model = Resolve(member.handle);
        if (!model)
            continue;
        if (model->extraRefs < 2)
            DestroyModelRecord(model);
        else
            --model->extraRefs;
    }
    // A record that was not linked in a live world gives up one reference to the world here. That
    // can be the last one, so it comes after everything that uses the world.
    if (!live)
        Release();
}

void cModelWorld::DestroyModelRecord(ModelRecord* record)
{
    const ModelHandle handle = ModelRecords::HandleOf(record);
    // Decided before Unlink, which nulls the link this test relies on.
    const bool live = mLive && record->next;
    if (live) {
        Unlink(record);
        // Without this a queued load could finish for a record that has already been given back.
        CancelLoad(handle);
        DetachFromScene(record);
        if (mStatistics[0] > 0)
            --mStatistics[0];
    }
    // Resources go before the record does, since giving it back makes it available for another
    // model.
    ReleaseModelResources(record);
    ModelRecords::GiveBackModel(record);
    if (!live)
        Release();
}

// A negative key sets one override for the whole model, and null clears it. Other keys are passed
// on to the meshes.
void cModelWorld::SetMaterialOverride(ModelHandle handle, cMaterialInfo* info, int32_t key)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return;
    if (key < 0) {
        // Referencing the new info before releasing the old keeps it alive when both are the same
        // object.
        if (info)
            info->AddRef();
        if (record->materialOverride)
            record->materialOverride->Release();
        record->materialOverride = info;
        return;
    }
    SetMeshMaterialInfo(handle, info, uint32_t(key));
}

// Reaches the detail meshes up to the first empty slot. The secondary and alternative meshes in
// slots 4 and 5 are not changed.
void cModelWorld::SetMeshMaterialInfo(ModelHandle handle, cMaterialInfo* info, uint32_t key)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return;
    for (int32_t i = 0; i < 4 && record->meshes[i]; ++i)
        record->meshes[i]->SetMaterialInfo(key, info);
}

// Adds no reference for the caller when returning the whole-model override. For a mesh key only
// detail mesh 0 is asked.
cMaterialInfo* cModelWorld::GetMaterialOverride(ModelHandle handle, int32_t key)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return nullptr;
    if (key < 0)
        return record->materialOverride;
    return record->meshes[0] ? record->meshes[0]->GetMaterialInfo(uint32_t(key)) : nullptr;
}

// Returns the type part of the key and writes the other two parts if asked. The description's key
// comes before that of mesh 0's model; with neither, every part is 0.
uint32_t cModelWorld::GetModelKey(ModelHandle handle, uint32_t* instance, uint32_t* group)
{
    if (instance)
        *instance = 0;
    if (group)
        *group = 0;
    ModelRecord* record = Resolve(handle);
    if (!record)
        return 0;
    const Zo::ResourceKey* key = nullptr;
    if (record->description)
        key = &record->description->GetResourceKey();
    else if (record->meshes[0] && record->meshes[0]->GetModel())
        key = &record->meshes[0]->GetModel()->GetResourceKey();
    if (!key)
        return 0;
    if (instance)
        *instance = key->mInstance;
    if (group)
        *group = key->mGroup;
    return key->mType;
}

// Finishes a pending load first unless the radius is explicit, because the mesh would otherwise
// change it later. The call can therefore take as long as a mesh load.
float cModelWorld::GetModelRadius(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return 0.0f;
    if ((record->state & kModelExplicitRadius) == 0)
        FinishModelLoad(handle);
    return record->radius;
}

// Follows the same rule as GetModelRadius. The result points into the record, so it shows later
// changes and must not be used after the model is destroyed.
const float* cModelWorld::GetModelBounds(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return nullptr;
    if ((record->state & kModelExplicitBounds) == 0)
        FinishModelLoad(handle);
    return record->boundsMin;
}

// Counts up to the first empty slot: meshes in slots 0, 1 and 3 give 2. An unknown handle gives 0.
int32_t cModelWorld::GetLODCount(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    int32_t count = 0;
    while (record && count < 4 && record->meshes[count])
        ++count;
    return count;
}

// A level of 0 or more pins the model to it, capped at 255, and drops the distances. A negative
// level removes the pin and reads the distances from the description again.
void cModelWorld::SetFixedLOD(ModelHandle handle, int32_t lod)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return;
    if (lod >= 0) {
        record->creationFlags |= kCreateFixedLOD;
        record->lod = uint8_t(std::min(lod, 255));
        record->lodDistances = nullptr;
        record->maxLod = 0;
        return;
    }
    record->creationFlags &= ~kCreateFixedLOD;
    uint32_t count = 0;
    const float* distances = nullptr;
    if (!record->lodDistances && record->description &&
        cPropertyList::GetArrayFloat(record->description, kLodDistances, count, distances) && count > 0) {
        record->lodDistances = distances;
        record->maxLod = uint8_t(std::min<uint32_t>(count, 255));
    }
}

// A negative range returns the model to its description's value, or to 0 if it has none. The flag
// set for other values stops AttachDescriptionExtras from overwriting them.
void cModelWorld::SetEffectRange(ModelHandle handle, float range)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return;
    if (range >= 0.0f) {
        record->effectRange = range;
        record->creationFlags |= kCreateOwnEffectRange;
        return;
    }
    record->creationFlags &= ~kCreateOwnEffectRange;
    float own = 0.0f;
    record->effectRange = cPropertyList::GetFloat(record->description, kEffectRange, own) ? own : 0.0f;
}

void cModelWorld::SetAnimationSpeed(ModelHandle handle, float speed)
{
    if (ModelRecord* record = Resolve(handle))
        record->animationSpeed = speed;
}

void cModelWorld::SetDrawParameter(ModelHandle handle, int32_t value)
{
    if (ModelRecord* record = Resolve(handle))
        record->drawParameter = value;
}

int32_t cModelWorld::GetDrawParameter(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    return record ? record->drawParameter : 0;
}

void cModelWorld::SetMeshOption(ModelHandle handle, int32_t a, int32_t b)
{
    // The instances take no mesh option yet; the handle is still checked.
    (void)Resolve(handle);
    (void)a;
    (void)b;
}

const Transform* cModelWorld::GetLocalOffset(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    return record ? &record->localOffset : nullptr;
}

// Like the piece, palette and bone queries that follow, this asks only the first animation state.
// A bad handle or a model without states, such as one whose meshes are still loading, gives 0.
int32_t cModelWorld::GetPieceCount(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? int32_t(record->animStates[0]->pieces.size()) : 0;
}

int32_t cModelWorld::GetPieceBoneKeys(ModelHandle handle, uint32_t* out, int32_t piece)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetPieceBoneKeys(piece, out, false) : 0;
}

int32_t cModelWorld::GetPaletteSize(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetPaletteSize() : 0;
}

int32_t cModelWorld::GetPalette(ModelHandle handle, float* out)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetPalette(out) : 0;
}

bool cModelWorld::GetLongestDuration(ModelHandle handle, int32_t piece, float* start, float* length)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] && record->animStates[0]->GetLongestDuration(piece, start, length);
}

int32_t cModelWorld::GetInverseBindMatrices(ModelHandle handle, float* out, bool raw)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetInverseBindMatrices(out, raw) : 0;
}

int32_t cModelWorld::GetPieceBoneIds(ModelHandle handle, uint32_t* out)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetPieceBoneIds(out) : 0;
}

int32_t cModelWorld::GetBoneParents(ModelHandle handle, int32_t* out)
{
    ModelRecord* record = Resolve(handle);
    return record && record->animStates[0] ? record->animStates[0]->GetBoneParents(out) : 0;
}

bool cModelWorld::PlayAnimation(ModelHandle handle, uint32_t id, int32_t piece, bool playing, float time, bool once)
{
    ModelRecord* record = Resolve(handle);
    if (!record)
        return false;
    bool any = false;
    for (cModelAnimationState* state : record->animStates)
        if (state)
            any = state->SetPlaying(id, piece, playing, time, once) || any;
    // Set for any valid handle, even when no state accepted the animation.
    record->creationFlags |= kCreateAnimated;
    return any;
}

void cModelWorld::AdvanceAnimation(ModelHandle handle, float step)
{
    if (ModelRecord* record = Resolve(handle))
        for (cModelAnimationState* state : record->animStates)
            if (state)
                state->Update(step);
}

// This and the three setters below stop at the first empty state and after four at most.
// PlayAnimation and AdvanceAnimation go over the whole array.
void cModelWorld::SetAnimationWeight(ModelHandle handle, uint32_t id, int32_t piece, float weight)
{
    if (ModelRecord* record = Resolve(handle))
        for (int32_t i = 0; i < 4 && record->animStates[i]; ++i)
            record->animStates[i]->SetWeight(id, piece, weight);
}

void cModelWorld::SetExternalPalette(ModelHandle handle, int32_t count, const float* matrices)
{
    if (ModelRecord* record = Resolve(handle))
        for (int32_t i = 0; i < 4 && record->animStates[i]; ++i)
            record->animStates[i]->SetExternalPalette(count, matrices);
}

void cModelWorld::SetPartTimes(ModelHandle handle, int32_t piece, uint32_t a, uint32_t b, uint32_t c)
{
    if (ModelRecord* record = Resolve(handle))
        for (int32_t i = 0; i < 4 && record->animStates[i]; ++i)
            record->animStates[i]->SetPartTimes(piece, a, b, c);
}

void cModelWorld::SetPartTransform(ModelHandle handle, int32_t piece, const Transform& transform)
{
    if (ModelRecord* record = Resolve(handle))
        for (int32_t i = 0; i < 4 && record->animStates[i]; ++i)
            record->animStates[i]->SetPartTransform(piece, transform);
}

// Reports on the mesh in slot 4 only, and returns false when the model has none.
bool cModelWorld::UpdateSecondaryPosedBounds(ModelHandle handle, float* outBox)
{
    ModelRecord* record = PosedModel(handle);
    return record && record->meshes[4] && record->meshes[4]->UpdatePosedBounds(outBox);
}

// The load is finished before the record is read, since slot 0 may be empty until then.
void cModelWorld::EnsureModelKDTree(ModelHandle handle)
{
    FinishModelLoad(handle);
    if (ModelRecord* record = Resolve(handle))
        if (record->meshes[0])
            record->meshes[0]->EnsureKDTree();
}

// The output must be an array of ModelMarker, with max passed on as its limit. A pending load is
// finished first.
int32_t cModelWorld::CollectMarkers(ModelHandle handle, void* out, int32_t max)
{
    FinishModelLoad(handle);
    ModelRecord* record = Resolve(handle);
    return record && record->meshes[0] ? record->meshes[0]->CollectMarkers(static_cast<ModelMarker*>(out), max) : 0;
}

// Does not wait for a pending load, so a model without its first mesh adds no keys.
void cModelWorld::GetModelMaterialKeys(ModelHandle handle, std::vector<const void*>& out)
{
    ModelRecord* record = Resolve(handle);
    if (record && record->meshes[0])
        record->meshes[0]->GetMaterialKeys(out);
}

// Chooses the secondary mesh in slot 4 or detail mesh 0. The output is nulled first, so a bad
// handle or an empty slot leaves null and returns false.
bool cModelWorld::GetTriangleInfo(ModelHandle handle, int32_t primitive, TriangleInfo*& out, bool useSecondary)
{
    out = nullptr;
    // The triangle follows the deform channels set since the last update.
    ModelRecord* record = PosedModel(handle);
    cModelInstance* mesh = record ? record->meshes[useSecondary ? 4 : 0] : nullptr;
    return mesh && mesh->GetTriangleInfo(primitive, out);
}

void* cModelWorld::GetObjectSource(ModelHandle handle)
{
    ModelRecord* record = Resolve(handle);
    return record && record->meshes[0] ? static_cast<void*>(record->meshes[0]->GetObjectSource()) : nullptr;
}
