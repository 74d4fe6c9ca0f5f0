#pragma once
// The stack of screen filter chains an effects renderer keeps. A chain is a list of
// full-screen stages, each drawn into a render target of its own, reading loaded textures,
// textures of the graphics system or earlier stages' outputs. Only the top chain holds its
// stage targets and textures; the "FilterChainSource" target of back-buffer size lives while
// the stack is not empty. Handles are 13 for the first chain, then one more per chain below.
// Popping a chain that is not the top only clears its mark; popping the top removes it and
// every unmarked chain under it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class cTexture;

namespace OV::Graphics {

struct FilterTextureKey
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    bool operator==(const FilterTextureKey&) const = default;
};

struct FilterStageParameter
{
    uint8_t mKind = 0;
    uint8_t mFlag = 0;
    FilterTextureKey mKey;
    // Kind 17: byte 0 indexes the chain's values (255 none); bytes 1 and 2 choose the fade mode.
    std::vector<uint8_t> mBytes;
};

struct FilterChainDescription
{
    static constexpr uint8_t kFadeKind = 17;
    std::vector<FilterStageParameter> mStageParameters;
    // Per stage (divisor, size): the back buffer divided by a non-zero divisor, else size x size.
    std::vector<std::array<int32_t, 2>> mStageSizes;
    std::vector<float> mValues;
    std::vector<std::array<uint32_t, 3>> mStageWords3;
    std::vector<std::array<uint32_t, 2>> mStageWords2;
    std::vector<FilterTextureKey> mTextureKeys;
};

struct FilterTargetHandle
{
    int32_t mPage = -1;
    int32_t mSlot = -1;
    bool IsValid() const { return mPage >= 0 && mSlot >= 0; }
};

// What the stack needs of the renderer, the render-target manager, the texture manager and
// the graphics system.
class IFilterChainServices
{
public:
    virtual ~IFilterChainServices() = default;
    virtual bool GetBackBufferSize(int32_t& width, int32_t& height) = 0;
    // A render target of the size in the format, named; invalid when it cannot be made.
    virtual FilterTargetHandle CreateTarget(int32_t width, int32_t height, int32_t format, const char* name) = 0;
    virtual void ReleaseTarget(const FilterTargetHandle& target) = 0;
    // A texture with one use held, or null.
    virtual cTexture* LoadTexture(uint32_t instance, uint32_t group) = 0;
    // The graphics system's named texture with one use held, or null.
    virtual cTexture* GetSystemTexture(const char* name) = 0;
    virtual void ReleaseTexture(cTexture* texture) = 0;
};

class FilterChainStack
{
public:
    static constexpr int32_t kFirstHandle = 13;
    static constexpr int32_t kTargetFormat = 21;
    static constexpr uint32_t kDepthTextureInstance = 0x9B304161;
    static constexpr uint32_t kShadowTextureInstance = 0x0F19D8D5;
    static constexpr uint32_t kShadowBlurTextureInstance = 0xFD9802C7;

    explicit FilterChainStack(IFilterChainServices* services) : mServices(services) {}
    ~FilterChainStack();
    FilterChainStack(const FilterChainStack&) = delete;
    FilterChainStack& operator=(const FilterChainStack&) = delete;

    // Copies the chain onto the stack, marks it in use, gives its handle and resolves it.
    bool PushFilterChain(const FilterChainDescription& description, int32_t& handle);
    // -1 when the stack is now empty; otherwise whether the new top resolved (or 1 when only a
    // mark was cleared). Handles outside the stack are ignored (0).
    int32_t PopFilterChain(int32_t handle);
    // Counts a running fade down; at its end a fade of mode 1 pops the top chain.
    void UpdateFilterChainFade(uint32_t elapsedMilliseconds);
    void ShutdownFilterChains();

    size_t GetChainCount() const { return mChains.size(); }
    bool IsInUse(int32_t handle) const;
    const std::vector<FilterTargetHandle>& GetStageTargets() const { return mStageTargets; }
    const std::vector<std::array<int32_t, 2>>& GetStageTargetSizes() const { return mStageSizes; }
    const std::vector<cTexture*>& GetTextures() const { return mTextures; }
    // The position of the key's texture in GetTextures, or -1.
    int32_t FindTexture(const FilterTextureKey& key) const;
    float GetFadeTime() const { return mFadeTime; }
    int32_t GetFadeMode() const { return mFadeMode; }
    const FilterTargetHandle& GetSourceTarget() const { return mSource; }

private:
    struct KeyHash
    {
        size_t operator()(const FilterTextureKey& k) const { return size_t(k.mInstance) * 31u ^ k.mGroup; }
    };

    bool Resolve();
    void ReleaseResolved();
    void LoadKey(const FilterTextureKey& key);
    static bool IsStageReference(const FilterTextureKey& key);

    IFilterChainServices* mServices;
    std::vector<FilterChainDescription> mChains;
    std::vector<uint8_t> mInUse;
    std::vector<FilterTargetHandle> mStageTargets;
    std::vector<std::array<int32_t, 2>> mStageSizes;
    std::vector<cTexture*> mTextures;
    std::unordered_map<FilterTextureKey, int32_t, KeyHash> mTextureMap;
    FilterTargetHandle mSource;
    float mFadeTime = 0.0f;
    int32_t mFadeMode = 0;
};

} // namespace OV::Graphics
