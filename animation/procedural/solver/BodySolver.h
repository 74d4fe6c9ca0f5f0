#pragma once
// The body solver: once per frame it turns the pose targets a creature body's joints received
// into one consistent pose. It places the body from the targeted joints, (re)builds a set of
// constraints between joint particles when the set of targeted joints changed, relaxes the
// particles against them, fits and rebuilds smooth curves through the spine runs and derives
// every joint's solved position and rotation. All state lives in the body
// (cCreatureInstance::solverState and each joint record's solver fields).
//
// Targets come in two layers through each joint record's accumulators: layer A the hit sums,
// layer B the position and rotation sums; BodySolverState::targetBits holds bit 2i (layer A)
// and 2i + 1 (layer B) of joint i. Skeleton terms of a joint: bind offset = the block's rest
// position, bind rotation = its rest orientation, particle offset (and end offset) = its
// joint point in its own frame (zero for the root), parent-side offset = its joint point in
// the parent's frame, parent-relative rotation = conjugate(parent's) x own rest orientation.
//
// Choices where the rules leave room: a failed 4 x 4 solve of the curve fit (always for runs
// of 3 or 4 segments) uses the chord (D = P_A - P_B, K = 0); a foot without its own ground
// plane gets a plane with a zero normal (no swing); a driven joint whose subtree holds no
// joint targeted itself is left as it is by the rigid placement.

#include "animation/procedural/BodySolverRecords.h"

#include <cstdint>

class cCreatureInstance;
struct CreatureJoint;
struct RigBlock;

namespace ProceduralAnim::BodySolver {

// Tuning constants.
constexpr int32_t kRelaxIterations = 5;
constexpr int32_t kSecondPassIterations = 5;
constexpr int32_t kGroupSubIterationsExtra = 1;
constexpr int32_t kTetraPassesExtra = 1;
constexpr float kRelaxScaleStart = 0.5f;
constexpr float kRelaxScaleMin = 0.48f;
constexpr float kRelaxScaleMax = 1.0f;
constexpr float kRelaxScaleGain = 0.3f;
constexpr float kRelaxScaleCosRef = 0.4f;
constexpr float kPinGain = 0.2f;
constexpr float kBendStiffnessBase = 0.2f;
constexpr float kBendStiffnessMax = 1.0f;
constexpr int32_t kProjectionLimit = -1;
constexpr int32_t kMaxNodesPerRangeLink = 256;
constexpr float kChainStretchMax = 0.2f;
constexpr float kStraightTolerance = 0.01f;
constexpr float kLimbSlack = 0.1f;
constexpr float kFootFitWeight = 50.0f;
constexpr float kBodyBlend = 0.3f;
constexpr int32_t kMinFitSegments = 3;
constexpr float kTangentFactor = 1.5f;
constexpr float kMinLengthSq = 1e-12f;
constexpr bool kIncrementalEnabled = true;
constexpr bool kGroundClampEnabled = true;
constexpr bool kJiggleEnabled = true;
// Room for the longest link list the second relaxation step gathers: the first link of every
// child (at most 255) and the joint's own group links (at most two per child); longer lists
// are cut there.
constexpr int32_t kMaxListLinks = 768;

// --- Skeleton terms (see above) ---
const float* BindOffset(const CreatureJoint& joint);
const float* BindRotation(const CreatureJoint& joint);
void ParticleOffset(const CreatureJoint& joint, float out[3]);
const float* ParentSideOffset(const CreatureJoint& joint);
void ParentRelativeRotation(const CreatureJoint& joint, float out[4]);
uint32_t Flags(const CreatureJoint& joint);
bool IsSpine(const CreatureJoint& joint);
int32_t JointIndex(const cCreatureInstance& instance, const CreatureJoint& joint);
int32_t ChildCount(const CreatureJoint& joint);
// The ordinal-th child record (children follow each other from the first child).
CreatureJoint* Child(CreatureJoint& joint, int32_t ordinal);
// The joints of the subtree: first child .. first child + subtree size - 1.
int32_t SubtreeSize(const CreatureJoint& joint);

// --- Joint record helpers ---
bool IsDriven(const CreatureJoint& joint);
void ResetFrame(CreatureJoint& joint);
// The part of the joint's rest X axis orthogonal to direction, normalised.
void SideAxis(const CreatureJoint& joint, const float direction[3], float out[3]);

// --- Driver ---
// One frame of the solver; returns the final pass's result.
int32_t Solve(cCreatureInstance& instance);
// Copies the body's touch bits (bits 0 .. 2n - 1) into targetBits.
void GatherTargetBits(cCreatureInstance& instance);
void Prepare(cCreatureInstance& instance, float q[4]);
void PrepareFull(cCreatureInstance& instance, float q[4]);

// --- Placement ---
void PlaceRoot(cCreatureInstance& instance, CreatureJoint& root, const float fallback[3], float outDelta[4]);
void PlaceJoints(cCreatureInstance& instance, const float q[4], CreatureJoint& root, const float rootOffset[3]);
void PlaceBody(cCreatureInstance& instance, CreatureJoint& root, bool incremental);
void PlaceJointsIncremental(cCreatureInstance& instance, float q[4]);

// --- Constraint set ---
void RebuildLinks(cCreatureInstance& instance);
void LinkChains(cCreatureInstance& instance);
void BuildLinkLists(cCreatureInstance& instance);

// --- Relaxation ---
void Relax(cCreatureInstance& instance);
int32_t RelaxGroups(cCreatureInstance& instance);
void RefreshLinkCache(cCreatureInstance& instance);
void UpdateLinkWeights(cCreatureInstance& instance);
float SharpestChainBend(cCreatureInstance& instance);
void UpdateBendStiffness(cCreatureInstance& instance);
// Projects one link: an arc for a bend link in bend mode, a distance otherwise.
void ProjectLink(BodySolverLink& link, float stiffness);
// The list permutation of sub-pass j of iteration i over k links (positions into order).
void PermuteList(int32_t* order, int32_t k, int32_t iteration, int32_t subPass);

// --- Curve fit and chains ---
void FitChains(cCreatureInstance& instance, const float q[4], const float rootOffset[3]);
// Gaussian elimination with partial pivoting of m (4 x 4, row by row) against columns
// right-hand sides rhs[4][columns]; false when a pivot is below 1e-6.
// Built for float and double.
template <class T>
bool SolveLinear4(T m[16], T* rhs, int32_t columns);
// The quintic Hermite basis H0..H5 at t (float and double) and its derivative.
template <class T>
void HermiteBasis(T t, T h[6]);
void HermiteDerivative(float t, float h[6]);

// --- Orientation, limbs and the final pass ---
void OrientJoints(cCreatureInstance& instance, const float q[4]);
void OrientBlend(CreatureJoint& joint, const float c[4], const float tangentLocal[3], const float sideLocal[3]);
void PlaceRigidChildren(cCreatureInstance& instance, CreatureJoint& parent);
void PlaceRigidSubtree(cCreatureInstance& instance, CreatureJoint& joint);
void PlaceDrivenChildren(cCreatureInstance& instance, CreatureJoint& joint);
int32_t FinishJoints(cCreatureInstance& instance, const float q[4], CreatureJoint& root);
// solvedPosition = particle - solvedRotation applied to (particle offset x scale); poseValid.
void FinishPose(CreatureJoint& joint, float scale);
void SwingToPlane(const float segment[3], const float normal[3], const float centre[3], float planeOffset,
                  float out[3]);
void AxisAngleQuaternion(const float axis[3], float cosine, float sine, float out[4]);

} // namespace ProceduralAnim::BodySolver
