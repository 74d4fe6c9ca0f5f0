// The part's preview (one morph channel of its instance played as a short animation, with an
// effect following bone A) and its attachment slots on a ring around the part.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/placement/Picking.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Plays one morph channel of the part as a timed preview, and finds attachment slots by casting
// rays at the part from a ring around it. The preview lives in mPreviewAnim: PlayPreview stores
// mode and effect, StartPreview sets up the channel, AdvancePreview moves the time, and
// StopPreviewRecord ends it and brings back the hover copy. While mbStopped is set, mTime counts
// the fade-out instead of the animation. BuildSlots is separate from this: it replaces mSlots as a
// whole and ends with a full ring or with none.
constexpr uint32_t kRingHeight = 0x04f7ae2cu;
constexpr uint32_t kSlotAngles = 0x04f7dc1du;
constexpr uint32_t kSlotStartAngle = 0x04f7b20cu;

// The record lets go of the pointer before the effect is stopped and released, so it never holds a
// released effect. Without an effect this does nothing.
void StopRunningEffect(cRigblockPreview& preview)
{
    if (IEffectInstance* effect = preview.mpRunningEffect)
    {
        preview.mpRunningEffect = nullptr;
        effect->StopEffect(1);
        effect->Release();
    }
}

} // namespace

// PlayPreview must have stored mEffectId before this runs, since step 5 reads it. A running
// preview is ended first, while mChannel still names the old channel whose blend has to go back to
// 0; that also rebuilds its hover copy, which step 2 then saves and removes again.
void cEditorRigblock::StartPreview(uint32_t channel, float fadeTime)
{
    cRigblockPreview& preview = mPreviewAnim;
    // 1.
    if (preview.mbActive)
        StopPreviewRecord();
    // 2. The hover copy gives way while the preview plays.
    if (mpHoverInstance)
    {
        // The tint has to be copied out before the hover copy is removed. StopPreviewRecord
        // rebuilds the copy with it.
        std::copy(mpHoverInstance->mColor, mpHoverInstance->mColor + 3, preview.mSavedHoverTint);
        RemoveHoverInstance();
        preview.mbHoverShown = 1;
    }
    // 3.
    preview.mChannel = channel;
    preview.mFadeOutTime = fadeTime;
    const int32_t index = mpModelWorld ? mpModelWorld->FindChannelIndex(mpModelInstance, channel) : -1;
    // If the channel is not found, both stay 0 and so does the duration; the first advance by a
    // positive time is then already past the end.
    float low = 0, high = 0;
    if (index >= 0)
    {
        mpModelWorld->SetChannelBlend(mpModelInstance, index, 1.0f);
        mpModelWorld->SetChannelMode(mpModelInstance, index, 3, 0.0f);
        mpModelWorld->SetChannelValue(mpModelInstance, index, 0.0f, 0.0f);
        mpModelWorld->GetChannelRange(mpModelInstance, index, low, high);
    }
    // Brings mBoneTransformA up to date for the reset channel, because step 5 places the effect
    // with it.
    RefreshBoneTransforms();
    // 4.
    preview.mDuration = high - low;
    preview.mTime = 0;
    preview.mbStopped = 0;
    // 5.
    if (preview.mEffectId)
        if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
            if (IEffectInstance* effect = player->PlayEffectWithTransform(preview.mEffectId, false, mBoneTransformA, 0))
            {
                // The old effect is stopped only once a new one exists, so a failed start leaves
                // the old one running.
                StopRunningEffect(preview);
                preview.mpRunningEffect = effect;
            }
    // 6.
    preview.mbActive = 1;
}

void cEditorRigblock::StopPreviewRecord()
{
    cRigblockPreview& preview = mPreviewAnim;
    StopRunningEffect(preview);
    preview.mbActive = 0;
    preview.mbStopped = 0;
    const int32_t index = mpModelWorld ? mpModelWorld->FindChannelIndex(mpModelInstance, preview.mChannel) : -1;
    if (index >= 0)
        mpModelWorld->SetChannelBlend(mpModelInstance, index, 0.0f);
    if (preview.mbHoverShown)
    {
        const float* tint = preview.mSavedHoverTint;
        // The saved tint goes back on, and the brightness is set only if the copy was really made.
        if (MakeHoverInstance(tint[0], tint[1], tint[2]) && mpHoverInstance)
            mpHoverInstance->mBrightness = 1.0f;
        preview.mbHoverShown = 0;
    }
    RefreshBoneTransforms();
}

