#pragma once
// A skinned part of a model arena (object type 0x7000C): its interpolator, already bound
// to its animation, drives it; its evaluation writes the skinning palette the record
// names, which the player hands on. An evaluation swapped in reads the interpolator's
// pose with the part's skeleton and inverse bind matrices instead.

#include "graphics/mesh/instance/ModelAnimationState.h"

namespace tz::anim {
struct SkeletonToPalette;
struct SkeletonToBlocks;
} // namespace tz::anim

class cSkeletonPalettePlayer final : public IAnimationPlayer
{
public:
    // skeleton and bind (one per bone, or null) as read from the arena.
    cSkeletonPalettePlayer(tz::anim::SkeletonToPalette* record, const SkeletonData& skeleton, const Matrix4* bind)
        : mRecord(record), mSkeleton(skeleton), mBind(bind)
    {
    }

    // Bound to an animation.
    bool IsReady() const override;
    float GetDuration() const override;
    float GetTime() const override;
    void SetTime(float time) override;
    void Advance(float dt) override;
    // The interpolator's channel count.
    uint32_t GetBoneCount() const override;
    uint32_t GetWeightCount() const override { return 0; }
    // Runs the record and copies its palette; false for a broken record. With an
    // evaluation swapped in: the interpolator brought up to date, then that evaluation of
    // its pose (false without hierarchy words or bind matrices).
    bool Evaluate(float* palette) override;
    // The animation its interpolator is bound to.
    const void* GetSource() const override;
    // Null restores the record's own evaluation.
    SkinEvaluation SwapEvaluation(SkinEvaluation evaluation) override;

private:
    tz::anim::SkeletonToPalette* mRecord;
    SkeletonData mSkeleton;
    const Matrix4* mBind = nullptr;
    SkinEvaluation mEvaluation = nullptr;
};

// A pose record of a model arena (object type 0x7000B): its interpolator, already bound to
// its animation, drives the bone matrices of the render-state blocks the record names.
class cSkeletonBlocksPlayer final : public IAnimationPlayer
{
public:
    explicit cSkeletonBlocksPlayer(tz::anim::SkeletonToBlocks* record) : mRecord(record) {}

    bool IsReady() const override;
    float GetDuration() const override;
    float GetTime() const override;
    void SetTime(float time) override;
    void Advance(float dt) override;
    uint32_t GetBoneCount() const override;
    uint32_t GetWeightCount() const override { return 0; }
    // Blocks have no palette.
    bool Evaluate(float* palette) override
    {
        (void)palette;
        return false;
    }
    const void* GetSource() const override;
    // The bone matrices into the record's blocks under root.
    bool EvaluateAttachment(const float* root) override;

private:
    tz::anim::SkeletonToBlocks* mRecord;
};

// The world matrices of n bones of a pose (quaternion and translation first in each
// entry, stride bytes apart) under root (16 floats, or null) into the render-state blocks
// the record names. False for a record without flags, a target past the bones, more bones
// than the evaluation holds or a hierarchy that misuses its stack.
bool PlaceSkeletonBlocks(const tz::anim::SkeletonToBlocks* record, const uint8_t* entries, uint32_t stride,
                         uint32_t n, const float* root);
