// The object graphics records, their attachments, world transforms and the object pass.

#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/LootModelMessageHandler.h"
#include "simulator/components/Animators.h"
#include "simulator/core/GameSimulator.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/CreatureAppearance.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/GraphicsStateAnimation.h"
#include "graphics/objects/hub/ObjectGraphicsScene.h"
#include "graphics/objects/hub/WindSway.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "ui/flash/IGameUI.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "app/kernel/DirectPropertyList.h"
#include "client/creatures/CreatureController.h"
#include "gameplay/rules/ObjectKinds.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "effects/core/VisualEffect.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/system/ShaderData.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ObjectGraphics {

// Doubles the storage when it is full, so a capacity of 8 becomes 16. This relies on a capacity
// that starts above zero, since doubling 0 would make no room. Handles go to the end, and
// DestroyAllAttachments takes them off from there.
void cAttachmentHandles::PushBack(uint32_t handle)
{
    if (mCount == mCapacity)
    {
        const uint32_t capacity = mCapacity * 2;
        auto* grown = new uint32_t[capacity];
        // Copied before the old block is deleted, because Data() may still point into it.
        std::copy(Data(), Data() + mCount, grown);
        delete[] mHeap;
        mHeap = grown;
        mCapacity = capacity;
    }
    Data()[mCount++] = handle;
}

// Removes in one move without keeping the order: taking 5 out of 5, 6, 7 leaves 7, 6. Loops that
// remove while they walk the list therefore go from the back. False means the handle was not
// listed; the storage does not shrink.
bool cAttachmentHandles::SwapRemove(uint32_t handle)
{
    uint32_t* data = Data();
    for (uint32_t i = 0; i < mCount; ++i)
        if (data[i] == handle)
        {
            data[i] = data[mCount - 1];
            --mCount;
            return true;
        }
    return false;
}

} // namespace ObjectGraphics

using namespace ObjectGraphics;

namespace {

// Read in each object pass and sent to the shaders as 1 or 0; without the property it counts as
// true.
constexpr uint32_t kPropertyModelRendererSwitch = 0x63;
// Without this property objects keep their graphics when they leave the view.
constexpr uint32_t kPropertyDropOutOfView = 0x59;
constexpr uint32_t kShaderDataModelSwitch = 692;
// Mask of the view volume query in ObjectPass.
constexpr uint32_t kObjectQueryMask = 0xF1A;
// Mask of the shadow caster query. Both of its bits are also in 0xF1A, so this query adds objects
// by distance and not by a further mask bit.
constexpr uint32_t kShadowQueryMask = 0x12;

// The fallback applies only when the list lacks the property; a stored false is returned as false.
bool OgAppBool(uint32_t id, bool fallback)
{
    const cDirectPropertyList& list = AppPropertyList();
    return list.HasProperty(id) ? list.GetBool(id) : fallback;
}

// The three scales are multiplied: an asset scale of 1.5, a multiplier of 1 and an object scale of
// 2 give 3.
void OgRecordTransform(const cGameObjectGraphics& record, Transform& out, float assetScale)
{
    out = Transform();
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, record.mOrientation);
    out.SetRotation(rotation);
    out.SetPosition(record.mPosition);
    out.SetScale(assetScale * record.mScaleMultiplier * record.mScale);
}

// The record's transform with the asset's graphics scale, built again only when what it is
// built from changed.
const Transform& OgOwnerFrame(cGameObjectGraphics& record)
{
    const float asset = record.mOwner ? Gameplay::GetAssetGraphicsScale(record.mOwner->mNoun, record.mGraphicsScale) : 1.0f;
    // The ten inputs of the frame: three for position, four for orientation, then scale,
    // multiplier and asset scale. They are compared bit by bit, so 0.0 against -0.0 counts as a
    // change, which costs one rebuild and nothing more.
    float from[10];
    std::memcpy(from, record.mPosition, sizeof record.mPosition);
    std::memcpy(from + 3, record.mOrientation, sizeof record.mOrientation);
    from[7] = record.mScale;
    from[8] = record.mScaleMultiplier;
    from[9] = asset;
    static_assert(sizeof from == sizeof record.mOwnerFrameFrom);
    if (record.mOwnerFrameBuilds == 0 || std::memcmp(from, record.mOwnerFrameFrom, sizeof from) != 0)
    {
        OgRecordTransform(record, record.mOwnerFrame, asset);
        std::memcpy(record.mOwnerFrameFrom, from, sizeof from);
        // The counter is also the frame's version, which OgSameWorldSource compares. 0 stands for
        // never built, so a counter that wraps round goes on to 1.
        if (++record.mOwnerFrameBuilds == 0)
            record.mOwnerFrameBuilds = 1;
    }
    return record.mOwnerFrame;
}

// Whether the attachment's world comes from its own transforms, attach point and its owner's
// frame alone: no parent, and a mode that reads neither bounds nor a body part.
bool OgPlacedOnOwnerAlone(const cGraphicsAttachments& a)
{
    // The excluded modes read model bounds or a creature's parts, which can change while the
    // owner's frame stays the same. A world kept from an earlier frame could then be out of date.
    const int32_t mode = a.mAttachPoint.mMode;
    return a.mParent == 0 && a.mOwner != 0 && mode != kAttachCentre && mode != kAttachTop &&
           mode != kAttachBodyPart && mode != kAttachLeftBodyPart && mode != kAttachRightBodyPart &&
           mode != kAttachRightmostBodyPart;
}

// True when nothing the world transform is made from has changed since OgKeepWorldSource noted it.
// The owner's frame is compared by its build number instead of its contents. Both functions must
// cover the same fields: an input left out of either would let a stale world pass as current.
bool OgSameWorldSource(const cGraphicsAttachments& a, uint32_t ownerFrameBuild)
{
    const cGraphicsAttachments::cWorldSource& s = a.mWorldSource;
    return s.mKnown && s.mOwner == a.mOwner && s.mOwnerFrameBuild == ownerFrameBuild && s.mNoScale == a.mNoScale &&
           std::memcmp(&s.mLocal, &a.mLocal, sizeof(Transform)) == 0 &&
           std::memcmp(&s.mOffset, &a.mOffset, sizeof(Transform)) == 0 &&
           std::memcmp(&s.mAttachPoint, &a.mAttachPoint, sizeof(cAttachPoint)) == 0;
}

// Called once mWorld has been built, so the noted inputs belong to the transform kept there.
void OgKeepWorldSource(cGraphicsAttachments& a, uint32_t ownerFrameBuild)
{
    cGraphicsAttachments::cWorldSource& s = a.mWorldSource;
    std::memcpy(&s.mLocal, &a.mLocal, sizeof(Transform));
    std::memcpy(&s.mOffset, &a.mOffset, sizeof(Transform));
    std::memcpy(&s.mAttachPoint, &a.mAttachPoint, sizeof(cAttachPoint));
    s.mOwner = a.mOwner;
    s.mOwnerFrameBuild = ownerFrameBuild;
    s.mNoScale = a.mNoScale;
    s.mKnown = 1;
}

