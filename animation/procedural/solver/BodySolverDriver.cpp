// The body solver's frame driver and the skeleton terms it reads from the rig blocks.

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cstring>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;

namespace {
// Each joint takes two bits, so one byte of targetBits serves four joints.
constexpr size_t kMaxJoints = sizeof(BodySolverState::targetBits) * 4;

bool IsRootJoint(const CreatureJoint& joint)
{
    return joint.parent == nullptr;
}
} // namespace

const float* BindOffset(const CreatureJoint& joint)
{
    return joint.block->position;
}

const float* BindRotation(const CreatureJoint& joint)
{
    return joint.block->orientation;
}

void ParticleOffset(const CreatureJoint& joint, float out[3])
{
    if (IsRootJoint(joint))
        Zero3(out);
    else
        Copy3(out, joint.block->jointInBlock);
}

const float* ParentSideOffset(const CreatureJoint& joint)
{
    return joint.block->jointInParent;
}

// A joint without a parent gets its own rest orientation unchanged. For the others the conjugate
// stands in for the inverse, which holds only while the block orientations are unit quaternions.
void ParentRelativeRotation(const CreatureJoint& joint, float out[4])
{
    if (!joint.parent)
    {
        Copy4(out, joint.block->orientation);
        return;
    }
    float inv[4];
    Conjugate(inv, joint.parent->block->orientation);
    Mul(out, inv, joint.block->orientation);
}

uint32_t Flags(const CreatureJoint& joint)
{
    return joint.block->capabilities.flags;
}

bool IsSpine(const CreatureJoint& joint)
{
    return (Flags(joint) & kCapFlagSpin) != 0;
}

// Pointer subtraction, so the joint must be an element of this instance's joints array and not a
// copy.
int32_t JointIndex(const cCreatureInstance& instance, const CreatureJoint& joint)
{
    return int32_t(&joint - instance.joints.data());
}

// Without a first child record the count is zero whatever the block says, which keeps loops over
// Child from stepping off a null pointer.
int32_t ChildCount(const CreatureJoint& joint)
{
    return joint.firstChild ? joint.block->childCount : 0;
}

// The ordinal is not checked; callers keep it within 0 .. ChildCount - 1.
CreatureJoint* Child(CreatureJoint& joint, int32_t ordinal)
{
    return joint.firstChild + ordinal;
}

int32_t SubtreeSize(const CreatureJoint& joint)
{
    return joint.firstChild ? joint.block->descendantCount : 0;
}

// After ResetFrame has cleared estimateKind, only the drive state decides, until an estimate is
// set again.
bool IsDriven(const CreatureJoint& joint)
{
    return joint.solver.driveState.State() != 4 || joint.solver.estimateKind != 0;
}

// Clears what one full preparation derives, with linkFirst -1 meaning no links. The drive state,
// particles and inverse mass are left alone.
void ResetFrame(CreatureJoint& joint)
{
    JointSolverFields& s = joint.solver;
    s.placementMode = 0;
    s.linkFirst = -1;
    s.linkCount = 0;
    s.activeChildCount = 0;
    s.rangeLinkCount = 0;
    s.linked = 0;
    s.inChainLink = nullptr;
    s.outChainLink = nullptr;
    s.orientBlend = 0;
    s.estimateKind = 0;
    s.useCurrentForFit = 0;
    s.straightChainNode = 0;
    Zero3(s.targetParticle);
    Zero3(s.curvePoint);
}

void SideAxis(const CreatureJoint& joint, const float direction[3], float out[3])
{
    const float unitX[3] = {1, 0, 0};
    float x[3], c[3], d[3];
    Rotate(x, joint.solver.restRotation, unitX);
    Cross3(c, direction, x);
    // The double cross product removes the part of x along direction. With direction (0, 0, 1) and
    // x = (0.6, 0, 0.8), c is (0, 0.6, 0), d is (0.6, 0, 0) and the result (1, 0, 0). If the two
    // are parallel, d is zero.
    Cross3(d, c, direction);
    NormalizeSafe3(out, d);
}

// Joint 5 owns bits 10 and 11, which are bits 2 and 3 of byte 1. Prepare compares targetBits as it
// finds them, so they must be up to date before Solve runs.
void GatherTargetBits(cCreatureInstance& instance)
{
    BodySolverState& state = instance.solverState;
    std::memset(state.targetBits, 0, sizeof(state.targetBits));
    const int32_t bits = int32_t(std::min(instance.joints.size(), kMaxJoints)) * 2;
    for (int32_t b = 0; b < bits; ++b)
        if (instance.touchBits.Test(b))
            state.targetBits[b / 8] = uint8_t(state.targetBits[b / 8] | (1u << (b % 8)));
}

void PrepareFull(cCreatureInstance& instance, float q[4])
{
    CreatureJoint& root = instance.joints[0];
    float rootOffset[3];
    Scale3(rootOffset, BindOffset(root), instance.scale);
    PlaceRoot(instance, root, rootOffset, q);
    ResetFrame(root);
    PlaceJoints(instance, q, root, rootOffset);
    // BuildLinkLists stores pointers into the link vector, so it has to follow RebuildLinks, and
    // nothing may add links afterwards.
    RebuildLinks(instance);
    BuildLinkLists(instance);
    FitChains(instance, q, rootOffset);
}

void Prepare(cCreatureInstance& instance, float q[4])
{
    BodySolverState& state = instance.solverState;
    // Rounded up to whole bytes: 5 joints use 10 bits and compare 2 bytes.
    const size_t bytes = std::min((2 * instance.joints.size() + 7) / 8, sizeof(state.targetBits));
    const bool same = std::memcmp(state.targetBits, state.previousTargetBits, bytes) == 0;
    // The short path keeps the links of the last full preparation, which is valid only while the
    // same joints are targeted in the same layers.
    if (kIncrementalEnabled && same && state.incrementalAllowed)
    {
        PlaceJointsIncremental(instance, q);
        return;
    }
    PrepareFull(instance, q);
    // Needed on the full path only, since on the short path the two sets are already equal.
    std::memcpy(state.previousTargetBits, state.targetBits, bytes);
}

int32_t Solve(cCreatureInstance& instance)
{
    // The bit sets serve at most 256 joints; a body without joints has nothing to solve.
    if (instance.joints.empty() || instance.joints.size() > kMaxJoints)
        return 0;
    float q[4] = {0, 0, 0, 1};
    Prepare(instance, q);
    Relax(instance);
    OrientJoints(instance, q);
    CreatureJoint& root = instance.joints[0];
    PlaceRigidChildren(instance, root);
    RelaxGroups(instance);
    const int32_t result = FinishJoints(instance, q, root);
    // Counts completed solves; the early return above leaves it unchanged.
    ++instance.solverState.solveCount;
    return result;
}

} // namespace ProceduralAnim::BodySolver
