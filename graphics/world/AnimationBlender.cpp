/*
 * Mixes the outputs of a set of animation channels into one pose, working in a single memory block
 * whose channels may also lie in memory of the caller. LayOut decides where the parts go; both
 * creation functions check its size, then call Init to set the pointers and ResetToBindPose to
 * make the channels and base entries usable. The setters find or take a channel through
 * ChannelFor, and RecomputeBlendOrder refreshes the totals that Blend relies on. Changes to the
 * time, or to the weights and flags that blending reads, clear mUpToDate, and the next Update
 * refreshes the channels before blending.
 */
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/PoseMaths.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/ParentStack.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/core/MemoryRequirement.h"
#include "graphics/core/maths/Vector.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

using tz::anim::Animation;
using tz::anim::Interpolator;
using tz::anim::LayoutRotations;
using tz::anim::LayoutScalars;

namespace {

// The inverse of a rigid row-vector matrix: rotation transposed, translation -t R^T.
void RigidInverse(Matrix4& out, const Matrix4& m)
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[4 * i + j] = m[4 * j + i];
        r[4 * i + 3] = 0;
    }
    for (int j = 0; j < 3; ++j)
        r[12 + j] = -(m[12] * r[j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    r[15] = 1;
    out = r;
}

} // namespace

// The layout is the low 16 bits of the third word of the first channel's record. Null counts as 0;
// a generic animation with one quaternion and three floats, or without a first record, gives 3.
int ClassifyAnimationSource(const Animation* source)
{
    if (!source || source->scheme == tz::anim::kRotationTranslationScheme)
        return 0;
    const uint32_t* record = source->GetChannelRecord(0);
    const uint32_t layout = record ? record[2] & 0xFFFF : 0;
    if (source->scheme == tz::anim::kGenericScheme && record) {
        if (LayoutRotations(layout) == 1 && LayoutScalars(layout) == 6)
            return 1;
        if (LayoutRotations(layout) == 0)
            return 2;
    }
    return 3;
}

namespace {

constexpr uint32_t kChannelAlignment = 16;
constexpr size_t kBlockAlignment = alignof(AnimationBlender) > kChannelAlignment ? alignof(AnimationBlender)
                                                                                 : kChannelAlignment;
static_assert(std::is_trivially_destructible_v<AnimationBlender>, "a blender in caller memory is never destroyed");

// Where each part of a blender's block starts, and its size (0 when it cannot be held).
struct BlockLayout
{
    size_t weights = 0, playing = 0, blended = 0, channels = 0, entries = 0, base = 0, extra = 0, size = 0;
    uint32_t channelSize = 0, stride = 0;
};

size_t RoundUp(size_t x, size_t a) { return (x + a - 1) / a * a; }

// Order in the block: header, weights, two flag bytes per channel, channel nodes, output entries,
// base, extra. With capacity 3 the weights take 12 bytes and the flags 6, and the nodes start at
// the next multiple of 16. The size check and Init must be given matching arguments, or the
// pointers would run past the memory.
BlockLayout LayOut(uint32_t boneCount, uint32_t layout, uint32_t capacity, bool withBase, bool withExtra,
                   bool withChannels)
{
    BlockLayout l;
    const uint32_t channelSize = Interpolator::GetStorageSize(boneCount, layout, false, false);
    if (channelSize == 0 || capacity > 4096 || boneCount > (1u << 20))
        return l;
    // The mask rounds up because 16 is a power of two: 100 + 15 = 115 becomes 112. With nodes
    // spaced this way, each slot in the array stays 16-aligned.
    l.channelSize = (channelSize + kChannelAlignment - 1) & ~(kChannelAlignment - 1);
    l.stride = PoseEntryStride(layout);
    l.weights = sizeof(AnimationBlender);
    l.playing = l.weights + 4 * size_t(capacity);
    l.blended = l.playing + capacity;
    l.channels = RoundUp(l.blended + capacity, kChannelAlignment);
    l.entries = l.channels + (withChannels ? size_t(capacity) * l.channelSize : 0);
    l.base = l.entries + size_t(boneCount) * l.stride;
    size_t end = l.base + (withBase ? size_t(boneCount) * l.stride : 0);
    if (withExtra) {
        l.extra = RoundUp(end, 4);
        end = l.extra + 8 * size_t(boneCount) + 16;
    }
    if (end > UINT32_MAX)
        return BlockLayout{};
    l.size = end;
    return l;
}

} // namespace