// The owner's position, scale and orientation into the record.
void OgCopyPlace(cGameObjectGraphics& record, const cGameObject& object)
{
    record.mPosition[0] = object.mPosition.x;
    record.mPosition[1] = object.mPosition.y;
    record.mPosition[2] = object.mPosition.z;
    // The record's mScaleMultiplier is left alone here; CreateObjectGraphics sets that to 1 on its
    // own.
    record.mScale = object.mScale;
    record.mOrientation[0] = object.mOrientation.x;
    record.mOrientation[1] = object.mOrientation.y;
    record.mOrientation[2] = object.mOrientation.z;
    record.mOrientation[3] = object.mOrientation.w;
}

bool OgIsPlainPlacement(const Transform& t)
{
    return t.mScale == 1.0f && (t.mFlags & (Transform::kFlagRotation | Transform::kFlagScale)) == 0;
}

// Collects the objects a sphere-tree query finds into the hub's drawn list.
class cObjectCollector final : public Gameplay::ISphereTreeVisitor
{
public:
    cObjectCollector(cGameGraphics& hub, Gameplay::IObjectManager& objects) : mHub(hub), mObjects(objects) {}
    // Handles without an object or a graphics record are passed over and the query goes on. The
    // answer turns false once the drawn list is full, as more finds could not be stored.
    bool Visit(Gameplay::SphereTreeNode*, uint32_t handle, uint32_t) override
    {
        cGameObject* object = mObjects.FindObject(handle);
        cGameObjectGraphics* record = object ? mHub.GraphicsOf(*object) : nullptr;
        if (!record)
            return true;
        // The view query and the shadow query share one collector, so an object found by both is
        // listed once.
        if (record->mLastCollectedFrame == mHub.GetFrameNumber())
            return true;
        // Marked before the hidden test: a hidden object still counts as collected, and ObjectPass
        // then does not treat it as one that has left the view.
        record->mLastCollectedFrame = mHub.GetFrameNumber();
        if (record->mHidden)
            return true;
        mHub.AddDrawnObject(*object);
        return mHub.GetDrawnCount() < cGameGraphics::kDrawnMaximum;
    }

private:
    cGameGraphics& mHub;
    Gameplay::IObjectManager& mObjects;
};

} // namespace

// Null while no simulator is current; callers test for that.
Gameplay::IObjectManager* cSimulatorObjectScene::GetObjects()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetOwner() : nullptr;
}

// Order of the six values: minimum x, y, z, then maximum x, y, z. GetAttachPointFrame relies on it
// when it takes box[5] as the top.
void IObjectGraphicsScene::GetObjectBounds(const cGameObject& object, float box[6])
{
    const Gameplay::cBox local = Gameplay::GetObjectLocalBox(object);
    const float b[6] = {local.mMin.x, local.mMin.y, local.mMin.z, local.mMax.x, local.mMax.y, local.mMax.z};
    std::copy(b, b + 6, box);
}

// A game world of another type makes the cast null and so gives no tree. ObjectPass then skips
// both queries and works from the last frame's objects and the refresh flags.
Gameplay::SphereTree* cSimulatorObjectScene::GetTree()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    auto* world = simulator ? dynamic_cast<Gameplay::cGameWorld*>(simulator->GetGameWorld()) : nullptr;
    return world ? world->GetActiveTree() : nullptr;
}

// Null selects the hub's own scene, which is made on first need and kept for later calls. A scene
// that is passed in stays the caller's and has to outlive its use here.
void cGameGraphics::SetScene(IObjectGraphicsScene* scene)
{
    if (!scene)
    {
        if (!mShippedScene)
            mShippedScene = std::make_unique<cSimulatorObjectScene>();
        scene = mShippedScene.get();
    }
    mScene = scene;
}

// Works as SetScene does, with null for the hub's own implementation. DestroyKindObject releases
// through whatever is set at that moment, so a change belongs at a time when no attachment holds
// objects made by the previous one.
void cGameGraphics::SetAttachmentObjects(IAttachmentObjects* objects)
{
    if (!objects)
    {
        if (!mShippedObjects)
            mShippedObjects.reset(MakeHubAttachmentObjects(*this));
        objects = mShippedObjects.get();
    }
    mObjects = objects;
}

// Six planes of four floats each; ObjectPass reads the first three as the normal and the fourth as
// the plane's distance term.
void cGameGraphics::SetViewFrusta(const float view[6][4], const float nearView[6][4])
{
    std::memcpy(mViewPlanes, view, sizeof mViewPlanes);
    std::memcpy(mNearPlanes, nearView, sizeof mNearPlanes);
}

cGameObjectGraphics* cGameGraphics::GetObjectGraphicsUnchecked(uint32_t handle) const
{
    return static_cast<cGameObjectGraphics*>(mObjectGraphicsPool.At(handle));
}

// A handle of 0 on the object means that it has no record.
cGameObjectGraphics* cGameGraphics::GraphicsOf(const cGameObject& object) const
{
    return object.mGraphicsHandle ? GetObjectGraphics(object.mGraphicsHandle) : nullptr;
}

// Null when the scene, the object or its record is not there.
cGameObjectGraphics* cGameGraphics::GraphicsOfObjectId(uint32_t objectId) const
{
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    cGameObject* object = objects ? objects->FindObject(objectId) : nullptr;
    return object ? GraphicsOf(*object) : nullptr;
}

// Object pointers and handles are kept in step, because later steps look objects up again by
// handle. A full list drops the object silently. There is no test for duplicates, so callers make
// sure the object is not listed yet.
void cGameGraphics::AddDrawnObject(cGameObject& object)
{
    if (mDrawnCount >= kDrawnMaximum)
        return;
    mDrawnObjects[mDrawnCount] = &object;
    mDrawnHandles[mDrawnCount] = object.mHandle;
    ++mDrawnCount;
}

// Takes a slot, enters the handle in the owner's list and flags the owner. The refresh flag makes
// ObjectPass pick the owner up even when the view query misses it, so a new attachment gets its
// first update. An unknown owner is accepted; the attachment is then in no list.
cGraphicsAttachments* cGameGraphics::NewAttachment(uint32_t ownerHandle)
{
    cGameObjectGraphics* owner = GetObjectGraphics(ownerHandle);
    const uint32_t handle = mAttachmentPool.Alloc();
    if (!handle)
    {
        AppLog("game graphics: the attachment pool is full");
        return nullptr;
    }
    // The pool hands out raw storage, so the attachment is constructed in place, and
    // DestroyAttachment has to call the destructor itself.
    auto* attachment = new (mAttachmentPool.At(handle)) cGraphicsAttachments();
    attachment->mHandle = handle;
    attachment->mOwner = ownerHandle;
    if (owner)
    {
        owner->mAttachments.PushBack(handle);
        owner->mHidden = 0;
        owner->mRefresh = 1;
    }
    return attachment;
}

