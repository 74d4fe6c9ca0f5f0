#pragma once
// The renderers the game's effect components feed, as the components reach them: the aura
// renderer, the model renderer and the light renderer. The components ask for them when they
// start; a renderer that does not exist (no game graphics yet) is null and the component then
// holds nothing in it. The program points the sources at the game graphics' renderers; tests
// put their own in.

#include <cstdint>

class Animation;
class LightRenderer;
class ModelRenderer;
class Transform;
struct AuraRecord;
struct cModel;

namespace GameEffects
{

// What the aura component does with the aura renderer.
class IEffectAuras
{
public:
    // Null when the pool is full or the material is 0.
    virtual AuraRecord* CreateAura(const Transform& transform, uint32_t materialId) = 0;
    virtual void ReleaseAura(AuraRecord* record) = 0;
    virtual void SetAuraTransform(AuraRecord* record, const Transform& transform) = 0;
    // The 100-byte parameter record.
    virtual void SetAuraParameters(AuraRecord* record, const void* block) = 0;
    virtual void SetAuraFlag(AuraRecord* record, bool on) = 0;

protected:
    ~IEffectAuras() = default;
};

// What the model component does with the model renderer and a model's animation.
class IEffectModels
{
public:
    // A visible model of the key, or null when the renderer refuses it.
    virtual cModel* CreateModel(uint32_t instance, uint32_t group) = 0;
    virtual void ReleaseModel(cModel* model) = 0;
    // 1 loaded, 0 pending, -1 without a model.
    virtual int32_t UpdateLoad(cModel* model) = 0;
    virtual void SetModelTransform(cModel* model, const Transform& transform) = 0;
    virtual void SetModelVisible(cModel* model, bool visible) = 0;
    // The length of the model's bounding-box diagonal in model space (0 while unknown).
    virtual float GetModelDiagonal(cModel* model) = 0;
    virtual void SetMaterialParam(cModel* model, uint32_t parameter, const float* values, uint32_t count) = 0;
    virtual void AddModelTime(cModel* model, float seconds) = 0;
    virtual void SetModelTime(cModel* model, float seconds) = 0;
    // A new animation of the loaded model with one reference for the caller (null without
    // one), attached to nothing yet.
    virtual Animation* CreateAnimation(cModel* model) = 0;
    virtual void ReleaseAnimation(Animation* animation) = 0;
    virtual void AttachAnimation(cModel* model, Animation* animation) = 0;
    // The index of the clip whose name hashes to the id, with its length in seconds; -1 when
    // the model has none.
    virtual int32_t FindChannel(Animation* animation, uint32_t nameHash, float& length) = 0;
    virtual void SetChannelTime(Animation* animation, int32_t channel, float seconds) = 0;

protected:
    ~IEffectModels() = default;
};

struct EffectRendererSources
{
    IEffectAuras* (*mAuras)() = nullptr;
    IEffectModels* (*mModels)() = nullptr;
    LightRenderer* (*mLights)() = nullptr;
};

// The sources the components use; by default the aura renderer's instance and nothing else.
EffectRendererSources& EffectRenderers();
IEffectAuras* GetEffectAuras();
IEffectModels* GetEffectModels();
LightRenderer* GetEffectLights();

// The adapters over the game's renderers (null renderer: a null adapter answer).
IEffectAuras* AuraRendererAdapter();
// The adapter of a model renderer (one, re-pointed at each call; null for null).
IEffectModels* ModelRendererAdapter(ModelRenderer* renderer);

} // namespace GameEffects
