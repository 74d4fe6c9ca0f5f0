#pragma once
// Jiggle of soft parts: joints the body solver leaves undriven while the body's jiggleActive
// is set carry a small rotational spring on top of their parent-relative rest pose (ears,
// crests, tails, antennae). UpdateJiggle advances every jiggle root and its subtree in fixed
// 1/60-second steps (at most 0.1 s a frame) and rewrites their solved poses. The jiggle
// response of a block is stored in its extentTerm by PrepareSkeletonJiggle.

#include <cstdint>

class cCreatureInstance;
class cCreatureRig;
struct CreatureJoint;
struct RigBlock;

namespace ProceduralAnim {

constexpr float kJiggleStep = 1.0f / 60.0f;
constexpr float kJiggleMaxTime = 0.1f;
constexpr float kJiggleMaxDeflectionCos = 0.9238795f; // cos(22.5 degrees): 45 degrees

// The steps of one update: count steps of stepLength, and the remainder kept. dt <= 0 runs
// none and keeps the remainder.
struct JigglePlan
{
    int32_t count = 0;
    float stepLength = 0;
    float remainder = 0;
};
JigglePlan PlanJiggleSteps(float remainder, float dt);

// The per-frame entry: nothing without a body or while its jiggleActive is clear; returns the
// number of steps run.
int32_t UpdateJiggle(cCreatureInstance* instance, float dt);
void StepJiggle(cCreatureInstance& instance, float h);
void SaveJigglePose(cCreatureInstance& instance);
void IntegrateJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint, float h);
void IntegrateJiggleJoint(cCreatureInstance& instance, CreatureJoint& joint, float h);
void StartJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint);
void ResetJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint);
void UpdateJigglePose(cCreatureInstance& instance, CreatureJoint& joint);
// Holds q within 45 degrees of the rest pose and takes the outward part off w.
void ApplyDeflectionLimit(float q[4], float w[3]);

// 1 / sqrt(4 hx hz / 0.16) of the block's x and z half extents, within [1/3, 3], three times
// that for an extra-jiggly block.
float ComputeJiggleResponse(const RigBlock& block);
// False for a mouth, crest, wing or claw ("mout", "crge", "wing", "wpcl", "mtcl").
bool IsAutoJigglable(const RigBlock& block);
// For every block: the jiggle response into extentTerm; with the authored jiggle flags off the
// jigglable byte from IsAutoJigglable; no jiggle below a jiggle mass of 0.001.
void PrepareSkeletonJiggle(cCreatureRig& rig, bool authoredJiggle);

} // namespace ProceduralAnim