// Releases the object behind an attachment in the way its kind requires. When keep comes back
// true, an effect is still fading and the caller must leave the attachment alive.
void cGameGraphics::DestroyKindObject(cGraphicsAttachments& a, bool immediate, bool keepFading, bool& keep)
{
    keep = false;
    IAttachmentObjects* objects = mObjects;
    switch (a.mKind)
    {
    case kKindModel:
        if (objects && a.mObject)
            objects->ReleaseModel(a.mObject);
        break;
    case kKindRendererModel:
        if (objects && a.mObject)
            objects->DestroyRendererModel(a.mObject);
        break;
    case kKindCreature:
        DestroyCreatureController(static_cast<cCreatureController*>(a.mObject));
        break;
    case kKindEffect:
    case kKindObjectEffect:
        if (auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject))
        {
            // There are three ways to end an effect. Immediate stops it with 1 and releases it.
            // keepFading stops it with 0 and releases it now, so the attachment goes at once. With
            // neither, the attachment stays, and UpdateAttachment removes it when the effect is no
            // longer active.
            if (!immediate && !keepFading)
            {
                // Dying: listed until the instance ends, when the pass removes it.
                if (!a.mDying && effect->IsActive())
                    effect->Stop(0);
                // Also keeps a second call from stopping the effect again while it fades.
                a.mDying = 1;
                keep = true;
                return;
            }
            else
                effect->Stop(immediate ? 1 : 0);
            effect->Release();
        }
        break;
    case kKindLight:
        if (objects && a.mObject)
            objects->DestroyLight(a.mObject);
        break;
    case kKindParallelLight:
        // The record goes back to the hub's own set, so this works without mObjects.
        if (auto* record = static_cast<cLightRecord*>(a.mObject))
            FreeLightRecord(record);
        break;
    case kKindSound:
        if (objects && a.mObject)
            objects->FreeSound(a.mObject);
        break;
    case kKindDecal:
        if (objects && a.mObject)
            objects->DestroyDecal(a.mObject);
        break;
    case kKindWater:
        if (objects && a.mObject)
            objects->DestroyWater(a.mObject);
        break;
    case kKindOccluder:
        if (objects && a.mObject)
            objects->DestroyOccluder(a.mObject);
        break;
    default:
        break;
    }
    // Not reached for a fading effect, which still needs its pointer.
    a.mObject = nullptr;
}

// The full end of an attachment: object, loot record, animator, list entry, destructor, and last
// the pool slot. A handle that finds nothing is ignored. Children that name this one as parent are
// not followed; they have entries of their own in the owner's list.
void cGameGraphics::DestroyAttachment(uint32_t handle, bool immediate, bool keepFading)
{
    cGraphicsAttachments* a = GetAttachment(handle);
    if (!a)
        return;
    bool keep = false;
    DestroyKindObject(*a, immediate, keepFading, keep);
    if (keep)
        return; // dying: the pass removes it once its instance ends
    // The attachment's own reference, taken in AttachLoot. It is dropped only after the effect
    // that was given the record has been let go.
    if (a->mLoot)
        a->mLoot->Release();
    a->mLoot = nullptr;
    if (a->mAnimatedHandle && OV::AnimatorSystem::Exists())
        OV::AnimatorSystem::FreeAnimated(a->mAnimatedHandle);
    // Looked up by handle, since an attachment may have no owner record.
    if (cGameObjectGraphics* owner = GetObjectGraphics(a->mOwner))
        owner->mAttachments.SwapRemove(handle);
    a->~cGraphicsAttachments();
    mAttachmentPool.Free(handle);
}

// Empties the list from the back. Immediate has to be true: an effect left fading would stay
// listed and the loop would not end.
void cGameGraphics::DestroyAllAttachments(cGameObjectGraphics& record)
{
    while (!record.mAttachments.Empty())
    {
        const uint32_t handle = record.mAttachments.Back();
        // A handle that no longer finds an attachment is taken out of the list here;
        // DestroyAttachment would return without removing it.
        if (GetAttachment(handle))
            DestroyAttachment(handle, true, false);
        else
            record.mAttachments.SwapRemove(handle);
    }
}

// Null without a scene or an object manager. BuildDefaultLook then makes up a marker from the
// object's noun.
const OV::cTarnMarker* cGameGraphics::SourceMarkerOf(const cGameObject& object)
{
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    return objects ? static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(object)) : nullptr;
}

// Gives the default state its start time once per record, and only while the object is in state 0.
// Any other state keeps the start time it came with.
void cGameGraphics::StartDefaultGfxState(cGameObjectGraphics& record, cGameObject& object)
{
    if (record.mDefaultGfxStateStarted || object.mGraphicsState != 0)
        return;
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const cShownGfxState shown = FindShownGfxState(reader.Get(), SourceMarkerOf(object), 0);
    if (!shown.mDefault)
        return;
    // Written to the object, not the record, because SyncModelAnimation reads the start time from
    // there.
    object.mGraphicsStateStartTimeMs = DefaultGfxStateStartMs(*shown.mDefault, GetSimulationMs());
    record.mDefaultGfxStateStarted = 1;
}

// Finds the animation of the shown state and notes which state and marker it was found for.
// SyncModelAnimation compares these two to see whether it is out of date. The noun is not among
// them, so UpdateObjectGraphics calls this itself when the noun changes.
void cGameGraphics::RefreshShownGfxState(cGameObjectGraphics& record, cGameObject& object)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    record.mShownAnimation =
        ShownGfxAnimationOf(FindShownGfxState(reader.Get(), SourceMarkerOf(object), object.mGraphicsState));
    record.mShownState = object.mGraphicsState;
    record.mShownMarkerId = object.mSourceMarkerId;
}

// Sets the clip by the state's own clock instead of the frame time. True means the time has been
// set; on false the caller advances the model itself, so a model is moved on in one way per
// update.
bool cGameGraphics::SyncModelAnimation(cGraphicsAttachments& a, cGameObjectGraphics* owner)
{
    // Only the object's own look: child markers of a prefab play their own animations.
    cGameObject* object = owner ? owner->mOwner : nullptr;
    if (!object || a.mParent != 0 || !mObjects || !a.mObject)
        return false;
    // The state kept on the record; found again when the object changed it in place.
    if (owner->mShownState != object->mGraphicsState || owner->mShownMarkerId != object->mSourceMarkerId)
        RefreshShownGfxState(*owner, *object);
    const cShownGfxAnimation& shown = owner->mShownAnimation;
    float length = 0.0f;
    if (shown.mClip == 0 || !mObjects->GetRendererModelClip(a.mObject, shown.mClip, length))
        return false;
    // Worked on as a copy: the call below may move the start, and the object gets the new value
    // only when a time was found.
    uint64_t start = object->mGraphicsStateStartTimeMs;
    float seconds = 0.0f;
    if (!ShownGfxStateAnimationTime(shown, length, GetSimulationMs(), start, seconds))
        return false;
    object->mGraphicsStateStartTimeMs = start;
    mObjects->SetRendererModelClipTime(a.mObject, shown.mClip, seconds);
    return true;
}

// Builds the object's root attachment, and for a prefab the tree under it, from its source marker.
void cGameGraphics::BuildDefaultLook(cGameObjectGraphics& record, cGameObject& object, uint32_t state)
{
    OV::cTarnMarker zeroed{};
    const OV::cTarnMarker* marker = SourceMarkerOf(object);
    if (!marker)
    {
        // An object without a marker gets an empty one that names its noun by catalogue slot, the
        // same value BuildMarkerAttachment turns back into the asset. The other data stays zero,
        // so the noun alone decides the kind.
        zeroed.mNounDef.SetOffset(OV::AssetCatalog::SlotOf(object.mNoun));
        zeroed.mScale = 1.0f;
        marker = &zeroed;
    }
    BuildMarkerAttachment(record.mHandle, *marker, state, &object, false, 0);
}