tz::core::MemoryRequirement GetAnimationBlenderSize(uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                                     bool withBase, bool withExtra)
{
    tz::core::MemoryRequirement r;
    const BlockLayout l = LayOut(boneCount, layout, capacity, withBase, withExtra, true);
    r.kinds[tz::core::kMemoryMain] = {uint32_t(l.size), uint32_t(kBlockAlignment)};
    return r;
}

AnimationBlender* CreateAnimationBlender(void* memory, uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                         const Matrix4* inverseBind, const SkeletonData* skeleton, bool withExtra)
{
    if (!memory || reinterpret_cast<uintptr_t>(memory) % kBlockAlignment != 0)
        return nullptr;
    const bool withBase = inverseBind && skeleton;
    if (LayOut(boneCount, layout, capacity, withBase, withExtra, true).size == 0)
        return nullptr;
    auto* b = new (memory) AnimationBlender;
    b->Init(boneCount, layout, capacity, withBase, withExtra, nullptr);
    b->ResetToBindPose(inverseBind, skeleton);
    return b;
}

void AnimationBlender::Init(uint32_t boneCount, uint32_t layout, uint32_t capacity, bool withBase, bool withExtra,
                            void* channelMemory)
{
    const BlockLayout l = LayOut(boneCount, layout, capacity, withBase, withExtra, channelMemory == nullptr);
    auto* block = reinterpret_cast<uint8_t*>(this);
    // Clears the part behind the header. The caller has already made sure that these arguments
    // give a nonzero size; with 0 the subtraction would wrap.
    std::memset(block + l.weights, 0, l.size - l.weights);
    mBoneCount = boneCount;
    mLayout = layout;
    mStride = l.stride;
    mCapacity = capacity;
    mChannelSize = l.channelSize;
    mWeights = reinterpret_cast<float*>(block + l.weights);
    mPlaying = block + l.playing;
    mBlended = block + l.blended;
    mChannels = channelMemory ? static_cast<uint8_t*>(channelMemory) : block + l.channels;
    mEntries = reinterpret_cast<float*>(block + l.entries);
    mBase = withBase ? reinterpret_cast<float*>(block + l.base) : nullptr;
    mExtra = withExtra ? block + l.extra : nullptr;
    mPose.layout = layout;
    mPose.stride = mStride;
    mPose.count = boneCount;
    // The pose and the array pointers point into this same block, so a blender cannot be moved to
    // another address by copying its bytes.
    mPose.entries = reinterpret_cast<uint8_t*>(mEntries);
}

// Matches the aligned new in Create, including the alignment value. A blender placed in the
// caller's memory must not go through delete.
void AnimationBlender::operator delete(void* block) { ::operator delete(block, std::align_val_t(kBlockAlignment)); }

size_t AnimationBlender::GetChannelMemorySize(uint32_t boneCount, uint32_t layout, uint32_t capacity)
{
    const BlockLayout l = LayOut(boneCount, layout, capacity, false, false, false);
    return l.size == 0 ? 0 : size_t(capacity) * l.channelSize;
}

std::unique_ptr<AnimationBlender> AnimationBlender::Create(uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                                           const Matrix4* inverseBind, const SkeletonData* skeleton,
                                                           void* channelMemory)
{
    if (channelMemory && reinterpret_cast<uintptr_t>(channelMemory) % kChannelAlignment != 0)
        return nullptr;
    const bool withBase = inverseBind && skeleton;
    const BlockLayout l = LayOut(boneCount, layout, capacity, withBase, false, channelMemory == nullptr);
    if (l.size == 0)
        return nullptr;
    void* block = ::operator new(l.size, std::align_val_t(kBlockAlignment));
    std::unique_ptr<AnimationBlender> b(new (block) AnimationBlender);
    b->Init(boneCount, layout, capacity, withBase, false, channelMemory);
    b->ResetToBindPose(inverseBind, skeleton);
    return b;
}

