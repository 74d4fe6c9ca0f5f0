/*
 * Forwards the animation runtime's calls to the part tables, the gait code, the bake cache, the
 * body solver and the event code, converting arguments and results where the two sides differ. The
 * capability lookups answer from tables that LoadPartCapabilities fills and ClearProcedural
 * empties, and the parameter lists built from those tables follow the same cycle. Gait mixers and
 * locomotion drivers are both created from the provider's one gait library. Install and uninstall
 * share one process-wide owner and keep the runtime's global services pointer in step with it.
 */
#include "animation/procedural/provider/ProceduralAnimProvider.h"

#include "animation/procedural/baked/BakedAnimBlock.h"
#include "animation/procedural/gait/BodyGaitMixer.h"
#include "animation/procedural/events/PlayerEvents.h"
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/locomotion/LocomotionDriver.h"
#include "animation/procedural/parts/PartQueries.h"
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/Jiggle.h"
#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include "app/kernel/AppLog.h"

#include <algorithm>

namespace ProceduralAnim {

namespace {

// The local static is made on the first call, so install and uninstall reach the same owner
// without a global initialised at startup.
std::unique_ptr<cProceduralAnimProvider>& InstalledProvider()
{
    static std::unique_ptr<cProceduralAnimProvider> provider;
    return provider;
}

} // namespace

cProceduralAnimProvider::cProceduralAnimProvider(Parts::PartCapabilities::Source capabilities,
                                                 Gait::GaitLibrary::Source gaits)
    : mCapabilities(std::move(capabilities)), mGaits(std::move(gaits))
{
}

std::span<const CapabilityParameter> cProceduralAnimProvider::FindDeformSpec(const BlockSelector& selector)
{
    const Parts::PartDescriptor part{selector.selectorFlags, selector.capabilityId, selector.relationCapabilityId};
    const Parts::DeformSpec& spec = mCapabilities.FindDeformSpec(part);
    // The key is the spec's address, so selectors that resolve to the same spec share one list.
    // The list is filled only on first insertion, and map nodes don't move, so spans handed out
    // earlier stay valid as other specs are added, until the map is cleared.
    auto [it, made] = mParameterLists.try_emplace(&spec);
    if (made)
        for (const Parts::DeformEntry& entry : spec)
            it->second.push_back({entry.nameHash, entry.flags});
    return it->second;
}

uint32_t cProceduralAnimProvider::FindCapabilityCode(const char* name)
{
    return mCapabilities.FindCapabilityCode(name);
}

std::span<const uint32_t> cProceduralAnimProvider::ImpliedCapabilities(uint32_t id)
{
    const auto& aggregates = mCapabilities.Aggregates();
    const auto it = aggregates.find(id);
    // An id that is not an aggregate gives an empty span, not an error.
    if (it == aggregates.end())
        return {};
    return it->second;
}

bool cProceduralAnimProvider::LoadPartCapabilities()
{
    // Ends every span FindDeformSpec has returned; callers must ask again after a load. Lists left
    // in place could be matched to a new spec at an old address.
    mParameterLists.clear();
    const bool loaded = mCapabilities.LoadPartCapabilities();
    if (!mLogged)
    {
        if (loaded)
            AppLog("procedural animation: started, %u capabilities, %u aggregates, %u deformation specs",
                   unsigned(mCapabilities.Capabilities().size()), unsigned(mCapabilities.Aggregates().size()),
                   unsigned(mCapabilities.DeformSpecs().size()));
        else
            AppLog("procedural animation: did not start (no part capabilities in the data)");
        // Failures are logged on each attempt until the first success, then nothing more is: fail,
        // fail, success, success writes three lines.
        mLogged = loaded;
    }
    return loaded;
}

int32_t cProceduralAnimProvider::RemoveSkeleton(const cCreatureRig* rig, int32_t maxCount)
{
    // A negative count asks for all.
    const uint32_t limit = maxCount < 0 ? kAllEntries : uint32_t(maxCount);
    // The cap keeps the unsigned count from turning negative in the cast: 0x80000000 comes back as
    // 0x7FFFFFFF.
    return int32_t(std::min<uint32_t>(mBaked.RemoveSkeleton(rig, limit), 0x7FFFFFFFu));
}

int32_t cProceduralAnimProvider::PurgeAnimation(const cAnimation* animation, int32_t maxCount)
{
    // Same count rule as RemoveSkeleton: -1 becomes kAllEntries, 3 stays 3 and 0 stays 0.
    const uint32_t limit = maxCount < 0 ? kAllEntries : uint32_t(maxCount);
    return int32_t(std::min<uint32_t>(mBaked.PurgeAnimation(animation, limit), 0x7FFFFFFFu));
}

void cProceduralAnimProvider::ClearProcedural()
{
    mBaked.Clear();
    mParameterLists.clear();
    mCapabilities.ClearPartCapabilities();
}

std::shared_ptr<const Gait::GaitSet> cProceduralAnimProvider::ReadGaitSet(std::span<const uint8_t> bytes)
{
    return Gait::ReadGaitSet(bytes);
}

std::vector<uint8_t> cProceduralAnimProvider::WriteGaitImage(const Gait::GaitSet& set)
{
    return Gait::BuildGaitImage(set);
}

std::unique_ptr<IGaitMixer> cProceduralAnimProvider::CreateGaitMixer()
{
    return std::make_unique<Gait::cBodyGaitMixer>(mGaits);
}

std::unique_ptr<ILocomotionDriver> cProceduralAnimProvider::CreateLocomotionDriver()
{
    return std::make_unique<cLocomotionDriver>(&mGaits);
}

std::shared_ptr<IAnimBlock> cProceduralAnimProvider::FindBakedAnim(const cCreatureRig* rig, const cAnimation* animation,
                                                                   uint32_t flags)
{
    cBakedAnim* baked = mBaked.FindBakedAnim(rig, animation, flags);
    if (!baked)
        return nullptr;
    // Each successful call wraps the cached animation in a new block, so two calls with the same
    // key return different pointers.
    return std::make_shared<cBakedAnimBlock>(*baked);
}

void cProceduralAnimProvider::SolveBody(cCreatureInstance& body)
{
    BodySolver::Solve(body);
}

void cProceduralAnimProvider::UpdateJiggle(cCreatureInstance& body, float dt)
{
    ProceduralAnim::UpdateJiggle(&body, dt);
}

float cProceduralAnimProvider::ComputeJiggleResponse(const RigBlock& block)
{
    // The namespace must be spelled out: the bare name would find this member and recurse without
    // end.
    return ProceduralAnim::ComputeJiggleResponse(block);
}

bool cProceduralAnimProvider::IsAutoJigglable(const RigBlock& block)
{
    return ProceduralAnim::IsAutoJigglable(block);
}

void cProceduralAnimProvider::DetectFootSteps(void* effectsWorld, cCreatureInstance& body)
{
    // A body with no driver, or with another kind of driver, gets no footstep detection. The void
    // pointer must have been made from an IEffectsWorld pointer, as the static_cast adjusts
    // nothing.
    if (const auto* driver = dynamic_cast<const cLocomotionDriver*>(body.driver.get()))
        Events::DetectBodyFootSteps(static_cast<IEffectsWorld*>(effectsWorld), body, driver->Controller());
}

void cProceduralAnimProvider::RunPlayerEvents(void* effectsWorld, cCreatureInstance& body, cAnimInstance& instance,
                                              uint32_t levelMask, float distance)
{
    Events::RunPlayerEvents(static_cast<IEffectsWorld*>(effectsWorld), body, instance, levelMask, distance);
}

void cProceduralAnimProvider::StopPlayerEventInstances(const cAnimInstance& instance)
{
    // An instance without a creature is skipped.
    if (instance.creature)
        Events::StopPlayerEventInstances(*instance.creature, instance.instanceSerial);
}

void cProceduralAnimProvider::StopBodyEventInstances(cCreatureInstance& body)
{
    Events::StopBodyEventInstances(body);
}

bool cProceduralAnimProvider::RayOrientedBoxTest(const float origin[3], const float direction[3],
                                                 const float centre[3], const float rotation[9],
                                                 const float extents[3], float& outDistance, float outNormal[3])
{
    // Extents are doubled for the test, so callers pass half sizes: 0.3 arrives as 0.6.
    return Parts::RayOrientedBoxTest(origin, direction, centre, rotation, 2 * extents[0], 2 * extents[1],
                                     2 * extents[2], &outDistance, outNormal);
}

void InstallProceduralAnimation()
{
    std::unique_ptr<cProceduralAnimProvider>& provider = InstalledProvider();
    if (provider)
        return;
    provider = std::make_unique<cProceduralAnimProvider>();
    SetProceduralAnimServices(provider.get());
}

void UninstallProceduralAnimation()
{
    std::unique_ptr<cProceduralAnimProvider>& provider = InstalledProvider();
    // Clears the global pointer before the provider is destroyed, and only if it still points to
    // this one; services set by someone else stay in place.
    if (GetProceduralAnimServices() == provider.get())
        SetProceduralAnimServices(nullptr);
    provider.reset();
}

} // namespace ProceduralAnim
