/*
 * Runs the locomotion controller for one creature and copies its foot results back. ClearRecords
 * reads the rig and drops the old state, ResetState takes the creature and its scale, and
 * FinishLegGroups then builds leg groups and gait rows from both. ClearRecords has to come before
 * ResetState, because it replaces the body record that holds the scale. Each frame, AdvanceGait
 * reads the velocity and turn rate last stored by TrackMotion, evaluates the mixer, seeds the
 * joint weights from the creature, steps the controller and writes the foot entries' targets.
 */
#include "animation/procedural/locomotion/LocomotionDriver.h"

#include "animation/procedural/gait/BodyGaitMixer.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ProceduralAnim {

namespace {

constexpr float kTiny = 1e-6f;

template <typename T> T* At(std::vector<T>& entries, int32_t i)
{
    return i >= 0 && size_t(i) < entries.size() ? &entries[size_t(i)] : nullptr;
}

} // namespace

void cLocomotionDriver::ClearRecords(const cCreatureRig& rig)
{
    mSkeleton = ReadLocomotionSkeleton(rig);
    mBody = LocomotionBody();
    // The assignment above wiped this pointer too, so it is set again before the joints are reset.
    // It points at the driver's own member.
    mBody.skeleton = &mSkeleton;
    mBody.ResetJoints();
    mController.ClearRecords();
    mController.ResetState();
    mFeet.clear();
    mContacts.clear();
    mLimbs.clear();
    mRows.clear();
    mMixer.Reset(Gait::GaitMixer::kRows, Gait::GaitMixer::kVariants);
    // A body mixer handed over earlier is forgotten, so SetGaitMixer has to be called again after
    // this.
    mBodyMixer = nullptr;
    mReady = false;
}

void cLocomotionDriver::ResetState(cCreatureInstance& body)
{
    mCreature = &body;
    // A zero, tiny or negative scale becomes 1, since the set-up multiplies every rest position by
    // it.
    mBody.scale = body.scale > kTiny ? body.scale : 1.0f;
}

int32_t cLocomotionDriver::AddFoot(int32_t joint, const float position[3], const float rotation[4])
{
    DriverFootEntry entry;
    entry.joint = joint;
    std::memcpy(entry.restPosition, position, sizeof entry.restPosition);
    std::memcpy(entry.restRotation, rotation, sizeof entry.restRotation);
    // The target starts at the rest pose, so a body that reads it before the first AdvanceGait
    // gets the foot at rest.
    std::memcpy(entry.target, position, sizeof entry.target);
    std::memcpy(entry.targetRotation, rotation, sizeof entry.targetRotation);
    std::memcpy(entry.lockedPosition, position, sizeof entry.lockedPosition);
    mFeet.push_back(entry);
    return int32_t(mFeet.size()) - 1;
}

int32_t cLocomotionDriver::AddContactEntry(int32_t joint, const float position[3], const float rotation[4])
{
    DriverContactEntry entry;
    entry.joint = joint;
    std::memcpy(entry.restPosition, position, sizeof entry.restPosition);
    std::memcpy(entry.restRotation, rotation, sizeof entry.restRotation);
    mContacts.push_back(entry);
    return int32_t(mContacts.size()) - 1;
}

int32_t cLocomotionDriver::AddLimbEntry(const DriverLimbEntry& entry)
{
    mLimbs.push_back(entry);
    return int32_t(mLimbs.size()) - 1;
}

int32_t cLocomotionDriver::RegisterShiftLimb(int32_t limbEntry)
{
    return At(mLimbs, limbEntry) ? limbEntry : -1;
}

// The groups come from the skeleton's flags, not from the entries the body added. A group of 4
// feet gets gait index 4; one of 0 feet, or of 7 and more, gets 7, which BindGaitSets never looks
// up by name.
void cLocomotionDriver::FinishLegGroups()
{
    mController.Initialise(mBody);
    mRows.clear();
    for (const LegGroup& group : mController.legGroups)
    {
        DriverRow row;
        const int32_t feet = group.FootCount();
        row.gaitIndex = feet > 0 && feet < 7 ? feet : 7;
        mRows.push_back(row);
    }
    BindGaitSets();
    mReady = true;
}