Interpolator* AnimationBlender::Channel(uint32_t channel) const
{
    return reinterpret_cast<Interpolator*>(mChannels + size_t(channel) * mChannelSize);
}

const float* AnimationBlender::BaseEntry(uint32_t i) const
{
    return mBase ? mBase + size_t(i) * mStride / 4 : nullptr;
}

tz::core::MemoryRequirement AnimationBlender::GetMemorySize() const
{
    return GetAnimationBlenderSize(mBoneCount, mLayout, mCapacity, mBase != nullptr, mExtra != nullptr);
}

bool AnimationBlender::SetKeyLayout(uint32_t layout)
{
    const BlockLayout l = LayOut(mBoneCount, layout, mCapacity, false, false, false);
    // mStride and mChannelSize stay as Init set them, so slots and entries keep their places;
    // smaller nodes fit in the old slots, but a different stride would shift the entries.
    if (l.size == 0 || l.stride != mStride || l.channelSize > mChannelSize)
        return false;
    mLayout = layout;
    mPose.layout = layout;
    mUpToDate = 0;
    return true;
}

bool AnimationBlender::BindResource(Animation* resource)
{
    if (!resource)
        return false;
    bool ok = true;
    for (uint32_t c = 0; c < mCapacity; ++c) {
        Interpolator* p = Channel(c);
        const float time = p->Time();
        if (!p->SetScheme(resource->scheme) || !p->Bind(resource)) {
            ok = false;
            continue;
        }
        if (time != 0)
            p->SetTime(time);
    }
    mUpToDate = 0;
    return ok;
}

bool AnimationBlender::ResetToBindPose(const Matrix4* inverseBind, const SkeletonData* skeleton)
{
    for (uint32_t c = 0; c < mCapacity; ++c)
        Interpolator::Init(Channel(c), mBoneCount, mLayout, false, false);
    mInUse = 0;
    mTotalWeight = 0;
    mFirstBlended = mFirstAdditive = mCapacity;
    mLooping = 1;
    mUpToDate = 0;
    if (!mBase)
        return true;
    auto* base = reinterpret_cast<uint8_t*>(mBase);
    FillIdentityPoseEntries(base, mLayout, mBoneCount, mStride);
    // Without bind matrices the identity base filled in above counts as success; matrices without
    // a skeleton that covers the bones are a failure.
    if (!inverseBind || !skeleton || !skeleton->hierarchy || skeleton->count < mBoneCount)
        return inverseBind == nullptr;
    const uint32_t quats = LayoutRotations(mLayout), plain = LayoutScalars(mLayout);
    tz::anim::tParentStack<Matrix4, kSkinPaletteStackDepth> stack;
    Matrix4 parent;
    const float zero[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < mBoneCount; ++i) {
        Matrix4 inverse, local;
        RigidInverse(inverse, inverseBind[i]);
        // Bone to model times model to parent gives bone to parent. A child at x = 5 under a
        // parent at x = 3 has inverse bind translations of -5 and -3, so local gets 5 - 3 = 2.
        AffineMultiply(local, inverse, parent);
        float* e = mBase + size_t(i) * mStride / 4;
        if (quats)
            Matrix3ToQuaternionSimd(e, local, zero);
        float* f = e + 4 * quats;
        for (uint32_t k = 0; k < 3 && k < plain; ++k)
            f[k] = local[12 + int(k)];
        for (uint32_t k = 3; k < 6 && k < plain; ++k)
            f[k] = 1.0f;
        // Step prepares parent for the next bone, so it runs after this entry is written; when it
        // fails, the entries after i are the ones that stay identity.
        if (!stack.Step(skeleton->hierarchy[i], inverseBind[i], &parent))
            return false;
    }
    return true;
}

