/*
 * Lets effect components reach the aura, model and light renderers through a table of source
 * functions that the program or a test can replace. A getter calls its source anew each time and
 * gives null when no source is set, so callers must cope with null. The aura adapter looks up the
 * renderer's instance on each call, while the model adapter keeps the one pointer it was last
 * given.
 */
#include "graphics/renderers/effects/components/EffectRenderers.h"

#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/scene/AuraRenderer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>

namespace GameEffects
{

namespace
{

// Holds no renderer pointer: with no aura renderer in place, creating gives null and the other
// calls do nothing, so a late release simply has no effect.
class cAuraAdapter final : public IEffectAuras
{
public:
    AuraRecord* CreateAura(const Transform& transform, uint32_t materialId) override
    {
        AuraRenderer* auras = AuraRenderer::Get();
        return auras ? auras->CreateAura(transform, materialId) : nullptr;
    }
    void ReleaseAura(AuraRecord* record) override
    {
        if (AuraRenderer* auras = AuraRenderer::Get())
            auras->ReleaseAura(record);
    }
    void SetAuraTransform(AuraRecord* record, const Transform& transform) override
    {
        if (AuraRenderer* auras = AuraRenderer::Get())
            auras->SetAuraTransform(record, transform);
    }
    void SetAuraParameters(AuraRecord* record, const void* block) override
    {
        if (AuraRenderer* auras = AuraRenderer::Get())
            auras->SetAuraParameters(record, block);
    }
    void SetAuraFlag(AuraRecord* record, bool on) override
    {
        if (AuraRenderer* auras = AuraRenderer::Get())
            auras->SetAuraFlag(record, on);
    }
};

class cModelAdapter final : public IEffectModels
{
public:
    // Set by ModelRendererAdapter before the adapter is handed out; the methods use it without a
    // null check.
    ModelRenderer* mRenderer = nullptr;

    cModel* CreateModel(uint32_t instance, uint32_t group) override
    {
        return mRenderer->CreateModel(instance, group, nullptr, nullptr, nullptr, 0, 0.0f, nullptr);
    }
    void ReleaseModel(cModel* model) override { mRenderer->ReleaseModel(model); }
    int32_t UpdateLoad(cModel* model) override { return mRenderer->UpdateLoad(model); }
    void SetModelTransform(cModel* model, const Transform& transform) override
    {
        mRenderer->SetModelTransform(model, transform, false);
    }
    void SetModelVisible(cModel* model, bool visible) override { mRenderer->SetModelVisible(model, visible); }
    float GetModelDiagonal(cModel* model) override
    {
        // The bounds are six floats, minimum x, y, z and then maximum x, y, z: a box from (0, 0,
        // 0) to (3, 4, 0) gives 9 + 16 = 25 and a diagonal of 5.
        const float* b = mRenderer->GetModelLocalBounds(model);
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = b[3 + i] - b[i];
            sum += d * d;
        }
        return sum > 0.0f ? std::sqrt(sum) : 0.0f;
    }
    void SetMaterialParam(cModel* model, uint32_t parameter, const float* values, uint32_t count) override
    {
        mRenderer->SetMaterialParam(model, parameter, values, count);
    }
    void AddModelTime(cModel* model, float seconds) override { mRenderer->AddModelTime(model, seconds); }
    void SetModelTime(cModel* model, float seconds) override { mRenderer->SetModelTime(model, seconds); }
    Animation* CreateAnimation(cModel* model) override
    {
        cGameModelAsset* resource = mRenderer->GetModelResource(model);
        if (!resource)
            return nullptr;
        auto* animation = new Animation(resource);
        animation->AddRef();
        return animation;
    }
    void ReleaseAnimation(Animation* animation) override
    {
        if (animation)
            animation->Release();
    }
    void AttachAnimation(cModel* model, Animation* animation) override { mRenderer->AttachAnimation(model, animation); }
    int32_t FindChannel(Animation* animation, uint32_t nameHash, float& length) override
    {
        // Cleared first so that a failed search leaves 0 and not the caller's old value.
        length = 0.0f;
        for (int32_t i = 0; animation && i < animation->GetClipCount(); ++i) {
            const char* name = nullptr;
            float seconds = 0.0f;
            // A clip counts only if the call answers with its own index and a name. Hashing
            // ignores case, and the first match wins.
            if (animation->GetClipInfo(i, &name, nullptr, &seconds) == i && name &&
                Zo::StdC::FNV1HashString8NoCase(name) == nameHash) {
                length = seconds;
                return i;
            }
        }
        return -1;
    }
    void SetChannelTime(Animation* animation, int32_t channel, float seconds) override
    {
        if (!animation)
            return;
        // The clip is switched only on a change, so repeated calls for the same channel just move
        // the time.
        if (animation->mClip != channel)
            animation->SetClip(channel);
        animation->SetTime(seconds);
    }
};

IEffectAuras* DefaultAuras() { return AuraRendererAdapter(); }

} // namespace

EffectRendererSources& EffectRenderers()
{
    // Built on first use and returned by reference, so assigning a member redirects later getter
    // calls.
    static EffectRendererSources sources{&DefaultAuras, nullptr, nullptr};
    return sources;
}

IEffectAuras* GetEffectAuras() { return EffectRenderers().mAuras ? EffectRenderers().mAuras() : nullptr; }
IEffectModels* GetEffectModels() { return EffectRenderers().mModels ? EffectRenderers().mModels() : nullptr; }
LightRenderer* GetEffectLights() { return EffectRenderers().mLights ? EffectRenderers().mLights() : nullptr; }

IEffectAuras* AuraRendererAdapter()
{
    static cAuraAdapter adapter;
    return AuraRenderer::Get() ? &adapter : nullptr;
}

IEffectModels* ModelRendererAdapter(ModelRenderer* renderer)
{
    // One adapter serves all callers: a new renderer also redirects pointers handed out earlier,
    // and after a call with null those must not be used any more.
    static cModelAdapter adapter;
    adapter.mRenderer = renderer;
    return renderer ? &adapter : nullptr;
}

} // namespace GameEffects
