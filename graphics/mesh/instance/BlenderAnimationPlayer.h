#pragma once
// A player whose pose comes from an animation blender, for one skeleton of a model arena:
// a skinned part's pose becomes palette matrices through the part's skeleton and inverse
// bind matrices, a pose record's the bone matrices of its render-state blocks, a float
// evaluator's its array of floats. A blender channel names its animation by a 32-bit
// distance, so the channels are laid out within reach of the animations.

#include "graphics/mesh/instance/ModelAnimationState.h"

#include <memory>

class cBlenderPlayer final : public IAnimationPlayer
{
public:
    enum class Output
    {
        Palette, // record: a SkeletonToPalette (0x7000C)
        Blocks,  // a SkeletonToBlocks (0x7000B)
        Floats,  // a FloatEvaluator (0xFF0002)
    };

    // A blender of boneCount entries of layout with room for capacity channels, its
    // channels within reach of nearSource; with inverseBind (one matrix per bone) it keeps
    // the bind pose as its base. Null when the blender cannot be laid out or no memory
    // lies within reach.
    static cBlenderPlayer* Create(Output kind, void* record, uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                  const Matrix4* inverseBind, const SkeletonData& skeleton, const void* nearSource);
    ~cBlenderPlayer() override;
    cBlenderPlayer(const cBlenderPlayer&) = delete;
    cBlenderPlayer& operator=(const cBlenderPlayer&) = delete;

    // Any channel playing.
    bool IsReady() const override;
    // The longest animation among the channels in use.
    float GetDuration() const override;
    // The first channel's time.
    float GetTime() const override;
    // Every channel in use.
    void SetTime(float time) override;
    void Advance(float dt) override;
    uint32_t GetBoneCount() const override { return mBoneCount; }
    uint32_t GetWeightCount() const override { return 0; }
    // Palette: the blended pose through the evaluation (the skin-matrix palette unless
    // swapped); floats: the evaluator's floats into palette; blocks: false.
    bool Evaluate(float* palette) override;
    // The first channel's animation.
    const void* GetSource() const override;
    // An animation drives the skeleton when it has a channel per bone.
    bool Drives(const void* source) const override;
    AnimationBlender* GetBlender() const override { return mBlender.get(); }
    SkinEvaluation SwapEvaluation(SkinEvaluation evaluation) override;
    // Blocks: the bone matrices under root; floats: the evaluator's own output.
    bool EvaluateAttachment(const float* root) override;
    void ClearOutput() override;

private:
    cBlenderPlayer() = default;

    Output mKind = Output::Palette;
    void* mRecord = nullptr;
    uint32_t mBoneCount = 0;
    SkeletonData mSkeleton;
    const Matrix4* mBind = nullptr;
    SkinEvaluation mEvaluation = nullptr;
    void* mChannels = nullptr;
    size_t mChannelBytes = 0;
    bool mMapped = false;
    std::unique_ptr<AnimationBlender> mBlender;
};
