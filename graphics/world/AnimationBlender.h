#pragma once
// The animation blender: a pose made from a fixed number of animation channels (the
// platform's interpolators, each playing one animation). Blended channels mix by weight;
// additive channels apply on top, relative to the base pose; when the blended weights sum
// to less than 1 the base pose takes the rest. The base pose is the skeleton's bind pose,
// rebuilt from its inverse bind matrices. Layouts without quaternions blend plain floats
// (morph weights, for example).

#include "graphics/world/PoseMaths.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct Matrix4;
struct SkeletonData;

namespace tz::core {
struct MemoryRequirement;
}

namespace tz::anim {
struct Animation;
class Interpolator;
} // namespace tz::anim

// 0 for a rotation-and-translation animation, 1 for a generic one whose first channel holds
// one quaternion and six floats, 2 for a generic one of plain floats, 3 otherwise.
int ClassifyAnimationSource(const tz::anim::Animation* source);

class AnimationBlender;

// The block a blender needs in main memory (size and alignment; the other kinds empty):
// the header, a float and two bytes per channel, the channel nodes (aligned to 16), the
// output entries and, withBase, the base entries; withExtra adds the pose's extra area
// (an 8-byte head and two 32-bit values per bone, 16 bytes more). Size 0 when too large.
tz::core::MemoryRequirement GetAnimationBlenderSize(uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                                     bool withBase, bool withExtra);
// A blender laid out in memory (GetAnimationBlenderSize bytes, aligned as it says, kept and
// freed by the caller after DestroyChannels), reset to the bind pose; with inverseBind it
// keeps a base pose. Null for null or misaligned memory or a layout it cannot hold.
AnimationBlender* CreateAnimationBlender(void* memory, uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                         const Matrix4* inverseBind, const SkeletonData* skeleton, bool withExtra);

class AnimationBlender
{
public:
    // Bytes of channel memory for capacity channels (0 when too large).
    static size_t GetChannelMemorySize(uint32_t boneCount, uint32_t layout, uint32_t capacity);
    // A blender of boneCount entries of layout with room for capacity channels, reset to
    // the bind pose. With inverseBind (one rigid matrix per bone) and its skeleton the
    // blender keeps a base pose. A channel names its animation by a 32-bit distance, so
    // the channels must lie near the animations they play: channelMemory (16-aligned,
    // GetChannelMemorySize bytes, kept by the caller for the blender's life) is normally
    // taken from the arena the animations are loaded into; null uses the blender's own
    // storage. Null for a layout or size it cannot hold.
    static std::unique_ptr<AnimationBlender> Create(uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                                    const Matrix4* inverseBind, const SkeletonData* skeleton,
                                                    void* channelMemory = nullptr);
    ~AnimationBlender() = default;
    // Blenders made by Create free their block through this.
    static void operator delete(void* block);
    AnimationBlender(const AnimationBlender&) = delete;
    AnimationBlender& operator=(const AnimationBlender&) = delete;

    // Every channel slot emptied, the base pose rebuilt from the bind matrices (when the
    // blender has one). False when the skeleton's hierarchy misuses its stack (the base
    // entries from that bone on stay identity).
    bool ResetToBindPose(const Matrix4* inverseBind, const SkeletonData* skeleton);
    // Nothing to release per channel; the channels are out of use afterwards.
    void DestroyChannels() { mInUse = 0; }

    // The pose-node operations.
    // Advances every playing channel; without looping, a channel that reaches its end
    // stops there and stops playing (each channel is clipped on its own).
    void Advance(float dt);
    void Rewind(float dt);
    void SetTime(float t);
    // Brings the channels up to date and blends them, when anything changed.
    void Update();
    // Sum over the blended channels of weight / duration.
    float GetRate() const;
    void SetRate(float value);
    // The animation of channel 0, or null when no channel is in use.
    tz::anim::Animation* GetSource() const;
    // A new key layout for the entries; false (unchanged) when its entries or channel
    // nodes would not fit the blender's memory.
    bool SetKeyLayout(uint32_t layout);
    tz::core::MemoryRequirement GetMemorySize() const;
    // Every channel slot binds resource again at its current time; true when all did.
    bool BindResource(tz::anim::Animation* resource);
    // A blender has nothing of its own to bind again.
    void* Rebind() const { return nullptr; }

    // Channels are found by their animation; a setter for an animation not in use takes a
    // channel for it (a free one first: weight exactly 0), or does nothing when all are
    // taken.
    void SetChannelWeight(tz::anim::Animation* source, float weight);
    void SetChannelPlaying(tz::anim::Animation* source, uint8_t playing);
    void SetChannelBlended(tz::anim::Animation* source, uint8_t blended);
    void SetLooping(uint8_t looping) { mLooping = looping; }
    // Every channel in use (or the one of source) set to time t. Returns 1.
    int SetChannelsTime(float t);
    void SetChannelTimeOf(tz::anim::Animation* source, float t);
    bool AnyChannelPlaying() const;

    const PoseBuffer& Pose() const { return mPose; }
    bool IsUpToDate() const { return mUpToDate != 0; }
    bool HasBase() const { return mBase != nullptr; }
    // The pose's extra area (null when made without).
    uint8_t* Extra() const { return mExtra; }
    const float* BaseEntry(uint32_t i) const;
    uint32_t ChannelsInUse() const { return mInUse; }
    float ChannelWeight(uint32_t channel) const { return mWeights[channel]; }
    uint8_t ChannelPlaying(uint32_t channel) const { return mPlaying[channel]; }
    uint8_t ChannelBlended(uint32_t channel) const { return mBlended[channel]; }
    tz::anim::Interpolator* Channel(uint32_t channel) const;

private:
    friend AnimationBlender* CreateAnimationBlender(void*, uint32_t, uint32_t, uint32_t, const Matrix4*,
                                                    const SkeletonData*, bool);
    AnimationBlender() = default;
    // Places the arrays after the header (channelMemory, when given, holds the channels).
    void Init(uint32_t boneCount, uint32_t layout, uint32_t capacity, bool withBase, bool withExtra,
              void* channelMemory);

    int32_t FindChannel(const tz::anim::Animation* source) const;
    int32_t AllocateChannel();
    bool BindChannel(uint32_t channel, tz::anim::Animation* source);
    // The channel of source, taken and bound when new; -1 when none is free.
    int32_t ChannelFor(tz::anim::Animation* source, bool* isNew);
    void StoreWeight(uint32_t channel, float weight);
    void RecomputeBlendOrder();
    void Blend();
    // The starting entry j: the base entry, or identity (zeros without quaternions).
    void StartEntry(float* out, uint32_t j) const;

    uint32_t mBoneCount = 0;
    uint32_t mLayout = 0;
    uint32_t mStride = 0;
    uint32_t mCapacity = 0;
    uint32_t mChannelSize = 0;
    uint32_t mInUse = 0;
    float mTotalWeight = 0;
    uint32_t mFirstBlended = 0;
    uint32_t mFirstAdditive = 0;
    uint8_t mLooping = 1;
    uint32_t mUpToDate = 0;
    uint8_t* mExtra = nullptr;
    float* mWeights = nullptr;
    uint8_t* mPlaying = nullptr;
    uint8_t* mBlended = nullptr;
    uint8_t* mChannels = nullptr; // capacity channel nodes, 16-aligned
    // 16-aligned by stride (stride is a multiple of 4 floats with a quaternion).
    float* mEntries = nullptr;
    float* mBase = nullptr;
    PoseBuffer mPose;
};