int32_t AnimationBlender::FindChannel(const Animation* source) const
{
    for (uint32_t c = 0; c < mInUse; ++c)
        if (Channel(c)->GetAnimation() == source)
            return int32_t(c);
    return -1;
}

int32_t AnimationBlender::AllocateChannel()
{
    // A weight of exactly 0 marks a slot as free. A reused slot keeps that weight and its old
    // flags, while a fresh one starts with weight 1, not playing and blended.
    for (uint32_t c = 0; c < mInUse; ++c)
        if (mWeights[c] == 0.0f)
            return int32_t(c);
    if (mInUse >= mCapacity)
        return -1;
    const uint32_t c = mInUse++;
    mWeights[c] = 1;
    mPlaying[c] = 0;
    mBlended[c] = 1;
    return int32_t(c);
}

bool AnimationBlender::BindChannel(uint32_t channel, Animation* source)
{
    Interpolator* p = Interpolator::Init(Channel(channel), mBoneCount, mLayout, false, false);
    if (!p || !p->SetScheme(source->scheme) || !p->Bind(source))
        return false;
    // The scheme has no scale, so the three scale floats in the channel's output are set to 1.
    // They lie behind the quaternions and three translation floats: index 7 with one quaternion.
    // Update runs first so that it cannot write over them here.
    if (source->scheme == tz::anim::kRotationTranslationScheme && LayoutScalars(mLayout) > 3) {
        p->Update();
        for (uint32_t i = 0; i < mBoneCount; ++i) {
            float* scale = p->Output(i) + 4 * LayoutRotations(mLayout) + 3;
            scale[0] = scale[1] = scale[2] = 1.0f;
        }
    }
    return true;
}

int32_t AnimationBlender::ChannelFor(Animation* source, bool* isNew)
{
    *isNew = false;
    if (!source)
        return -1;
    int32_t c = FindChannel(source);
    if (c >= 0)
        return c;
    // A higher count afterwards tells a fresh slot from a reused one. A reused slot whose bind
    // fails stays counted with weight 0, so it is still free to take.
    const uint32_t before = mInUse;
    c = AllocateChannel();
    if (c < 0)
        return -1;
    if (!BindChannel(uint32_t(c), source)) {
        if (mInUse > before)
            --mInUse; // the fresh slot goes back
        return -1;
    }
    *isNew = true;
    return c;
}

void AnimationBlender::StoreWeight(uint32_t channel, float weight)
{
    if (mWeights[channel] == weight)
        return;
    mWeights[channel] = weight;
    mUpToDate = 0;
    RecomputeBlendOrder();
}

void AnimationBlender::SetChannelWeight(Animation* source, float weight)
{
    bool isNew;
    const int32_t c = ChannelFor(source, &isNew);
    if (c < 0 || (!isNew && mBlended[size_t(c)] == 0))
        return;
    if (isNew) {
        // A fresh channel joins the blend order whatever its weight was.
        mWeights[size_t(c)] = weight;
        mUpToDate = 0;
        RecomputeBlendOrder();
        return;
    }
    StoreWeight(uint32_t(c), weight);
}

void AnimationBlender::SetChannelPlaying(Animation* source, uint8_t playing)
{
    bool isNew;
    const int32_t c = ChannelFor(source, &isNew);
    if (c < 0)
        return;
    // Setting the flag, even to 0, brings a faded-out channel back at weight 1, which also keeps
    // AllocateChannel from giving its slot away.
    if (!isNew && mWeights[size_t(c)] == 0.0f)
        StoreWeight(uint32_t(c), 1);
    mPlaying[size_t(c)] = playing;
    if (isNew) {
        mUpToDate = 0;
        RecomputeBlendOrder();
    }
}

