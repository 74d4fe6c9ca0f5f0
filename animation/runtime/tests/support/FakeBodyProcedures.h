/*
 * Stands in for the gait mixer and the locomotion driver with plain vectors and maps. Setup calls
 * append entries and return their indices, the runtime then reads and changes those entries
 * through pointers, and tests inspect the same storage. Nothing is simulated: speeds, phases and
 * leans come from fields the test fills, and motion inputs are just stored. Pointers to rows,
 * feet, contacts and limbs point into vectors, so they must be fetched again after a call that
 * adds to or resets that vector.
 */
#pragma once
// Stand-ins for what a creature body uses of procedural animation: a gait mixer with real rows
// (variants, weights, previous weights, blend counter, speeds) over a shared table of named
// gaits, and a locomotion driver with real foot, contact and limb entries and gait rows. Tests read
// the state back rather than counting calls.

#include "animation/procedural/BodyProcedures.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Gait sets are opaque to the runtime: the fake hands out the addresses of its own named
// tokens as sets, and copies are new tokens.
class FakeGaitMixer final : public ProceduralAnim::IGaitMixer
{
public:
    using Set = ProceduralAnim::Gait::GaitSet;
    // The gait table is borrowed and must outlive the mixer. Its element addresses serve as set
    // identities, which works because std::map does not move its elements when others are added.
    explicit FakeGaitMixer(const std::map<std::string, int>* gaits) : mGaits(gaits) {}

    void Reset(int32_t rows, int32_t variants) override
    {
        // Every row goes back to its default state, phase included. mUsedRows is left alone, since
        // callers set it through the reference from UsedRows. The variant count must fit the
        // variants array of GaitRow, because SetGaitSet checks only against this number.
        mRows.assign(size_t(rows), ProceduralAnim::GaitRow());
        mVariants = variants;
    }
    int32_t CreatedRows() const override { return int32_t(mRows.size()); }
    int32_t& UsedRows() override { return mUsedRows; }
    ProceduralAnim::GaitRow* Row(int32_t row) override
    {
        // Out-of-range rows, negative ones included, give null. The sign is tested before the
        // cast, which would turn -1 into a huge index.
        return row >= 0 && size_t(row) < mRows.size() ? &mRows[size_t(row)] : nullptr;
    }
    const Set* GetGaitSet(const char* name, uint32_t, int32_t) override
    {
        // Logged before the lookup, so names that are not found show up too.
        mLookedUp.push_back(name);
        // A registered copy hides a table gait of the same name: once "walk" is registered,
        // looking it up gives the copy and not the table's token. Named still reaches the table's
        // one.
        if (const Set* registered = Registered(name))
            return registered;
        const auto found = mGaits->find(name);
        // The int behind the cast is only an identity. The result may be compared and passed
        // around but never dereferenced as a real gait set.
        return found == mGaits->end() ? nullptr : reinterpret_cast<const Set*>(&found->second);
    }
    const Set* RegisterGaitSet(uint32_t hash, const char* name, const Set& source) override
    {
        mRegisteredHashes.push_back(hash);
        mCopiedFrom[name] = &source;
        // The new token has its own address, so a copy never compares equal to its source.
        // Registering a name again frees the earlier token, and pointers to that one must no
        // longer be used.
        mRegistered[name] = std::make_unique<int>(0);
        return Registered(name);
    }
    bool SetGaitSet(int32_t row, int32_t variant, const Set* gait) override
    {
        if (row < 0 || size_t(row) >= mRows.size() || variant < 0 || variant >= mVariants)
            return false;
        mRows[size_t(row)].variants[variant] = gait;
        return true;
    }
    void EvaluateForVelocity(const float velocity[2], float turnRate) override
    {
        // Only stores the input. Speed does not follow from it: it returns mSpeed, which the test
        // sets.
        mVelocity[0] = velocity[0];
        mVelocity[1] = velocity[1];
        mTurnRate = turnRate;
    }
    float Speed() const override { return mSpeed; }
    void AdvanceRowPhase(int32_t row, float totalWeight) override
    {
        if (ProceduralAnim::GaitRow* r = Row(row))
            r->phase += 0.1f * totalWeight;
    }
    const Set* Registered(const std::string& name) const
    {
        const auto found = mRegistered.find(name);
        return found == mRegistered.end() ? nullptr : reinterpret_cast<const Set*>(found->second.get());
    }
    // The set of a named token.
    const Set* Named(const std::string& name) const
    {
        const auto found = mGaits->find(name);
        return found == mGaits->end() ? nullptr : reinterpret_cast<const Set*>(&found->second);
    }

