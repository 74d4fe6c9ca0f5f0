#pragma once
// Where an animation channel puts its joint: the target position and rotation of one channel
// for one joint of a body (relative to the rig pose, the body's reference frame, or a
// secondary point the channel follows), the look-at frame that turns a joint toward a point,
// and the length scales channels use.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

struct AnimChannel;
class cCreatureInstance;

// Secondary mode bits of a channel.
constexpr uint32_t kSecondaryFollows = 0x1;  // the channel follows a secondary target
constexpr uint32_t kSecondaryLookMask = 0x6; // 0 plain, 2 look at the target, 4 or 6 rest rotation
constexpr uint32_t kSecondaryAxisScaled = 0x8;
constexpr uint32_t kSecondaryPlanar = 0x10;
constexpr uint32_t kSecondaryLookAlternate = 0x20;

// A rotation matrix (columns) whose column `axis` points from `from` to `to`, column `upAxis`
// lies toward `up` and the remaining column completes a right-handed basis. The distance goes
// to outLength when given. A distance of 1e-6 or less gives the identity.
void BasisFromDirection(Matrix3& out, const float from[3], const float to[3], float* outLength, int32_t axis,
                        int32_t upAxis, const float up[3]);

// The frame that turns the -y axis of rotation q (carried by the root change delta) toward
// target from position p, softened as the target moves behind and never flipping; its z
// column follows the turned z axis of q.
void LookAtFrame(Matrix3& out, const float q[4], const float delta[4], const float target[3], const float p[3]);

// The length scale of a channel along v by the scale bits (flags & 0xC0) of its component.
float ChannelAxisScale(const float v[3], uint32_t flags, const cCreatureInstance& instance, int32_t joint);
// v scaled by those bits in place (z left alone with a planar mode word).
void ScaleChannelVector(float v[3], uint32_t flags, uint32_t mode, const cCreatureInstance& instance, int32_t joint);

// The secondary point of a channel, in the body's frame: for a secondary target outside the
// rig (scope 2) the body's look target; otherwise the stored point.
void WorldTargetPoint(float out[3], const cCreatureInstance& instance, const AnimChannel& channel,
                      const float storedPoint[3]);

// Everything one channel's target depends on besides the body.
struct ChannelTargetInput
{
    const AnimChannel* channel = nullptr; // for the secondary target's scope (may be null)
    uint32_t mode = 0;                    // the channel's secondary mode
    const float* secondaryPoint = nullptr;
    uint32_t posFlags = 0;                // POS component flags
    const float* samplePosition = nullptr;
    uint32_t rotFlags = 0;                // ROT component flags
    const float* sampleRotation = nullptr;
    bool mirrored = false;
};

// The target position and rotation of the channel for joint `joint` of the body, given the
// body's reference position and rotation. Without a usable position the joint's scaled rig
// position (its base) is given, without a usable rotation its rest rotation.
void ComputeChannelTarget(const ChannelTargetInput& input, const cCreatureInstance& instance, int32_t joint,
                          const float referencePosition[3], const float referenceRotation[4], float outPosition[3],
                          float outRotation[4]);