void cLocomotionDriver::BindGaitSets()
{
    const int32_t rows = int32_t(mController.legGroups.size());
    mMixer.Reset(Gait::GaitMixer::kRows, Gait::GaitMixer::kVariants);
    for (int32_t r = 0; r < rows && r < Gait::GaitMixer::kRows; ++r)
    {
        const LegGroup& group = mController.legGroups[size_t(r)];
        const Gait::GaitSet* set = nullptr;
        if (mLibrary)
        {
            if (mRows[size_t(r)].gaitIndex >= 0 && mRows[size_t(r)].gaitIndex < 7)
            {
                // "gait0" to "gait6".
                const char name[] = {'g', 'a', 'i', 't', char('0' + mRows[size_t(r)].gaitIndex), '\0'};
                set = mLibrary->GetGaitSet(name);
            }
            if (!set)
                set = mLibrary->GetDefaultGaitSet(group.ForGait());
        }
        // A row without a set is left as Reset made it; the others play variant 0 alone, at full
        // weight.
        if (!set)
            continue;
        mMixer.SetGaitSet(group.index, 0, set);
        mMixer.SetVariantCount(group.index, 1);
        *mMixer.Weight(group.index, 0) = 1;
        *mMixer.PreviousWeight(group.index, 0) = 1;
    }
    mMixer.SetRowCount(rows);
    mMixer.Evaluate(0, 0, false, 0, false);
    mController.ApplyGaits(mMixer);
}

DriverFootEntry* cLocomotionDriver::Foot(int32_t i)
{
    return At(mFeet, i);
}

DriverContactEntry* cLocomotionDriver::Contact(int32_t i)
{
    return At(mContacts, i);
}

DriverLimbEntry* cLocomotionDriver::Limb(int32_t i)
{
    return At(mLimbs, i);
}

DriverRow* cLocomotionDriver::Row(int32_t i)
{
    return At(mRows, i);
}

void cLocomotionDriver::ApplyGait(int32_t row, cCreatureInstance& body)
{
    (void)body;
    // The row is only checked for existence: the mixer's values then go to all the groups, not
    // just to this one.
    if (!mReady || !At(mRows, row))
        return;
    mController.ApplyGaits(Mixer());
}

void cLocomotionDriver::SetGaitMixer(IGaitMixer* mixer)
{
    // The cast gives null for null or for another kind of mixer, and Mixer() then falls back to
    // the driver's own rows.
    mBodyMixer = dynamic_cast<Gait::cBodyGaitMixer*>(mixer);
}

Gait::GaitMixer& cLocomotionDriver::Mixer()
{
    return mBodyMixer ? mBodyMixer->Mixer() : mMixer;
}

void cLocomotionDriver::TrackMotion(const float localVelocity[3], float turnRate)
{
    std::memcpy(mVelocity, localVelocity, sizeof mVelocity);
    mTurnRate = turnRate;
}

float cLocomotionDriver::GetPhase(int32_t row) const
{
    if (row < 0 || size_t(row) >= mController.legGroups.size())
        return 0.0f;
    return mController.legGroups[size_t(row)].GetPhase();
}

void cLocomotionDriver::AdvanceGait(float speedRatio, const float acceleration[3], float turnAcceleration, float dt)
{
    (void)speedRatio;
    if (!mReady)
        return;
    const bool moving = std::fabs(mVelocity[0]) > kTiny || std::fabs(mVelocity[1]) > kTiny ||
                        std::fabs(mVelocity[2]) > kTiny || std::fabs(mTurnRate) > kTiny;
    mBody.moveRequest = moving;
    Gait::GaitMixer& mixer = Mixer();
    const bool gaits = mixer.RowCount() > 0;
    float cycleRatio = 0;
    if (gaits)
    {
        mixer.EvaluateForVelocity(mVelocity, 0);
        mController.ApplyGaits(mixer);
        // Row 0 supplies the cycle ratio for the whole body. If it is not above kTiny, the
        // controller is told to run without gaits.
        if (const Gait::GaitMixerSlot* slot = mixer.Slot(0, 0))
            cycleRatio = slot->steplength;
    }
    // Each frame the feet step with the weight the body leaves to the gaits and otherwise
    // follow what its animations placed; without a body the gaits have all the weight.
    mBody.ResetJoints();
    if (!mCreature)
        for (LocomotionJointState& state : mBody.joints)
            state.proceduralWeight = 1;
    else
        for (size_t j = 0; j < mBody.joints.size() && j < mCreature->joints.size(); ++j)
        {
            const CreatureJoint& joint = mCreature->joints[j];
            mBody.joints[j].sums = joint.sums;
            // The keyframe weight acts as a threshold: BendSpine gives a joint only the part of
            // its weight above it.
            mBody.joints[j].targetThreshold = joint.keyframeWeight;
            mBody.joints[j].proceduralWeight = joint.gaitWeight;
        }
    mController.Frame(mBody, dt, mVelocity, mTurnRate, gaits && cycleRatio > kTiny, cycleRatio, acceleration,
                      turnAcceleration);
    // Feet are matched by joint, not by index, because the controller sorts its own feet by step
    // length and the two lists can differ in order.
    for (const FootState& state : mController.feet)
        for (DriverFootEntry& foot : mFeet)
            if (foot.joint == state.jointIndex)
            {
                std::memcpy(foot.target, state.position, sizeof foot.target);
                std::memcpy(foot.targetRotation, state.orientation, sizeof foot.targetRotation);
            }
}

} // namespace ProceduralAnim
