// Attachments from level markers, resource keys, effect-list entries and loot items.

#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/CreatureAppearance.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/GraphicsStateAnimation.h"
#include "graphics/objects/hub/LootModelMessageHandler.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceObject.h"
#include "app/resources/ResourceManager.h"
#include "client/creatures/CreatureController.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "effects/components/ModelComponent.h"
#include "effects/core/VisualEffect.h"
#include "gameplay/IObjectManager.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/Animators.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include <algorithm>
#include <cstring>

using namespace ObjectGraphics;

namespace {

// AttachFromKey compares a key's type with this to choose CreateRendererModel, where other
// non-effect keys go through LoadAttachmentModel.
constexpr uint32_t kRendererModelType = 0x72047DE2;
// A key of this type makes LoadAttachmentModel request a second resource before it loads the
// model.
constexpr uint32_t kRequestedModelType = 0x268CF698;
// Takes the place of kRequestedModelType in that request; instance and group stay those of the
// model's key.
constexpr uint32_t kRequestedResourceType = 0x00E6BCE5;
// This property and the next are read by number from a loot item's list; the other loot properties
// are read through the hash of their name.
constexpr uint32_t kLootKeyProperty = 0x00F9EFBB;
constexpr uint32_t kLootSizeProperty = 0x00FBA611;

// The hash ignores case, so "Null" and "null" give the same id. Callers keep the result in a
// function-local static, which computes it once, on the first pass through that line.
uint32_t IdOf(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// The look of a noun for a graphics state: its model key, its child markers and its effect.
struct cMarkerLook
{
    // An instance of 0 means no model is named; BuildMarkerAttachment then turns to mEffect.
    Zo::ResourceKey mModel;
    const OV::Markerset* mMarkers = nullptr;
    Zo::ResourceKey mEffect;
};

// The shown state's entry (FindShownGfxState); without one the noun's own prefab and model
// stand. An entry with a prefab shows its markers, else its model (the noun's while the entry
// names none).
cMarkerLook ResolveLook(const OV::Noun* noun, const OV::cTarnMarker& marker, uint32_t state)
{
    cMarkerLook look;
    if (!noun)
        return look;
    look.mModel = noun->mModelKeyKey;
    // The effect key is the noun's in every state: the entry below can replace the model and the
    // prefab but not this.
    look.mEffect = noun->mModelEffectKey;
    OV::cAsset* prefab = noun->mPrefab ? OV::AssetCatalog::AssetAt(noun->mPrefab.Offset()) : nullptr;
    if (const OV::cGameObjectGfxStateData* data = FindShownGfxState(noun, &marker, state).mEntry)
    {
        // An entry without a model instance keeps the noun's model, so a state may change the
        // prefab alone.
        if (data->mModelKey.mInstance != 0)
            look.mModel = data->mModelKey;
        // Unlike the model, the prefab is replaced even by nothing. An entry that names none drops
        // the noun's prefab, and the state then shows a model instead of the noun's child markers.
        prefab = data->mPrefab ? OV::AssetCatalog::AssetAt(data->mPrefab.Offset()) : nullptr;
    }
    if (prefab)
    {
        OV::cAssetLock lock;
        look.mMarkers = static_cast<const OV::Markerset*>(prefab->LockForRead(lock));
        lock.Release();
    }
    return look;
}

// The three light descriptors are separate types with the same wind fields, so the values come in
// one by one. UpdateLightAttachment later passes pivot, rotation and flex to WindSwayPoint, and
// does so only while mWindBlown is set.
void CopyWind(cGraphicsAttachments& a, bool blown, const OV::cOVVector3& pos, const OV::cOVVector3& rot, float flex)
{
    a.mWindBlown = blown ? 1 : 0;
    a.mWindPivotPos[0] = pos.x;
    a.mWindPivotPos[1] = pos.y;
    a.mWindPivotPos[2] = pos.z;
    a.mWindPivotRot[0] = rot.x;
    a.mWindPivotRot[1] = rot.y;
    a.mWindPivotRot[2] = rot.z;
    a.mWindFlex = flex;
}

} // namespace

// The pointer array is split at mLightRecordsInUse: entries below it are handed out, entries from
// it on are free. Taking a record moves that border up by one. The contents are not reset, so the
// caller has to fill mData; null means that all kLightRecords are taken.
cLightRecord* cGameGraphics::AllocLightRecord()
{
    if (mLightRecordsInUse >= kLightRecords)
        return nullptr;
    return mLightRecordPointers[mLightRecordsInUse++];
}

// Searches only the handed-out part, so a pointer that is not in it changes nothing. The records
// themselves stay where they are and only their pointers change places, which keeps the mObject
// pointers of other attachments valid.
void cGameGraphics::FreeLightRecord(cLightRecord* record)
{
    for (uint32_t i = 0; i < mLightRecordsInUse; ++i)
        if (mLightRecordPointers[i] == record)
        {
            // The freed pointer trades places with the last one in use and then falls just outside
            // the border. With A, B, C in use, freeing A gives C, B, A and a count of 2, so the
            // next allocation returns A.
            std::swap(mLightRecordPointers[i], mLightRecordPointers[mLightRecordsInUse - 1]);
            --mLightRecordsInUse;
            return;
        }
}

// Gives the model for a key, or the built-in sphere when it can't be loaded. Null comes back for
// the "null" instance, without mObjects, or when the sphere fails as well.
void* cGameGraphics::LoadAttachmentModel(uint32_t instance, uint32_t type, uint32_t group)
{
    static const uint32_t kNull = IdOf("null");
    if (instance == kNull || !mObjects)
        return nullptr;
    if (type == kRequestedModelType)
    {
        // Group in the high half, instance in the low half: group 2 and instance 5 give
        // 0x0000000200000005. The cast must come before the shift, since shifting a 32-bit value
        // by 32 is undefined.
        const uint64_t key = uint64_t(group) << 32 | instance;
        if (std::find(mRequestedModelKeys.begin(), mRequestedModelKeys.end(), key) == mRequestedModelKeys.end())
        {
            // Noted before the resource is asked for, so a request that fails is not repeated when
            // the next attachment uses the same key.
            mRequestedModelKeys.push_back(key);
            IResourceObject* resource = nullptr;
            if (ResourceManager* resources = GetResourceManager())
                if (resources->GetResource(Zo::ResourceKey{instance, kRequestedResourceType, group}, &resource) &&
                    resource)
                    mRequestedResources.push_back(resource);
        }
    }
    // The load does not depend on how the request above ended.
    void* model = mObjects->LoadModel(instance, group);
    if (!model)
    {
        static const uint32_t kSphere = IdOf("sphere");
        static const uint32_t kBuiltins = IdOf("builtins");
        model = mObjects->LoadModel(kSphere, kBuiltins);
    }
    return model;
}

// Sets mKind and mObject together and only on success. On false the attachment is left as it came
// in, and BuildMarkerAttachment destroys it.
bool cGameGraphics::AttachFromKey(cGraphicsAttachments& a, uint32_t instance, uint32_t type, uint32_t group)
{
    static const uint32_t kNull = IdOf("null");
    static const uint32_t kEffect = IdOf("effect");
    // Tested ahead of the types, so a "null" instance makes nothing whether the key is for an
    // effect, a renderer model or a plain model.
    if (instance == kNull)
        return false;
    if (type == kEffect)
    {
        Plexa::cVisualEffect* effect = GameModelWorld::CreateAttachmentEffect(mEffectsWorld, instance);
        if (!effect)
            return false;
        a.mKind = kKindEffect;
        a.mObject = effect; // the creation's reference
        return true;
    }
    if (type == kRendererModelType)
    {
        void* model = mObjects ? mObjects->CreateRendererModel(instance, group) : nullptr;
        if (!model)
            return false;
        a.mKind = kKindRendererModel;
        a.mObject = model;
        return true;
    }
    // Stands after the effect and renderer model branches, so an instance of 0 is turned away here
    // only for plain models; without it LoadAttachmentModel would answer with the sphere.
    if (instance == 0)
        return false;
    void* model = LoadAttachmentModel(instance, type, group);
    if (!model)
        return false;
    // Also the kind of the fallback sphere, which is then placed and released like any other
    // model.
    a.mKind = kKindModel;
    a.mObject = model;
    return true;
}

// Runs after AttachFromKey has made the effect, and hands it the loot item's look as object
// parameters. On an early return the effect simply plays without them.
void cGameGraphics::AttachLoot(cGraphicsAttachments& a, cGameObject* object)
{
    // The kind test guards the cast of mObject to an effect below: a key may also have produced a
    // model.
    if (!object || !object->mLootData || a.mKind != kKindEffect || !a.mObject)
        return;
    const auto* loot = static_cast<const OV::cLootData*>(object->mLootData);
    OV::cAsset* item = loot->mLootItem_rigblockAsset ? OV::AssetCatalog::AssetAt(loot->mLootItem_rigblockAsset.Offset())
                                                     : nullptr;
    if (!item)
        return;
    auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject);
    // Stays null when there is no property manager or no list for the item. The record is still
    // made and handed over, with the handle but without values from a list.
    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager())
        properties->GetPropertyList(item->mId, 0, list);
    auto* record = new cLootEffectRecord();
    // This reference belongs to the attachment: a.mLoot keeps the pointer and DestroyAttachment
    // releases it.
    record->AddRef();
    record->mOwnerEffect = effect;
    LootEffectEntry* entry = &record->mEntry;
    if (list)
    {
        Zo::ResourceKey key;
        if (cPropertyList::GetKey(list, kLootKeyProperty, key))
        {
            // The reference taken here covers the hand-over to the effect and is given up right
            // after it, so this method keeps no hold on the overrides.
            Plexa::ResourceOverrides* overrides = Plexa::CreateResourceOverrides(1);
            overrides->AddRef();
            // Same packing as in LoadAttachmentModel, group above instance.
            overrides->mEntries[0].mResourceId = uint64_t(key.mGroup) << 32 | key.mInstance;
            overrides->mEntries[0].mSlot = 1;
            effect->SetObjectParam(3, static_cast<Zo::COM::IRefCount*>(overrides));
            overrides->Release();
        }
        static const uint32_t kScale = IdOf("lootScale");
        static const uint32_t kPivot = IdOf("lootPivot");
        static const uint32_t kTilt = IdOf("lootTilt");
        // The flags tell which values were read: 1 for scale, 2 for tilt, 4 for pivot. A size sets
        // 5, the scale and pivot bits together, so an item with just size and tilt adds 5 | 2 = 7.
        if (cPropertyList::GetFloat(list, kLootSizeProperty, entry->mSize))
            entry->mFlags |= 5;
        if (cPropertyList::GetFloat(list, kScale, entry->mScale))
            entry->mFlags |= 1;
        // Read into a local first, so that mPivot keeps its value when the property is absent.
        float pivot[3];
        if (cPropertyList::GetVector3(list, kPivot, pivot))
        {
            std::copy(pivot, pivot + 3, entry->mPivot);
            entry->mFlags |= 4;
        }
        if (cPropertyList::GetFloat(list, kTilt, entry->mTilt))
            entry->mFlags |= 2;
    }
    // The entry is completed before the record goes to the effect in the next step.
    entry->mHandle = a.mHandle;
    effect->SetObjectParam(1, static_cast<Zo::COM::IRefCount*>(record));
    a.mLoot = record;
}