    std::vector<std::string> mLookedUp;
    std::vector<uint32_t> mRegisteredHashes;
    std::map<std::string, std::unique_ptr<int>> mRegistered;
    std::map<std::string, const Set*> mCopiedFrom;
    float mVelocity[2] = {0, 0};
    float mTurnRate = 0;
    float mSpeed = 0;

private:
    const std::map<std::string, int>* mGaits;
    std::vector<ProceduralAnim::GaitRow> mRows;
    int32_t mVariants = 0;
    int32_t mUsedRows = 0;
};

class FakeLocomotionDriver final : public ProceduralAnim::ILocomotionDriver
{
public:
    explicit FakeLocomotionDriver(std::vector<ProceduralAnim::DriverRow> rows) : mRows(std::move(rows)) {}

    // The speed and the row phase tests set.
    float SpeedMeasure() const override { return mSpeed; }
    // The row is ignored, so all rows report the same phase.
    float GetPhase(int32_t) const override { return mPhase; }
    float mSpeed = 0;
    float mPhase = 0;

    // Remembers the rig but removes no entries: feet, contacts and limbs from an earlier setup
    // stay in their vectors.
    void ClearRecords(const cCreatureRig& rig) override { mRig = &rig; }
    void ResetState(cCreatureInstance&) override { mReadRig = true; }
    int32_t AddFoot(int32_t joint, const float position[3], const float rotation[4]) override
    {
        ProceduralAnim::DriverFootEntry foot;
        foot.joint = joint;
        // The target and the locked position start at the rest position, so a foot that nobody
        // moves stays at rest.
        for (int k = 0; k < 3; ++k)
            foot.restPosition[k] = foot.target[k] = foot.lockedPosition[k] = position[k];
        for (int k = 0; k < 4; ++k)
            foot.restRotation[k] = foot.targetRotation[k] = rotation[k];
        mFeet.push_back(foot);
        // The index of the entry just added, so the first foot is 0. Contacts and limbs are
        // numbered the same way, each in its own vector.
        return int32_t(mFeet.size()) - 1;
    }
    int32_t AddContactEntry(int32_t joint, const float position[3], const float rotation[4]) override
    {
        ProceduralAnim::DriverContactEntry contact;
        contact.joint = joint;
        for (int k = 0; k < 3; ++k)
            contact.restPosition[k] = position[k];
        for (int k = 0; k < 4; ++k)
            contact.restRotation[k] = rotation[k];
        mContacts.push_back(contact);
        return int32_t(mContacts.size()) - 1;
    }
    int32_t AddLimbEntry(const ProceduralAnim::DriverLimbEntry& entry) override
    {
        mLimbs.push_back(entry);
        return int32_t(mLimbs.size()) - 1;
    }
    int32_t RegisterShiftLimb(int32_t limbEntry) override
    {
        mShiftLimbs.push_back(limbEntry);
        // Returns the limb's own index, not its place in mShiftLimbs: registering limb 3 first
        // returns 3 although it sits at position 0.
        return limbEntry;
    }
    // Shares mSettled with GroupSpineRuns; mSettledWithFeet tells which of the two ran last.
    void GroupFeetByStepLength(float value) override { mSettled = value; mSettledWithFeet = true; }
    void GroupSpineRuns(float value, cCreatureInstance&) override { mSettled = value; mSettledWithFeet = false; }
    // This and the next two setup calls log a word each, so a test can check that they ran and in
    // which order.
    void ComputeReach() override { mSetupSteps.push_back("prepare"); }
    void AddWheels(cCreatureInstance&) override { mSetupSteps.push_back("link"); }
    void FinishLegGroups() override { mSetupSteps.push_back("finish"); }
    int32_t FootCount() const override { return int32_t(mFeet.size()); }
    // An index out of range throws here, as it does for Contact and Row, whereas Limb returns null
    // for one.
    ProceduralAnim::DriverFootEntry* Foot(int32_t i) override { return &mFeet.at(size_t(i)); }
    int32_t ContactCount() const override { return int32_t(mContacts.size()); }
    ProceduralAnim::DriverContactEntry* Contact(int32_t i) override { return &mContacts.at(size_t(i)); }
    int32_t LimbCount() const override { return int32_t(mLimbs.size()); }
    ProceduralAnim::DriverLimbEntry* Limb(int32_t i) override
    {
        return i >= 0 && size_t(i) < mLimbs.size() ? &mLimbs[size_t(i)] : nullptr;
    }
    int32_t RowCount() const override { return int32_t(mRows.size()); }
    ProceduralAnim::DriverRow* Row(int32_t i) override { return &mRows.at(size_t(i)); }
    int32_t StepRecordCount() const override { return mStepRecords; }
    void SetGaitMixer(ProceduralAnim::IGaitMixer* state) override { mGaitState = state; }
    // Records the request only. The row in mRows is not changed, and the index is not checked.
    void ApplyGait(int32_t row, cCreatureInstance&) override { mBoundRows.push_back(row); }
    void TrackMotion(const float localVelocity[3], float turnRate) override
    {
        for (int k = 0; k < 3; ++k)
            mStepVelocity[k] = localVelocity[k];
        mStepTurn = turnRate;
    }
    void UpdateState() override { ++mRowUpdates; }
    void AdvanceGait(float speedRatio, const float[3], float, float dt) override
    {
        // The ratio is that of the latest call, while the time adds up: two calls with dt 0.25
        // leave mAdvanced at 0.5.
        mSpeedRatio = speedRatio;
        mAdvanced += dt;
    }

