#pragma once
// What a creature body uses of procedural creature animation: its gait mixer (rows of up to
// four gait variants with their weights and a blend counter), its locomotion (foot, contact
// and limb entries, the gait rows of the legs), the follow solver of attachment entries and the
// ray test against an oriented box. The body reads the state back through the plain records
// below; procedural animation owns how they move.

#include <cstdint>
#include <memory>

class cCreatureInstance;
class cCreatureRig;

namespace ProceduralAnim {

namespace Gait {
class GaitSet;
}

constexpr int32_t kGaitVariants = 4;

// One row of a body's gait mixer as the body sets it: the gait set of each variant, the
// variants' weights (and those the blend starts from), the speeds they were chosen at, how
// many are loaded, the blend countdown and the row's phase.
struct GaitRow
{
    const Gait::GaitSet* variants[kGaitVariants] = {};
    float weights[kGaitVariants] = {};
    float previousWeights[kGaitVariants] = {};
    float variantSpeeds[kGaitVariants] = {};
    int32_t loadedCount = 0;
    int32_t blendCounter = 0;
    float phase = 0;
};

// A body's gait mixer (gait/GaitMixer.h behind it): rows of gait sets by variant, named sets
// from the gait library, and the mixer's evaluation at the body's planar motion.
class IGaitMixer
{
public:
    virtual ~IGaitMixer() = default;
    // Clears the rows and variants (at most 6 rows of 4 variants).
    virtual void Reset(int32_t rows, int32_t variants) = 0;
    // Rows made by Reset (0 before it).
    virtual int32_t CreatedRows() const = 0;
    // Rows in use: raised by the body as gaits are assigned.
    virtual int32_t& UsedRows() = 0;
    virtual GaitRow* Row(int32_t row) = 0;
    // The gait set of the name for a row and variant (registered copies included), or null.
    virtual const Gait::GaitSet* GetGaitSet(const char* name, uint32_t rowKey, int32_t variant) = 0;
    // Registers a copy of the set under the (lower-cased FNV-1) hash and name; the copy, which
    // the mixer's library owns.
    virtual const Gait::GaitSet* RegisterGaitSet(uint32_t hash, const char* name, const Gait::GaitSet& source) = 0;
    // False when the row or variant cannot take the set.
    virtual bool SetGaitSet(int32_t row, int32_t variant, const Gait::GaitSet* set) = 0;
    // Evaluates the rows at the creature's planar motion, passed on every frame.
    virtual void EvaluateForVelocity(const float velocity[2], float turnRate) = 0;
    // The mixer's current gait speed.
    virtual float Speed() const = 0;
    // Advances a row's phase with the total weight.
    virtual void AdvanceRowPhase(int32_t row, float totalWeight) = 0;
    // The step length the row's first gait gives at a standstill (0 without a gait).
    virtual float StandingStepLength(int32_t row) const
    {
        (void)row;
        return 0;
    }
};

// A foot entry of the locomotion: its joint, rest pose, the target the gait gives it, the
// position the foot is locked at and the contact it reports.
struct DriverFootEntry
{
    int32_t joint = -1;
    float restPosition[3] = {0, 0, 0};
    float restRotation[4] = {0, 0, 0, 1};
    float target[3] = {0, 0, 0};
    float targetRotation[4] = {0, 0, 0, 1};
    float lockedPosition[3] = {0, 0, 0};
    uint32_t contactId = 0;
    int32_t contactKind = 0;
    float contactAmount = 0;
    float contactWeight = 0;
    float value = 0; // the value the body passes through to every foot
};

struct DriverContactEntry
{
    int32_t joint = -1;
    float restPosition[3] = {0, 0, 0};
    float restRotation[4] = {0, 0, 0, 1};
    uint32_t contactId = 0;
    int32_t contactKind = 0;
    float amount = 0;
    float secondAmount = 0;
    float weight = 0;
};

struct DriverLimbEntry
{
    int32_t spineEntry = -1;
    int32_t joint = -1;
    float restPosition[3] = {0, 0, 0};
    float restRotation[4] = {0, 0, 0, 1};
    float words[4] = {1, 0, 0, 1};
    int32_t block = -1;
    float decay = 0;
    int32_t row = -1; // the driver row the limb steps with; -1 for none
    // A limb the driver places itself: the body adds this offset instead of its own lean.
    bool hasTarget = false;
    float target[3] = {0, 0, 0};
};

// What a row gives the limb lean's step terms: the height the row's feet lift by, its step
// speed and the driver's ratio term, which scales the step lean's offset.
struct StepLeanTerms
{
    float stepHeight = 0;
    float stepSpeed = 0;
    float ratio = 0;
};

// One gait row of the driver (a leg group).
struct DriverRow
{
    int32_t gaitIndex = 0; // 0 to 6 name "gait<n>"; 7 uses "default"
    uint32_t key = 0;
    int32_t firstJoint = -1;
    int32_t lastJoint = -1;
    int32_t joint = -1;
};

// A body's locomotion: the locomotion controller (locomotion/LocomotionDriver.h) as its body
// sees it. The body's block driver of older code maps onto it as follows: Init and ReadRig are
// ClearRecords and ResetState, the foot entries AddFoot, PrepareEntries and LinkEntries are
// ComputeReach and AddWheels, FinishSetup is FinishLegGroups (with ComputeStepRatios and
// SetGroupFootCounts); SettleFeet and SettleFootless are GroupFeetByStepLength and
// GroupSpineRuns (the settle value is the ratio 2.0); BindRow is ApplyGait (LegGroup::ApplyGait
// with SetJointBuffer and UpdateCoherence); SetStep, UpdateRowsAndContacts and Advance are the
// frame, TrackMotion, UpdateState and AdvanceGait; RowPhase is GetPhase (LegGroup::GetPhase)
// and DriverSpeed SpeedMeasure; the lean terms read the group's and feet's fields.
class ILocomotionDriver
{
public:
    virtual ~ILocomotionDriver() = default;
    virtual void ClearRecords(const cCreatureRig& rig) = 0;
    virtual void ResetState(cCreatureInstance& body) = 0;
    // Adds a foot entry (initialised) or a contact entry for a joint; its index.
    virtual int32_t AddFoot(int32_t joint, const float position[3], const float rotation[4]) = 0;
    virtual int32_t AddContactEntry(int32_t joint, const float position[3], const float rotation[4]) = 0;
    virtual int32_t AddLimbEntry(const DriverLimbEntry& entry) = 0;
    // Registers a limb entry as a shifting limb; the index of its driver record.
    virtual int32_t RegisterShiftLimb(int32_t limbEntry) = 0;
    virtual void GroupFeetByStepLength(float value) = 0;
    virtual void GroupSpineRuns(float value, cCreatureInstance& body) = 0;
    virtual void ComputeReach() = 0;
    virtual void AddWheels(cCreatureInstance& body) = 0;
    virtual void FinishLegGroups() = 0;
    virtual int32_t FootCount() const = 0;
    virtual DriverFootEntry* Foot(int32_t i) = 0;
    virtual int32_t ContactCount() const = 0;
    virtual DriverContactEntry* Contact(int32_t i) = 0;
    virtual int32_t LimbCount() const = 0;
    virtual DriverLimbEntry* Limb(int32_t i) = 0;
    virtual int32_t RowCount() const = 0;
    virtual DriverRow* Row(int32_t i) = 0;
    virtual int32_t StepRecordCount() const = 0;
    virtual void SetGaitMixer(IGaitMixer* mixer) = 0;
    virtual void ApplyGait(int32_t row, cCreatureInstance& body) = 0;
    // The per-frame steps: step velocity and turn, rows and contacts.
    virtual void TrackMotion(const float localVelocity[3], float turnRate) = 0;
    virtual void UpdateState() = 0;
    // The driver's current speed: the larger of its step speed and its turn rate times the
    // turn factor.
    virtual float SpeedMeasure() const { return 0.0f; }
    // A row's phase in its step cycle (0 to 1).
    virtual float GetPhase(int32_t row) const
    {
        (void)row;
        return 0.0f;
    }
    // The speed ratio (gait speed / stride), accelerations, then the advance by dt.
    virtual void AdvanceGait(float speedRatio, const float acceleration[3], float turnAcceleration, float dt) = 0;
    // The lean record of a row sampled at a phase (0 to 100): its joint and the position and
    // rotation its curves give; false when the row has no lean record or no curves.
    virtual bool SampleRowLean(int32_t row, float phase, int32_t& outJoint, float outPosition[3], float outRotation[4])
    {
        (void)row;
        (void)phase;
        (void)outJoint;
        (void)outPosition;
        (void)outRotation;
        return false;
    }
    // The step-lean terms of a row; false when the row has none.
    virtual bool GetLeanTerms(int32_t row, StepLeanTerms& out) const
    {
        (void)row;
        (void)out;
        return false;
    }
};

// The follow solver's answer for one target.
struct FollowSolveRequest
{
    uint32_t flags = 0;
    int32_t mode = 0;
    float value = 0;
    const cCreatureInstance* body = nullptr;
    const cCreatureInstance* target = nullptr;
    int32_t targetBlock = -1;
    bool wantRotation = false;
    float scale = 1;
};
struct FollowSolveResult
{
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale = 1;
};

} // namespace ProceduralAnim
