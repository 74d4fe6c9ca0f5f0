#pragma once
// A scripted stand-in for procedural creature animation: parameter lists per capability id
// (looked up through the same selector rule as the real registry), a capability name table and
// an implication table, installed while it lives; its definitions load unless told otherwise,
// and it counts the block library's work and the instance stops.

#include "animation/procedural/ProceduralAnimServices.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/tests/support/FakeBodyProcedures.h"

#include <cmath>
#include <string>
#include <tuple>

#include <cstring>
#include <map>
#include <vector>

// A block of the fake library: records what the player asks of it.
struct FakeAnimBlock final : public ProceduralAnim::IAnimBlock
{
    float WeightScale() const override { return weightScale; }
    void Apply(float drive, cCreatureInstance&, cAnimInstance&, float weight, int32_t, int32_t, bool first) override
    {
        ++applies;
        lastDrive = drive;
        lastWeight = weight;
        lastFirst = first;
    }
    void SolverStep(float drive, cCreatureInstance&, int32_t, float solverWeight, float blockWeight) override
    {
        ++solverSteps;
        lastDrive = drive;
        lastSolverWeight = solverWeight;
        lastBlockWeight = blockWeight;
    }
    float weightScale = 1;
    uint32_t useStamp = 0;
    int32_t applies = 0;
    int32_t solverSteps = 0;
    float lastDrive = 0;
    float lastWeight = 0;
    bool lastFirst = false;
    float lastSolverWeight = 0;
    float lastBlockWeight = 0;
};

class FakeProceduralAnim final : public ProceduralAnim::IProceduralAnimServices
{
public:
    FakeProceduralAnim() { ProceduralAnim::SetProceduralAnimServices(this); }
    ~FakeProceduralAnim() override { ProceduralAnim::SetProceduralAnimServices(nullptr); }

    void SetParameters(uint32_t capability, std::vector<ProceduralAnim::CapabilityParameter> parameters)
    {
        mParameters[capability] = std::move(parameters);
    }

    std::span<const ProceduralAnim::CapabilityParameter> FindDeformSpec(const BlockSelector& selector) override
    {
        ++mLookups;
        const auto found = mParameters.find(SelectorCapability(selector));
        if (found == mParameters.end())
            return {};
        return found->second;
    }

    // Names the capability in the name table (under the lower-cased hash of its name).
    void AddCapabilityName(const char* name, uint32_t id) { mNames[Zo::StdC::FNV1HashString8NoCase(name)] = id; }
    // The name table of the rig tests: the eleven codes with flag bits, each named by its text.
    void AddStandardCapabilityNames()
    {
        for (const char* code : {"root", "limb", "foot", "spin", "psft", "mout", "grsp", "nstr", "weel", "rt00", "rigd"})
            AddCapabilityName(code, AnimFourCC4(code));
    }
    void AddImplication(uint32_t id, std::vector<uint32_t> implied) { mImplied[id] = std::move(implied); }

    uint32_t FindCapabilityCode(const char* name) override
    {
        const auto found = mNames.find(Zo::StdC::FNV1HashString8NoCase(name));
        return found == mNames.end() ? 0 : found->second;
    }
    std::span<const uint32_t> ImpliedCapabilities(uint32_t id) override
    {
        const auto found = mImplied.find(id);
        if (found == mImplied.end())
            return {};
        return found->second;
    }

    static uint32_t AnimFourCC4(const char* text)
    {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
               uint32_t(uint8_t(text[3])) << 24;
    }

    bool LoadPartCapabilities() override { return mDefinitionsLoad; }
    // Bytes that start with "gait" read as a gait set: an opaque token the runtime only hands
    // back, which WriteGaitImage writes as a 12-byte GAIT header of version 12.
    std::shared_ptr<const ProceduralAnim::Gait::GaitSet> ReadGaitSet(std::span<const uint8_t> bytes) override
    {
        if (bytes.size() < 4 || std::memcmp(bytes.data(), "gait", 4) != 0)
            return nullptr;
        return std::shared_ptr<const ProceduralAnim::Gait::GaitSet>(
            std::shared_ptr<const void>(), reinterpret_cast<const ProceduralAnim::Gait::GaitSet*>(&mGaitToken));
    }
    std::vector<uint8_t> WriteGaitImage(const ProceduralAnim::Gait::GaitSet& set) override
    {
        if (reinterpret_cast<const void*>(&set) != &mGaitToken)
            return {};
        return {'G', 'A', 'I', 'T', 12, 0, 0, 0, 12, 0, 0, 0};
    }
    const int mGaitToken = 0;
    void BakeSlice(float seconds) override { mWorkedSeconds += seconds; }
    void ReloadGaits() override { ++mGaitReloads; }
    int32_t mGaitReloads = 0;
    void StopPlayerEventInstances(const cAnimInstance&) override { ++mInstanceStops; }
    // Registered rigs; the block library's references per rig tests set.
    void RegisterSkeleton(const cCreatureRig* rig) override { mRegisteredRigs.push_back(rig); }
    int32_t CountSkeletonRefs(const cCreatureRig* rig) override
    {
        const auto found = mSkeletonRefs.find(rig);
        return found == mSkeletonRefs.end() ? 0 : found->second;
    }
    std::vector<const cCreatureRig*> mRegisteredRigs;
    std::map<const cCreatureRig*, int32_t> mSkeletonRefs;

