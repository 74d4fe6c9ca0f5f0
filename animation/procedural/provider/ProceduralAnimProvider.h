#pragma once
// cProceduralAnimProvider: procedural creature animation as the animation runtime reaches it.
// It owns the part capabilities (capability names, aggregates and deformation specs) and the
// gait library, and answers the runtime's calls from them, from the body solver, the jiggle of
// soft parts, the part queries, the locomotion controller (each body's locomotion driver) and
// the animation events (their sounds and effects, and the bodies' running event instances).
//
// The program installs one (InstallProceduralAnimation) before the animation runtime starts;
// the runtime's globals then load the part capabilities through it, and the start is logged
// with what was loaded.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/procedural/baked/CreatureBakeRuntime.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/parts/PartCapabilities.h"

#include <map>
#include <vector>

namespace ProceduralAnim {

class cProceduralAnimProvider final : public IProceduralAnimServices
{
public:
    // Without sources the resource database is asked for the "partscaps" and gait resources.
    explicit cProceduralAnimProvider(Parts::PartCapabilities::Source capabilities = {},
                                     Gait::GaitLibrary::Source gaits = {});

    std::span<const CapabilityParameter> FindDeformSpec(const BlockSelector& selector) override;
    uint32_t FindCapabilityCode(const char* name) override;
    std::span<const uint32_t> ImpliedCapabilities(uint32_t id) override;
    bool LoadPartCapabilities() override;
    void ClearProcedural() override;

    std::shared_ptr<const Gait::GaitSet> ReadGaitSet(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> WriteGaitImage(const Gait::GaitSet& set) override;
    void ReloadGaits() override { mGaits.ForgetNames(); }

    std::unique_ptr<IGaitMixer> CreateGaitMixer() override;
    std::unique_ptr<ILocomotionDriver> CreateLocomotionDriver() override;
    void SolveBody(cCreatureInstance& body) override;
    void UpdateJiggle(cCreatureInstance& body, float dt) override;
    float ComputeJiggleResponse(const RigBlock& block) override;
    bool IsAutoJigglable(const RigBlock& block) override;
    // The ratio of step lengths that splits feet into leg groups.
    float FootSettleValue() override { return 2.0f; }
    void DetectFootSteps(void* effectsWorld, cCreatureInstance& body) override;
    void RunPlayerEvents(void* effectsWorld, cCreatureInstance& body, cAnimInstance& instance, uint32_t levelMask,
                         float distance) override;
    void StopPlayerEventInstances(const cAnimInstance& instance) override;
    void StopBodyEventInstances(cCreatureInstance& body) override;
    bool RayOrientedBoxTest(const float origin[3], const float direction[3], const float centre[3],
                            const float rotation[9], const float extents[3], float& outDistance,
                            float outNormal[3]) override;

    // The block library: the baked animation cache over the runtime's rigs, bodies and players;
    // a found baked animation reaches the player's slot as a block (cBakedAnimBlock).
    void RegisterSkeleton(const cCreatureRig* rig) override { mBaked.RegisterSkeleton(rig, false); }
    int32_t CountSkeletonRefs(const cCreatureRig* rig) override { return mBaked.CountSkeletonRefs(rig); }
    int32_t RemoveSkeleton(const cCreatureRig* rig, int32_t maxCount) override;
    int32_t PurgeAnimation(const cAnimation* animation, int32_t maxCount) override;
    void BakeSlice(float seconds) override { mBaked.BakeSlice(seconds); }
    void SetBakeBudget(uint32_t bytes) override { cBakedAnimManager::Budget() = bytes; }
    void RequestBake(const cCreatureRig* rig, cAnimation* animation, uint32_t flags, int32_t replace) override
    {
        mBaked.RequestBake(rig, animation, flags, replace != 0);
    }
    std::shared_ptr<IAnimBlock> FindBakedAnim(const cCreatureRig* rig, const cAnimation* animation,
                                              uint32_t flags) override;

    Parts::PartCapabilities& Capabilities() { return mCapabilities; }
    cBakedAnimManager& Baked() { return mBaked; }
    Gait::GaitLibrary& Gaits() { return mGaits; }

private:
    Parts::PartCapabilities mCapabilities;
    Gait::GaitLibrary mGaits;
    // The parameter lists handed out, one per deformation spec (emptied with the tables).
    std::map<const Parts::DeformSpec*, std::vector<CapabilityParameter>> mParameterLists;
    bool mLogged = false;
    // Last: the cache lets its bodies and rigs go before anything else of the provider goes.
    cCreatureBakeRuntime mBakeRuntime;
    cBakedAnimManager mBaked{mBakeRuntime};
};

// Makes the process's provider and installs it (once; later calls change nothing).
void InstallProceduralAnimation();
// Removes and destroys the installed provider.
void UninstallProceduralAnimation();

} // namespace ProceduralAnim
