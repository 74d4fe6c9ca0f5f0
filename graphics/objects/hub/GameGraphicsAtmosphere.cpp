// The hub's per-frame atmosphere: the level's global graphics control and the first local volume
// around the camera become shader data, the cloud-shadow texture of the light renderer, the
// fog textures of the "fog" material and the water renderer's layers.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/LevelAtmosphere.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/Viewer.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include <cmath>
#include <cstring>

namespace {

using namespace LevelAtmosphere;

// The published frame (the shaders read the blocks through their pointers).
cFrame sAtmosphere;

// A name as a terminated string of at most 63 characters.
struct cName
{
    explicit cName(std::string_view name)
    {
        // The buffer starts zeroed and the copy stops at 63 bytes, so a terminator remains even
        // for a name that is cut. A 70-character name loses its last 7 characters and is then
        // hashed or passed on in that shorter form.
        std::memcpy(mText, name.data(), std::min<size_t>(name.size(), sizeof mText - 1));
    }
    char mText[64] = {};
};

uint32_t NameIdOf(std::string_view name)
{
    // The temporary cName lives until the end of the full expression, so its text is still valid
    // while it is hashed.
    return Zo::StdC::FNV1HashString8NoCase(cName(name).mText);
}

// An empty name, a missing graphics system and a missing texture manager all give null, which the
// callers treat as "no texture".
cTexture* FindTexture(std::string_view name)
{
    if (name.empty())
        return nullptr;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    return textures ? textures->GetTexture(NameIdOf(name), 0, 0) : nullptr;
}

// The first state block of the "fog" material, or null while that material is not loaded.
// SetFogTexture accepts the null, so UpdateAtmosphereAt can run before the material is there.
tz::graphics::RenderStateBlock* FogMaterialBlock()
{
    static const uint32_t kFog = Zo::StdC::FNV1HashString8NoCase("fog");
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    if (!materials || !materials->IsMaterialLoaded(kFog))
        return nullptr;
    Materials::cMaterial* material = materials->GetMaterial(kFog);
    return material ? material->mStates[0] : nullptr;
}

// A null texture is still written to the stage as a null raster, so the previous frame's texture
// does not stay bound. Only a null block skips the write.
void SetFogTexture(tz::graphics::RenderStateBlock* block, uint32_t stage, cTexture* texture)
{
    if (block)
        block->SetTexture(stage, texture ? texture->GetRaster() : nullptr);
}

} // namespace

// A viewer of another type (the dynamic_cast fails) and a viewer without a camera both count as no
// viewer, so callers need to test only the returned pointer.
cViewer* cGameGraphics::GetModeViewer() const
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    auto* viewer = modes ? dynamic_cast<cViewer*>(modes->GetViewer()) : nullptr;
    return viewer && viewer->GetCamera() ? viewer : nullptr;
}

// Writes out only when it returns true. The axes are fetched because GetAxes delivers them
// together with the position, and are then dropped.
bool cGameGraphics::GetCameraPosition(float out[3]) const
{
    cViewer* viewer = GetModeViewer();
    if (!viewer)
        return false;
    float forward[3], up[3], right[3];
    viewer->GetAxes(out, forward, up, right);
    return true;
}

void cGameGraphics::UpdateAtmosphere()
{
    float camera[3] = {0.0f, 0.0f, 0.0f};
    const bool hasCamera = GetCameraPosition(camera);
    // Without a camera null is passed, not the zero position: a local volume around the origin
    // would otherwise be blended in.
    UpdateAtmosphereAt(hasCamera ? camera : nullptr);
}

