// Effect events: server events played on objects or free in the game effects world, the
// death effects of creatures' animation events and the feedback's entry points.

#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/CreatureAppearance.h"
#include "graphics/objects/hub/EffectText.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/ObjectGraphicsScene.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "client/audio/SoundCommands.h"
#include "client/creatures/CreatureController.h"
#include "client/feedback/ClientFeedback.h"
#include "client/feedback/ServerEventFilter.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/CharacterClasses.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ObjectGraphics;

namespace {

// Row order is fixed: DeathRow returns indices into this array, and each word becomes part of an
// asset name, so reordering here needs the same change there.
constexpr const char* kDeathKinds[7] = {"regular_melee",  "critical_melee", "critical_cyber",    "critical_plasma",
                                        "critical_bio",   "critical_necro", "critical_spacetime"};
// DeathColumn maps element values to these positions; the order here is by name, not by element
// value.
constexpr const char* kDeathElements[5] = {"bio", "cyber", "necro", "plasma", "spacetime"};

// The death table's row of a damage kind (-1: none).
int32_t DeathRow(int32_t damageKind)
{
    // Neighbouring kinds share a row: 4 and 5 both give row 2, "critical_cyber". Kinds without a
    // case, such as 2, 3, 6 and 9, give -1, for which GetDeathEffect finds no effect.
    switch (damageKind)
    {
    case 0:
        return 0;
    case 1:
        return 1;
    case 4:
    case 5:
        return 2;
    case 7:
    case 8:
        return 3;
    case 10:
    case 11:
        return 4;
    case 12:
    case 13:
        return 5;
    case 14:
    case 15:
        return 6;
    default:
        return -1;
    }
}

// The death table's column of an element (-1: none): 0 cyber, 1 spacetime, 2 bio, 3 plasma,
// 4 necro; columns in name order bio, cyber, necro, plasma, spacetime.
int32_t DeathColumn(int32_t element)
{
    // Element 0 reads 1, "cyber", and element 1 reads 4, "spacetime". The range check comes before
    // the read because OnCreatureAnimEvent passes -1 when it can't read a class.
    static constexpr int32_t kColumns[5] = {1, 4, 0, 3, 2};
    return element >= 0 && element < 5 ? kColumns[element] : -1;
}

// An exact test, not a tolerance: PlayServerEvent takes an all-zero facing as one that was not
// given, and the smallest non-zero component counts as a real direction.
bool IsZero(const OV::cOVVector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}


} // namespace

// Resolves all 35 names once, so the asset catalog must be able to find them when this runs;
// GetDeathEffect afterwards only indexes the table.
void cGameGraphics::LoadDeathTable()
{
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
        {
            // Row 2 and column 0 give "common_death_critical_cyber_effect_bio.ServerEventDef".
            const std::string name = std::string("common_death_") + kDeathKinds[row] + "_effect_" +
                                     kDeathElements[column] + ".ServerEventDef";
            mDeathTable[row][column] = OV::AssetCatalog::FindAssetByName(name.c_str());
        }
}

// Null when the kind has no row, the element has no column, or the lookup stored null for that
// pair; both indices are checked before the table is touched.
OV::cAsset* cGameGraphics::GetDeathEffect(int32_t damageKind, int32_t element) const
{
    const int32_t row = DeathRow(damageKind);
    const int32_t column = DeathColumn(element);
    return row >= 0 && column >= 0 ? mDeathTable[row][column] : nullptr;
}

