/*
 * Starts effects in an effects world and adapts a playing effect to the interface of attached
 * objects. The attachment keeps its own copies of the transform, the colour and the followed
 * points. The effect receives addresses into the point map, so these must be withdrawn before the
 * map or the reference to the effect goes; a hard stop and the destructor both do so.
 */
#include "animation/runtime/attachments/EffectAttachment.h"

#include "animation/runtime/maths/AnimMaths.h"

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
    // Cleared first, so a failure below leaves the caller with null.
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
    if (out)
        *out = effect;
    else
        effect->Release();
    return true;
}

// The attachment's own count begins at 0, so its creator must call AddRef to hold it. The
// reference to the effect taken here is dropped by a hard stop or the destructor.
cEffectAttachment::cEffectAttachment(IEffectInstance* effect, IEffectsWorld* world) : mEffect(effect), mWorld(world)
{
    if (mEffect)
        mEffect->AddRef();
}

cEffectAttachment::~cEffectAttachment()
{
    LetGoOfPoints();
    if (mEffect)
        mEffect->Release();
}

void cEffectAttachment::LetGoOfPoints()
{
    if (mEffect)
        for (const auto& [id, point] : mPoints)
            mEffect->SetPointerParameter(int32_t(id), nullptr, 1);
    mPoints.clear();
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
    if (!mEffect)
        return;
    // Alpha shares mColour with the colour parameter, so setting either sends all four values and
    // keeps the other.
    if (id == kAlphaParameter)
    {
        mColour[3] = value;
        mEffect->SetColour(mColour);
    }
    else
        mEffect->SetFloatParameter(int32_t(id), &value, 1);
}

void cEffectAttachment::SetVectorParameter(uint32_t id, const float value[3], int32_t count)
{
    (void)count;
    if (!mEffect || !value)
        return;
    if (id == kColourParameter)
    {
        for (int i = 0; i < 3; ++i)
            mColour[i] = value[i];
        mEffect->SetColour(mColour);
        return;
    }
    // Asked before operator[] creates the entry. A known point is only overwritten, since the
    // effect already has its address; a new one that the effect refuses is erased, so the next
    // call offers it again.
    const bool known = mPoints.count(id) != 0;
    std::array<float, 3>& point = mPoints[id];
    for (int i = 0; i < 3; ++i)
        point[size_t(i)] = value[i];
    if (!known && !mEffect->SetPointerParameter(int32_t(id), point.data(), 1))
        mPoints.erase(id);
}

bool cEffectAttachment::Stop(bool hard)
{
    if (!mEffect)
        return false;
    const bool stopped = mEffect->StopEffect(hard ? 0 : 1);
    // A soft stop keeps the effect, so IsActive stays true. A hard stop withdraws the points and
    // tells the world while the reference is still held, and then clears mEffect so that the
    // destructor does not release it again.
    if (hard)
    {
        LetGoOfPoints();
        if (mWorld)
            mWorld->RemoveEffect(mEffect);
        mEffect->Release();
        mEffect = nullptr;
    }
    return stopped;
}