    // Bodies get a gait mixer over mGaits and a driver with copies of mDriverRows (both kept
    // only while bodyProcedures is set; the last ones made are remembered).
    std::unique_ptr<ProceduralAnim::IGaitMixer> CreateGaitMixer() override
    {
        if (!mBodyProcedures)
            return nullptr;
        auto state = std::make_unique<FakeGaitMixer>(&mGaits);
        mLastGaitMixer = state.get();
        return state;
    }
    std::unique_ptr<ProceduralAnim::ILocomotionDriver> CreateLocomotionDriver() override
    {
        if (!mBodyProcedures)
            return nullptr;
        auto driver = std::make_unique<FakeLocomotionDriver>(mDriverRows);
        mLastDriver = driver.get();
        return driver;
    }
    float FootSettleValue() override { return 0.25f; }
    // The block library keeps one block per (rig, animation, flags), stamped at each use.
    using BlockKey = std::tuple<const cCreatureRig*, const cAnimation*, uint32_t>;
    void RequestBake(const cCreatureRig* rig, cAnimation* animation, uint32_t flags, int32_t) override
    {
        std::shared_ptr<FakeAnimBlock>& block = mBlocks[BlockKey(rig, animation, flags)];
        if (!block)
            block = std::make_shared<FakeAnimBlock>();
        block->useStamp = ++mBlockStamp;
    }
    std::shared_ptr<ProceduralAnim::IAnimBlock> FindBakedAnim(const cCreatureRig* rig, const cAnimation* animation,
                                                          uint32_t flags) override
    {
        auto found = mBlocks.find(BlockKey(rig, animation, flags));
        if (found == mBlocks.end())
            return nullptr;
        found->second->useStamp = ++mBlockStamp;
        return found->second;
    }
    std::map<BlockKey, std::shared_ptr<FakeAnimBlock>> mBlocks;
    uint32_t mBlockStamp = 0;

    // The body drive steps are recorded in order ("solver", "simulate", "contacts", "events").
    void SolveBody(cCreatureInstance&) override { mBodySteps.push_back("solver"); }
    void UpdateJiggle(cCreatureInstance&, float) override { mBodySteps.push_back("simulate"); }
    void DetectFootSteps(void*, cCreatureInstance&) override { mBodySteps.push_back("contacts"); }
    void RunPlayerEvents(void*, cCreatureInstance&, cAnimInstance&, uint32_t, float) override
    {
        mBodySteps.push_back("events");
    }
    // The follow solver answers the target body's position (and its orientation when asked)
    // shifted by mFollowShift; it fails while mFollowFails is set.
    bool PlaceEventTarget(const ProceduralAnim::FollowSolveRequest& request, float scratch[8],
                     ProceduralAnim::FollowSolveResult& out) override;
    // A slab test of the ray against the box (local frame from the rotation's columns).
    bool RayOrientedBoxTest(const float origin[3], const float direction[3], const float centre[3],
                            const float rotation[9], const float extents[3], float& outDistance,
                            float outNormal[3]) override
    {
        float tNear = -1e30f, tFar = 1e30f;
        int nearAxis = 0;
        float nearSign = 1;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float u[3] = {rotation[axis], rotation[3 + axis], rotation[6 + axis]};
            const float o = (origin[0] - centre[0]) * u[0] + (origin[1] - centre[1]) * u[1] + (origin[2] - centre[2]) * u[2];
            const float d = direction[0] * u[0] + direction[1] * u[1] + direction[2] * u[2];
            if (std::fabs(d) < 1e-12f)
            {
                if (std::fabs(o) > extents[axis])
                    return false;
                continue;
            }
            float t0 = (-extents[axis] - o) / d, t1 = (extents[axis] - o) / d;
            float sign = -1;
            if (t0 > t1)
            {
                std::swap(t0, t1);
                sign = 1;
            }
            if (t0 > tNear)
            {
                tNear = t0;
                nearAxis = axis;
                nearSign = sign;
            }
            tFar = std::min(tFar, t1);
            if (tNear > tFar)
                return false;
        }
        outDistance = tNear;
        for (int k = 0; k < 3; ++k)
            outNormal[k] = rotation[3 * k + nearAxis] * nearSign;
        return true;
    }

    bool mBodyProcedures = false;
    std::vector<std::string> mBodySteps;
    // Named gait sets (tokens: the runtime never reads a set).
    std::map<std::string, int> mGaits;
    std::vector<ProceduralAnim::DriverRow> mDriverRows;
    FakeGaitMixer* mLastGaitMixer = nullptr;
    FakeLocomotionDriver* mLastDriver = nullptr;
    float mFollowShift[3] = {0, 0, 0};
    bool mFollowFails = false;
    int mFollowSolves = 0;

    int mLookups = 0;
    bool mDefinitionsLoad = true;
    float mWorkedSeconds = 0.0f;
    int mInstanceStops = 0;

private:
    std::map<uint32_t, std::vector<ProceduralAnim::CapabilityParameter>> mParameters;
    std::map<uint32_t, uint32_t> mNames;
    std::map<uint32_t, std::vector<uint32_t>> mImplied;
};

#include "animation/runtime/bodies/CreatureInstance.h"

inline bool FakeProceduralAnim::PlaceEventTarget(const ProceduralAnim::FollowSolveRequest& request, float scratch[8],
                                            ProceduralAnim::FollowSolveResult& out)
{
    (void)scratch;
    ++mFollowSolves;
    if (mFollowFails || !request.target)
        return false;
    for (int k = 0; k < 3; ++k)
        out.position[k] = request.target->position[k] + mFollowShift[k];
    if (request.wantRotation)
        for (int k = 0; k < 4; ++k)
            out.rotation[k] = request.target->orientation[k];
    out.scale = request.target->scale;
    return true;
}