// Runs in a fixed order: filter, removal, placement, then either the simple effect or the
// definition's sounds and effects. Each effect entry is either attached to the object or created
// free at the computed place. An origin of 1, which death events pass, also tracks the free
// effects in mRecentList.
void cGameGraphics::PlayServerEvent(const OV::ServerEvent& event, uint32_t origin)
{
    // 1. This client's filter.
    if (!ShouldPlayServerEvent(event.mClientEventID, event.mClientIgnoreFlags))
        return;
    // 2. The objects.
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    // Handle 0 means no object and is not looked up. A null object is allowed from here on: the
    // event then plays at its own position.
    cGameObject* object = objects && event.mObjectId ? objects->FindObject(event.mObjectId) : nullptr;
    cGameObject* secondary = objects && event.mSecondaryObjectId ? objects->FindObject(event.mSecondaryObjectId) : nullptr;
    // An object can be present without a graphics record, so the steps below prefer the record and
    // fall back to the object itself.
    cGameObjectGraphics* record = object ? GraphicsOf(*object) : nullptr;
    // Effect slots are numbered from 1 in events but stored from 0, hence the minus one at each
    // access. Index 0 means no slot, and this flag must hold before mEffectSlots is indexed.
    const bool slot = event.mObjectFxIndex >= 1 && event.mObjectFxIndex <= cGameObject::kEffectSlotCount;
    // 3. Removal.
    if (event.mBRemove)
    {
        // A removal needs both an object and a valid slot; lacking either it does nothing, and in
        // no case does it go on to play something.
        if (object && slot)
        {
            ShowAttachmentGroupOnObject(*object, event.mObjectFxIndex, event.mBHardStop);
            object->mEffectSlots[event.mObjectFxIndex - 1] = cEffectSlot{0, 0, {0.0f, 0.0f, 0.0f}};
        }
        return;
    }
    // 4. The rotation, 5. the position.
    Matrix3 rotation;
    // Identity is compared exactly and, together with a zero facing, means the event gives no
    // rotation; the object's own is then used. A facing wins over an orientation when both are
    // set.
    const bool identity = event.mOrientation.x == 0.0f && event.mOrientation.y == 0.0f &&
                          event.mOrientation.z == 0.0f && event.mOrientation.w == 1.0f;
    if (IsZero(event.mFacing) && identity)
    {
        if (record)
            QuaternionToMatrix3(rotation, record->mOrientation);
        else if (object)
        {
            const float q[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                                object->mOrientation.w};
            QuaternionToMatrix3(rotation, q);
        }
    }
    else if (IsZero(event.mFacing))
    {
        const float q[4] = {event.mOrientation.x, event.mOrientation.y, event.mOrientation.z, event.mOrientation.w};
        QuaternionToMatrix3(rotation, q);
    }
    else
    {
        // The facing becomes the forward axis with world z as up, so the event's orientation is
        // ignored here.
        const float forward[3] = {event.mFacing.x, event.mFacing.y, event.mFacing.z};
        const float up[3] = {0, 0, 1};
        Matrix3FromLookAt(rotation, forward, up);
    }
    // The event's position counts only when no object was found; otherwise the record's place
    // overrides it, or the object's if there is no record.
    float position[3] = {event.mPosition.x, event.mPosition.y, event.mPosition.z};
    if (record)
        std::memcpy(position, record->mPosition, sizeof position);
    else if (object)
    {
        position[0] = object->mPosition.x;
        position[1] = object->mPosition.y;
        position[2] = object->mPosition.z;
    }
    // 6. Without a definition: the simple effect.
    OV::cAsset* definitionAsset = event.mAsset ? OV::AssetCatalog::AssetAt(event.mAsset.Offset()) : nullptr;
    // The simple effect is made only here, so an event with both a definition and a simple effect
    // id plays just the definition. This path touches neither the object's slot nor mRecentList.
    if (!definitionAsset)
    {
        if (event.mSimplePlexaEffectID != 0)
            GameModelWorld::CreateEffectAt(mEffectsWorld, event.mSimplePlexaEffectID, rotation, position);
        return;
    }
    // 7. The definition's entries.
    if (object && slot)
    {
        cEffectSlot& entry = object->mEffectSlots[event.mObjectFxIndex - 1];
        // The slot remembers the asset and the secondary object's handle, 0 for none. It is
        // written before the definition is read, so it is filled even if the definition turns out
        // to have no effects.
        entry.mEffectAsset = OV::AssetCatalog::SlotOf(definitionAsset);
        entry.mValue = secondary ? secondary->mHandle : 0;
    }
    OV::tAssetReader<OV::ServerEventDef> reader(definitionAsset);
    const OV::ServerEventDef* definition = reader.Get();
    // Sounds come before the check for effects, so a definition with sounds alone is still heard.
    if (definition)
        PlayAttachmentSounds(*definition, rotation, position);
    if (!definition || !definition->mEffects)
        return;
    const OV::cEffectEventData* entries = definition->mEffects.Get();
    const float target[3] = {event.mTargetPoint.x, event.mTargetPoint.y, event.mTargetPoint.z};
    for (uint32_t i = 0; i < definition->mEffectsCount; ++i)
    {
        const OV::cEffectEventData& entry = entries[i];
        const OV::cHardpointInfo* hardpoint = entry.mObjectHardpoint.Get();
        // Attaching needs an object, plus either the event's force flag or a hardpoint with a
        // non-zero type marked as attached. Entries are judged one by one, so one definition can
        // mix attached and free effects.
        if (object && (event.mBForceAttach || (hardpoint && hardpoint->mType != 0 && hardpoint->mAttached)))
        {
            AttachEffectEntry(*object, entry, secondary, event.mObjectFxIndex, target, event.mAttackerId,
                              event.mBCritical);
            continue;
        }
        // A free effect.
        if (origin == 1)
            mRecentList.MakeRoom();
        Plexa::cVisualEffect* effect = nullptr;
        // A failed creation skips this entry only; the remaining ones still play.
        if (!mEffectsWorld || !mEffectsWorld->CreateEffect(entry.mNameKey.mInstance, 0, &effect) || !effect)
            continue;
        float at[3] = {position[0], position[1], position[2]};
        // The hardpoint shifts a copy of the position, so one entry's shift does not carry into
        // the next. With a local box from z 0 to 2, the centre type raises the effect by 1 and the
        // top type by 2.
        if (hardpoint && object)
        {
            const Gameplay::cBox box = Gameplay::GetObjectLocalBox(*object);
            switch (hardpoint->mType)
            {
            case kAttachCentre:
                at[0] += 0.5f * (box.mMin.x + box.mMax.x);
                at[1] += 0.5f * (box.mMin.y + box.mMax.y);
                at[2] += 0.5f * (box.mMin.z + box.mMax.z);
                break;
            case kAttachTop:
                at[2] += box.mMax.z;
                break;
            case kAttachBodyPart:
            case kAttachRightmostBodyPart:
                // Body part types need a record whose controller has a creature; without one, or
                // when no part matches, the effect stays at the object's position.
                if (cCreatureController* controller = record ? FindCreatureController(*this, *record) : nullptr)
                    if (controller->mCreature)
                    {
                        const cPartSelector selector{hardpoint->mType, uint32_t(hardpoint->mBodyCap)};
                        std::vector<int32_t> parts;
                        SelectCreatureParts(&selector, controller->mCreature, parts);
                        ICreatureAnimTracks::cPartInfo info;
                        // Only the first selected part is used, placed by its rest position rather
                        // than its current pose.
                        if (!parts.empty() && parts[0] >= 0 && controller->mCreature->GetPart(parts[0], info))
                            for (int c = 0; c < 3; ++c)
                                at[c] = position[c] + info.mRestPosition[c];
                    }
                break;
            case kAttachOffset:
                at[0] += hardpoint->mLocalOffset.x;
                at[1] += hardpoint->mLocalOffset.y;
                at[2] += hardpoint->mLocalOffset.z;
                break;
            default:
                break;
            }
        }
        // Variant, parameters and placement are all set before Start, so the effect begins with
        // them in place.
        GameModelWorld::SetEffectVariantForOwner(entry, *effect, object ? object->mHandle : 0, event.mBCritical);
        if (entry.mBSetModelPointer && record)
            if (cCreatureController* controller = FindCreatureController(*this, *record))
                effect->SetObjectParam(5, static_cast<Zo::COM::IRefCount*>(EnsureAttachmentListener(*controller)));
        Transform placement;
        placement.SetRotation(rotation);
        placement.SetPosition(at);
        // The two scales multiply: an asset scale of 2 on an object scaled by 1.5 gives 3.
        if (entry.mBScaleWithObject && object)
            placement.SetScale(Gameplay::GetAssetGraphicsScale(object->mNoun) * object->mScale);
        effect->SetPlacement(placement);
        cEffectText* text = nullptr;
        if (entry.mLocalizedTextKey && entry.mLocalizedTextKeyKey.mInstance != 0)
        {
            text = new cEffectText();
            // The count starts at 0, so this takes the function's own reference, which keeps the
            // text alive through Start until the matching Release at the end of the entry.
            text->AddRef();
            const char* key = entry.mLocalizedTextKey.Get();
            text->mText = key ? key : "";
            if (entry.mBHasTextValue)
            {
                char buffer[256];
                // The text "Hit" with a value of 12 shows as "Hit 12". The result is cut at 255
                // bytes instead of overrunning the buffer.
                std::snprintf(buffer, sizeof buffer, "%s %d", text->mText.c_str(), int(event.mTextValue));
                text->mText = buffer;
            }
            effect->SetObjectParam(8, static_cast<Zo::COM::IRefCount*>(text));
        }
        effect->Start(0);
        if (origin == 1)
            mRecentList.Add(effect);
        // Gives up the reference from CreateEffect, after Start and after the recent list has been
        // handed the effect; the pointer must not be used below this.
        effect->Release();
        if (text)
            text->Release();
    }
}