void AnimationBlender::SetChannelBlended(Animation* source, uint8_t blended)
{
    bool isNew;
    const int32_t c = ChannelFor(source, &isNew);
    if (c < 0)
        return;
    mBlended[size_t(c)] = blended;
    mUpToDate = 0;
    // Blend does not scale additive channels by weight, but a weight of 0 would mark the slot as
    // free. SetChannelWeight ignores additive channels, so the 1 stays until the channel is
    // blended again.
    if (blended == 0)
        mWeights[size_t(c)] = 1;
    RecomputeBlendOrder();
}

void AnimationBlender::RecomputeBlendOrder()
{
    // Blend trusts these three values, so this has to run after a change to a weight or a blended
    // flag. Blended weights of 0.25 and 0.5 give a total of 0.75; a weight of 0 or less is left
    // out.
    mFirstBlended = mFirstAdditive = mCapacity;
    mTotalWeight = 0;
    for (uint32_t c = 0; c < mInUse; ++c) {
        if (mBlended[c] == 1 && mWeights[c] > 0) {
            if (mFirstBlended == mCapacity)
                mFirstBlended = c;
            mTotalWeight += mWeights[c];
        }
        if (mBlended[c] == 0 && mFirstAdditive == mCapacity)
            mFirstAdditive = c;
    }
}

void AnimationBlender::Advance(float dt)
{
    for (uint32_t c = 0; c < mInUse; ++c) {
        if (!mPlaying[c])
            continue;
        Interpolator* p = Channel(c);
        float step = dt;
        const Animation* a = p->GetAnimation();
        // With a duration of 2, a time of 1.75 and a dt of 0.5, the step is cut to 0.25 and the
        // channel stops playing.
        if (!mLooping && a && p->Time() + step >= a->duration) {
            mPlaying[c] = 0;
            step = a->duration - p->Time();
        }
        p->Advance(step);
    }
    mUpToDate = 0;
}

void AnimationBlender::Rewind(float dt)
{
    for (uint32_t c = 0; c < mInUse; ++c)
        if (mPlaying[c])
            Channel(c)->StepBack(dt);
    mUpToDate = 0;
}

void AnimationBlender::SetTime(float t)
{
    for (uint32_t c = 0; c < mInUse; ++c)
        if (mPlaying[c])
            Channel(c)->SetTime(t);
    mUpToDate = 0;
}

float AnimationBlender::GetRate() const
{
    float rate = 0;
    for (uint32_t c = 0; c < mInUse; ++c)
        if (mBlended[c] == 1)
            rate += Channel(c)->GetRateUnit() * mWeights[c];
    return rate;
}

void AnimationBlender::SetRate(float value)
{
    for (uint32_t c = 0; c < mInUse; ++c)
        Channel(c)->SetRate(value);
}

Animation* AnimationBlender::GetSource() const { return mInUse ? Channel(0)->GetAnimation() : nullptr; }

int AnimationBlender::SetChannelsTime(float t)
{
    // Stopped channels move too, unlike in SetTime.
    for (uint32_t c = 0; c < mInUse; ++c)
        Channel(c)->SetTime(t);
    mUpToDate = 0;
    return 1;
}

void AnimationBlender::SetChannelTimeOf(Animation* source, float t)
{
    // FindChannel rather than ChannelFor, so an unknown animation does not take up a slot.
    const int32_t c = FindChannel(source);
    if (c < 0)
        return;
    Channel(uint32_t(c))->SetTime(t);
    mUpToDate = 0;
}

bool AnimationBlender::AnyChannelPlaying() const
{
    for (uint32_t c = 0; c < mInUse; ++c)
        if (mPlaying[c])
            return true;
    return false;
}

void AnimationBlender::Update()
{
    if (mUpToDate)
        return;
    // Blend reads the channels' outputs, so they are brought up to date first; those with weight 0
    // are updated as well.
    for (uint32_t c = 0; c < mInUse; ++c)
        Channel(c)->Update();
    Blend();
    mUpToDate = 1;
}