void cEditorRigblock::AdvancePreview(float seconds)
{
    cRigblockPreview& preview = mPreviewAnim;
    if (!preview.mbActive)
        return;
    preview.mTime += seconds;
    const int32_t index = mpModelWorld ? mpModelWorld->FindChannelIndex(mpModelInstance, preview.mChannel) : -1;
    if (preview.mbStopped)
    {
        // At the end of the fade the time is held at mFadeOutTime, so the last blend comes out as
        // exactly 0 before the record is closed.
        if (preview.mTime > preview.mFadeOutTime)
        {
            preview.mTime = preview.mFadeOutTime;
            preview.mbActive = 0;
        }
        // With a fade of 0.1 and 0.025 elapsed the blend is 0.75. The test on mFadeOutTime
        // prevents a division by zero.
        if (preview.mTime > 0 && index >= 0 && preview.mFadeOutTime > 0)
            mpModelWorld->SetChannelBlend(mpModelInstance, index, 1.0f - preview.mTime / preview.mFadeOutTime);
        if (!preview.mbActive)
            StopPreviewRecord();
        return;
    }
    float value = preview.mTime;
    if (preview.mTime > preview.mDuration)
    {
        if (preview.mMode == 1)
        {
            // The overshoot carries into the next round: a duration of 2 and a time of 2.5
            // continue at 0.5. A zero duration gives 0, because fmod by zero is not a number.
            preview.mTime = preview.mDuration > 0 ? std::fmod(preview.mTime, preview.mDuration) : 0.0f;
            value = preview.mTime;
            if (preview.mEffectId)
                if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
                    if (IEffectInstance* effect =
                            player->PlayEffectWithTransform(preview.mEffectId, false, mBoneTransformA, 0))
                    {
                        StopRunningEffect(preview);
                        preview.mpRunningEffect = effect;
                    }
        }
        else
        {
            // The last pose is held: this value is still written to the channel below, after
            // StopPreview.
            value = preview.mDuration;
            StopPreview(); // the fade-out begins
        }
    }
    if (index >= 0)
        mpModelWorld->SetChannelValue(mpModelInstance, index, value, 0.0f);
    RefreshBoneTransforms();
    // The effect is moved after the bones are refreshed, so it takes this frame's position of bone
    // A. Only position and rotation are handed over, not the bone transform's scale.
    if (IEffectInstance* effect = preview.mpRunningEffect)
    {
        Transform placed;
        placed.SetPosition(mBoneTransformA.mPosition);
        placed.SetRotation(mBoneTransformA.mRotation);
        effect->SetTransform(placed);
    }
}

void cEditorRigblock::PlayPreview(uint32_t channel, uint32_t effectId, int32_t mode)
{
    cRigblockPreview& preview = mPreviewAnim;
    // A loop that is already running and is asked to loop again is not restarted. It keeps its
    // channel and time, and a new effect id is taken up at the next wrap.
    const bool repeating = preview.mbActive && !preview.mbStopped && preview.mMode == 1 && mode == 1;
    preview.mMode = static_cast<uint32_t>(mode);
    preview.mEffectId = effectId;
    if (!repeating)
        StartPreview(channel, 0.1f);
}

// Each side plays its own animation and effect ids, and a side whose animation id is 0 stays
// still.
void cEditorRigblock::PlayPreviewMirrored(int32_t mode)
{
    if (mPreviewAnimId)
        PlayPreview(mPreviewAnimId, mPreviewEffectId, mode);
    if (MirrorsEdits() && mpTwin->mPreviewAnimId)
        mpTwin->PlayPreview(mpTwin->mPreviewAnimId, mpTwin->mPreviewEffectId, mode);
}