// Each sound takes one of three ways: the voice line queue, a flat sound, or a sound placed in the
// world. One that can't get an id or a voice is skipped without stopping the rest.
void cGameGraphics::PlayAttachmentSounds(const OV::ServerEventDef& definition, const Matrix3& rotation,
                                         const float position[3])
{
    Transform turn;
    turn.SetRotation(rotation);
    const OV::cAudioEventData* sounds = definition.mAudio.Get();
    for (uint32_t i = 0; sounds && i < definition.mAudioCount; ++i)
    {
        const OV::cAudioEventData& sound = sounds[i];
        const char* name = sound.mSound.Get();
        // A name, where present, wins over the stored key and is hashed without regard to case, so
        // its spelling in capitals doesn't matter.
        const uint32_t id = name && *name ? Zo::StdC::FNV1HashString8NoCase(name) : sound.mSoundKey.mInstance;
        if (id && sound.mBIsVoiceOver)
        {
            // A voice-over is the announcer's: one of the client's voice lines (dropped while another
            // plays).
            PlayVoiceLine(cVoiceLineRequest{id, 0, 0});
            continue;
        }
        // Without an id no voice is requested, so none is taken and then left unstarted.
        const uint32_t voice = id ? nAudio::NewVoice() : 0;
        if (!voice)
            continue;
        if (!sound.mBIs3D)
        {
            nAudio::StartSound(voice, id);
            continue;
        }
        float at[3] = {position[0], position[1], position[2]};
        if (sound.mBHasLocalOffset)
        {
            // The offset is the event's own: it turns with the event's rotation.
            float offset[3] = {sound.mLocalOffset.x, sound.mLocalOffset.y, sound.mLocalOffset.z};
            Transform::RotateVectors(turn, 1, offset, uint32_t(sizeof offset));
            at[0] += offset[0];
            at[1] += offset[1];
            at[2] += offset[2];
        }
        nAudio::StartSoundAt(voice, id, at);
    }
}