void cGameGraphics::AttachEffectSlots(cGameObjectGraphics& record, cGameObject& object)
{
    (void)record;
    // Restores the effects held in the object's slots. The tag is the slot number plus one: slot 0
    // uses tag 1, so tag 0 does not come from a slot.
    for (uint32_t slot = 0; slot < cGameObject::kEffectSlotCount; ++slot)
    {
        const cEffectSlot& entry = object.mEffectSlots[slot];
        if (!entry.mEffectAsset)
            continue;
        OV::cAsset* list = OV::AssetCatalog::AssetAt(entry.mEffectAsset);
        if (!list)
            continue;
        cGameObject* secondary = nullptr;
        // A value of 0 names no secondary object. One that can't be found leaves the pointer null,
        // and the effects are attached all the same.
        if (entry.mValue)
            if (Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr)
                secondary = objects->FindObject(entry.mValue);
        const float target[3] = {entry.mVector.x, entry.mVector.y, entry.mVector.z};
        AttachEffectListEntries(object, list, secondary, uint8_t(slot + 1), target);
    }
}

// Makes the object's record, or rebuilds the look of the one it has; the handle then stays the
// same. Null comes back only when a new record is needed and the pool is full.
cGameObjectGraphics* cGameGraphics::CreateObjectGraphics(cGameObject& object)
{
    cGameObjectGraphics* record = GraphicsOf(object);
    if (!record)
    {
        const uint32_t handle = mObjectGraphicsPool.Alloc();
        if (!handle)
        {
            AppLog("game graphics: the object graphics pool is full");
            return nullptr;
        }
        record = new (mObjectGraphicsPool.At(handle)) cGameObjectGraphics();
        record->mHandle = handle;
        record->mOwner = &object;
        // Set before anything is built, because the effect entries below find the record through
        // the object's handle.
        object.mGraphicsHandle = handle;
    }
    // Refreshing a record builds its look anew, not a second copy beside the first.
    DestroyAllAttachments(*record);
    record->mHighlightKind = 0;
    // The place has to be in the record before the look is built: decals, water, occluders and
    // sounds are created at their world transform, which rests on the owner's frame.
    OgCopyPlace(*record, object);
    record->mScaleMultiplier = 1.0f;
    record->mCurrentLook = nullptr;
    RefreshShownGfxState(*record, object);
    BuildDefaultLook(*record, object, object.mGraphicsState);
    StartDefaultGfxState(*record, object);
    // Clearing the list also ended the effects of the slots, so they are attached again with each
    // rebuild.
    AttachEffectSlots(*record, object);
    PoseHandleCreature(*this, *record, object);
    // Comes after the attachments are made, as it goes through the list to write their material
    // entries.
    RefreshAttachmentMaterials(*record);
    record->mAsset = object.mNoun;
    record->mRefresh = 1;
    record->mHidden = 0;
    return record;
}

namespace {

// The HUD's overhead plate of a combatant kept as the HUD wants it: made when it wants one and
// none lives, released when it wants none.
void UpdateHudPlate(cGameObject& object)
{
    OV::cCombatantData* combat = object.mCombatantData;
    IGameUI* ui = gNeighbourServices.mGameUI;
    if (!combat || !ui)
        return;
    const bool wanted = ui->WantsHudEntry(object.mHandle);
    // Asks the HUD as well, since an entry number kept here may belong to a plate the HUD has
    // already dropped; a new plate is then made. A wanted plate that still lives is left alone.
    if (wanted && (combat->mHudEntry == 0 || !ui->HasHudEntry(combat->mHudEntry)))
        combat->mHudEntry = ui->AddHudEntry(object.mHandle);
    else if (!wanted && combat->mHudEntry != 0)
    {
        ui->ReleaseHudEntry(combat->mHudEntry);
        combat->mHudEntry = 0;
    }
}

// The number is cleared even when no HUD is there to release the plate, so a later UpdateHudPlate
// starts from none.
void ReleaseHudPlate(cGameObject& object)
{
    OV::cCombatantData* combat = object.mCombatantData;
    if (!combat || combat->mHudEntry == 0)
        return;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ReleaseHudEntry(combat->mHudEntry);
    combat->mHudEntry = 0;
}

} // namespace

// The plate goes even for an object without a record. The handle on the object is cleared in every
// case, so GraphicsOf finds nothing afterwards.
void cGameGraphics::DestroyObjectGraphics(cGameObject& object)
{
    ReleaseHudPlate(object);
    cGameObjectGraphics* record = GraphicsOf(object);
    if (record)
    {
        // While the record still stands, because DestroyAttachment looks it up to take the handle
        // out of its list.
        DestroyAllAttachments(*record);
        // Read before the destructor runs; the record's fields must not be used after it.
        const uint32_t handle = record->mHandle;
        record->~cGameObjectGraphics();
        mObjectGraphicsPool.Free(handle);
    }
    object.mGraphicsHandle = 0;
}

// Gives the frame an attachment's local transform is placed in: an offset or a creature part, set
// on the parent's world or on the owner's frame. Body part modes start from the centre of the
// bounds and keep it when the part can't be found.
void cGameGraphics::GetAttachPointFrame(const cGraphicsAttachments& a, cGameObjectGraphics* owner, Transform& out)
{
    const cGameObject* object = owner ? owner->mOwner : nullptr;
    float offset[3] = {0, 0, 0};
    const int32_t mode = a.mAttachPoint.mMode;
    if (mode == kAttachCentre || mode == kAttachTop || mode == kAttachBodyPart || mode == kAttachLeftBodyPart ||
        mode == kAttachRightBodyPart || mode == kAttachRightmostBodyPart)
    {
        // Zeros leave the offset at the origin when no bounds are known. The bounds of a parent
        // model come first, and the object's own box is asked for only if those fail.
        float box[6] = {0, 0, 0, 0, 0, 0};
        bool known = false;
        if (cGraphicsAttachments* parent = a.mParent ? GetAttachment(a.mParent) : nullptr)
            if (parent->mKind == kKindModel && mObjects && parent->mObject)
                known = mObjects->GetModelBounds(parent->mObject, box);
        if (!known && object && mScene)
            mScene->GetObjectBounds(*object, box);
        // For a box from (-1, -1, 0) to (1, 1, 4) the top is (0, 0, 4) and the centre (0, 0, 2).
        // The top sets the height alone, so x and y stay on the origin's axis.
        if (mode == kAttachTop)
            offset[2] = box[5];
        else
            for (int i = 0; i < 3; ++i)
                offset[i] = 0.5f * (box[i] + box[3 + i]);
    }
    else if (mode == kAttachOffset)
        std::copy(a.mAttachPoint.mOffset, a.mAttachPoint.mOffset + 3, offset);
    Transform frame;
    frame.SetPosition(offset);
    if (mode == kAttachBodyPart || mode == kAttachLeftBodyPart || mode == kAttachRightBodyPart ||
        mode == kAttachRightmostBodyPart)
    {
        // When found, the part's transform takes the place of the centre computed above.
        Transform part;
        if (owner && GetCreaturePartTransformOf(*owner, a.mAttachIndex, part))
            frame.Copy(part);
    }
    // Identity base for an attachment with neither parent nor owner. A parent is chosen before the
    // owner because its world already contains the owner's frame; using both would apply that
    // twice.
    static const Transform kNoBase;
    const Transform* base = &kNoBase;
    Transform scratch;
    if (cGraphicsAttachments* parent = a.mParent ? GetAttachment(a.mParent) : nullptr)
        base = &GetAttachmentWorldTransform(*parent);
    else if (owner)
        base = &OgOwnerFrame(*owner);
    if (a.mNoScale)
    {
        // The base may be the owner's kept frame or the parent's world, so the scale is changed on
        // a copy. Position and rotation are still inherited.
        scratch.Copy(*base);
        scratch.SetScale(1.0f);
        base = &scratch;
    }
    Transform::Compose(out, frame, *base);
}

