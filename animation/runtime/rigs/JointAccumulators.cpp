/*
 * Sums weighted position and rotation targets for one joint, so that the mean position is the sum
 * divided by its weight. Offsets build on the mean gathered so far, which makes the order of calls
 * matter. Each contribution of positive weight also sets the joint's odd touch bit.
 */
#include "animation/runtime/rigs/JointAccumulators.h"

#include "animation/runtime/maths/AnimMaths.h"
#include "graphics/core/maths/Vector.h"

void JointTouchBits::Set(int32_t bit)
{
    if (bit < 0)
        return;
    // Joint 20's bit 2 * 20 + 1 = 41 lands in word 1 as bit 9; the array grows when the word is
    // not there yet.
    const size_t word = size_t(bit) / 32;
    if (word >= mWords.size())
        mWords.resize(word + 1, 0);
    mWords[word] |= 1u << (uint32_t(bit) % 32);
}

bool JointTouchBits::Test(int32_t bit) const
{
    if (bit < 0 || size_t(bit) / 32 >= mWords.size())
        return false;
    return (mWords[size_t(bit) / 32] >> (uint32_t(bit) % 32)) & 1u;
}

namespace {

// sum += q w, q taken on the hemisphere of sum.
void AddOnHemisphere(float sum[4], const float q[4], float w)
{
    // q and -q are the same rotation; without the flip, near-equal rotations of opposite sign
    // would cancel out.
    const float dot = sum[0] * q[0] + sum[1] * q[1] + sum[2] * q[2] + sum[3] * q[3];
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        sum[i] += sign * q[i] * w;
}

} // namespace

void JointAccumulators::Accumulate(JointTouchBits& touch, int32_t index, float w, const float p[3], const float q[4])
{
    // Written as a negated test so that a NaN weight is turned away too.
    if (!(w > 0.0f))
        return;
    for (int i = 0; i < 3; ++i)
        positionSum[i] += p[i] * w;
    positionWeight += w;
    AddOnHemisphere(rotationSum, q, w);
    rotationWeight += w;
    touch.Set(2 * index + 1);
}

void JointAccumulators::AddPositionOffset(JointTouchBits& touch, int32_t index, const float o[3], float w,
                                          const float restPosition[3], float scale)
{
    if (positionWeight > 1e-6f)
    {
        // A sum of 2 at weight 1 with offset 0.5 at weight 1 becomes 4.5 over 2, a mean of 2.25.
        // The weight must grow after this loop, which divides by the old one.
        for (int i = 0; i < 3; ++i)
            positionSum[i] += (o[i] + positionSum[i] / positionWeight) * w;
        positionWeight += w;
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            positionSum[i] = (restPosition[i] * scale + o[i]) * w;
        positionWeight = w;
    }
    if (w > 0.0f)
        touch.Set(2 * index + 1);
}

void JointAccumulators::AddRotationOffset(JointTouchBits& touch, int32_t index, const float r[4], float w,
                                          const float restRotation[4])
{
    float q[4];
    if (rotationWeight > 1e-6f)
    {
        CreatureAnim::QuatNormalize(rotationSum, nullptr);
        QuaternionMultiply(q, r, rotationSum);
        CreatureAnim::QuatNormalize(q, nullptr);
        AddOnHemisphere(rotationSum, q, w);
        rotationWeight += w;
    }
    else
    {
        QuaternionMultiply(q, r, restRotation);
        CreatureAnim::QuatNormalize(q, nullptr);
        for (int i = 0; i < 4; ++i)
            rotationSum[i] = q[i] * w;
        rotationWeight = w;
    }
    if (w > 0.0f)
        touch.Set(2 * index + 1);
}