// The slots own their attachments through raw pointers, so these are deleted before the list is
// cleared. A count below 1 or a missing instance leaves the part without slots.
void cEditorRigblock::BuildSlots()
{
    // 1.
    for (RigblockSlot& slot : mSlots)
        delete slot.mpAttachment;
    mSlots.clear();
    EditorInstance* instance = mpModelInstance;
    if (mSlotCount < 1 || !instance)
        return;
    // 2. The part in its own space for the casts.
    const Transform saved = instance->mTransform;
    instance->mTransform = Transform{};
    // The part is the only candidate, so no other part can block a ray.
    const tEditorVector<cEditorRigblock*> pickList{this};
    // 3. The ring height.
    const PartBox box = GetBoundingBox(1, false, false);
    const float minZ = box.IsEmpty() ? 0.0f : box.mMin[2];
    const float maxZ = box.IsEmpty() ? 0.0f : box.mMax[2];
    float height = (minZ + maxZ) * 0.5f;
    if (mpPropList && mpPropList->HasProperty(kRingHeight))
    {
        // The property is a fraction of the box height: with a box from 0 to 2, 0.25 puts the ring
        // at 0.5. The preset 0.5 equals the middle used without the property.
        float f = 0.5f;
        cPropertyList::GetFloat(mpPropList, kRingHeight, f);
        height = minZ + (maxZ - minZ) * std::clamp(f, 0.0f, 1.0f);
    }
    // 4. Directions (angles in double so that a ring of quarter turns stays exact).
    struct Direction
    {
        float mDir[3];
        bool mbAxisAligned;
    };
    tEditorVector<Direction> directions;
    uint32_t angleCount = 0;
    const float* angles = nullptr;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    if (cPropertyList::GetArrayFloat(mpPropList, kSlotAngles, angleCount, angles))
    {
        // An explicit list of angles overrides the slot count read from the block.
        mSlotCount = static_cast<int32_t>(angleCount);
        for (uint32_t j = 0; j < angleCount; ++j)
        {
            const double a = static_cast<double>(angles[j]) * (1.0 / 360.0) * kTwoPi;
            // The alignment test uses the degrees as stored: 270 is aligned, 45 is not.
            directions.push_back({{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f},
                                  std::fmod(angles[j], 90.0f) == 0.0f});
        }
    }
    else
    {
        float startDegrees = 0;
        cPropertyList::GetFloat(mpPropList, kSlotStartAngle, startDegrees);
        const double start = static_cast<double>(startDegrees) * (1.0 / 360.0) * kTwoPi;
        // The early return above guarantees a count of at least 1. Four slots starting at 0 give
        // quarter turns that all pass the test below; with eight, every second one fails it.
        const double step = kTwoPi / mSlotCount;
        for (int32_t j = 0; j < mSlotCount; ++j)
        {
            const double a = start + j * step;
            const double rest = std::fabs(std::fmod(a, std::numbers::pi / 2.0));
            directions.push_back({{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f},
                                  rest <= static_cast<double>(FLT_MIN)});
        }
    }
    // 5. One cast per slot.
    const Transform& t = instance->mTransform;
    float centre[3];
    if (HasFlag(kFlagCentreBone))
    {
        centre[0] = mBoneTransformB.mPosition[0] * t.mScale;
        centre[1] = mBoneTransformB.mPosition[1] * t.mScale;
    }
    else
    {
        float c[3] = {0, 0, 0};
        if (!box.IsEmpty())
            box.GetCentre(c);
        centre[0] = c[0];
        centre[1] = c[1];
    }
    // The centre stays at height 0, because the ring height is added to the ray's start alone.
    centre[2] = 0;
    float placedCentre[3];
    Placement::RowTimesMatrix(placedCentre, centre, t.mRotation);
    for (int i = 0; i < 3; ++i)
        placedCentre[i] = placedCentre[i] * t.mScale + t.mPosition[i];
    for (const Direction& direction : directions)
    {
        float d[3];
        Placement::RowTimesMatrix(d, direction.mDir, t.mRotation);
        // The ray starts 100 units out and runs back towards the centre, so it meets the part from
        // outside.
        const float start[3] = {placedCentre[0] + 100.0f * d[0], placedCentre[1] + 100.0f * d[1],
                                placedCentre[2] + 100.0f * d[2] + height};
        const float back[3] = {-d[0], -d[1], -d[2]};
        float hit[3], normal[3];
        int32_t triangle = -1;
        bool mode2 = false;
        if (!PickPartAlongRay(pickList, start, back, hit, normal, &triangle, &mode2, nullptr))
        {
            // One miss throws away the slots made so far, so the part never keeps a partial ring.
            for (RigblockSlot& slot : mSlots)
                delete slot.mpAttachment;
            mSlots.clear();
            break;
        }
        RigblockSlot slot;
        std::copy(direction.mDir, direction.mDir + 3, slot.mEdgeDirection);
        slot.mpAttachment = new cEditorSurfaceAttachment;
        if (slot.mpAttachment->Bind(this, triangle, mode2 ? 1 : 0))
            slot.mpAttachment->Attach(this, slot.mpAttachment->GetTracker(), hit);
        // The hit in the instance's axes, on the ring's plane.
        const float rel[3] = {hit[0] - t.mPosition[0], hit[1] - t.mPosition[1], hit[2] - t.mPosition[2]};
        // Dotting with the rows undoes the rotation that RowTimesMatrix applied, which holds as
        // long as the matrix is a pure rotation.
        for (int i = 0; i < 3; ++i)
            slot.mPoint[i] = rel[0] * t.mRotation.Row(i)[0] + rel[1] * t.mRotation.Row(i)[1] + rel[2] * t.mRotation.Row(i)[2];
        slot.mPoint[2] = 0;
        float middle[3] = {0, 0, 0};
        if (!box.IsEmpty())
            box.GetCentre(middle);
        // Takes small sideways errors out of aligned slots: a hit at (0.8, 0.01) around a centre
        // of (0, 0) becomes (0.8, 0). A hit within 0.5 of zero on both axes stays as it was found.
        if (direction.mbAxisAligned && std::fabs(slot.mPoint[0]) > 0.5f)
            slot.mPoint[1] = HasFlag(kFlagCentreBone) ? mBoneTransformB.mPosition[1] * t.mScale : middle[1];
        else if (direction.mbAxisAligned && std::fabs(slot.mPoint[1]) > 0.5f)
            slot.mPoint[0] = HasFlag(kFlagCentreBone) ? mBoneTransformB.mPosition[0] * t.mScale : middle[0];
        slot.mbFlag = direction.mbAxisAligned ? 1 : 0;
        mSlots.push_back(slot);
    }
    // 6.
    instance->mTransform = saved;
}