    // Row leans: a joint and a position and rotation per row, the position scaled by the phase
    // the row is sampled at (the phases asked for are kept).
    struct RowLean
    {
        int32_t joint = -1;
        float position[3] = {0, 0, 0};
        float rotation[4] = {0, 0, 0, 1};
    };
    bool SampleRowLean(int32_t row, float phase, int32_t& outJoint, float outPosition[3], float outRotation[4]) override
    {
        const auto found = mRowLeans.find(row);
        // A row without a lean returns before anything is logged or written, so the outputs keep
        // the caller's values.
        if (found == mRowLeans.end())
            return false;
        mSampledPhases.push_back(phase);
        outJoint = found->second.joint;
        for (int k = 0; k < 3; ++k)
            outPosition[k] = found->second.position[k] * phase / 100.0f;
        for (int k = 0; k < 4; ++k)
            outRotation[k] = found->second.rotation[k];
        return true;
    }
    std::map<int32_t, RowLean> mRowLeans;
    bool GetLeanTerms(int32_t row, ProceduralAnim::StepLeanTerms& out) const override
    {
        const auto found = mLeanTerms.find(row);
        if (found == mLeanTerms.end())
            return false;
        out = found->second;
        return true;
    }
    std::map<int32_t, ProceduralAnim::StepLeanTerms> mLeanTerms;
    std::vector<float> mSampledPhases;

    const cCreatureRig* mRig = nullptr;
    bool mReadRig = false;
    std::vector<ProceduralAnim::DriverFootEntry> mFeet;
    std::vector<ProceduralAnim::DriverContactEntry> mContacts;
    std::vector<ProceduralAnim::DriverLimbEntry> mLimbs;
    std::vector<int32_t> mShiftLimbs;
    std::vector<ProceduralAnim::DriverRow> mRows;
    std::vector<int32_t> mBoundRows;
    std::vector<std::string> mSetupSteps;
    // Stays at -1 until one of the grouping calls stores its value.
    float mSettled = -1;
    bool mSettledWithFeet = false;
    int32_t mStepRecords = 0;
    ProceduralAnim::IGaitMixer* mGaitState = nullptr;
    float mStepVelocity[3] = {0, 0, 0};
    float mStepTurn = 0;
    int mRowUpdates = 0;
    float mSpeedRatio = 0;
    float mAdvanced = 0;
};
