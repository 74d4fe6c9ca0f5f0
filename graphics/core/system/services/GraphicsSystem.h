#pragma once
// cGraphicsSystem: the root of the renderer. It makes the renderer, then every graphics
// manager in a fixed order, publishes them in the App service table, updates them every
// frame, keeps the named render targets that baking, thumbnails, shadows, effects, snapshots
// and GIF export share, and shuts everything down in the reverse order.
//
// Start-up (Initialize): the two graphics factories; the vertex-declaration table, immediate
// drawing, the static-buffer draw; the texture manager; the text system; the render-target
// manager; the material manager; lighting; the model world; the built-in debug models; the
// bake manager; the effects graphics service, the effects renderer's system and the effects
// renderer; the renderer's clearing layer of order 0; the render-target format. Managers of
// other subsystems come through their registered creators (GraphicsManagers.h).
//
// Named targets are made on first use (format 21) and keep their size until released.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsManagers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cGameModel;
class cGraphicsFactory;
class cImageDataFactory;
class cGraphicsDevice;
class cRenderer;
class cTextSystem;
class cTexture;
class cTextureManager;
class IImageDataCodec;
class IRendererHost;
class IRenderLayer;
namespace Materials {
class cMaterialManager;
class cShaderCallbackRegistry;
class IContainerSource;
} // namespace Materials
namespace Zo::Messaging {
class MessageServer;
}
namespace OV::Graphics {
class FilterChainStack;
}
namespace tz::graphics {
struct Raster;
}

class cGraphicsSystem
{
public:
    // The named targets.
    enum eTarget : uint32_t
    {
        kSplatterRTT,
        kAORTT,
        kBakeInfoRTT,
        kNMapSpecRTT,
        kFinalBakedRTT,
        kSmallFinalBakedRTT,
        kAnimGIFExportRTT,
        kEditGIFExportRTT,
        kDepthTexture,
        kShadowRTT,
        kShadowBlurTexture,
        kCameraSnapshot,
        kLargeThumbnailRTT,
        kThumbnailBoundsRect,
        kTargetCount
    };
    static const char* TargetName(eTarget target);

    // What start-up needs from its caller; null members are left out.
    struct Settings
    {
        Zo::Messaging::MessageServer* messageServer = nullptr;
        IRendererHost* host = nullptr;
        Materials::IContainerSource* containers = nullptr; // where material containers come from
        IImageDataCodec* imageDataCodec = nullptr;
        std::string fontTable; // the data folder's font table (system font stand-ins)
        // One line per start-up and shutdown step.
        std::function<void(const char*)> log;
        // Flushes the App kernel's cache of a kind (4, 5, 9, 10 when the optional-feature
        // switch changes).
        std::function<void(uint32_t kind)> flushCache;
    };

