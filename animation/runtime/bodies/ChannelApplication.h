#pragma once
// Applying a sampled animation instance to its body: the joint pass adds every joint channel's
// target into the joint records' weighted accumulators (and parameter channels into their
// contact lists); the body pass adds the whole-body channels into the body's channels, the
// animated scale and the instance's motion sums.
//
// A binding record applies in pass p when bit p of its pass mask is set; a pass index below 0
// or from 64 on matches no record. Records flagged whole-body belong to the body pass only;
// events-only records apply in neither.

#include <cstdint>

class cAnimInstance;
class cCreatureInstance;

// The instance's motion sums (in its motionA block): the first for scope 0x100000 channels,
// the second for the others; each is a position sum and weight and a rotation sum and weight.
struct AnimMotionSum
{
    float* position;
    float* positionWeight;
    float* rotation;
    float* rotationWeight;
};
AnimMotionSum AnimInstanceMotionSum(cAnimInstance& animInstance, int32_t which);

// Adds the joint targets of every joint record of the instance's pass with weight w (feet take
// w x additiveScale unless the channel is additive). With blend not 0 each target is moved from
// the joint's current accumulated pose by blend times its offset from the rest pose. Returns
// the number of records that added something; nothing (0) for w <= 0.
int32_t ApplyAnimationToJoints(cCreatureInstance& instance, cAnimInstance& animInstance, float w,
                               float additiveScale, float blend);

// Adds the whole-body targets with weight w (times scale when scale is not 0): into the
// instance's motion sums with toAnimInstance, into the body's channels with toInstance (the
// deltas from each channel's previous target too unless skipDelta). Returns the number of
// records that added something; nothing (0) for w <= 0.
int32_t ApplyAnimationToBody(cCreatureInstance& instance, cAnimInstance& animInstance, float w, bool toInstance,
                             bool toAnimInstance, bool skipDelta, float scale);

// The pass bit of a pass index: 0 (no record) outside 0 to 63.
uint64_t BindingPassBit(int32_t passIndex);

// The binding threshold the body application compares an instance's binding value with: the
// creature animation manager's tuning, which the runtime's globals set when they come up (0
// before and when the tuning has none).
float GetBindingThreshold();
void SetBindingThreshold(float threshold);
