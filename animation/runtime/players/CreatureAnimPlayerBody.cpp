// The animation player's work on the body: the speed blend of the standing and moving
// animations, the motion and gait pass and the solver and event pass.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>

float cCreatureAnimPlayer::SpeedBlendShare(float b)
{
    const float s = std::sin(std::pow(std::clamp(b, 0.0f, 1.0f), 0.7f) * 1.5707964f);
    return s < 0.001f ? 0.0f : s;
}

void cCreatureAnimPlayer::SetSpeedBlendWeights()
{
    ProceduralAnim::ILocomotionDriver* driver = mInstance ? mInstance->driver.get() : nullptr;
    if (!driver || driver->RowCount() <= 0)
        return;
    AnimSlot* move = ResolveHandle(mMoveHandle);
    AnimSlot* idle = ResolveHandle(mIdleHandle);
    if (move)
        move->mSpeedBlendWeight = 0;
    if (idle)
        idle->mSpeedBlendWeight = 1;
    if (mIdleHandle == mMoveHandle || !move || !idle || !idle->Started() || move == idle)
        return;
    const cCreatureRig* rig = mInstance->GetRig();
    const float reference = rig ? rig->referenceSpeed : 0.0f;
    // A reference speed of (nearly) zero gives no share rather than a division by it.
    const float b = reference > 1e-6f ? driver->SpeedMeasure() / reference : 0.0f;
    const float s = SpeedBlendShare(b);
    idle->mSpeedBlendWeight = 1 - s;
    move->mSpeedBlendWeight = s;
    if (move->mAnimInstance)
        move->mAnimInstance->time = double(driver->GetPhase(0)) * move->mAnimInstance->duration;
    move->mBlendInTime = idle->mBlendInTime;
    move->mBlendOutTime = idle->mBlendOutTime;
    move->mStateTimer = idle->mStateTimer;
}

void cCreatureAnimPlayer::UpdateMotion(float dt, bool keyframesOff)
{
    if (!mInstance)
        return;
    cCreatureInstance& body = *mInstance;
    body.UpdateTracking(dt);
    if (keyframesOff)
        return;
    body.UpdateMotionMeasure(dt);
    if (mKeyframesVisible)
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t p = 0; p < kAnimSlotCount; ++p)
            {
                if (mLayers[p] < 0)
                    continue;
                AnimSlot& slot = mSlots[mLayers[p]];
                const bool layered = slot.mPlayMode == kSlotLayered;
                if (!slot.Started() || !slot.mAnimInstance || layered != (pass == 1))
                    continue;
                ApplyAnimationToJoints(body, *slot.mAnimInstance, slot.mAppliedWeight, mStillness,
                                       layered ? slot.mLayerParam : 0.0f);
            }
    if (body.mGaitEnabled && mTotalWeight > 1e-6f)
    {
        // A gait mixer without rows gets them, and its gaits with the creature's suffix.
        if (body.gaitMixer && body.gaitMixer->CreatedRows() == 0)
        {
            body.gaitMixer->Reset(cCreatureInstance::kGaitRows, ProceduralAnim::kGaitVariants);
            body.LoadAllGaitRows(body.GaitSuffix(), 0);
        }
        if (body.gaitMixer && body.driver && body.driver->StepRecordCount() > 0)
            body.gaitMixer->EvaluateForVelocity(body.planarVelocity, body.turnRate);
        body.DistributeGaitWeight(mTotalWeight);
        body.UpdateLocomotion(dt);
        body.ApplyGaitTargets();
        body.ApplyGaitContacts();
        if (mKeyframesVisible)
        {
            body.LockFeet();
            body.ApplyBodyCurves(dt);
            body.ApplyLimbLean(dt);
        }
        if (body.hasGround)
            body.PlantFeet();
        body.UpdateGaitRows(mTotalWeight);
    }
    if (mKeyframesVisible)
        body.UpdateHitSprings(dt, mTotalWeight);
}

void cCreatureAnimPlayer::UpdateBody(void* effectsWorld, float dt, float damping, bool keyframesOff, bool blocks,
                                     uint32_t levelMask, float distance, int32_t displayFlag)
{
    if (!mInstance)
        return;
    cCreatureInstance& body = *mInstance;
    ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices();
    if (!keyframesOff)
    {
        // Only what this frame's solve places is taken into the joints.
        for (CreatureJoint& joint : body.joints)
            joint.solver.poseValid = 0;
        if (mKeyframesVisible && services)
        {
            services->SolveBody(body);
            services->UpdateJiggle(body, dt);
        }
        const float w = std::clamp(mTotalBlockWeight, 0.0f, 1.0f);
        body.BlendSolverPose(1 - w, w, true);
        if (blocks && mTotalBlockWeight > 0)
            for (int32_t p = 0; p < kAnimSlotCount; ++p)
            {
                if (mLayers[p] < 0)
                    continue;
                AnimSlot& slot = mSlots[mLayers[p]];
                if (!slot.Started() || !slot.mAnimInstance || !slot.mBlock || !(slot.mAppliedBlockWeight > 0))
                    continue;
                const float r = slot.mAppliedBlockWeight / mTotalBlockWeight;
                slot.mBlock->SolverStep(slot.mBlock->WeightScale() * slot.mPhase, body, 1, 1 - r, r);
            }
        if (body.mGaitEnabled)
            body.BeginGaitFrame();
        body.UpdateJointVelocities(dt);
        if (body.mGaitEnabled && (levelMask & 0x80u) && (mKeyframesVisible || body.epicGaits) && services)
            services->DetectFootSteps(effectsWorld, body);
        body.TakeSolverPose(dt, damping, true);
        if (body.groundFeet)
            body.LiftBelowGround();
        PurgeAttachments(body, displayFlag);
        body.MergeContacts();
    }
    if ((mPrimary < 0 || mPrimary >= kAnimSlotCount) && !QueueEmpty())
        mPrimary = PopQueue();
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        if (mLayers[p] < 0)
            continue;
        AnimSlot& slot = mSlots[mLayers[p]];
        if (slot.Started() && slot.mAnimInstance && services)
            services->RunPlayerEvents(effectsWorld, body, *slot.mAnimInstance, levelMask, distance);
    }
}