    cGraphicsSystem();
    explicit cGraphicsSystem(Settings settings);
    cGraphicsSystem(const cGraphicsSystem&) = delete;
    cGraphicsSystem& operator=(const cGraphicsSystem&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Makes and initialises the renderer with a device of that size; publishes it (App
    // service entry GetRenderer). False (renderer released) when it cannot be made.
    bool CreateRenderer(uint32_t width, uint32_t height, bool fullScreen);
    // Uses a renderer made elsewhere (tests); publishes it.
    void AdoptRenderer(cRenderer* renderer);
    bool Initialize();
    bool ClearRendererLayers();
    bool Shutdown();
    // Once a frame: the optional-feature switch, then lighting, textures, materials, model world.
    void Update(float gameSeconds, float realSeconds);
    void UpdateInput(uint32_t value);

    // Handles ({-1, -1}: none). Bake kinds: 0 AORTT, 1 SplatterRTT, 2 FinalBakedRTT,
    // 3 NMapSpecRTT, 4 BakeInfoRTT.
    RenderTargetHandle GetBakeTargetHandle(uint32_t kind) const;
    bool GetBakeTargetKey(uint32_t kind, Zo::ResourceKey& out);
    RenderTargetHandle GetBakeBufferHandle(uint32_t index);
    cTexture* GetBakeBuffer(uint32_t index);
    void ReleaseBakeTargets();
    void ReleaseGifExportTargets();
    void ReleaseBakeBuffers();
    tz::graphics::Raster* GetEffectsBuffer(uint32_t index);
    bool GetEffectsBufferHandle(uint32_t index, RenderTargetHandle& out);
    // The target (made when absent, except CameraSnapshot); null or {-1, -1} when none.
    tz::graphics::Raster* GetTargetRaster(eTarget target);
    cTexture* GetTargetTexture(eTarget target);
    RenderTargetHandle GetTargetHandle(eTarget target);
    // Through the effects renderer: the handle of its filter chain's source target (out
    // untouched, false, when it has no filter chain or there is no effects renderer), and
    // whether its filter chain holds a filter.
    bool GetFilterSourceHandle(RenderTargetHandle& out) const;
    bool HasActiveFilters() const;
    // The screen filter chains, placed here by their owner; the graphics system shuts them
    // down and deletes them at shutdown, after the model manager and before the effects
    // renderer. Placing another deletes the one held.
    void SetFilterChains(std::unique_ptr<OV::Graphics::FilterChainStack> chains);
    OV::Graphics::FilterChainStack* GetFilterChains() const { return mFilterChains.get(); }
    void SetBakeSize(uint32_t side) { mBakeSize = uint16_t(side); }
    uint32_t GetBakeSize() const { return mBakeSize; }

    bool GetSwitch(uint32_t index) const { return index < 3 && mSwitches[index]; }
    void SetSwitch(uint32_t index, bool value)
    {
        if (index < 3)
            mSwitches[index] = value;
    }
    uint32_t GetCallerValue(uint32_t index) const { return index < 2 ? mCallerValues[index] : 0; }
    void SetCallerValue(uint32_t index, uint32_t value)
    {
        if (index < 2)
            mCallerValues[index] = value;
    }
    RenderTargetHandle GetCallerPair() const { return mCallerPair; }
    void SetCallerPair(const RenderTargetHandle& pair) { mCallerPair = pair; }

    int32_t GetTargetFormat() const { return mTargetFormat; }
    bool IsStarted() const { return mStarted; }
    cRenderer* GetRenderer() const { return mRenderer; }
    cTextureManager* GetTextureManager() const { return mTextures; }
    // Textures the graphics system keeps for its bake work (one use each).
    void CacheTexture(cTexture* texture);
    // Lets go of every cached texture and asks the texture manager to drop each by its key.
    void ReleaseCachedTextures();
    size_t GetCachedTextureCount() const { return mCachedTextures.size(); }
    // The raster shown where a texture is wanted but none is there ("DefaultWhite").
    tz::graphics::Raster* GetDefaultRaster() const;
    cRenderTargetManager* GetRenderTargetManager() const { return mTargets; }
    Materials::cMaterialManager* GetMaterialManager() const { return mMaterials; }
    cGraphicsFactory* GetGraphicsFactory() const { return mFactory; }
    cImageDataFactory* GetImageDataFactory() const { return mImageFactory; }
    cGraphicsDevice* GetGraphicsDevice() const { return mDevice; }
    IGraphicsManager* GetManager(eGraphicsManager kind) const { return mManagers[size_t(kind)]; }
    const std::vector<cGameModel*>& GetBuiltInModels() const { return mBuiltInModels; }
    cTextSystem* GetTextSystem() const { return mText.get(); }

private:
    ~cGraphicsSystem();

    struct Target
    {
        cTexture* mTexture = nullptr;
        tz::graphics::Raster* mRaster = nullptr; // effects buffers keep the raster only
        RenderTargetHandle mHandle;
    };

    void Log(const char* format, ...) const;
    bool MakeTarget(Target& target, int32_t width, int32_t height, uint32_t flags, const char* name);
    void ReleaseTarget(Target& target);
    bool EnsureTarget(eTarget target);
    void StartManager(eGraphicsManager kind, void (*publish)(void*));
    void StopManager(eGraphicsManager kind, void (*publish)(void*));
    int32_t ChooseTargetFormat() const;
    bool ReadOptionalFeature() const;

    std::atomic<int32_t> mRefCount{0};
    Settings mSettings;
    bool mStarted = false;
    cRenderer* mRenderer = nullptr;
    cGraphicsFactory* mFactory = nullptr;
    cImageDataFactory* mImageFactory = nullptr;
    cGraphicsDevice* mDevice = nullptr;
    bool mInstalledArenaServices = false;
    Materials::cShaderCallbackRegistry* mShaderCallbacks = nullptr;
    cTextureManager* mTextures = nullptr;
    std::unique_ptr<cTextSystem> mText;
    std::unique_ptr<OV::Graphics::FilterChainStack> mFilterChains;
    cRenderTargetManager* mTargets = nullptr;
    Materials::cMaterialManager* mMaterials = nullptr;
    std::array<IGraphicsManager*, size_t(eGraphicsManager::kCount)> mManagers{};
    std::vector<cGameModel*> mBuiltInModels;
    IRenderLayer* mClearLayer = nullptr;
    bool mSwitches[3] = {};
    uint32_t mCallerValues[2] = {};
    RenderTargetHandle mCallerPair;
    uint16_t mBakeSize = 256;
    int32_t mTargetFormat = -1;
    bool mOptionalFeature = false;
    std::array<Target, kTargetCount> mNamed{};
    std::array<Target, 4> mEffectsBuffers{};
    std::array<Target, 2> mBakeBuffers{};
    std::vector<cTexture*> mCachedTextures;
};
