#pragma once
// What the creature animation runtime calls of procedural creature animation: the capability
// registry's parameter lists, its name table and its implication table. Procedural animation
// publishes one implementation; until it does, none is installed, every capability has an
// empty parameter list, every name gives id 0 and no capability implies another. The program
// installs provider/ProceduralAnimProvider.h.
//
// Older code knew these operations by other names: LoadProceduralDefinitions, CapabilityIdOfName
// and GetCapabilityParameters are LoadPartCapabilities, FindCapabilityCode and FindDeformSpec;
// LoadGaitResource is ReadGaitSet; the gait state is the gait mixer (CreateRows is Reset,
// FindGait and RegisterGait are GetGaitSet and RegisterGaitSet, AssignGait is SetGaitSet,
// SetPlanarMotion is EvaluateForVelocity); the block library's Work, RegisterRig, CountRigUses,
// ReleaseAnimation, ReleaseRig, PrepareBlock and FindBlock are BakeSlice, RegisterSkeleton,
// CountSkeletonRefs, PurgeAnimation, RemoveSkeleton, RequestBake and FindBakedAnim;
// DispatchAnimEvents, StopInstanceBlocks and FootContactStep are RunPlayerEvents,
// StopPlayerEventInstances and DetectFootSteps; the follow solver's Solve is PlaceEventTarget;
// the block driver is the locomotion driver (BodyProcedures.h).

#include "animation/procedural/BodyProcedures.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct DeformationTables;

struct BlockSelector;
class cAnimation;
class cAnimInstance;
class cCreatureRig;
struct RigBlock;

namespace ProceduralAnim {

// A procedural block made for one animation on one rig: it weighs and applies the animation's
// procedural part on a body and contributes to the body solver.
class IAnimBlock
{
public:
    virtual ~IAnimBlock() = default;
    // The factor the player's drive (the slot's phase) is scaled by.
    virtual float WeightScale() const = 0;
    virtual void Apply(float drive, cCreatureInstance& body, cAnimInstance& instance, float weight, int32_t one,
                       int32_t zero, bool firstApplication) = 0;
    virtual void SolverStep(float drive, cCreatureInstance& body, int32_t one, float solverWeight,
                            float blockWeight) = 0;
};

namespace Gait {
class GaitSet;
}

// One parameter of a capability: its id and a word of flags (bits 0 and 1 reach the animation
// components bound to it).
struct CapabilityParameter
{
    uint32_t id = 0;
    uint32_t flags = 0;
};

class IProceduralAnimServices
{
public:
    virtual ~IProceduralAnimServices() = default;
    // The parameters of the selector's capability (scope 0: its capability id; scope 1: "root";
    // the relation capability for the relations that name one); empty for any other selector
    // or an unknown capability. The span stays valid until the registry changes.
    virtual std::span<const CapabilityParameter> FindDeformSpec(const BlockSelector& selector) = 0;
    // The capability id the name table holds for the name (looked up by its lower-cased FNV-1
    // hash); 0 for a null or unknown name.
    virtual uint32_t FindCapabilityCode(const char* name)
    {
        (void)name;
        return 0;
    }
    // The capabilities an id implies (its entries in the implication table); empty when it
    // implies none. The span stays valid until the tables change.
    virtual std::span<const uint32_t> ImpliedCapabilities(uint32_t id)
    {
        (void)id;
        return {};
    }

    // Loads the part capabilities (the capability tables among them); false when none can be
    // loaded, which keeps the animation runtime from starting.
    virtual bool LoadPartCapabilities() { return true; }
    // Empties the block library and the tables (the runtime's globals shut down).
    virtual void ClearProcedural() {}
    // Spends at most the given seconds on the block library's background work.
    virtual void BakeSlice(float seconds) { (void)seconds; }
    // The block library's byte budget (an animation world's setting, given on each update).
    virtual void SetBakeBudget(uint32_t bytes) { (void)bytes; }
    // Stops the event instances (sounds and effects) the player started on its body, but for
    // those whose events asked to outlive their player.
    virtual void StopPlayerEventInstances(const cAnimInstance& instance) { (void)instance; }
    // Stops every event instance of the body (the body goes).
    virtual void StopBodyEventInstances(cCreatureInstance& body) { (void)body; }
    // Drops up to maxCount of the block library's own uses of the animation (or of the rig);
    // returns how many it dropped.
    virtual int32_t PurgeAnimation(const cAnimation* animation, int32_t maxCount)
    {
        (void)animation;
        (void)maxCount;
        return 0;
    }
    virtual int32_t RemoveSkeleton(const cCreatureRig* rig, int32_t maxCount)
    {
        (void)rig;
        (void)maxCount;
        return 0;
    }
    // Registers a rig the animation cache has just taken with the block library, which makes
    // its own body of the rig for baking; a rig registered already stays as it is.
    virtual void RegisterSkeleton(const cCreatureRig* rig) { (void)rig; }
    // The references the block library holds on the rig (its entries and its body of the rig).
    virtual int32_t CountSkeletonRefs(const cCreatureRig* rig)
    {
        (void)rig;
        return 0;
    }
    // A gait set read from a gait resource's bytes (a GAIT image or a gait description); null
    // when they are no gait. The runtime keeps the set and hands it back, never reads it.
    virtual std::shared_ptr<const Gait::GaitSet> ReadGaitSet(std::span<const uint8_t> bytes)
    {
        (void)bytes;
        return nullptr;
    }
    // Forgets the gait sets read so far: later lookups read the resources again (sets in use
    // stay alive).
    virtual void ReloadGaits() {}
    // The GAIT image of a set ReadGaitSet gave; empty when it cannot be written.
    virtual std::vector<uint8_t> WriteGaitImage(const Gait::GaitSet& set)
    {
        (void)set;
        return {};
    }
    // Fills the deformation tables the deformation scripts loaded; false without any.
    virtual bool GetDeformationTables(DeformationTables& out)
    {
        (void)out;
        return false;
    }