void AnimationBlender::StartEntry(float* out, uint32_t j) const
{
    if (const float* base = BaseEntry(j)) {
        std::memcpy(out, base, mStride);
        return;
    }
    if (LayoutRotations(mLayout)) {
        FillIdentityPoseEntries(reinterpret_cast<uint8_t*>(out), mLayout, 1, mStride);
        return;
    }
    std::memset(out, 0, size_t(LayoutScalars(mLayout)) * 4);
}

void AnimationBlender::Blend()
{
    const uint32_t quats = LayoutRotations(mLayout), plain = LayoutScalars(mLayout);
    const bool scaled = quats && plain >= 4;
    const bool blendedAny = mFirstBlended < mCapacity;
    // From a total of 1 up, the first blended channel is the starting value and the base has no
    // share. Below 1 the starting value is the base with the remaining weight. With no blended
    // channel, start is mCapacity, so the mixing loop does not run and the starting entry stays.
    const bool full = blendedAny && mTotalWeight >= 1;
    const uint32_t start = full ? mFirstBlended + 1 : mFirstBlended;
    const float startWeight = !blendedAny ? 0.0f : full ? mWeights[mFirstBlended] : 1.0f - mTotalWeight;
    std::vector<float> identity(mStride / 4);
    for (uint32_t j = 0; j < mBoneCount; ++j) {
        float* out = mEntries + size_t(j) * mStride / 4;
        if (full)
            std::memcpy(out, Channel(mFirstBlended)->Output(j), size_t(quats * 4 + plain) * 4);
        else
            StartEntry(out, j);
        float c = startWeight;
        for (uint32_t i = start; i < mInUse; ++i) {
            if (mBlended[i] != 1)
                continue;
            // c is the weight gathered so far, this channel included, so the running mix comes out
            // by weight. Weights 0.25 and 0.5 start from the base at 0.25: t is 0.25 / 0.5 = 0.5,
            // then 0.5 / 1 = 0.5, leaving shares of 0.25, 0.25 and 0.5. Weights 1 and 3 give t = 3
            // / 4, so totals above 1 are normalised.
            c += mWeights[i];
            if (!(mWeights[i] > 0))
                continue;
            const float t = mWeights[i] / c;
            const float* entry = Channel(i)->Output(j);
            if (quats) {
                tz::anim::InterpolateValues(out, out, entry, tz::anim::MakeLayout(quats, plain), t);
            } else {
                for (uint32_t k = 0; k < plain; ++k)
                    out[k] += (entry[k] - out[k]) * t;
            }
        }
        if (mFirstAdditive >= mCapacity)
            continue;
        const float* s = BaseEntry(j);
        if (!s) {
            StartEntry(identity.data(), j);
            s = identity.data();
        }
        for (uint32_t i = mFirstAdditive; i < mInUse; ++i) {
            if (mBlended[i] != 0)
                continue;
            const float* entry = Channel(i)->Output(j);
            // Plain floats are added whole, without taking the base off: 0.2 plus an additive 0.3
            // gives 0.5.
            if (!quats) {
                for (uint32_t k = 0; k < plain; ++k)
                    out[k] += entry[k];
                continue;
            }
            // The conjugate is the inverse of a unit quaternion, so delta is the turn from the
            // base to the additive pose; an entry equal to the base gives identity and leaves out
            // as it was.
            const float conj[4] = {-s[0], -s[1], -s[2], s[3]};
            float delta[4];
            QuaternionMultiply(delta, conj, entry);
            QuaternionMultiply(out, out, delta);
            // Translation adds the offset from the base: base 2 and entry 5 move the bone by 3.
            for (uint32_t k = 0; k < 3 && k < plain; ++k)
                out[4 * quats + k] += entry[4 * quats + k] - s[4 * quats + k];
            // Scale multiplies by the entry itself, as ResetToBindPose writes 1 into the base's
            // scale: 1.5 times an entry of 2 gives 3.
            if (scaled)
                for (uint32_t k = 3; k < 6 && k < plain; ++k)
                    out[4 * quats + k] *= entry[4 * quats + k];
        }
    }
}