// Both kinds become a ServerEvent on the object: kind 0 picks the death effect from the table,
// kind 1 plays the asset given by id. Other kinds are ignored, and the result is true on every
// path.
bool cGameGraphics::OnCreatureAnimEvent(cGameObject* object, uint32_t assetId, float eventKind, float damageKind)
{
    if (!object)
        return true;
    if (eventKind == 0.0f)
    {
        cGameObjectGraphics* record = GraphicsOf(*object);
        // Keeps a repeated death event from playing twice; the flag lives in the graphics record
        // and holds until RearmDeathEffect clears it.
        if (record && record->mDeathEffectPlayed)
            return true;
        const Gameplay::cObjectClass objectClass = Gameplay::GetObjectClass(object);
        if (!objectClass.mAsset)
            return true; // no class record
        int32_t element = -1;
        if (objectClass.mPlayer)
        {
            // Player and non-player classes are different record types, so the asset must be read
            // as the matching one; mPlayer decides which.
            OV::tAssetReader<OV::PlayerClass> reader(objectClass.mAsset);
            element = reader.Get() ? reader.Get()->mCreatureType : -1;
        }
        else
        {
            OV::tAssetReader<OV::NonPlayerClass> reader(objectClass.mAsset);
            element = reader.Get() ? reader.Get()->mCreatureType : -1;
        }
        OV::ServerEvent event{};
        // With w at 1 the orientation passes as identity, which makes PlayServerEvent use the
        // object's own rotation.
        event.mOrientation.w = 1.0f;
        event.mObjectId = object->mHandle;
        // A damage kind of 4 with element 2 reads row 2, column 0. When no effect is found the
        // event keeps no asset and nothing is shown.
        if (OV::cAsset* definition = GetDeathEffect(int32_t(damageKind), element))
            event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(definition));
        PlayServerEvent(event, 1);
        // The record is fetched afresh after playing instead of reusing the earlier pointer. The
        // flag is set even if the table had no effect for this death.
        if ((record = GraphicsOf(*object)))
            record->mDeathEffectPlayed = 1;
    }
    else if (eventKind == 1.0f)
    {
        if (OV::cAsset* definition = OV::AssetCatalog::FindAsset(assetId))
        {
            OV::ServerEvent event{};
            event.mOrientation.w = 1.0f;
            event.mObjectId = object->mHandle;
            event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(definition));
            PlayServerEvent(event, 0);
        }
    }
    return true;
}

