/*
 * Keeps pushed filter chains in a stack and holds stage targets and textures for the top one
 * alone. Push and a pop of the top both end in Resolve, which drops the resources held and builds
 * those of the new top, possibly starting a fade. The fade update counts that time down and can
 * pop the chain itself. mChains and mInUse run in parallel and must grow and shrink together.
 */
#include "graphics/core/renderer/filters/FilterChainStack.h"

namespace OV::Graphics {

FilterChainStack::~FilterChainStack()
{
    ShutdownFilterChains();
}

// Such a key names no loadable texture: instances 0 to 63 of group 0, or all bits set in both
// halves.
bool FilterChainStack::IsStageReference(const FilterTextureKey& key)
{
    return (key.mGroup == 0 && key.mInstance <= 63) || (key.mGroup == 0xFFFFFFFFu && key.mInstance == 0xFFFFFFFFu);
}

bool FilterChainStack::IsInUse(int32_t handle) const
{
    const int32_t index = handle - kFirstHandle;
    return index >= 0 && size_t(index) < mInUse.size() && mInUse[size_t(index)];
}

int32_t FilterChainStack::FindTexture(const FilterTextureKey& key) const
{
    auto found = mTextureMap.find(key);
    return found == mTextureMap.end() ? -1 : found->second;
}

bool FilterChainStack::PushFilterChain(const FilterChainDescription& description, int32_t& handle)
{
    if (mChains.empty() && mServices)
    {
        int32_t width = 0, height = 0;
        mServices->GetBackBufferSize(width, height);
        mSource = mServices->CreateTarget(width, height, kTargetFormat, "FilterChainSource");
    }
    // The chain stays on the stack with a valid handle even when Resolve fails, so the caller
    // still has to pop it.
    mChains.push_back(description);
    mInUse.push_back(1);
    handle = int32_t(mChains.size()) + kFirstHandle - 1;
    return Resolve();
}

int32_t FilterChainStack::PopFilterChain(int32_t handle)
{
    const int32_t top = int32_t(mChains.size()) + kFirstHandle - 1;
    if (handle < kFirstHandle || handle > top)
        return 0; // not a chain of the stack
    if (handle != top)
    {
        // With chains 13, 14 and 15, popping 14 only clears its mark; popping 15 later removes
        // both and resolves 13.
        mInUse[size_t(handle - kFirstHandle)] = 0;
        return 1;
    }
    ReleaseResolved();
    do
    {
        mChains.pop_back();
        mInUse.pop_back();
    } while (!mInUse.empty() && !mInUse.back());
    // Must come before Resolve, which may start the new top's own fade.
    mFadeTime = 0.0f;
    if (mChains.empty())
    {
        if (mServices && mSource.IsValid())
            mServices->ReleaseTarget(mSource);
        mSource = {};
        return -1;
    }
    return Resolve() ? 1 : 0;
}

void FilterChainStack::UpdateFilterChainFade(uint32_t elapsedMilliseconds)
{
    if (mFadeTime <= 0.0f)
        return;
    // The fade time is in seconds.
    mFadeTime -= float(elapsedMilliseconds) * 0.001f;
    if (mFadeTime <= 0.0f)
    {
        if (mFadeMode == 1 && !mChains.empty())
            PopFilterChain(int32_t(mChains.size()) + kFirstHandle - 1);
        mFadeTime = 0.0f;
    }
}

void FilterChainStack::ShutdownFilterChains()
{
    ReleaseResolved();
    if (mServices && mSource.IsValid())
        mServices->ReleaseTarget(mSource);
    mSource = {};
    mChains.clear();
    mInUse.clear();
}

// Leaves the source target alone, since that one lasts across changes of the top chain.
void FilterChainStack::ReleaseResolved()
{
    for (const FilterTargetHandle& target : mStageTargets)
        if (mServices && target.IsValid())
            mServices->ReleaseTarget(target);
    mStageTargets.clear();
    mStageSizes.clear();
    for (cTexture* texture : mTextures)
        if (mServices)
            mServices->ReleaseTexture(texture);
    mTextures.clear();
    mTextureMap.clear();
}

// A key already in the map is skipped, so repeated keys share one texture and hold one use.
void FilterChainStack::LoadKey(const FilterTextureKey& key)
{
    if (!mServices || mTextureMap.count(key))
        return;
    cTexture* texture = nullptr;
    switch (key.mInstance)
    {
    case kDepthTextureInstance: texture = mServices->GetSystemTexture("DepthTexture"); break;
    case kShadowTextureInstance: texture = mServices->GetSystemTexture("ShadowRTT"); break;
    case kShadowBlurTextureInstance: texture = mServices->GetSystemTexture("ShadowBlurTexture"); break;
    default: texture = mServices->LoadTexture(key.mInstance, key.mGroup); break;
    }
    if (!texture)
        return; // left out: the key has no entry
    // Taken before the push, so the stored index is the texture's position in mTextures.
    mTextureMap[key] = int32_t(mTextures.size());
    mTextures.push_back(texture);
}

bool FilterChainStack::Resolve()
{
    ReleaseResolved();
    if (mChains.empty() || !mServices)
        return false;
    const FilterChainDescription& chain = mChains.back();
    int32_t width = 0, height = 0;
    const bool sized = mServices->GetBackBufferSize(width, height);
    bool ok = sized;
    for (const std::array<int32_t, 2>& stage : chain.mStageSizes)
    {
        // For a 1280 x 720 back buffer, {4, 0} gives 320 x 180 and {0, 256} gives 256 x 256.
        const int32_t w = stage[0] ? width / stage[0] : stage[1];
        const int32_t h = stage[0] ? height / stage[0] : stage[1];
        const FilterTargetHandle target = mServices->CreateTarget(w, h, kTargetFormat, "FilterChain");
        ok = ok && target.IsValid();
        // Invalid targets are stored too, which keeps the index equal to the stage number.
        mStageTargets.push_back(target);
        mStageSizes.push_back({w, h});
    }
    for (const FilterTextureKey& key : chain.mTextureKeys)
        LoadKey(key);
    for (const FilterStageParameter& parameter : chain.mStageParameters)
    {
        if (!IsStageReference(parameter.mKey))
            LoadKey(parameter.mKey);
        if (parameter.mKind != FilterChainDescription::kFadeKind)
            continue;
        const std::vector<uint8_t>& bytes = parameter.mBytes;
        // Without a usable index the fade time stays as it was.
        if (!bytes.empty() && bytes[0] != 255 && bytes[0] < chain.mValues.size())
            mFadeTime = chain.mValues[bytes[0]];
        // Byte 1 wins over byte 2; when neither is set, the mode is kept.
        if (bytes.size() > 1 && bytes[1])
            mFadeMode = 0;
        else if (bytes.size() > 2 && bytes[2])
            mFadeMode = 1;
    }
    // Only the back-buffer size and the targets decide the result; a texture that fails to load
    // does not.
    return ok;
}

} // namespace OV::Graphics