// Builds one attachment for a marker and, for a prefab, the whole tree beneath it by calling
// itself. Returns the handle, or 0 when nothing was made. A root marker (isChild false) keeps the
// default local transform, because the object's own place positions it through the owner frame.
uint32_t cGameGraphics::BuildMarkerAttachment(uint32_t ownerHandle, const OV::cTarnMarker& marker, uint32_t state,
                                              cGameObject* object, bool isChild, int32_t depth, uint32_t parent)
{
    if (depth > kMaxMarkerDepth)
    {
        AppLog("game graphics: child markers nested beyond 16 levels, the deeper ones are not built");
        return 0;
    }
    OV::cAsset* noun = marker.mNounDef ? OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()) : nullptr;
    // Made before the kind is known, because children need this handle as their parent. From here
    // on a failure has to go through DestroyAttachment, since the slot is taken and the owner
    // already lists it.
    cGraphicsAttachments* a = NewAttachment(ownerHandle);
    if (!a)
        return 0;
    const uint32_t handle = a->mHandle;
    // 2. The placement: child markers only.
    if (isChild)
    {
        // The marker's angles are degrees and the matrix takes radians: 90 * 6.2831853 / 360 =
        // 1.5707963.
        const float position[3] = {marker.mPos.x, marker.mPos.y, marker.mPos.z};
        const float angles[3] = {marker.mRotDegrees.x * 6.2831853f / 360.0f, marker.mRotDegrees.y * 6.2831853f / 360.0f,
                                 marker.mRotDegrees.z * 6.2831853f / 360.0f};
        Matrix3 rotation;
        Matrix3FromEulerAngles(rotation, angles);
        a->mLocal.SetRotation(rotation);
        a->mLocal.SetPosition(position);
        a->mLocal.SetScale(marker.mScale);
    }
    // Noun, parent and local transform must be in place before a kind below asks for the world
    // transform. That method picks its base from mParent and keeps its result for the frame, so a
    // child without its parent set would be placed directly on the owner.
    a->mNoun = noun;
    a->mParent = parent;
    // 4. The look for the state.
    OV::tAssetReader<OV::Noun> reader(noun);
    const OV::Noun* description = reader.Get();
    const cMarkerLook look = ResolveLook(description, marker, state);
    IAttachmentObjects* objects = mObjects;
    // Stays true for a group whatever becomes of its children: one child that can't be made does
    // not undo the rest.
    bool made = true;
    // 5. The kind: the first rule that matches.
    if (look.mMarkers && look.mMarkers->mMarkersCount > 0)
    {
        // A group holds no object of its own. It exists as the frame its children are placed in,
        // and it wins over light, decal or other data on the same marker.
        a->mKind = kKindGroup;
        const OV::cTarnMarker* children = look.mMarkers->mMarkers.Get();
        for (uint32_t i = 0; children && i < look.mMarkers->mMarkersCount; ++i)
        {
            // Tested here although the callee tests it too: leaving the loop writes the message
            // once for this group instead of once for each child.
            if (depth + 1 > kMaxMarkerDepth)
            {
                AppLog("game graphics: child markers nested beyond 16 levels, the deeper ones are not built");
                break;
            }
            // Children are built for state 0, not for the state asked of their parent, and take
            // this attachment as their frame.
            BuildMarkerAttachment(ownerHandle, children[i], 0, object, true, depth + 1, handle);
            // Each child takes slots from the same pool, so the pointer is looked up again by
            // handle before it is used further.
            a = GetAttachment(handle);
        }
    }
    else if (const OV::cDecalData* decal = marker.mDecalData.Get())
    {
        a->mObject = objects ? objects->CreateDecal(GetAttachmentWorldTransform(*a), *decal) : nullptr;
        a->mKind = kKindDecal;
        // Keeps the raw bytes that start at mSize. UpdateAttachment reads the first three back as
        // floats, one size per axis, so the descriptor's layout from mSize on has to match.
        std::memcpy(a->mDecal, &decal->mSize, sizeof a->mDecal);
        made = a->mObject != nullptr;
    }
    else if (const OV::cWaterData* water = marker.mWaterData.Get())
    {
        a->mObject = objects ? objects->CreateWater(GetAttachmentWorldTransform(*a), *water) : nullptr;
        a->mKind = kKindWater;
        // Raw bytes again; the first two are read back as the floats of the surface's size.
        std::memcpy(a->mWater, &water->mSize, sizeof a->mWater);
        made = a->mObject != nullptr;
    }
    else if (const OV::cOccluderData* occluder = marker.mOccluderData.Get())
    {
        a->mObject = objects ? objects->CreateOccluder(GetAttachmentWorldTransform(*a), *occluder) : nullptr;
        a->mKind = kKindOccluder;
        // UpdateAttachment passes this pair, width then height, to PlaceOccluder.
        a->mOccluder[0] = float(occluder->mWidth);
        a->mOccluder[1] = float(occluder->mHeight);
        made = a->mObject != nullptr;
    }
    else if (marker.mComponentData.mAudioTrigger || (description && description->mComponentData.mAudioTrigger))
    {
        // The component data comes whole from one place. A marker with its own audio trigger hides
        // the noun's, and values of the two are not mixed.
        const OV::SharedComponentData& data =
            marker.mComponentData.mAudioTrigger ? marker.mComponentData : description->mComponentData;
        const Transform& world = GetAttachmentWorldTransform(*a);
        float q[4];
        Matrix3ToQuaternion(q, world.mRotation, 0.0f);
        a->mObject = objects ? objects->CreateSound(data, world.mPosition, q) : nullptr;
        a->mKind = kKindSound;
        made = a->mObject != nullptr;
    }
    else if (marker.mPointLightData || marker.mSpotLightData || marker.mLineLightData)
    {
        // An unnamed marker passes an empty string, so CreateLight gets a valid pointer.
        const char* name = marker.mMarkerName ? marker.mMarkerName.Get() : "";
        a->mKind = kKindLight;
        // A marker with several light descriptors makes one light: point is tried before spot, and
        // spot before line. The first argument of CreateLight, 1, 2 or 3, follows that order.
        if (const OV::cPointLightData* light = marker.mPointLightData.Get())
        {
            a->mObject = objects ? objects->CreateLight(1, name, light) : nullptr;
            CopyWind(*a, light->mWind_blown, light->mWind_pivot_pos, light->mWind_pivot_rot, light->mWind_flex);
        }
        else if (const OV::cSpotLightData* spot = marker.mSpotLightData.Get())
        {
            a->mObject = objects ? objects->CreateLight(2, name, spot) : nullptr;
            CopyWind(*a, spot->mWind_blown, spot->mWind_pivot_pos, spot->mWind_pivot_rot, spot->mWind_flex);
        }
        else if (const OV::cLineLightData* line = marker.mLineLightData.Get())
        {
            a->mObject = objects ? objects->CreateLight(3, name, line) : nullptr;
            CopyWind(*a, line->mWind_blown, line->mWind_pivot_pos, line->mWind_pivot_rot, line->mWind_flex);
        }
        made = a->mObject != nullptr;
    }
    else if (const OV::cParallelLightData* parallel = marker.mParallelLightData.Get())
    {
        // This light is a record from the hub's own fixed set, not an object of mObjects, so it
        // can also be made while mObjects is null. It fails when the set is used up.
        cLightRecord* record = AllocLightRecord();
        if (record)
        {
            // Copies the whole descriptor; UpdateAttachment later overwrites its direction and
            // position from the world transform.
            std::memcpy(&record->mData, parallel, sizeof record->mData);
            a->mObject = record;
        }
        a->mKind = kKindParallelLight;
        made = record != nullptr;
    }
    else
    {
        // No special data on the marker, so the keys decide: a creature noun with a model gets a
        // controller, any other model key goes to AttachFromKey, then comes the effect key, and
        // last a built-in shape.
        Zo::ResourceKey key = look.mModel;
        const bool creatureNoun = description && description->mIsCreature;
        if (key.mInstance != 0 && creatureNoun)
        {
            a->mKind = kKindCreature;
            a->mObject = CreateCreatureController(key, object);
            made = a->mObject != nullptr;
        }
        else if (key.mInstance != 0)
            made = AttachFromKey(*a, key.mInstance, key.mType, key.mGroup);
        else if (look.mEffect.mInstance == 0)
        {
            // With neither a model nor an effect instance the marker is still shown, as the
            // built-in cylinder.
            static const uint32_t kCylinder = IdOf("cylinder");
            static const uint32_t kBuiltins = IdOf("builtins");
            a->mObject = objects ? objects->LoadModel(kCylinder, kBuiltins) : nullptr;
            a->mKind = kKindModel;
            made = a->mObject != nullptr;
        }
        else
        {
            // Loot data goes only to an effect that came from the effect key; an effect named
            // through the model key does not pass here.
            made = AttachFromKey(*a, look.mEffect.mInstance, look.mEffect.mType, look.mEffect.mGroup);
            if (made)
                AttachLoot(*a, object);
        }
    }
    // 6. The animated record.
    if (made && marker.mAnimatedData)
        if (const OV::cAnimatedData* animated = marker.mAnimatedData.Get())
            if (OV::AnimatorSystem::Exists())
                a->mAnimatedHandle = OV::AnimatorSystem::CreateAnimated(animated->mAnimator ? animated->mAnimator.Get() : "",
                                                                        a->mObject);
    // 7. Failure.
    if (!made)
    {
        // Immediate, so the half-built attachment leaves the owner's list and the pool now. The
        // release code accepts the null mObject a failed creation leaves.
        DestroyAttachment(handle, true, false);
        return 0;
    }
    return handle;
}