// Turns a feedback record into an event and passes it to the main PlayServerEvent, so the client
// filter there still applies. The source serves as both secondary object and attacker.
void cGameGraphics::PlayServerEvent(const cServerEventRecord& record)
{
    OV::ServerEvent event{};
    event.mOrientation.w = 1.0f;
    event.mObjectId = record.mTarget;
    event.mSecondaryObjectId = record.mSource;
    event.mAttackerId = record.mSource;
    event.mTextValue = record.mAmount;
    // An event whose definition the data lacks plays nothing (the feedback named it already).
    if (!record.mDefinition)
        return;
    // The feedback's events give no place of their own: one whose object this client does not
    // have (gone, or never made here) would show at the world's origin, so it shows nowhere.
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    if (!objects || !record.mTarget || !objects->FindObject(record.mTarget))
        return;
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(record.mDefinition));
    PlayServerEvent(event, 0);
}

// Lets the next death event on this object play again; an object without a graphics record has no
// flag to clear.
void cGameGraphics::RearmDeathEffect(cGameObject& object)
{
    if (cGameObjectGraphics* record = GraphicsOf(object))
        record->mDeathEffectPlayed = 0;
}

bool cGameGraphics::PlayAnimationOnModels(uint32_t handle, uint32_t animationId, int32_t mode, float speed)
{
    cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    // The leading :: is needed: without it the name would resolve to this member instead of the
    // free function that does the work.
    return record && ::PlayAnimationOnModels(*this, *record, animationId, mode, speed);
}

bool cGameGraphics::PlayOverlayAnimationOnModels(uint32_t handle, uint32_t stateId)
{
    cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    return record && ::PlayOverlayAnimationOnModels(*this, *record, stateId);
}

// Tells only that a creature controller exists; its creature may still be null, which
// PosedCreature checks separately.
bool cGameGraphics::HasCreatureModels(uint32_t handle) const
{
    const cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    return record && FindCreatureController(*this, *record) != nullptr;
}

