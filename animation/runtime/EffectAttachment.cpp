/*
 * Starts effects in an effects world and wraps a running one in a counted attachment that passes
 * on placement, colour, alpha and stopping. The attachment holds its own reference on the effect
 * until a hard stop or its destruction. After a hard stop the effect pointer is null, and later
 * calls no longer reach an effect.
 */
#include "animation/runtime/EffectAttachment.h"

#include "animation/runtime/AnimMaths.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"

// The colour and alpha parameters of an effect.
namespace {
constexpr uint32_t kColourParameter = 5;
constexpr uint32_t kAlphaParameter = 4;
} // namespace

IEffectsWorld* EffectsWorldOrDefault(IEffectsWorld* world)
{
    if (world)
        return world;
    EffectsManager* manager = GetEffectsManager();
    return manager ? manager->GetDefaultEffectsWorld() : nullptr;
}

bool PlayEffectAt(IEffectsWorld* world, uint32_t effectId, const float* position, const float* orientation,
                  IEffectInstance** out)
{
    // Cleared first, so a false return leaves the caller with null instead of a stale pointer.
    if (out)
        *out = nullptr;
    world = EffectsWorldOrDefault(world);
    IEffectInstance* effect = nullptr;
    if (!world || !world->CreateEffect(effectId, effect) || !effect)
        return false;
    if (position || orientation)
    {
        Transform placement;
        if (position)
            placement.SetPosition(position);
        if (orientation)
            placement.SetRotation(CreatureAnim::QuaternionToMatrix(orientation));
        effect->SetTransform(placement);
    }
    effect->StartEffect(0);
    // With out, the reference goes to the caller, who must release it; without out, it is dropped
    // here.
    if (out)
        *out = effect;
    else
        effect->Release();
    return true;
}

cEffectAttachment::cEffectAttachment(IEffectInstance* effect, IEffectsWorld* world) : mEffect(effect), mWorld(world)
{
    if (mEffect)
        mEffect->AddRef();
}

cEffectAttachment::~cEffectAttachment()
{
    if (mEffect)
        mEffect->Release();
}

int32_t cEffectAttachment::Release()
{
    const int32_t count = --mRefCount;
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}

void cEffectAttachment::SetTransform(const Transform& transform)
{
    mTransform.Assign(transform);
    if (!mEffect)
        return;
    mEffect->SetTransform(mTransform);
    if (mWorld)
        mWorld->UpdateEffect(mEffect);
}

void cEffectAttachment::SetFloatParameter(uint32_t id, float value, int32_t count)
{
    (void)count;
    // mColour keeps alpha in slot 3 and the colour in slots 0 to 2, so changing one resends the
    // other as last set. Other ids are ignored.
    if (id == kAlphaParameter && mEffect)
    {
        mColour[3] = value;
        mEffect->SetColour(mColour);
    }
}

void cEffectAttachment::SetVectorParameter(uint32_t id, const float value[3], int32_t count)
{
    (void)count;
    if (id == kColourParameter && mEffect)
    {
        for (int i = 0; i < 3; ++i)
            mColour[i] = value[i];
        mEffect->SetColour(mColour);
    }
}

bool cEffectAttachment::Stop(bool hard)
{
    if (!mEffect)
        return false;
    const bool stopped = mEffect->StopEffect(hard ? 0 : 1);
    // A soft stop keeps the effect attached. A hard stop takes it out of the world while the
    // reference is still held, and the null keeps the destructor from releasing it again.
    if (hard)
    {
        if (mWorld)
            mWorld->RemoveEffect(mEffect);
        mEffect->Release();
        mEffect = nullptr;
    }
    return stopped;
}