// Returns the attachment's world transform, rebuilt only when needed: first by frame number, then,
// for attachments placed on their owner alone, by comparing the inputs. Parents are resolved
// through the same method, so they need not have been updated before. The reference points at
// a.mWorld and changes with the next rebuild.
const Transform& cGameGraphics::GetAttachmentWorldTransform(cGraphicsAttachments& a)
{
    // Inputs changed after the first call in a frame take effect in the next one. Frame number 0
    // is not accepted as a match, since mWorldFrame 0 means the world was never built.
    if (a.mWorldFrame == mFrameNumber && mFrameNumber != 0)
        return a.mWorld;
    // Placed on its owner's frame alone, it is made again only when what it is made from changed.
    cGameObjectGraphics* owner = OgPlacedOnOwnerAlone(a) ? GetObjectGraphics(a.mOwner) : nullptr;
    if (owner)
    {
        // Called for its effect: it brings mOwnerFrameBuilds up to date before that number is
        // compared.
        OgOwnerFrame(*owner);
        if (OgSameWorldSource(a, owner->mOwnerFrameBuilds))
        {
            // Only the stamp moves. The world and its change count stay, so UpdateAttachment sees
            // no movement and sends nothing on.
            a.mWorldFrame = mFrameNumber;
            return a.mWorld;
        }
    }
    // Works on the scratch transform so that mLocal, one of the compared inputs, stays as it was
    // set.
    a.mScratch.Copy(a.mLocal);
    if (!OgIsPlainPlacement(a.mOffset))
    {
        Transform composed;
        Transform::Compose(composed, a.mScratch, a.mOffset);
        a.mScratch.Copy(composed);
    }
    Transform frame;
    if (a.mParent || a.mOwner)
        GetAttachPointFrame(a, owner ? owner : GetObjectGraphics(a.mOwner), frame);
    Transform world;
    Transform::Compose(world, a.mScratch, frame);
    // The finished transform goes in with one Assign. UpdateAttachment compares the change count
    // of mWorld around this method to see whether the attachment moved.
    a.mWorld.Assign(world);
    a.mWorldFrame = mFrameNumber;
    // Null for attachments with a parent or a mode that reads bounds or parts; those are rebuilt
    // in each new frame and note no inputs.
    if (owner)
        OgKeepWorldSource(a, owner->mOwnerFrameBuilds);
    return a.mWorld;
}

void cGameGraphics::RefreshLook(cGameObjectGraphics& record)
{
    cGameObject* object = record.mOwner;
    if (!object)
        return;
    // No asset of the game's data carries look variants yet: a record that had one (none can)
    // goes back to its default look.
    const void* variant = nullptr;
    if (!variant && record.mCurrentLook)
    {
        DestroyAllAttachments(record);
        BuildDefaultLook(record, *object, 0);
        record.mCurrentLook = nullptr;
        RefreshAttachmentMaterials(record);
    }
}

// Writes the team, state and random entries into the materials of the record's models and
// creatures. It has to run again whenever the look is rebuilt, because new objects come without
// these entries.
void cGameGraphics::RefreshAttachmentMaterials(cGameObjectGraphics& record)
{
    if (!mObjects)
        return;
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
    {
        cGraphicsAttachments* a = GetAttachment(record.mAttachments[i]);
        // Effects made from effect entries carry no noun and are skipped here.
        if (!a || !a->mNoun || !a->mObject)
            continue;
        cMaterialInfo* info = nullptr;
        cCreatureController* controller = nullptr;
        if (a->mKind == kKindModel)
            info = mObjects->GetModelMaterialInfo(a->mObject);
        else if (a->mKind == kKindRendererModel)
            info = mObjects->GetRendererModelMaterialInfo(a->mObject);
        else if (a->mKind == kKindCreature)
        {
            controller = static_cast<cCreatureController*>(a->mObject);
            if (controller->mCreature)
                info = EnsureModelMaterialInfo(*controller->mCreature);
        }
        // Also the case for a controller without a creature, so mCreature can be used freely
        // further down.
        if (!info)
            continue;
        const bool states[3] = {false, false, false};
        GameModelWorld::WriteTeamEntry(*info, record.mHighlightKind, float(a->mColourLevel));
        GameModelWorld::WriteStateEntry(*info, states);
        GameModelWorld::WriteRandomEntry(*info);
        if (a->mKind == kKindModel)
            mObjects->SetModelLayerMask(a->mObject, 0);
        if (controller)
        {
            // Emissive, and what the appearance gives back when its effect stops.
            uint64_t mask = 0;
            // The bit's place comes from a table. A value outside 0 to 63 leaves the mask empty,
            // as a shift of that size would be undefined.
            const int32_t emissive = mFlagBits[GameModelWorld::kEmissive];
            if (emissive >= 0 && emissive < 64)
                mask |= uint64_t(1) << emissive;
            controller->mCreature->SetLayerMask(mask);
            // Stored as two 32-bit halves, low first: bit 35 gives 0 and 8.
            controller->mSavedLayerMask[0] = uint32_t(mask);
            controller->mSavedLayerMask[1] = uint32_t(mask >> 32);
        }
    }
}