    // A creature body's gait mixer and locomotion driver (null: the body walks without gaits).
    virtual std::unique_ptr<IGaitMixer> CreateGaitMixer() { return nullptr; }
    virtual std::unique_ptr<ILocomotionDriver> CreateLocomotionDriver() { return nullptr; }
    // The block library: prepares the block of (rig, animation, start flags) and finds it (null
    // when the library has none).
    virtual void RequestBake(const cCreatureRig* rig, cAnimation* animation, uint32_t flags, int32_t last)
    {
        (void)rig;
        (void)animation;
        (void)flags;
        (void)last;
    }
    virtual std::shared_ptr<IAnimBlock> FindBakedAnim(const cCreatureRig* rig, const cAnimation* animation, uint32_t flags)
    {
        (void)rig;
        (void)animation;
        (void)flags;
        return nullptr;
    }

    // The body drive of the animation player: one body-solver pass over the body's joints
    // (BodySolver::Solve); the jiggle of its soft parts advanced by dt (UpdateJiggle); the foot
    // contacts of a moving body played in the effects world; the events an animation instance
    // fired handed to their consumers.
    virtual void SolveBody(cCreatureInstance& body) { (void)body; }
    virtual void UpdateJiggle(cCreatureInstance& body, float dt)
    {
        (void)body;
        (void)dt;
    }
    virtual void DetectFootSteps(void* effectsWorld, cCreatureInstance& body)
    {
        (void)effectsWorld;
        (void)body;
    }
    virtual void RunPlayerEvents(void* effectsWorld, cCreatureInstance& body, cAnimInstance& instance,
                                    uint32_t levelMask, float distance)
    {
        (void)effectsWorld;
        (void)body;
        (void)instance;
        (void)levelMask;
        (void)distance;
    }

    // The rig analysis' two jiggle terms of a block: its jiggle response (from its box) and
    // whether it may jiggle without an authored flag (its capabilities).
    virtual float ComputeJiggleResponse(const RigBlock& block)
    {
        (void)block;
        return 1.0f;
    }
    virtual bool IsAutoJigglable(const RigBlock& block)
    {
        (void)block;
        return false;
    }

    // The settle value of bodies with feet.
    virtual float FootSettleValue() { return 0.0f; }
    // Solves a follow entry against one target; false when it cannot. scratch is the entry's
    // solver state, kept between frames.
    virtual bool PlaceEventTarget(const FollowSolveRequest& request, float scratch[8], FollowSolveResult& out)
    {
        (void)request;
        (void)scratch;
        (void)out;
        return false;
    }
    // The ray (origin, direction) against an oriented box (centre, 3x3 rotation row by row
    // carrying column vectors, half extents): true with the distance along the ray and the
    // box normal at the hit.
    virtual bool RayOrientedBoxTest(const float origin[3], const float direction[3], const float centre[3],
                                    const float rotation[9], const float extents[3], float& outDistance,
                                    float outNormal[3])
    {
        (void)origin;
        (void)direction;
        (void)centre;
        (void)rotation;
        (void)extents;
        (void)outDistance;
        (void)outNormal;
        return false;
    }
};

namespace detail {
inline IProceduralAnimServices*& ServicesSlot()
{
    static IProceduralAnimServices* services = nullptr;
    return services;
}
} // namespace detail

// The installed services, or null while procedural animation is absent.
inline IProceduralAnimServices* GetProceduralAnimServices()
{
    return detail::ServicesSlot();
}
// Installs services (null removes them); the caller keeps ownership.
inline void SetProceduralAnimServices(IProceduralAnimServices* services)
{
    detail::ServicesSlot() = services;
}

} // namespace ProceduralAnim