// Builds the frame in layers: the global control fills it, at most one local volume is blended
// over it, and the result is then published. A null camera skips the local volume and keeps the
// global values.
void cGameGraphics::UpdateAtmosphereAt(const float* camera)
{
    // 2. Without a global control the shaders get none (bloom and desaturation stay).
    const OV::cGraphicsControl* global = OV::cGraphicsControl::GetGlobal();
    if (!global)
    {
        // The early return also leaves the fog textures, the cloud-shadow texture and the water
        // layers as the last full update set them.
        for (uint32_t id : {kShadowId, kWindId, kCloudId, kFogId, kLevelsId, kHdrId, kToonId})
            SetShaderData(id, nullptr);
        return;
    }
    tz::graphics::RenderStateBlock* fogBlock = FogMaterialBlock();
    // 4-5. The global control's values.
    cFrame& frame = sAtmosphere;
    // Fill has to run before Blend, which mixes the local control into the values it finds in the
    // frame.
    Fill(global->mData, frame);
    // 6. The fog texture.
    TexturePtrAssign(mFogTexture, FindTexture(frame.mFogTexture));
    // Stage 0 holds the global control's fog texture; stage 1 below is for the local volume's.
    SetFogTexture(fogBlock, 0, mFogTexture);
    // 8. The first local volume (pool order) around the camera.
    if (camera)
    {
        const OV::cOVVector3 at{camera[0], camera[1], camera[2]};
        cComponentPool* pool = OV::cGraphicsControl::GetPool();
        int32_t index = 0;
        // Next moves index forward itself and ends the walk with null; a null pool ends it at
        // once.
        while (const auto* control = pool ? static_cast<const OV::cGraphicsControl*>(pool->Next(index)) : nullptr)
        {
            // The global control comes from the same kind of component and must not be blended
            // over itself. An owner is needed because its position places the volume.
            if (control == global || !control->mOwner)
                continue;
            const cVolume volume{control->mOwner->mPosition, &control->mData};
            // The list passed holds just this volume, so index 0 is the one result that means the
            // camera is in it.
            if (FindBlendVolume(&volume, 1, at) != 0)
                continue;
            // 9. Its weight and groups.
            const float w = VolumeWeight(volume, at);
            Blend(control->mData, w, frame);
            if (frame.mBlendsFog)
            {
                TexturePtrAssign(mBlendFogTexture, FindTexture(frame.mBlendFogTexture));
                SetFogTexture(fogBlock, 1, mBlendFogTexture);
                if (mBlendFogTexture)
                {
                    // The flag and the weight are set only once the second texture has been found,
                    // so the shader is not told to mix in a texture that is absent.
                    frame.mBlocks.mFog.mFlags |= kFogSecondTexture;
                    frame.mBlocks.mFog.mSecondWeight = w;
                }
            }
            // Where volumes overlap, the one met first in the pool decides alone; the later ones
            // are not looked at.
            break;
        }
    }
    // The cloud texture and the water brushes.
    if (mLightRenderer)
    {
        // The reset comes first so that a frame with an empty cloud name ends up with no texture
        // instead of the last one.
        mLightRenderer->SetCloudShadowTexture(nullptr);
        if (!frame.mCloudTexture.empty())
            mLightRenderer->SetCloudShadowTexture(cName(frame.mCloudTexture).mText);
    }
    // 10. The shadow mode, then the blocks, forced.
    cBlocks& b = frame.mBlocks;
    // The mode is the hub's own setting, so it is written after the controls have had their say.
    b.mShadow.mMode = uint8_t(mShadowMode);
    // sAtmosphere is static, so these addresses stay the same from frame to frame and only the
    // contents behind them change.
    SetShaderData(kShadowId, &b.mShadow, true);
    SetShaderData(kBloomId, b.mBloom, true);
    SetShaderData(kDesaturationId, b.mDesaturation, true);
    SetShaderData(kWindId, b.mWind, true);
    SetShaderData(kCloudId, b.mCloud, true);
    SetShaderData(kFogId, &b.mFog, true);
    SetShaderData(kLevelsId, b.mLevels, true);
    SetShaderData(kHdrId, b.mHdr, true);
    SetShaderData(kToonId, b.mToon, true);
    // 11. The water layers.
    if (mWaterRenderer)
        for (int32_t k = 0; k < IWaterRenderer::kLayers; ++k)
        {
            const std::string_view brush = FieldName(frame.mWater[k].mWater_brush);
            // The cName temporary lasts until the call returns. An empty brush is passed as null.
            mWaterRenderer->SetLayerBrush(k, brush.empty() ? nullptr : cName(brush).mText);
            mWaterRenderer->SetLayerParams(k, LayerParams(frame.mWater[k]));
        }
}

// Without a usable viewer SetViewFrusta is not called, and the planes of the last update stay in
// force.
void cGameGraphics::UpdateCullFrusta()
{
    if (cViewer* viewer = GetModeViewer())
        UpdateCullFrustaFrom(*viewer);
}

void cGameGraphics::UpdateCullFrustaFrom(cViewer& viewer)
{
    // The near frustum ends at 200 when the view reaches past it.
    constexpr float kNearFar = 200.0f;
    const Matrix4 view = viewer.GetViewProjection();
    Matrix4 nearView = view;
    const float nearClip = viewer.GetNearClip();
    const float farClip = viewer.GetFarClip();
    // With clips at 1 and 1000 the near frustum covers 1 to 200. With a far clip of 150, or a near
    // clip of 250, the test fails and both frusta are the same.
    if (nearClip < kNearFar && kNearFar < farClip)
    {
        viewer.SetFarClip(kNearFar);
        nearView = viewer.GetViewProjection();
        // The far clip is put back at once, because the viewer belongs to the caller and is used
        // after this.
        viewer.SetFarClip(farClip);
    }
    cFrustum frusta[2];
    frusta[0].SetFromMatrix(view);
    frusta[1].SetFromMatrix(nearView);
    float planes[2][6][4];
    for (int32_t f = 0; f < 2; ++f)
        for (uint32_t i = 0; i < 6; ++i)
        {
            const cFrustum::PlaneRecord& plane = frusta[f].GetPlane(i);
            planes[f][i][0] = plane.a;
            planes[f][i][1] = plane.b;
            planes[f][i][2] = plane.c;
            planes[f][i][3] = plane.d;
        }
    // The order matters: the full view goes first, the shortened one second.
    SetViewFrusta(planes[0], planes[1]);
}

// Keeps the last good record when the new one is unusable. One infinite or NaN value in the plane
// or the far scale is enough to reject it, as is a plane whose first three components are all
// zero.
void cGameGraphics::RefreshDepthPlaneFrom(const cViewer& viewer)
{
    const cDepthParameters depth = ComputeDepthParameters(viewer);
    // A viewer whose matrices measure nothing (no direction, no depth range) leaves the record.
    bool usable = depth.mPlane[0] != 0.0f || depth.mPlane[1] != 0.0f || depth.mPlane[2] != 0.0f;
    for (float v : depth.mPlane)
        usable = usable && std::isfinite(v);
    if (!usable || !std::isfinite(depth.mFarScale))
        return;
    mDepthParameters = depth;
}
