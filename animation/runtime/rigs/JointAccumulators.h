#pragma once
// The weighted accumulators of one joint record of a creature body: animations, gaits, springs
// and lean steps add their targets here before the body solver reads them, plus the joint's
// contact list. The body keeps two touch bits per joint record i: bit 2i for the hit sums,
// bit 2i + 1 for the position and rotation sums.

#include "animation/runtime/rigs/BlockCapabilities.h"

#include <cstdint>
#include <vector>

// The touch bits of a body's joint records.
class JointTouchBits
{
public:
    // Room for the bits of count joint records, all clear.
    void Resize(int32_t jointCount) { mWords.assign(size_t(jointCount > 0 ? jointCount : 0) * 2 / 32 + 1, 0); }
    void Clear() { mWords.assign(mWords.size(), 0); }
    void Set(int32_t bit);
    bool Test(int32_t bit) const;

private:
    std::vector<uint32_t> mWords = std::vector<uint32_t>(1, 0);
};

struct JointAccumulators
{
    float positionSum[3] = {0, 0, 0};
    float positionWeight = 0;
    float rotationSum[4] = {0, 0, 0, 0};
    float rotationWeight = 0;
    float hitPositionSum[3] = {0, 0, 0};
    float hitPositionWeight = 0;
    float hitRotationSum[4] = {0, 0, 0, 0};
    float hitRotationWeight = 0;
    DeformChannelList contacts;

    // Zero sums and weights, empty contact list.
    void ClearPerFrame() { *this = JointAccumulators(); }

    // Nothing when w <= 0. Adds p w to the position sum and q w, on the hemisphere of the
    // current rotation sum, to the rotation sum; both weights grow by w; bit 2 index + 1 set.
    void Accumulate(JointTouchBits& touch, int32_t index, float w, const float p[3], const float q[4]);
    // With a position weight above 1e-6 adds (o + mean) w to the sum and w to the weight; else
    // the sum becomes (rest position * scale + o) w and the weight w. w > 0 sets the touch bit.
    void AddPositionOffset(JointTouchBits& touch, int32_t index, const float o[3], float w,
                           const float restPosition[3], float scale);
    // With a rotation weight above 1e-6 adds normalise(r * normalise(sum)) w on the sum's
    // hemisphere; else the sum becomes normalise(r * rest rotation) w and the weight w. w > 0
    // sets the touch bit.
    void AddRotationOffset(JointTouchBits& touch, int32_t index, const float r[4], float w,
                           const float restRotation[4]);
};