// Brings the record up to its owner. ObjectPass runs this for the drawn objects before it updates
// any attachment, so parents and children are placed from the same owner position.
void cGameGraphics::UpdateObjectGraphics(cGameObjectGraphics& record)
{
    cGameObject* object = record.mOwner;
    if (!object)
        return;
    // 1. Concealment.
    const uint8_t concealed = object->mConcealment ? 1 : 0;
    // mChangeFrame is stamped only on a real change, here and for the place below.
    if (concealed != record.mConcealed)
    {
        record.mConcealed = concealed;
        record.mChangeFrame = mFrameNumber;
    }
    // 2. The owner's place.
    const float position[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
    const float orientation[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                                  object->mOrientation.w};
    // The copy in the record is what OgOwnerFrame builds from, so an object that moved is followed
    // by its attachments only after this step.
    if (std::memcmp(position, record.mPosition, sizeof position) != 0 ||
        std::memcmp(orientation, record.mOrientation, sizeof orientation) != 0 || object->mScale != record.mScale)
    {
        std::memcpy(record.mPosition, position, sizeof position);
        std::memcpy(record.mOrientation, orientation, sizeof orientation);
        record.mScale = object->mScale;
        record.mChangeFrame = mFrameNumber;
    }
    // 3. The look, 4. the asset.
    RefreshLook(record);
    // The noun is not part of what RefreshShownGfxState is compared by, so a changed noun has to
    // ask for it here. The attachments themselves are not rebuilt.
    if (record.mAsset != object->mNoun)
    {
        record.mAsset = object->mNoun;
        RefreshAttachmentMaterials(record);
        RefreshShownGfxState(record, *object);
    }
    // 5. The HUD's overhead plate.
    UpdateHudPlate(*object);
}

// Moves one attachment on by a frame. It may destroy the attachment, so callers must not use the
// reference afterwards and have to walk the owner's list from the back with the size tested again.
void cGameGraphics::UpdateAttachment(cGraphicsAttachments& a, float time)
{
    const uint32_t handle = a.mHandle;
    // 1. Effects that ended go.
    if (a.mKind == kKindEffect || a.mKind == kKindObjectEffect)
    {
        auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject);
        // This is where dying effects end: once inactive, the attachment is removed with immediate
        // set, since nothing is left to fade.
        if (!effect || !effect->IsActive())
        {
            DestroyAttachment(handle, true, false);
            return;
        }
    }
    // 2. Ready: only the visibility test.
    cGameObjectGraphics* owner = GetObjectGraphics(a.mOwner);
    if (IsAttachmentReady(*this, a, owner))
    {
        // A ready attachment skips its transform and kind update; the visibility answer is still
        // renewed because ObjectPass uses mCulled to decide which objects stay listed.
        a.mCulled = UpdateAttachmentVisibility(*this, a, false, owner) ? 1 : 0;
        return;
    }
    // 3. The kind's update.
    a.mUpdated = 0;
    // Concealment reaches an attachment only if it is set to follow it; the others stay visible on
    // a concealed owner.
    const bool concealed = a.mFollowsConcealment && owner && owner->mConcealed;
    switch (a.mKind)
    {
    case kKindModel:
    {
        // Both values are copied first, because the call below changes them and returns a
        // reference to the same mWorld.
        const uint16_t before = a.mWorld.mChangeCount;
        const uint32_t frame = a.mWorldFrame;
        const Transform& world = GetAttachmentWorldTransform(a);
        if (mObjects && a.mObject)
        {
            // A frame of 0 means the model was never placed, so the first transform is sent even
            // if the count looks unchanged.
            if (frame == 0 || world.mChangeCount != before)
                mObjects->SetModelTransform(a.mObject, world);
            mObjects->SetModelHidden(a.mObject, concealed);
        }
        break;
    }
    case kKindRendererModel:
        if (mObjects && a.mObject)
        {
            // The transform is sent before the model has loaded, so it is in place when loading
            // ends. Animation and visibility wait for the loaded model.
            mObjects->SetRendererModelTransform(a.mObject, GetAttachmentWorldTransform(a));
            if (mObjects->IsRendererModelLoaded(a.mObject))
            {
                if (!SyncModelAnimation(a, owner))
                    mObjects->AdvanceRendererModel(a.mObject, time);
                a.mCulled = UpdateAttachmentVisibility(*this, a, false, owner) ? 1 : 0;
            }
        }
        break;
    case kKindEffect:
    {
        // A suppressed effect keeps its last transform, sort centre and visibility.
        if (a.mSuppressed)
            break;
        auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject);
        const uint16_t before = a.mWorld.mChangeCount;
        const uint32_t frame = a.mWorldFrame;
        const Transform& world = GetAttachmentWorldTransform(a);
        if (frame == 0 || world.mChangeCount != before)
        {
            // Left at identity: the world transform already includes the parent and the owner.
            Transform parent;
            effect->SetTransforms(world, parent);
        }
        a.mSortCentre[0] = world.mPosition[0];
        a.mSortCentre[1] = world.mPosition[1];
        a.mSortCentre[2] = world.mPosition[2];
        a.mCulled = UpdateAttachmentVisibility(*this, a, false, owner) ? 1 : 0;
        break;
    }
    case kKindObjectEffect:
        // An object effect gets its owner's position as parameter 7 and no transform of its own.
        if (owner && owner->mOwner && !a.mSuppressed)
        {
            auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject);
            const float position[3] = {owner->mOwner->mPosition.x, owner->mOwner->mPosition.y,
                                       owner->mOwner->mPosition.z};
            effect->SetFloatParam(7, position, 3);
        }
        break;
    case kKindCreature:
        if (a.mObject)
            UpdateCreature(*static_cast<cCreatureController*>(a.mObject), a, time);
        break;
    case kKindLight:
        UpdateLightAttachment(a.mObject, a, time);
        break;
    case kKindParallelLight:
        if (auto* record = static_cast<cLightRecord*>(a.mObject))
        {
            const Transform& world = GetAttachmentWorldTransform(a);
            // Local down turned by the rotation, whose rows are the rotated axes. The sum comes to
            // minus the third row, so an unrotated light shines along (0, 0, -1).
            const float down[3] = {0, 0, -1};
            float direction[3];
            for (int c = 0; c < 3; ++c)
                direction[c] = down[0] * world.mRotation[c] + down[1] * world.mRotation[3 + c] +
                               down[2] * world.mRotation[6 + c];
            std::memcpy(&record->mData.mDirection, direction, sizeof direction);
            std::memcpy(&record->mData.mPosition, world.mPosition, sizeof world.mPosition);
        }
        break;
    case kKindSound:
        if (mObjects && a.mObject)
        {
            const Transform& world = GetAttachmentWorldTransform(a);
            float q[4];
            Matrix3ToQuaternion(q, world.mRotation, 0.0f);
            mObjects->MoveSound(a.mObject, world.mPosition, q);
        }
        break;
    case kKindDecal:
        if (mObjects && a.mObject)
        {
            const Transform& world = GetAttachmentWorldTransform(a);
            // Each rotated axis gets the length of its size times the world's scale: size 2 at
            // scale 1.5 gives an axis of length 3. The sizes are kept as raw bytes, so they are
            // copied into a float instead of converted.
            float axes[9];
            for (int r = 0; r < 3; ++r)
            {
                float size;
                std::memcpy(&size, &a.mDecal[r], sizeof size);
                for (int c = 0; c < 3; ++c)
                    axes[3 * r + c] = world.mRotation[3 * r + c] * size * world.mScale;
            }
            mObjects->PlaceDecal(a.mObject, axes, world.mPosition);
        }
        break;
    case kKindWater:
        if (mObjects && a.mObject)
        {
            const Transform& world = GetAttachmentWorldTransform(a);
            // The heading of the rotated default direction (+Y).
            const float heading = std::atan2(world.mRotation[3], world.mRotation[4]);
            // Scaled in a local copy, so the stored size is not multiplied again with every
            // update.
            float size[2];
            std::memcpy(size, a.mWater, sizeof size);
            size[0] *= world.mScale;
            size[1] *= world.mScale;
            mObjects->PlaceWater(a.mObject, world.mPosition, heading, size);
        }
        break;
    case kKindOccluder:
        if (mObjects && a.mObject)
        {
            const Transform& world = GetAttachmentWorldTransform(a);
            float q[4];
            Matrix3ToQuaternion(q, world.mRotation, 0.0f);
            mObjects->PlaceOccluder(a.mObject, world.mPosition, q, a.mOccluder);
        }
        break;
    default:
        break;
    }
}