namespace {

// The object's posed creature and its root bone's transform; null for a missing object or one
// without a posed creature.
ICreatureAnimTracks* PosedCreature(const cGameGraphics& hub, uint32_t handle, float root[16])
{
    const cGameObjectGraphics* record = hub.GraphicsOfObjectId(handle);
    const cCreatureController* controller = record ? FindCreatureController(hub, *record) : nullptr;
    ICreatureAnimTracks* creature = controller ? controller->mCreature : nullptr;
    // Bone 0 doubles as the test for a pose. The root matrix may be read only when the result is
    // not null.
    return creature && creature->GetBoneTransform(0, root, 0) ? creature : nullptr;
}

} // namespace

// Writes three floats per joint, so joint i starts at index 3 * i and the root itself comes out as
// zero. The output is emptied first, even when the call then fails.
bool cGameGraphics::GetCreatureJointPlaces(uint32_t handle, std::vector<float>& places)
{
    places.clear();
    float root[16];
    ICreatureAnimTracks* creature = PosedCreature(*this, handle, root);
    if (!creature)
        return false;
    // Bones by joint index, the root first, each placed in the world by its fourth row; taken
    // back into the creature's frame (its orientation's conjugate) from the root's place.
    float q[4];
    creature->GetOrientation(q);
    constexpr uint32_t kMostJoints = 256;
    float bone[16];
    // Stops at the first joint without a transform, so no gap can shift later joints away from
    // their index; at most 256 are read.
    for (uint32_t i = 0; i < kMostJoints && creature->GetBoneTransform(i, bone, 0); ++i)
    {
        const float d[3] = {bone[12] - root[12], bone[13] - root[13], bone[14] - root[14]};
        float local[3];
        // With the creature turned 90 degrees about z, a bone one unit along world y from the root
        // comes back as one unit along x, so turning the creature leaves the result unchanged.
        CreatureAnim::QuatRotateInverse(local, q, d);
        places.insert(places.end(), local, local + 3);
    }
    return true;
}

bool cGameGraphics::GetCreatureRootPlace(uint32_t handle, float place[3])
{
    float root[16];
    if (!PosedCreature(*this, handle, root))
        return false;
    // Elements 12 to 14 hold the translation. On failure the caller's array is left untouched.
    std::memcpy(place, root + 12, 3 * sizeof(float));
    return true;
}

// Accepts slots 17 to 19 only, which also keeps the narrowing to uint8_t lossless.
bool cGameGraphics::SetModelStatusEffect(uint32_t handle, int32_t slot, uint32_t effect)
{
    if (slot < 17 || slot > 19)
        return false;
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    cGameObject* object = objects && handle ? objects->FindObject(handle) : nullptr;
    if (!object)
        return false;
    OV::cAsset* list = effect ? OV::AssetCatalog::AssetAt(effect) : nullptr;
    if (!list)
    {
        // Both an effect of 0 and an id with no asset take down the slot's current group, but only
        // the first, a requested removal, reports success.
        ShowAttachmentGroupOnObject(*object, uint8_t(slot), false);
        return effect == 0;
    }
    AttachEffectList(*object, uint8_t(slot), list);
    return true;
}

void cGameGraphics::ReplayModelAnimations(uint32_t handle)
{
    cGameObjectGraphics* record = GraphicsOfObjectId(handle);
    if (!record)
        return;
    // Counts down with an unsigned index: the test comes before the decrement, so a size of 3
    // visits 2, 1, 0 and an empty list visits nothing.
    for (uint32_t i = record->mAttachments.Size(); i-- > 0;)
        if (cGraphicsAttachments* a = GetAttachment(record->mAttachments[i]))
            if (a->mKind == kKindCreature && a->mObject)
            {
                // The cast relies on the kind check above: mObject is a creature controller only
                // for that kind of attachment.
                auto* controller = static_cast<cCreatureController*>(a->mObject);
                if (!controller->mCreature)
                    continue;
                uint32_t id = 0;
                float time = 0.0f;
                // Only the track's id carries over to the replay, and an id of 0 counts as no
                // animation.
                if (controller->mCreature->GetCurrentAnimation(id, time) && id != 0)
                    CreatureAnimationLayer::PlayTrack(*controller, id, 0, 1.0f);
            }
}
