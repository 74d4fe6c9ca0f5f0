#pragma once
// One animation evaluated alone on a body at a given time, the way a frame of it is kept for
// later playback: the player's clock moves to t (no events), the body's targets and marks are
// cleared, the player's whole-body channels give its root-motion record (transform A from the
// body-scope channels, B from the others, each divided out), the body's root is placed from it,
// the joint channels give the joints' targets (a foot nothing aims at keeps its rest pose as
// target), the body solver poses the joints, and the joints take the solver's pose. Nothing of
// the body's frame beyond that runs (no ground pass, gaits or springs): each time stands alone.
//
// What the step hands back is read from the body and the player afterwards: each joint's pose
// (position and rotation in the body's frame), its two pose flags (the touch bits of its hit
// sums and of its position and rotation sums), the body's two root-channel marks (its body
// flags) and the player's root-motion record (RootMotionRecord).

#include <cstdint>

class cAnimInstance;
class cCreatureInstance;

struct BodyPoseResult
{
    // The scale the player's scale channels ask for (1 without any).
    float animatedScale = 1;
};

// Poses the body with the player at time t. Nothing without an animation or a bound body; a
// body without a solver installed keeps its rest pose.
BodyPoseResult PoseBodyWithPlayer(cCreatureInstance& body, cAnimInstance& player, float t);

// The player's root-motion record: transform A (translation, weight, rotation, weight), then B.
float* RootMotionRecord(cAnimInstance& player);
// Where the player keeps the root transforms last sampled from a kept animation: A's and B's
// translation and rotation (the identity after a reset).
float* PreviousRootA(cAnimInstance& player); // 3 floats, then the 4 of the rotation
float* PreviousRootB(cAnimInstance& player);

// The joint's two pose flags.
uint8_t JointPoseFlag(const cCreatureInstance& body, int32_t joint, int32_t which);