// Places a light: visibility, wind, shape matrix, target and position. The world transform
// supplies the resting place, and the light's current shape and position are read back from
// mObjects.
void cGameGraphics::UpdateLightAttachment(void* light, cGraphicsAttachments& a, float time)
{
    if (!light || !mObjects)
        return;
    cGameObjectGraphics* owner = GetObjectGraphics(a.mOwner);
    mObjects->SetLightHidden(light, a.mFollowsConcealment && owner && owner->mConcealed);
    // A copy, because the sway is added to it. Written into the kept world transform, the sway
    // would add up from one update to the next.
    Transform t;
    t.Copy(GetAttachmentWorldTransform(a));
    // With a time of 0, as passed by OnNetworkObjectState, the light takes its place without sway.
    if (a.mWindBlown && time > 0.0f)
    {
        float moved[3];
        if (WindSwayPoint(moved, t.mPosition, a.mWindPivotPos, a.mWindPivotRot, a.mWindFlex))
            t.SetPosition(moved);
    }
    int32_t type = 0;
    float radius = 0.0f, length = 0.0f, position[3] = {0, 0, 0};
    mObjects->GetLightShape(light, type, radius, length, position);
    if (type == 1 || type == 2 || type == 3)
    {
        Matrix4 m;
        t.ToMatrix4(m);
        // Factors for the matrix rows. A point light uses its radius three times; with radius 2
        // and length 5 the other types get 2, 2, 5.
        const float scale[3] = {radius, radius, type == 1 ? radius : length};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] *= scale[r];
        mObjects->SetLightMatrix(light, m);
        if (type != 1)
        {
            // The position minus the scaled third row, a point along the light's local -Z. An
            // unrotated, unscaled light at (0, 0, 10) with length 5 aims at (0, 0, 5).
            const float target[3] = {-m[8] + m[12], -m[9] + m[13], -m[10] + m[14]};
            mObjects->SetLightTarget(light, target);
        }
    }
    // Compared with the position the light had on entry, so a light at rest is not set again.
    if (position[0] != t.mPosition[0] || position[1] != t.mPosition[1] || position[2] != t.mPosition[2])
        mObjects->SetLightPosition(light, t.mPosition);
}

// Chooses the objects to draw this frame and updates them. The list is filled from the view and
// shadow queries, then from last frame's objects, then from flagged records. Updating comes after,
// in two rounds, and the result becomes the next frame's candidates.
void cGameGraphics::ObjectPass(float time)
{
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    // 2. The model renderer's deferred switch (no model renderer frame without a pipeline).
    // 3. Shader data 692.
    mModelSwitch[0] = OgAppBool(kPropertyModelRendererSwitch, true) ? 1.0f : 0.0f;
    SetShaderData(kShaderDataModelSwitch, mModelSwitch, true);
    // 4. The game world's frame.
    if (mScene)
        mScene->StartFrame();
    // 5. The view query.
    mDrawnCount = 0;
    if (!objects)
    {
        // Without an object manager the old handles can't be resolved, so they are not carried
        // over.
        mCandidateCount = 0;
        return;
    }
    if (Gameplay::SphereTree* tree = mScene->GetTree())
    {
        Gameplay::SphereTreePlane planes[6];
        for (int i = 0; i < 6; ++i)
        {
            std::copy(mViewPlanes[i], mViewPlanes[i] + 3, planes[i].mNormal);
            planes[i].mD = mViewPlanes[i][3];
        }
        // The same collector serves both queries; its frame mark on the records keeps the second
        // from listing an object twice.
        cObjectCollector collector(*this, *objects);
        tree->QueryVolumeVisit(planes, collector, kObjectQueryMask);
        // 6. The shadow casters within their distance (none while no screen effect gives one).
        const float distance = mShadowCasterDistance;
        if (distance > 0.0f && mDrawnCount < kDrawnMaximum)
            tree->QuerySphereVisit(mShadowCasterCentre, distance, collector, kShadowQueryMask);
    }
    // 7. Whether objects out of view may lose their graphics.
    bool mayDrop = OgAppBool(kPropertyDropOutOfView, false);
    // With a pipeline present, dropping also needs the capture stage off and the display stage on.
    // Without any pipeline the property alone decides.
    if (mayDrop && (GetPipeline() || GetGamePipeline()))
    {
        static const uint32_t kCapture = Zo::StdC::FNV1HashString8NoCase("CapturePip");
        static const uint32_t kDisplay = Zo::StdC::FNV1HashString8NoCase("DisplayPip");
        mayDrop = !IsStageEnabled(kCapture) && IsStageEnabled(kDisplay);
    }
    // 8. The previous frame's objects.
    for (uint32_t i = 0; i < mCandidateCount; ++i)
    {
        // Resolved by handle, as an object drawn last frame may be gone. Objects the queries
        // already found are passed over, so this loop handles those that have just left the view.
        cGameObject* object = objects->FindObject(mCandidates[i]);
        cGameObjectGraphics* record = object ? GraphicsOf(*object) : nullptr;
        if (!record || record->mLastCollectedFrame == mFrameNumber)
            continue;
        // Projectiles stay listed outside the view, and the test comes before the drop so that
        // they also keep their graphics.
        if (Gameplay::IsProjectile(*object))
        {
            AddDrawnObject(*object);
            continue;
        }
        if (mayDrop)
        {
            // Ends the record, so it must not be used after this; the next object follows at once.
            DestroyObjectGraphics(*object);
            continue;
        }
        for (uint32_t k = record->mAttachments.Size(); k-- > 0;)
        {
            cGraphicsAttachments* a = GetAttachment(record->mAttachments[k]);
            // One visible attachment is enough to keep the object listed. The range test depends
            // on the order of the kinds in their enumeration, so a kind inserted between these two
            // would be included. mCulled still holds the answer of the last update.
            if (a && a->mKind >= kKindRendererModel && a->mKind <= kKindObjectEffect && !a->mCulled)
            {
                AddDrawnObject(*object);
                break;
            }
        }
    }
    // 9. Records flagged for refresh.
    int32_t index = objects->FirstIndex();
    // Goes through all objects, not just those in view: a new attachment flags its owner wherever
    // it is.
    while (cGameObject* object = objects->NextObject(index))
    {
        cGameObjectGraphics* record = GraphicsOf(*object);
        if (!record || !record->mRefresh)
            continue;
        // Cleared before the updates, so an attachment made during this pass flags its owner for
        // the next one.
        record->mRefresh = 0;
        if (record->mLastCollectedFrame != mFrameNumber)
        {
            bool listed = false;
            // The previous loop may already have listed the object, and AddDrawnObject does not
            // test for that.
            for (uint32_t i = 0; i < mDrawnCount && !listed; ++i)
                listed = mDrawnObjects[i] == object;
            if (!listed)
                AddDrawnObject(*object);
        }
    }
    // 10. Every drawn object, then its attachments from the last.
    for (uint32_t i = 0; i < mDrawnCount; ++i)
        if (cGameObjectGraphics* record = GraphicsOf(*mDrawnObjects[i]))
            UpdateObjectGraphics(*record);
    for (uint32_t i = 0; i < mDrawnCount; ++i)
    {
        // Looked up again by handle instead of through the stored pointer, because updating
        // earlier attachments may have removed objects or records.
        cGameObject* object = objects->FindObject(mDrawnHandles[i]);
        cGameObjectGraphics* record = object ? GraphicsOf(*object) : nullptr;
        if (!record)
            continue;
        for (uint32_t k = record->mAttachments.Size(); k-- > 0;)
        {
            // UpdateAttachment removes ended effects, so the list can be shorter than when the
            // loop began.
            if (k >= record->mAttachments.Size())
                continue;
            if (cGraphicsAttachments* a = GetAttachment(record->mAttachments[k]))
                UpdateAttachment(*a, time);
        }
    }
    // 11. The candidates of the next frame.
    std::copy(mDrawnHandles, mDrawnHandles + mDrawnCount, mCandidates);
    // The whole drawn list is carried over. An object the query misses next frame is therefore
    // looked at once more before it falls out.
    mCandidateCount = mDrawnCount;
    // 12. Creature detail levels, by the creatures' depths in front of the camera.
    if (mPipelineId == kPassPipelineId)
    {
        // The depth plane is renewed before the detail step measures creatures with it. Without a
        // viewer the last plane stays in use.
        if (cViewer* viewer = GetModeViewer())
            RefreshDepthPlaneFrom(*viewer);
        AssignCreatureDetail();
    }
}