// Takes the controller apart while its parts still exist: overdrive, team effect and animation
// states go before the creature is released, and the controller is deleted last because the calls
// before it work on it. Null is accepted, as a failed creation leaves that in the attachment.
void cGameGraphics::DestroyCreatureController(cCreatureController* controller)
{
    if (!controller)
        return;
    // An overdrive under way ends with its creature (its owner is not touched: it may be gone).
    if (controller->mOverdrive && mInitialised)
        EndCreatureOverdrive(*controller, nullptr);
    if (controller->mTeamEffect)
    {
        // 1 stops the effect at once, as DestroyKindObject does for an immediate destruction; the
        // reference is given up after it.
        controller->mTeamEffect->Stop(1);
        controller->mTeamEffect->Release();
    }
    CreatureAnimationLayer::ReleaseStates(*controller);
    if (controller->mCreature)
        controller->mCreature->Release();
    ReleaseAttachmentListener(*controller);
    delete controller;
}

// Makes one effect attachment for one body part of the owner, or for the owner itself when
// bodyPart is negative. It first fills in where the effect sits and aims, then creates the effect.
// On null nothing is left behind.
cGraphicsAttachments* cGameGraphics::NewEffectEntryAttachment(cGameObjectGraphics& owner, int32_t bodyPart,
                                                              uint8_t groupTag, const OV::cEffectEventData& entry,
                                                              cGameObject* secondary)
{
    cGraphicsAttachments* a = NewAttachment(owner.mHandle);
    if (!a)
        return nullptr;
    const uint32_t handle = a->mHandle;
    // The tag by which ShowAttachmentGroup later finds and ends this effect.
    a->mGroupTag = groupTag;
    // The sense is turned round: an effect that does not scale with its object gets mNoScale, and
    // GetAttachPointFrame then sets the base's scale to 1.
    a->mNoScale = entry.mBScaleWithObject ? 0 : 1;
    if (const OV::cHardpointInfo* hardpoint = entry.mObjectHardpoint.Get())
    {
        a->mAttachPoint.mMode = hardpoint->mType;
        a->mAttachPoint.mBoundsSource = hardpoint->mBodyCap;
        a->mAttachPoint.mOffset[0] = hardpoint->mLocalOffset.x;
        a->mAttachPoint.mOffset[1] = hardpoint->mLocalOffset.y;
        a->mAttachPoint.mOffset[2] = hardpoint->mLocalOffset.z;
        a->mAttachIndex = bodyPart;
    }
    if (const OV::cHardpointInfo* target = entry.mSecondaryObjectHardpoint.Get())
    {
        a->mTargetPoint.mMode = target->mType;
        a->mTargetPoint.mBoundsSource = target->mBodyCap;
        a->mTargetPoint.mOffset[0] = target->mLocalOffset.x;
        a->mTargetPoint.mOffset[1] = target->mLocalOffset.y;
        a->mTargetPoint.mOffset[2] = target->mLocalOffset.z;
        // Below zero means no body part, so the aim stays with the object. It changes only for a
        // body part hardpoint on a secondary object that has a creature.
        a->mTargetPart = -1;
        cGameObjectGraphics* other = secondary ? GraphicsOf(*secondary) : nullptr;
        cCreatureController* creature = other ? FindCreatureController(*this, *other) : nullptr;
        if (target->mType == kAttachBodyPart && creature && creature->mCreature)
        {
            const cPartSelector selector{4, uint32_t(target->mBodyCap)};
            std::vector<int32_t> parts;
            // One of the matching parts is drawn at random: with three parts a random 7 gives 7 %
            // 3 = 1, the second. The first entry is tested because the selection may answer with a
            // negative part.
            SelectCreatureParts(&selector, creature->mCreature, parts);
            // Without a matching part the target point stays the object's.
            if (!parts.empty() && parts[0] >= 0)
                a->mTargetPart = parts[size_t(Zo::StdC::ProgramRand()) % parts.size()];
        }
    }
    // Kept as a handle, with 0 for none, so the attachment holds no pointer to an object that may
    // go before it.
    a->mSecondary = secondary ? secondary->mHandle : 0;
    a->mTargetMode = entry.mBSetDirectionFromSecondaryObject ? 1 : 0;
    Plexa::cVisualEffect* effect = GameModelWorld::CreateAttachmentEffect(mEffectsWorld, entry.mNameKey.mInstance);
    a = GetAttachment(handle);
    if (!effect || !a)
    {
        // The effect is not in the attachment yet, so DestroyAttachment would not release it; it
        // has to be stopped and released by hand.
        if (effect)
        {
            effect->Stop(1);
            effect->Release();
        }
        DestroyAttachment(handle, true, false);
        return nullptr;
    }
    cCreatureController* controller = FindCreatureController(*this, owner);
    if (entry.mBSetModelPointer && controller)
        effect->SetObjectParam(5, static_cast<Zo::COM::IRefCount*>(EnsureAttachmentListener(*controller)));
    // An effect on a body part of a creature becomes an object effect, which UpdateAttachment
    // feeds with the owner's position instead of a transform. Without a part or a controller it is
    // a plain effect that follows its attach point.
    a->mKind = bodyPart < 0 || !controller ? kKindEffect : kKindObjectEffect;
    a->mObject = effect;
    return a;
}

