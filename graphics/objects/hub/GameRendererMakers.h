#pragma once
// The makers of the game renderers and support objects the hub owns, one per object with its
// allocation tag, called by cGameGraphics::Init in the hub's order. The shipped makers create
// each object whose owner has landed and answer null (with one start-up line) for the others;
// tests derive recording makers. Creating a renderer once it exists is a one-line change in
// its maker.

#include <cstdint>

class IAuraRenderer;
class IDecalManager;
class IDecalRenderer;
class IGammaRamp;
class IGrassRenderer;
class ILightRenderer;
class IMiniMapRenderer;
class IPaintEffects;
class IRendererCheats;
class IShadowRenderer;
class IStatTrackingListener;
class IWaterRenderer;
class IWebLayer;
class ModelRenderer;
class OccluderManager;

namespace GameGraphicsTags {
inline constexpr const char* kHub = "OV_OrvelTarn/cGameGraphics";
inline constexpr const char* kModelRenderer = "OV_Graphics/ModelRenderer";
inline constexpr const char* kLightRenderer = "OV_Graphics/LightRenderer";
inline constexpr const char* kGlobalShadowRenderer = "OV_Graphics/GlobalShadowRenderer";
inline constexpr const char* kSpotShadowRenderer = "OV_Graphics/SpotShadowRenderer";
inline constexpr const char* kWaterRenderer = "OV_Graphics/WaterRenderer";
inline constexpr const char* kGrassRenderer = "OV_Graphics/GrassRenderer";
inline constexpr const char* kDecalRenderer = "OV_Graphics/DecalRenderer";
inline constexpr const char* kMiniMapRenderer = "OV_Graphics/MiniMapRenderer";
inline constexpr const char* kAuraRenderer = "OV_Graphics/AuraRenderer";
inline constexpr const char* kDecalManager = "OV_Graphics/DecalManager";
inline constexpr const char* kOccluderManager = "OV_Graphics/OccluderManager";
inline constexpr const char* kGammaRamp = "OV_Graphics/GammaRamp";
inline constexpr const char* kPaintEffects = "OV_Graphics/paintEffects";
inline constexpr const char* kWebLayer = "OV_Graphics/WebLayer";
inline constexpr const char* kModelRendererCheat = "OV_Graphics/ModelRendererCheat";
inline constexpr const char* kStatTrackingListener = "OV_Graphics/cStatTrackingListener";
inline constexpr const char* kTerrainSurface = "OV_Graphics/cTerrainSurface";
inline constexpr const char* kLootModelHandler = "OV_Graphics/cLootModelMessageHandler";
inline constexpr const char* kMaterialEntry = "OV_Graphics";
} // namespace GameGraphicsTags

class cGameRendererMakers
{
public:
    virtual ~cGameRendererMakers() = default;
    virtual IStatTrackingListener* MakeStatTrackingListener(const char* tag);
    virtual IPaintEffects* MakePaintEffects(const char* tag);
    virtual ModelRenderer* MakeModelRenderer(const char* tag);
    virtual ILightRenderer* MakeLightRenderer(const char* tag);
    virtual IShadowRenderer* MakeGlobalShadowRenderer(const char* tag);
    virtual IShadowRenderer* MakeSpotShadowRenderer(const char* tag);
    virtual IWaterRenderer* MakeWaterRenderer(const char* tag);
    virtual IGrassRenderer* MakeGrassRenderer(const char* tag);
    virtual IDecalRenderer* MakeDecalRenderer(const char* tag);
    virtual IMiniMapRenderer* MakeMiniMapRenderer(const char* tag);
    virtual IAuraRenderer* MakeAuraRenderer(const char* tag);
    virtual IGammaRamp* MakeGammaRamp(const char* tag);
    // One reference for the hub.
    virtual IDecalManager* MakeDecalManager(const char* tag, IDecalRenderer* decals);
    virtual OccluderManager* MakeOccluderManager(const char* tag);
    virtual IWebLayer* MakeWebLayer(const char* tag);
    virtual IRendererCheats* MakeRendererCheats(const char* tag);
};

// The shipped makers.
cGameRendererMakers& DefaultGameRendererMakers();
