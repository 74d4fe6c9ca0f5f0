#include "graphics/world/AnimationBlender.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/ParentStack.h"
#include "platform/src/animation/PoseBlend.h"

#include <cstring>

using tz::anim::Animation;
using tz::anim::Interpolator;
using tz::anim::LayoutRotations;
using tz::anim::LayoutScalars;

namespace {

// a (x) b, Hamilton product of (x, y, z, w) quaternions.
void QuatMultiply(float out[4], const float a[4], const float b[4])
{
    const float r[4] = {a[3] * b[0] + b[3] * a[0] + (a[1] * b[2] - a[2] * b[1]),
                        a[3] * b[1] + b[3] * a[1] + (a[2] * b[0] - a[0] * b[2]),
                        a[3] * b[2] + b[3] * a[2] + (a[0] * b[1] - a[1] * b[0]),
                        a[3] * b[3] - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2])};
    std::memcpy(out, r, sizeof r);
}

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

size_t AnimationBlender::GetChannelMemorySize(uint32_t boneCount, uint32_t layout, uint32_t capacity)
{
    const uint32_t channelSize = Interpolator::GetStorageSize(boneCount, layout, false, false);
    if (channelSize == 0 || capacity > 4096 || boneCount > (1u << 20))
        return 0;
    return size_t(capacity) * ((channelSize + 15) & ~15u);
}

std::unique_ptr<AnimationBlender> AnimationBlender::Create(uint32_t boneCount, uint32_t layout, uint32_t capacity,
                                                           const Matrix4* inverseBind, const SkeletonData* skeleton,
                                                           void* channelMemory)
{
    const uint32_t channelSize = Interpolator::GetStorageSize(boneCount, layout, false, false);
    if (GetChannelMemorySize(boneCount, layout, capacity) == 0 && capacity != 0)
        return nullptr;
    if (channelMemory && reinterpret_cast<uintptr_t>(channelMemory) % 16 != 0)
        return nullptr;
    std::unique_ptr<AnimationBlender> b(new AnimationBlender);
    b->mBoneCount = boneCount;
    b->mLayout = layout;
    b->mStride = PoseEntryStride(layout);
    b->mCapacity = capacity;
    b->mChannelSize = (channelSize + 15) & ~15u;
    b->mWeights.assign(capacity, 0.0f);
    b->mPlaying.assign(capacity, 0);
    b->mBlended.assign(capacity, 0);
    if (channelMemory) {
        b->mChannels = static_cast<uint8_t*>(channelMemory);
    } else {
        b->mChannelBytes.assign(size_t(capacity) * b->mChannelSize + 16, 0);
        b->mChannels =
            reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(b->mChannelBytes.data()) + 15) & ~uintptr_t(15));
    }
    const size_t floats = size_t(boneCount) * b->mStride / 4;
    b->mEntries.assign(floats, 0.0f);
    if (inverseBind && skeleton)
        b->mBase.assign(floats, 0.0f);
    b->mPose.layout = layout;
    b->mPose.stride = b->mStride;
    b->mPose.count = boneCount;
    b->mPose.entries = reinterpret_cast<uint8_t*>(b->mEntries.data());
    b->ResetToBindPose(inverseBind, skeleton);
    return b;
}

AnimationBlender::~AnimationBlender() = default;

Interpolator* AnimationBlender::Channel(uint32_t channel) const
{
    return reinterpret_cast<Interpolator*>(mChannels + size_t(channel) * mChannelSize);
}

const float* AnimationBlender::BaseEntry(uint32_t i) const
{
    return mBase.empty() ? nullptr : mBase.data() + size_t(i) * mStride / 4;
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
    if (mBase.empty())
        return true;
    auto* base = reinterpret_cast<uint8_t*>(mBase.data());
    FillIdentityPoseEntries(base, mLayout, mBoneCount, mStride);
    if (!inverseBind || !skeleton || !skeleton->hierarchy || skeleton->count < mBoneCount)
        return inverseBind == nullptr;
    const uint32_t quats = LayoutRotations(mLayout), plain = LayoutScalars(mLayout);
    tz::anim::tParentStack<Matrix4, kSkinPaletteStackDepth> stack;
    Matrix4 parent;
    const float zero[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < mBoneCount; ++i) {
        Matrix4 inverse, local;
        RigidInverse(inverse, inverseBind[i]);
        AffineMultiply(local, inverse, parent);
        float* e = mBase.data() + size_t(i) * mStride / 4;
        if (quats)
            Matrix3ToQuaternionSimd(e, local, zero);
        float* f = e + 4 * quats;
        for (uint32_t k = 0; k < 3 && k < plain; ++k)
            f[k] = local[12 + int(k)];
        for (uint32_t k = 3; k < 6 && k < plain; ++k)
            f[k] = 1.0f;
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
    if (blended == 0)
        mWeights[size_t(c)] = 1;
    RecomputeBlendOrder();
}

void AnimationBlender::RecomputeBlendOrder()
{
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
    for (uint32_t c = 0; c < mInUse; ++c)
        Channel(c)->SetTime(t);
    mUpToDate = 0;
    return 1;
}

void AnimationBlender::SetChannelTimeOf(Animation* source, float t)
{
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
    const bool full = blendedAny && mTotalWeight >= 1;
    const uint32_t start = full ? mFirstBlended + 1 : mFirstBlended;
    const float startWeight = !blendedAny ? 0.0f : full ? mWeights[mFirstBlended] : 1.0f - mTotalWeight;
    std::vector<float> identity(mStride / 4);
    for (uint32_t j = 0; j < mBoneCount; ++j) {
        float* out = mEntries.data() + size_t(j) * mStride / 4;
        if (full)
            std::memcpy(out, Channel(mFirstBlended)->Output(j), size_t(quats * 4 + plain) * 4);
        else
            StartEntry(out, j);
        float c = startWeight;
        for (uint32_t i = start; i < mInUse; ++i) {
            if (mBlended[i] != 1)
                continue;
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
            if (!quats) {
                for (uint32_t k = 0; k < plain; ++k)
                    out[k] += entry[k];
                continue;
            }
            const float conj[4] = {-s[0], -s[1], -s[2], s[3]};
            float delta[4];
            QuatMultiply(delta, conj, entry);
            QuatMultiply(out, out, delta);
            for (uint32_t k = 0; k < 3 && k < plain; ++k)
                out[4 * quats + k] += entry[4 * quats + k] - s[4 * quats + k];
            if (scaled)
                for (uint32_t k = 3; k < 6 && k < plain; ++k)
                    out[4 * quats + k] *= entry[4 * quats + k];
        }
    }
}