// Plays one effect entry on the object, with one attachment for each body part the selection
// returns. An object without a graphics record gets nothing.
void cGameGraphics::AttachEffectEntry(cGameObject& object, const OV::cEffectEventData& entry, cGameObject* secondary,
                                      uint8_t groupTag, const float targetPoint[3], uint32_t attacker, bool critical)
{
    cGameObjectGraphics* record = GraphicsOf(object);
    if (!record)
        return;
    cCreatureController* controller = FindCreatureController(*this, *record);
    std::vector<int32_t> parts;
    const OV::cHardpointInfo* hardpoint = entry.mObjectHardpoint.Get();
    cPartSelector selector;
    // These four modes name body parts. For the others the selection gets no selector, and the
    // place comes from offset or bounds in GetAttachPointFrame.
    const bool byPart = hardpoint && (hardpoint->mType == kAttachBodyPart || hardpoint->mType == kAttachLeftBodyPart ||
                                      hardpoint->mType == kAttachRightBodyPart ||
                                      hardpoint->mType == kAttachRightmostBodyPart);
    if (byPart)
        selector = cPartSelector{hardpoint->mType, uint32_t(hardpoint->mBodyCap)};
    SelectCreatureParts(byPart ? &selector : nullptr, controller ? controller->mCreature : nullptr, parts);
    for (int32_t part : parts)
    {
        cGraphicsAttachments* a = NewEffectEntryAttachment(*record, part, groupTag, entry, secondary);
        if (!a)
            continue;
        // The cast holds because NewEffectEntryAttachment returns an attachment only with its
        // effect in mObject.
        auto* effect = static_cast<Plexa::cVisualEffect*>(a->mObject);
        if (entry.mBUseTargetPoint && targetPoint)
            effect->SetFloatParam(7, targetPoint, 3);
        // An attached effect's variant follows its attacker.
        GameModelWorld::SetEffectVariantForOwner(entry, *effect, attacker, critical);
    }
}

