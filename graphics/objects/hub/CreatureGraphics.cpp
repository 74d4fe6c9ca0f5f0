// Creature graphics: the animated creature of a creature attachment, its per-frame update,
// footprints, water ripples, splashes and wading foam, overdrive and the appearance effects
// write.

#include "app/kernel/AppLog.h"
#include "simulator/assets/Asset.h"
#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/CreatureAppearance.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/ObjectGraphicsScene.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "app/kernel/DirectPropertyList.h"
#include "client/creatures/CreatureController.h"
#include "client/game/GameClient.h"
#include "client/creatures/GroundSurface.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/Targeting.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ObjectGraphics;

namespace {

// The material entry that holds the appearance colours and weights, 28 floats in all.
constexpr uint16_t kEntryAppearance = 716;
// The material entry that holds one plane, four floats.
constexpr uint16_t kEntryPlane = 696;
constexpr uint32_t kConcealedBits = 0x200;
constexpr uint32_t kModelShownBit = 0x1;
// The attachment group the overdrive start list goes into; the end hides the same group, so both
// must use this number.
constexpr uint8_t kOverdriveGroup = 19;

uint32_t CgId(const char* name)
{
    // The hash ignores case, so the spelling of a name in capitals or small letters gives the same
    // id.
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// The orientation as the animation runtime takes it: y, -x, w, -z.
void CgRuntimeRotation(const float q[4], float out[4])
{
    // The identity 0, 0, 0, 1 comes out as 0, 0, 1, 0. The two arrays must be different ones,
    // since out[0] is written before q[0] is read.
    out[0] = q[1];
    out[1] = -q[0];
    out[2] = q[3];
    out[3] = -q[2];
}

bool CgHandleFootstep(void* context, cCreatureFootstep& footstep)
{
    // The context is the hub that CreateAnimatedCreature registered with the handler, so the hub
    // has to outlive the creature's events.
    return static_cast<cGameGraphics*>(context)->OnFootstepEvent(footstep);
}

bool CgHandleAnimEvent(void* context, ICreatureAnimTracks* creature, uint32_t assetId, float kind, float damageKind)
{
    auto* hub = static_cast<cGameGraphics*>(context);
    IObjectGraphicsScene* scene = hub->GetScene();
    Gameplay::IObjectManager* objects = scene ? scene->GetObjects() : nullptr;
    // The creature carries its object's handle, not a pointer, so the object is looked up at the
    // time of the event. Without a scene, object manager or creature the event still goes on, with
    // a null object.
    cGameObject* object = objects && creature ? objects->FindObject(creature->GetGameOwner()) : nullptr;
    return hub->OnCreatureAnimEvent(object, assetId, kind, damageKind);
}

// A started effect of the world at a place with a uniform scale (one reference), or null.
Plexa::cVisualEffect* CgEffectAt(Plexa::cEffectsWorld* world, uint32_t id, const float position[3],
                                 const Matrix3* rotation, float scale)
{
    Plexa::cVisualEffect* effect = nullptr;
    if (!world || !world->CreateEffect(id, 0, &effect) || !effect)
        return nullptr;
    Transform placement;
    if (rotation)
        placement.SetRotation(*rotation);
    placement.SetPosition(position);
    placement.SetScale(scale);
    // Placement and size are given before the start, so the effect does not begin at the origin.
    // The scale goes in twice, once in the placement and once as float parameter 1.
    effect->SetPlacement(placement);
    effect->SetFloatParam(1, &scale, 1);
    effect->Start(0);
    return effect;
}

// value' by the mode, then weighted against the base.
float CgBlend(float value, float base, int32_t mode, float weight)
{
    // Mode 0 replaces the base, 1 adds to it and the others multiply. With value 0.5, base 0.8 and
    // weight 0.5, mode 1 gives 1.3 and then 1.05, while multiplying gives 0.4 and then 0.6. A
    // weight of 0 gives the base back in any mode.
    const float moded = mode == 0 ? value : mode == 1 ? value + base : value * base;
    return (moded - base) * weight + base;
}

} // namespace

cFootstepState::cFootstepState()
    : mDefaultEffect(Zo::StdC::FNV1HashString8NoCase("cryosfootstep")),
      mPuddleEffect(Zo::StdC::FNV1HashString8NoCase("puddle_stomp"))
{
}

void cFootstepState::Refresh()
{
    cDirectPropertyList& list = AppPropertyList();
    // This runs for footsteps and for creature updates, so the four switches are read again only
    // after the property list has changed.
    if (list.GetChangeCount() == mChangeCount)
        return;
    mChangeCount = list.GetChangeCount();
    mDefaultFootprints = list.GetBool(kDefaultFootprints) ? 1 : 0;
    mOddClasses = list.GetBool(kOddClassFootprints) ? 1 : 0;
    mEvenClasses = list.GetBool(kEvenClassFootprints) ? 1 : 0;
    mFeedback = list.GetBool(kFeedback) ? 1 : 0;
}

bool cFootstepState::LeavesFootprints(int32_t drawClass) const
{
    if (drawClass == 2)
        return true;
    // Class 65 is odd and class 8 is even, so ordinary creatures follow the odd switch and other
    // players' creatures the even one.
    return (drawClass & 1) == 0 ? mEvenClasses != 0 : mOddClasses != 0;
}

void cFootstepState::AddEffect(int32_t drawClass, Plexa::cVisualEffect* effect)
{
    // The local player's effects have a list of their own, so a crowd of other creatures cannot
    // push them out.
    BoundedEffectList& list = mLists[drawClass == 2 ? 0 : 1];
    // Room has to be made first, because adding does not look at the maximum.
    list.MakeRoom();
    list.Add(effect);
}

void cFootstepState::Clear()
{
    mLists[0].Clear();
    mLists[1].Clear();
}

cCreatureController* cGameGraphics::CreateCreatureController(const Zo::ResourceKey& key, cGameObject* object)
{
    auto* controller = new cCreatureController();
    controller->mOwner = object;
    controller->mModelInstance = key.mInstance;
    controller->mModelGroup = key.mGroup;
    controller->mDrawClass = 65;
    if (object)
    {
        // The draw class: players 2 (the local player's own creature) or 8, others 65.
        OV::tAssetReader<OV::Noun> noun(object->mNoun);
        if (noun.Get() && noun.Get()->mIsPlayer)
            controller->mDrawClass = object->mbPlayerControlled ? 2 : 8;
    }
    // The controller is returned even when no creature could be made; its update then ends at the
    // first test.
    controller->mCreature = CreateAnimatedCreature(key, object);
    // The first creature made, and the first refused, are said once.
    static bool sToldMade = false, sToldRefused = false;
    bool& told = controller->mCreature ? sToldMade : sToldRefused;
    if (!told)
    {
        told = true;
        AppLog("game graphics: %s creature of model 0x%08X!0x%08X for %s", controller->mCreature ? "a" : "no",
               key.mGroup, key.mInstance, object && object->mNoun ? object->mNoun->mName.c_str() : "no object");
    }
    return controller;
}

ICreatureAnimTracks* cGameGraphics::CreateAnimatedCreature(const Zo::ResourceKey& key, cGameObject* object)
{
    // Builds the creature at the object's present place, turn and size, then ties it to this hub
    // through the owner handle and the two event handlers. Without an object it stands at the
    // origin with scale 1.
    ICreatureFactory* factory = CreatureFactorySlot();
    if (!factory)
        return nullptr; // said once at start-up
    float position[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    float scale = 1.0f;
    if (object)
    {
        position[0] = object->mPosition.x;
        position[1] = object->mPosition.y;
        position[2] = object->mPosition.z;
        const float orientation[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                                      object->mOrientation.w};
        CgRuntimeRotation(orientation, q);
        scale = object->mScale;
    }
    ICreatureAnimTracks* creature = factory->CreateCreature(key.mInstance, key.mGroup, position, q, scale);
    if (!creature)
        return nullptr;
    // The footstep and animation handlers find the object again through this handle; a creature
    // without an object carries 0.
    creature->SetGameOwner(object ? object->mHandle : 0);
    creature->SetFootstepHandler(&CgHandleFootstep, this);
    creature->SetAnimEventHandler(&CgHandleAnimEvent, this);
    // Bit 0 of the flag word keeps the creature's model shown: the animation world hides the
    // model of a creature without it (its block boxes would stand in), so a word of 0 made every
    // creature of the game invisible.
    creature->SetFlagWord(kModelShownBit);
    return creature;
}

void cGameGraphics::UpdateCreature(cCreatureController& controller, cGraphicsAttachments& a, float time)
{
    ICreatureAnimTracks* creature = controller.mCreature;
    // Until the model has loaded nothing below runs, so the attachment keeps its earlier radius,
    // culling result and mUpdated value.
    if (!creature || !creature->IsModelLoaded())
        return;
    // The record's owner is preferred; the owner stored in the controller serves when the
    // attachment has no record.
    cGameObjectGraphics* record = GetObjectGraphics(a.mOwner);
    cGameObject* object = record ? record->mOwner : controller.mOwner;
    // 1. The placement.
    const Transform& world = GetAttachmentWorldTransform(a);
    // The world matrix becomes a quaternion in the game's order first, and is then reordered for
    // the animation runtime.
    float q[4], runtime[4];
    Matrix3ToQuaternion(q, world.mRotation, 0.0f);
    CgRuntimeRotation(q, runtime);
    // The creature walks after its object: its feet step as the object moves.
    creature->MoveWith(world.mPosition);
    creature->SetOrientation(runtime);
    // 2. The sphere.
    std::copy(world.mPosition, world.mPosition + 3, a.mSortCentre);
    float box[6];
    if (creature->GetModelBounds(box))
    {
        const float d[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
        // The radius is half the box's diagonal: a box of 2 by 2 by 1 gives half of the root of 9,
        // which is 1.5. When the bounds are not known the earlier radius stays.
        a.mRadius = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // 3. Culling and concealment.
    a.mCulled = UpdateAttachmentVisibility(*this, a, false) ? 1 : 0;
    // This reads the culling result just stored, so a culled creature loses the concealed bit even
    // while its record is concealed.
    const bool concealed = a.mFollowsConcealment && record && record->mConcealed && !a.mCulled;
    const uint32_t flags = creature->GetFlagWord();
    // The other bits are carried over, above all the shown bit set at creation, without which the
    // model would vanish.
    creature->SetFlagWord(concealed ? (flags | kConcealedBits) : (flags & ~kConcealedBits));
    a.mUpdated = 1;
    // A creature without an object has been placed and culled by now; the states, water, overdrive
    // and appearance steps need the object and are left out.
    if (!object)
        return;
    // 5. The animation states: the base idle and move states follow the object's motion.
    if (cGameClient* client = cGameClient::Get())
        if (AnimationStateMachine* machine = client->GetAnimationStateMachine())
            CreatureAnimationLayer::UpdateStates(controller, *machine, object);
    // 6. Water.
    UpdateCreatureWater(controller, *object, world, time);
    // 7. Overdrive.
    const bool overdrive = Gameplay::IsOverdriveActive(object);
    // The controller remembers the last answer, so start and end each run once at a change and not
    // on every update.
    if (overdrive && !controller.mOverdrive)
        StartCreatureOverdrive(controller, *object);
    else if (!overdrive && controller.mOverdrive)
        EndCreatureOverdrive(controller, object);
    // 9. The appearance its effects write.
    if (cCreatureAppearance* appearance = controller.mAppearance)
    {
        // A written state of 0 is applied here and becomes -2. If no effect writes again before
        // the next update, the branch below takes the look back and the state becomes -1. An
        // effect that wants to keep its look therefore has to write the state anew for each
        // update.
        if (appearance->mState >= 0 && record)
            ApplyCreatureAppearance(controller, *record);
        else if (appearance->mState == -2)
        {
            if (cMaterialInfo* info = creature->GetModelMaterialInfo())
            {
                // Taking the look back undoes what ApplyCreatureAppearance set: both material
                // entries, the scale multiplier, the override material and the layer mask.
                // Anything new applied there needs its counterpart here.
                GameModelWorld::RemoveMaterialEntry(*info, kEntryAppearance);
                GameModelWorld::RemoveMaterialEntry(*info, kEntryPlane);
            }
            if (record)
                record->mScaleMultiplier = 1.0f;
            creature->SetOverrideMaterial(0);
            // The saved mask comes back whole, including the deferred layer's bit if it had one,
            // which applying an appearance clears.
            creature->SetLayerMask(uint64_t(controller.mSavedLayerMask[1]) << 32 | controller.mSavedLayerMask[0]);
        }
        // The material state moves in step with the main one, so a material override also has to
        // be written again for each update to last.
        const int32_t next = appearance->mState >= 0 ? -2 : -1;
        appearance->mState = next;
        appearance->mMaterialState = next;
    }
}

void cGameGraphics::ApplyCreatureAppearance(cCreatureController& controller, cGameObjectGraphics& record)
{
    // Computes the look from the bases and the record's values, not from the rows stored last
    // time, so applying it on many updates in a row does not build up.
    cCreatureAppearance* a = controller.mAppearance;
    ICreatureAnimTracks* m = controller.mCreature;
    if (!a || !m)
        return;
    // 1. The model's own material info and its entry 716.
    cMaterialInfo* info = EnsureModelMaterialInfo(*m);
    // Without a material info nothing is applied, neither the override material and the layer mask
    // nor the scale.
    if (!info)
        return;
    float* rows = nullptr;
    // The 112 bytes are 28 floats, indices 0 to 27, and the steps below write all of them.
    GameModelWorld::GetOrAddMaterialEntryFloats(*info, kEntryAppearance, 112, rows);
    // 2. The bases.
    float tintBase[3];
    // The tint blends against the model's own colour, whereas the second tint and the two material
    // colours blend against the constants below.
    m->GetModelColour(tintBase);
    const float secondBase[3] = {1, 1, 1};
    // At weight 0 the first material colour ends as all ones and the second as all zeros, whatever
    // the effect wrote.
    const float colourBase[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}};
    // 3. The results.
    float tint[3], second[3], colours[2][4];
    for (int i = 0; i < 3; ++i)
    {
        tint[i] = CgBlend(a->mTint[i], tintBase[i], a->mTintMode, a->mTintWeight);
        second[i] = CgBlend(a->mSecondTint[i], secondBase[i], a->mSecondTintMode, a->mSecondTintWeight);
    }
    const float* sources[2] = {a->mMaterialColour, a->mSecondMaterialColour};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            colours[c][i] = CgBlend(sources[c][i], colourBase[c][i], a->mMaterialColourModes[c], a->mMaterialColourWeights[c]);
    // The base here is 1, so replacing and multiplying give the same number and only adding needs
    // a case. A value of 0.5 at weight 0.5 gives 0.75, or 1.25 when it is added.
    const float fourthValue = a->mFourthMode == 1 ? a->mFourth + 1.0f : a->mFourth;
    const float fourth = (fourthValue - 1.0f) * a->mFourthWeight + 1.0f;
    // 4. Seven rows of four floats.
    const float p[4] = {tint[0], tint[1], tint[2], fourth};
    const float z[4] = {0, 0, 0, 0};
    const float w[4] = {1, 1, 1, 1};
    // Fills two neighbouring rows from one value. Layout 2 gives the value and then zeros, layout
    // 1 gives ones and then the value, and other layouts give zeros and then the value.
    auto pair = [](float* row0, float* row1, int32_t layout, const float* value, const float* zero, const float* one) {
        const float* first = layout == 2 ? value : layout == 1 ? one : zero;
        const float* last = layout == 2 ? zero : value;
        std::copy(first, first + 4, row0);
        std::copy(last, last + 4, row1);
    };
    pair(rows, rows + 4, a->mTintLayout, p, z, w);
    // The fourth components by the fourth value's own layout.
    const float ends[2] = {a->mFourthLayout == 2 ? fourth : a->mFourthLayout == 1 ? 1.0f : 0.0f,
                           a->mFourthLayout == 2 ? 0.0f : fourth};
    // These two writes must follow the tint's pair call, which has just filled the same places by
    // the tint's layout instead of the fourth value's.
    rows[3] = ends[0];
    rows[7] = ends[1];
    // The fourth component is 0 here, so it stays 0 in both rows except in layout 1, whose first
    // row is all ones.
    const float q[4] = {second[0], second[1], second[2], 0.0f};
    pair(rows + 8, rows + 12, a->mSecondTintLayout, q, z, w);
    std::copy(colours[0], colours[0] + 4, rows + 16);
    std::copy(colours[1], colours[1] + 4, rows + 20);
    // The last row carries the blend weights themselves, after the colours they have already been
    // applied to.
    rows[24] = a->mTintWeight;
    rows[25] = a->mFourthWeight;
    rows[26] = a->mSecondTintWeight;
    rows[27] = 0.0f;
    // 5. The material override, else the saved layer mask.
    const uint64_t saved = uint64_t(controller.mSavedLayerMask[1]) << 32 | controller.mSavedLayerMask[0];
    uint64_t mask = saved;
    // Both conditions are needed: a material id left over from an earlier write does nothing once
    // the material state has gone below 0.
    if (a->mMaterialState >= 0 && a->mMaterialId != 0)
    {
        m->SetOverrideMaterial(a->mMaterialId);
        // With an override the model leaves all its ordinary layers, and clearing the deferred bit
        // below then changes nothing.
        mask = 0;
    }
    else
        m->SetOverrideMaterial(0);
    // 6. Never in the deferred layer.
    const int32_t deferred = mFlagBits[GameModelWorld::kFullDeferred];
    // A shift by a negative count or by 64 and more is undefined, so an index outside 0 to 63
    // leaves the mask as it is.
    if (deferred >= 0 && deferred < 64)
        mask &= ~(uint64_t(1) << deferred);
    m->SetLayerMask(mask);
    // 7. The plane entry.
    if (a->mPlaneSwitch)
    {
        float* plane = nullptr;
        GameModelWorld::GetOrAddMaterialEntryFloats(*info, kEntryPlane, 16, plane);
        float h = 0.0f;
        if (record.mOwner)
            h = Gameplay::GetObjectDimensions(*record.mOwner).z;
        plane[0] = 0.0f;
        plane[1] = 0.0f;
        plane[2] = 1.0f;
        // The offset grows with the object's height: a factor of 1 gives 0, and a factor of 0.25
        // on an object 2 high gives -1.5. Without an owner the height, and so the offset, is 0.
        plane[3] = (a->mPlaneFactor - 1.0f) * h;
    }
    // 8. The scale.
    record.mScaleMultiplier = a->mScaleSwitch ? a->mScaleValue : 1.0f;
}

cMaterialInfo* EnsureModelMaterialInfo(ICreatureAnimTracks& creature)
{
    cMaterialInfo* info = creature.GetModelMaterialInfo();
    if (!info)
    {
        // The creature takes its own reference; one that keeps none lets the new info go and
        // has none (the caller then writes no entries).
        auto* made = new cMaterialInfo();
        made->AddRef();
        creature.SetModelMaterialInfo(made);
        made->Release();
        // The pointer is asked for again because, after the release above, the new info still
        // exists only if the creature kept it.
        info = creature.GetModelMaterialInfo();
    }
    return info;
}

void cGameGraphics::StartCreatureOverdrive(cCreatureController& controller, cGameObject& object)
{
    static const uint32_t kOverdriveStart = CgId("overdrive_start.ServerEventDef");
    if (OV::cAsset* list = OV::AssetCatalog::FindAsset(kOverdriveStart))
        AttachEffectList(object, kOverdriveGroup, list);
    // This is set even when the list asset was not found, so the lookup is not repeated on each
    // update while overdrive lasts.
    controller.mOverdrive = 1;
}

void cGameGraphics::EndCreatureOverdrive(cCreatureController& controller, cGameObject* object)
{
    static const uint32_t kOverdriveEnd = CgId("overdrive_end");
    // The group is hidden here, not destroyed by this call.
    if (object)
        ShowAttachmentGroupOnObject(*object, kOverdriveGroup, false);
    // Cleared with or without an object, so that the end runs once.
    controller.mOverdrive = 0;
    // The end effect plays where the creature stands (not without its object).
    if (object)
    {
        const float position[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
        // The started effect is not followed any further, so the reference from its creation is
        // given back at once.
        if (Plexa::cVisualEffect* effect = CgEffectAt(mEffectsWorld, kOverdriveEnd, position, nullptr, 1.0f))
            effect->Release();
    }
    // Draw class 2 is the local player's own creature.
    if (controller.mDrawClass == 2)
        SetOverdriveStage(false);
}

bool cGameGraphics::OnFootstepEvent(cCreatureFootstep& footstep)
{
    mFootsteps.Refresh();
    // A step that is turned off, not planted or without a creature ends here with its fields
    // unchanged. The other paths answer true as well, so the result does not tell whether a print
    // was made.
    if (!mFootsteps.mFeedback || !footstep.mPlanted || !footstep.mCreature)
        return true;
    ICreatureAnimTracks* creature = footstep.mCreature;
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    // The way to the draw class runs from the creature's owner handle to the object, its graphics
    // record and the controller. If a link is missing the step is still handled, as class 65.
    cGameObject* object = objects ? objects->FindObject(creature->GetGameOwner()) : nullptr;
    cGameObjectGraphics* record = object ? GraphicsOf(*object) : nullptr;
    cCreatureController* controller = record ? FindCreatureController(*this, *record) : nullptr;
    const int32_t drawClass = controller ? controller->mDrawClass : 65;
    if (!mFootsteps.LeavesFootprints(drawClass))
        return true;
    // The foot's place and size.
    float position[3], orientation[4], offset[3];
    creature->GetPosition(position);
    creature->GetOrientation(orientation);
    // The foot's offset is in the creature's own frame, so it is turned by the creature's
    // orientation before it is added to the position.
    QuaternionRotateVector3(offset, orientation, footstep.mFootOffset);
    for (int i = 0; i < 3; ++i)
        position[i] += offset[i];
    const float width = footstep.mFootWidth * footstep.mScale;
    const float length = footstep.mFootLength * footstep.mScale;
    // The size is the diagonal of the foot: 0.3 wide and 0.4 long at scale 1 gives 0.5, which the
    // common footprint scale then multiplies.
    const float size = std::sqrt(width * width + length * length) * mFootsteps.mScale;
    // Either source is enough: the state UpdateCreatureWater left in the controller, or the flag
    // on the step itself. A step in water returns before the ground query and the size limit, so
    // it leaves no print and no surface kind.
    if ((controller && controller->mInWater) || footstep.mInWater)
    {
        if (Plexa::cVisualEffect* stomp = CgEffectAt(mEffectsWorld, mFootsteps.mPuddleEffect, position, nullptr, size))
        {
            mFootsteps.AddEffect(drawClass, stomp);
            // The list has taken a reference of its own, so the one from the creation goes back
            // here.
            stomp->Release();
        }
        if (drawClass == 2)
            footstep.mFootstepKind = 2;
        return true;
    }
    int32_t surface = -1;
    // The foot's own height is the starting value, used for the print if the query does not set
    // another.
    float height = position[2];
    const bool known = GetGroundSurface(position, surface, height);
    if (known)
        footstep.mSurfaceKind = surface;
    // The level's effect comes first; the default one stands in only when the level names none and
    // the setting allows it.
    uint32_t effectId = mLevelFootprintEffect;
    if (effectId == 0 && mFootsteps.mDefaultFootprints)
        effectId = mFootsteps.mDefaultEffect;
    // This test comes after the surface kind was written, so the caller learns the surface even
    // when no print is made.
    if (effectId == 0 || size < mFootsteps.mMinimumSize)
        return true;
    const float at[3] = {position[0], position[1], height};
    BoundedEffectList& list = mFootsteps.mLists[drawClass == 2 ? 0 : 1];
    // The oldest print is let go before the new one is created, so room is made even if the
    // creation then fails.
    list.MakeRoom();
    if (Plexa::cVisualEffect* print = CgEffectAt(mEffectsWorld, effectId, at, nullptr, size))
    {
        list.Add(print);
        print->Release();
    }
    return true;
}

void cGameGraphics::UpdateCreatureWater(cCreatureController& controller, cGameObject& object,
                                        const Transform& transform, float time)
{
    mFootsteps.Refresh();
    // This switch governs splash and foam alone; ripples are added below even when it is off.
    const bool enabled = mFootsteps.mFeedback && mFootsteps.LeavesFootprints(controller.mDrawClass);
    const uint32_t surfaces = mObjects ? mObjects->GetWaterSurfaceCount() : 0;
    auto dropFoam = [this, &controller]() {
        if (controller.mFoam)
            DestroyAttachment(controller.mFoam, false, true);
        controller.mFoam = 0;
    };
    if (!enabled || surfaces == 0)
    {
        // With surfaces present but feedback off, the foam goes and the search still runs for the
        // ripple's sake.
        dropFoam();
        if (surfaces == 0)
            return;
    }
    const float* p = transform.mPosition;
    const float height = Gameplay::GetObjectHeight(object);
    Gameplay::IObjectManager* objects = mScene ? mScene->GetObjects() : nullptr;
    const float radius = objects ? objects->GetFootprintRadius(object) : Gameplay::GetObjectFootprintRadius(object);
    // Both speeds are kept squared; the root is taken only where the ripple's strength needs it.
    const float linear = object.mLinearVelocity.x * object.mLinearVelocity.x +
                         object.mLinearVelocity.y * object.mLinearVelocity.y +
                         object.mLinearVelocity.z * object.mLinearVelocity.z;
    const float angular = object.mAngularVelocity.x * object.mAngularVelocity.x +
                          object.mAngularVelocity.y * object.mAngularVelocity.y +
                          object.mAngularVelocity.z * object.mAngularVelocity.z;
    bool inWater = false;
    float waterHeight = 0.0f;
    // The search stops at the first surface that passes, so overlapping surfaces give one ripple
    // per update.
    for (uint32_t i = 0; i < surfaces && !inWater; ++i)
    {
        IAttachmentObjects::cWaterSurface s;
        if (!mObjects->GetWaterSurface(i, s))
            continue;
        const float top = p[2] + height;
        // The surface must lie between the creature's base and its top. For a surface at 10 and a
        // height of 2, a base at 9 has its top at 11 and passes; a base at 10.5 is above the water
        // and one at 7 is wholly under it, and both fail.
        if (top < s.mPosition[2] || top > s.mPosition[2] + height)
            continue;
        const float dx = p[0] - s.mPosition[0], dy = p[1] - s.mPosition[1];
        const float extent = std::sqrt(s.mHalfSize[0] * s.mHalfSize[0] + s.mHalfSize[1] * s.mHalfSize[1]);
        // A cheap circle test comes before the sine and cosine: half sizes of 3 and 4 give a reach
        // of 5, plus the creature's radius.
        if (std::sqrt(dx * dx + dy * dy) > extent + radius)
            continue;
        // Into the surface's frame.
        const float c = std::cos(-s.mAngle), sn = std::sin(-s.mAngle);
        // Turning the offset by minus the surface's angle lines it up with the surface's sides, so
        // the next test compares plain half sizes, widened by the radius.
        const float lx = dx * c - dy * sn, ly = dx * sn + dy * c;
        if (std::fabs(lx) > s.mHalfSize[0] + radius || std::fabs(ly) > s.mHalfSize[1] + radius)
            continue;
        // The mask is asked last and for the creature's centre alone, without its radius.
        if (!mObjects->IsOnWaterSurface(i, p))
            continue;
        const float ripple[2] = {radius + 0.25f, radius + 0.25f};
        // The faster of moving and turning sets the strength, and a short time weakens it. A speed
        // of 8 gives 0.1; a time of 1/60 halves that to 0.05, and from 1/30 on it counts in full.
        // A still creature gives 0.
        const float strength = std::max(std::sqrt(linear) * 0.0125f, std::sqrt(angular) * 0.0125f) *
                               std::min(time * 30.0f, 1.0f);
        mObjects->AddWaterRipple(i, "round_brush", p, ripple, strength);
        waterHeight = s.mPosition[2];
        inWater = true;
    }
    if (!enabled)
        return;
    // This must be worked out before the next line overwrites the earlier state; otherwise no
    // entry would ever be seen and no splash made.
    const bool entering = inWater && !controller.mInWater;
    controller.mInWater = inWater ? 1 : 0;
    const float at[3] = {p[0], p[1], waterHeight};
    if (entering)
    {
        static const uint32_t kSplash = CgId("diving_water_splash");
        // The splash is as wide as the creature, twice its radius, and lies at the water's height
        // instead of the creature's base.
        if (Plexa::cVisualEffect* splash = CgEffectAt(mEffectsWorld, kSplash, at, &transform.mRotation, 2.0f * radius))
        {
            mFootsteps.AddEffect(controller.mDrawClass, splash);
            splash->Release();
        }
    }
    // The limits are on squared speeds, so 0.1 means a speed of about 0.32. A creature that stands
    // still in the water loses its foam just as one that has left it does.
    if (inWater && (linear > 0.1f || angular > 0.1f))
    {
        cGameObjectGraphics* record = GraphicsOf(object);
        // The foam is remembered by handle and looked up on each update, and a new one is made
        // when the lookup finds nothing.
        cGraphicsAttachments* foam = controller.mFoam ? GetAttachment(controller.mFoam) : nullptr;
        if (!foam && record)
        {
            static const uint32_t kFoam = CgId("wading_water_foam");
            foam = NewAttachment(record->mHandle);
            Plexa::cVisualEffect* effect = foam ? GameModelWorld::CreateAttachmentEffect(mEffectsWorld, kFoam) : nullptr;
            if (foam && !effect)
            {
                // An attachment without its effect is of no use, so it goes again. No handle is
                // stored, and the next update in which the creature moves in water tries once
                // more.
                DestroyAttachment(foam->mHandle, true, false);
                foam = nullptr;
            }
            else if (foam)
            {
                foam->mKind = kKindEffect;
                // The attachment takes over the effect here; the cast further down relies on the
                // object being a visual effect.
                foam->mObject = effect;
                foam->mSuppressed = 1;
                foam->mGroupTag = 0;
                controller.mFoam = foam->mHandle;
            }
        }
        if (foam)
        {
            Transform placement;
            placement.SetRotation(transform.mRotation);
            placement.SetPosition(at);
            placement.SetScale(2.0f * radius);
            // The same foam is moved along on each such update, kept at the water's height and as
            // wide as the creature, instead of a new one being started.
            static_cast<Plexa::cVisualEffect*>(foam->mObject)->SetPlacement(placement);
        }
    }
    else
        dropFoam();
}
