/*
 * Answers the filter chain's and the screen sources' requests by forwarding them to the managers
 * of one graphics system. A missing system or manager gives an empty result, such as null, false
 * or a default handle, so callers have to check what they get. Textures handed out carry one added
 * use, which the caller gives back through ReleaseTexture.
 */
#include "graphics/core/renderer/filters/system/FilterChainServices.h"

#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

#include <cstring>

namespace OV::Graphics {

namespace {

// A texture with one use added for its holder.
cTexture* Held(cTexture* texture)
{
    // The added use belongs to whoever receives the pointer, so each non-null result needs one
    // ReleaseTexture call. Null passes through, which lets callers wrap a lookup without checking
    // it first.
    if (texture)
        texture->AddUse();
    return texture;
}

} // namespace

// The system is kept as a plain pointer with no use added, so it has to outlive this object unless
// it is null.
GraphicsFilterServices::GraphicsFilterServices(cGraphicsSystem* system, const VariantIds& variants,
                                               std::function<void(const ScreenSourceDraw&)> draw)
    : mSystem(system), mVariants(variants), mDraw(std::move(draw))
{
}

bool GraphicsFilterServices::GetBackBufferSize(int32_t& width, int32_t& height)
{
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    // On failure width and height are left untouched, so they are only meaningful after a true
    // result.
    if (!renderer)
        return false;
    width = int32_t(renderer->GetBackBufferSize()[0]);
    height = int32_t(renderer->GetBackBufferSize()[1]);
    return true;
}

FilterTargetHandle GraphicsFilterServices::CreateTarget(int32_t width, int32_t height, int32_t format,
                                                        const char* name)
{
    cRenderTargetManager* targets = mSystem ? mSystem->GetRenderTargetManager() : nullptr;
    if (!targets)
        return {};
    const RenderTargetHandle handle = targets->AcquireNamed(width, height, format, 0, name);
    // A negative page or slot means no target was acquired; both cases become a default handle.
    if (handle.mPage < 0 || handle.mSlot < 0)
        return {};
    return {handle.mPage, handle.mSlot};
}

void GraphicsFilterServices::ReleaseTarget(const FilterTargetHandle& target)
{
    if (cRenderTargetManager* targets = mSystem ? mSystem->GetRenderTargetManager() : nullptr)
        targets->ReleaseTarget(target.mPage, target.mSlot);
}

cTexture* GraphicsFilterServices::LoadTexture(uint32_t instance, uint32_t group)
{
    cTextureManager* textures = mSystem ? mSystem->GetTextureManager() : nullptr;
    return textures ? Held(textures->GetTexture(instance, group, 0)) : nullptr;
}

cTexture* GraphicsFilterServices::GetSystemTexture(const char* name)
{
    if (!mSystem || !name)
        return nullptr;
    // Only these three targets can be reached by name, and the match is exact. Another name, the
    // snapshot's included, gives null.
    for (cGraphicsSystem::eTarget target :
         {cGraphicsSystem::kDepthTexture, cGraphicsSystem::kShadowRTT, cGraphicsSystem::kShadowBlurTexture})
        if (std::strcmp(cGraphicsSystem::TargetName(target), name) == 0)
            return Held(mSystem->GetTargetTexture(target));
    return nullptr;
}

void GraphicsFilterServices::ReleaseTexture(cTexture* texture)
{
    if (texture)
        texture->ReleaseUse();
}

cTexture* GraphicsFilterServices::AcquireCameraSnapshot()
{
    return mSystem ? Held(mSystem->GetTargetTexture(cGraphicsSystem::kCameraSnapshot)) : nullptr;
}

bool GraphicsFilterServices::IsCaptureRunning() { return mSystem && mSystem->GetSwitch(1); }

void* GraphicsFilterServices::FindMaterialVariant(int32_t index)
{
    Materials::cMaterialManager* materials = mSystem ? mSystem->GetMaterialManager() : nullptr;
    // The range check comes before the table is indexed. An id of 0xFFFFFFFF marks a variant
    // without a material and is not passed to the material manager.
    if (!materials || index < 0 || index >= ScreenTextureSource::kVariantCount ||
        mVariants[size_t(index)] == 0xFFFFFFFFu)
        return nullptr;
    return materials->GetMaterial(mVariants[size_t(index)]);
}

void GraphicsFilterServices::DrawSource(const ScreenSourceDraw& draw)
{
    // The draw function is empty by default, and calling an empty std::function throws, so without
    // one the draw is dropped.
    if (mDraw)
        mDraw(draw);
}

} // namespace OV::Graphics