// Stores a new graphics state with its start time and rebuilds the look if the state differs. A
// message with the same state moves only the clock, which restarts an animation without new
// attachments.
void cGameGraphics::OnNetworkObjectState(cGameObject& object, uint32_t state, uint64_t startTimeMs)
{
    const uint32_t previous = object.mGraphicsState;
    object.mGraphicsState = state;
    object.mGraphicsStateStartTimeMs = startTimeMs;
    cGameObjectGraphics* record = GraphicsOf(object);
    if (!record || state == previous)
        return;
    // The whole record is replaced, not just its attachments, so its started mark is new as well.
    // For state 0 the rebuild may therefore put the default state's start in place of the time
    // given here.
    DestroyObjectGraphics(object);
    record = CreateObjectGraphics(object);
    if (!record)
        return;
    // Updated at once, so the new look has its place and visibility without waiting for the next
    // object pass. The attachments get a time of 0 and do not advance.
    UpdateObjectGraphics(*record);
    for (uint32_t k = record->mAttachments.Size(); k-- > 0;)
    {
        if (k >= record->mAttachments.Size())
            continue;
        if (cGraphicsAttachments* a = GetAttachment(record->mAttachments[k]))
            UpdateAttachment(*a, 0.0f);
    }
    record->mHidden = 0;
}

// Puts the record and its creatures straight at the object's present place. The attachments that
// hang on the owner's frame follow in their next update.
void cGameGraphics::TeleportObject(cGameObject& object)
{
    cGameObjectGraphics* record = GraphicsOf(object);
    if (!record)
        return;
    OgCopyPlace(*record, object);
    record->mChangeFrame = mFrameNumber;
    for (uint32_t k = record->mAttachments.Size(); k-- > 0;)
    {
        // The size is tested again because removing the foam below shortens the list.
        cGraphicsAttachments* a = k < record->mAttachments.Size() ? GetAttachment(record->mAttachments[k]) : nullptr;
        auto* controller = a && a->mKind == kKindCreature ? static_cast<cCreatureController*>(a->mObject) : nullptr;
        if (!controller || !controller->mCreature)
            continue;
        // Water contact belongs to the old place, so it is reset and the foam attachment goes at
        // once, along with its handle.
        controller->mInWater = 0;
        if (controller->mFoam)
            DestroyAttachment(controller->mFoam, true, false);
        controller->mFoam = 0;
        // The object's orientation combined with a half turn about Z, which the creature expects:
        // the identity (0, 0, 0, 1) becomes (0, 0, 1, 0).
        const float q[4] = {record->mOrientation[1], -record->mOrientation[0], record->mOrientation[3],
                            -record->mOrientation[2]};
        controller->mCreature->SetPosition(record->mPosition);
        controller->mCreature->SetOrientation(q);
    }
}

// Collects one request per object with a creature, sorts them and hands out detail levels in that
// order. ObjectPass calls it after the candidates are copied from the drawn list, so the two loops
// below cover the same objects from two sides.
void cGameGraphics::AssignCreatureDetail()
{
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    if (!objects)
        return;
    mDetail.Refresh();
    mDetail.StartFrame();
    mDetailRequests.clear();
    // Walks the attachments from the last and returns at the first creature found, so an object
    // makes one request at most.
    auto request = [this](cGameObject& object, cGameObjectGraphics& record) {
        for (uint32_t k = record.mAttachments.Size(); k-- > 0;)
        {
            cGraphicsAttachments* a = GetAttachment(record.mAttachments[k]);
            auto* controller = a && a->mKind == kKindCreature ? static_cast<cCreatureController*>(a->mObject) : nullptr;
            if (!controller || !controller->mCreature)
                continue;
            // Signed distance of the sort centre from the camera's plane: with the plane (0, 1, 0,
            // -10) a centre at (3, 25, 0) has a depth of 25 - 10 = 15.
            const float depth = a->mSortCentre[0] * mDepthParameters.mPlane[0] + a->mSortCentre[1] * mDepthParameters.mPlane[1] +
                                a->mSortCentre[2] * mDepthParameters.mPlane[2] + mDepthParameters.mPlane[3];
            mDetailRequests.push_back({controller->mCreature->GetDetailWord(), depth, &object});
            return;
        }
    };
    // First the objects a query found this frame. The second loop takes the rest, those with
    // another frame mark, so no object is asked for twice.
    for (uint32_t i = 0; i < mDrawnCount; ++i)
        if (cGameObjectGraphics* record = GraphicsOf(*mDrawnObjects[i]))
            if (record->mLastCollectedFrame == mFrameNumber)
                request(*mDrawnObjects[i], *record);
    for (uint32_t i = 0; i < mCandidateCount; ++i)
    {
        cGameObject* object = objects->FindObject(mCandidates[i]);
        cGameObjectGraphics* record = object ? GraphicsOf(*object) : nullptr;
        if (record && record->mLastCollectedFrame != mFrameNumber)
            request(*object, *record);
    }
    // Sorting comes before the loop because the requests share mDetail and are served one after
    // another.
    SortDetailRequests(mDetailRequests);
    // Kept for the message below: the first level that is not negative.
    int32_t firstLevel = -1;
    for (const cDetailRequest& r : mDetailRequests)
    {
        const int32_t level = AssignAnimationDetail(*this, mDetail, r);
        if (firstLevel < 0)
            firstLevel = level;
    }
    // Said once, the first frame the creatures are measured from a camera.
    const bool measured = mDepthParameters.mPlane[0] != 0.0f || mDepthParameters.mPlane[1] != 0.0f || mDepthParameters.mPlane[2] != 0.0f;
    // A plane with a zero normal has not been set from a camera; the depths would then be the same
    // for every creature and say nothing.
    if (measured && !mDetailRequests.empty() && !mDepthsLogged)
    {
        mDepthsLogged = true;
        AppLog("game graphics: creature detail: %zu creatures by their depths in front of the camera, the first "
               "of the order at %.1f (level %d)",
               mDetailRequests.size(), double(mDetailRequests.front().mDepth), firstLevel);
    }
}