// Adds every effect of a list beside what the object already shows. Attacker 0 and critical false
// are passed on, as a list carries neither.
void cGameGraphics::AttachEffectListEntries(cGameObject& object, OV::cAsset* list, cGameObject* secondary,
                                            uint8_t groupTag, const float targetPoint[3])
{
    OV::tAssetReader<OV::ServerEventDef> reader(list);
    const OV::ServerEventDef* definition = reader.Get();
    if (!definition || !definition->mEffects)
        return;
    const OV::cEffectEventData* entries = definition->mEffects.Get();
    for (uint32_t i = 0; i < definition->mEffectsCount; ++i)
        AttachEffectEntry(object, entries[i], secondary, groupTag, targetPoint, 0, false);
}

// Replaces the effects of one group. The old ones are stopped first: they carry the same tag as
// the new ones, so the other order would end the new effects too.
void cGameGraphics::AttachEffectList(cGameObject& object, uint8_t groupTag, OV::cAsset* list)
{
    ShowAttachmentGroupOnObject(object, groupTag, false);
    const float zero[3] = {0, 0, 0};
    AttachEffectListEntries(object, list, nullptr, groupTag, zero);
}

// Ends the attachments that carry the tag. Without immediate, effects are told to stop and stay
// listed as dying until they run out.
void cGameGraphics::ShowAttachmentGroup(cGameObjectGraphics& record, uint8_t groupTag, bool immediate)
{
    // Runs from the back because removal moves the last entry into the gap. In a, b, c, removing b
    // puts c at index 1, and c was already seen at index 2.
    for (uint32_t i = record.mAttachments.Size(); i-- > 0;)
    {
        // One destruction may shorten the list by more than one entry, so the index is tested
        // again.
        if (i >= record.mAttachments.Size())
            continue;
        cGraphicsAttachments* a = GetAttachment(record.mAttachments[i]);
        if (a && a->mGroupTag == groupTag)
            DestroyAttachment(a->mHandle, immediate, false);
    }
}

void cGameGraphics::ShowAttachmentGroupOnObject(cGameObject& object, uint8_t groupTag, bool immediate)
{
    if (cGameObjectGraphics* record = GraphicsOf(object))
        ShowAttachmentGroup(*record, groupTag, immediate);
}

// Answers with the part's rest position alone, without rotation or scale. On false, for no
// creature or a part outside 0 to the part count, out is left untouched and GetAttachPointFrame
// keeps the centre of the bounds.
bool cGameGraphics::GetCreaturePartTransformOf(const cGameObjectGraphics& owner, int32_t part, Transform& out)
{
    cCreatureController* controller = FindCreatureController(*this, owner);
    ICreatureAnimTracks* creature = controller ? controller->mCreature : nullptr;
    if (!creature || part < 0 || part >= creature->GetPartCount())
        return false;
    ICreatureAnimTracks::cPartInfo info;
    if (!creature->GetPart(part, info))
        return false;
    out = Transform();
    out.SetPosition(info.mRestPosition);
    return true;
}
