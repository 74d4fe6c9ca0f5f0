#pragma once
// A skinned part of a model arena (object type 0x7000C): its interpolator, already bound
// to its animation, drives it; its evaluation writes the skinning palette the record
// names, which the player hands on.

#include "graphics/mesh/instance/ModelAnimationState.h"

namespace tz::anim {
struct SkeletonToPalette;
}

class cSkeletonPalettePlayer final : public IAnimationPlayer
{
public:
    explicit cSkeletonPalettePlayer(tz::anim::SkeletonToPalette* record) : mRecord(record) {}

    // Bound to an animation.
    bool IsReady() const override;
    float GetDuration() const override;
    float GetTime() const override;
    void SetTime(float time) override;
    void Advance(float dt) override;
    // The interpolator's channel count.
    uint32_t GetBoneCount() const override;
    uint32_t GetWeightCount() const override { return 0; }
    // Runs the record and copies its palette; false for a broken record.
    bool Evaluate(float* palette) override;
    // The animation its interpolator is bound to.
    const void* GetSource() const override;

private:
    tz::anim::SkeletonToPalette* mRecord;
};
