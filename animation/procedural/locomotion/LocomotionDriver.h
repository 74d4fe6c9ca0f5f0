#pragma once
// cLocomotionDriver: the locomotion controller as a creature body's locomotion driver. It reads
// the body's skeleton once (ReadLocomotionSkeleton), sets the controller up when the body has
// made its foot, contact and limb entries, gives every leg group a gait row (the gait set
// "gait<n>" for a group of n feet, else the library's default set for the group) and, every
// frame, evaluates the rows at the body's planar speed, runs the controller's frame and hands
// each foot's position and orientation to the body as its foot entry's target.
//
// Until the body hands over its gait mixer (SetGaitMixer), the driver's own rows hold those
// sets; from then on the body's mixer, whose gaits the body chose by name, drives the groups.
//
// The body asks for movement while it moves or turns: the controller's move request is set
// whenever the step velocity or the turn rate is not zero.

#include "animation/procedural/BodyProcedures.h"
#include "animation/procedural/gait/GaitMixer.h"
#include "animation/procedural/locomotion/LocomotionController.h"

#include <vector>

namespace ProceduralAnim::Gait {
class GaitLibrary;
class cBodyGaitMixer;
}

namespace ProceduralAnim {

class cLocomotionDriver final : public ILocomotionDriver
{
public:
    // The library the rows' gait sets come from (null: every row takes a synthesised set of
    // its own).
    explicit cLocomotionDriver(Gait::GaitLibrary* library) : mLibrary(library) {}

    void ClearRecords(const cCreatureRig& rig) override;
    void ResetState(cCreatureInstance& body) override;
    int32_t AddFoot(int32_t joint, const float position[3], const float rotation[4]) override;
    int32_t AddContactEntry(int32_t joint, const float position[3], const float rotation[4]) override;
    int32_t AddLimbEntry(const DriverLimbEntry& entry) override;
    int32_t RegisterShiftLimb(int32_t limbEntry) override;
    void GroupFeetByStepLength(float value) override { (void)value; }
    void GroupSpineRuns(float value, cCreatureInstance& body) override
    {
        (void)value;
        (void)body;
    }
    void ComputeReach() override {}
    void AddWheels(cCreatureInstance& body) override { (void)body; }
    void FinishLegGroups() override;
    int32_t FootCount() const override { return int32_t(mFeet.size()); }
    DriverFootEntry* Foot(int32_t i) override;
    int32_t ContactCount() const override { return int32_t(mContacts.size()); }
    DriverContactEntry* Contact(int32_t i) override;
    int32_t LimbCount() const override { return int32_t(mLimbs.size()); }
    DriverLimbEntry* Limb(int32_t i) override;
    int32_t RowCount() const override { return int32_t(mRows.size()); }
    DriverRow* Row(int32_t i) override;
    int32_t StepRecordCount() const override { return 0; }
    // The body's own mixer, when it is a body gait mixer, takes over from the driver's.
    void SetGaitMixer(IGaitMixer* mixer) override;
    void ApplyGait(int32_t row, cCreatureInstance& body) override;
    void TrackMotion(const float localVelocity[3], float turnRate) override;
    void UpdateState() override {}
    float SpeedMeasure() const override { return mController.SpeedMeasure(); }
    float GetPhase(int32_t row) const override;
    void AdvanceGait(float speedRatio, const float acceleration[3], float turnAcceleration, float dt) override;

    const cLocomotionController& Controller() const { return mController; }
    // The mixer the rows are evaluated from.
    Gait::GaitMixer& Mixer();

private:
    void BindGaitSets();

    Gait::GaitLibrary* mLibrary = nullptr;
    // The body that owns the driver (it outlives it).
    cCreatureInstance* mCreature = nullptr;
    LocomotionSkeleton mSkeleton;
    LocomotionBody mBody;
    cLocomotionController mController;
    Gait::GaitMixer mMixer;
    Gait::cBodyGaitMixer* mBodyMixer = nullptr;
    std::vector<DriverFootEntry> mFeet;
    std::vector<DriverContactEntry> mContacts;
    std::vector<DriverLimbEntry> mLimbs;
    std::vector<DriverRow> mRows;
    float mVelocity[3] = {0, 0, 0};
    float mTurnRate = 0;
    bool mReady = false;
};

} // namespace ProceduralAnim
