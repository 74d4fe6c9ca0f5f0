/*
 * Creates effects through the effects manager, starts them and keeps chosen ones in a map by key.
 * The play variants work out a transform and end in PlayEffectWithTransform, which gives the
 * creation's reference to the caller and takes a second one for the map when it keeps the effect.
 * Later operations look the key up in that map and do nothing when it is absent. PlayEffect wraps
 * its result in a counted holder, so the front end never handles the effect itself.
 */
#include "editor/model/EditorEffectPlayer.h"

#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "effects/IEffectsWorld.h"

#include <vector>

namespace {

// The front end's hold on a played effect: one reference on it, dropped with the last release.
class cEditorEffectReference final : public cEditorAllocated, public IEditorEffect
{
public:
    // Takes over the given reference without adding one. The holder's own count starts at 0, so
    // its creator calls AddRef before handing it on.
    explicit cEditorEffectReference(IEffectInstance* effect) : mpEffect(effect) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = Zo::DecrementCount(mRefCount);
        if (left == 0)
        {
            mpEffect->Release();
            delete this;
        }
        return left;
    }

private:
    ~cEditorEffectReference() = default;

    int32_t mRefCount = 0;
    IEffectInstance* mpEffect; // counted
};

} // namespace

cEditorEffectPlayer::cEditorEffectPlayer()
{
    mKeptEffects.max_load_factor(1.0f);
}

cEditorEffectPlayer::~cEditorEffectPlayer()
{
    // The kept effects are only released here, not stopped; StopAllEffects does both.
    for (auto& [key, effect] : mKeptEffects)
        if (effect)
            effect->Release();
    mKeptEffects.clear();
}

int32_t cEditorEffectPlayer::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

IEditorEffect* cEditorEffectPlayer::PlayEffect(uint32_t effectId, int32_t mode)
{
    // Any mode other than 1 plays the effect unkept. A kept one goes under its effect id, as no
    // key is passed on.
    IEffectInstance* effect = PlayEffectDefault(effectId, mode == 1);
    if (!effect)
        return nullptr;
    auto* reference = new cEditorEffectReference(effect); // takes the caller's reference
    reference->AddRef();
    return reference;
}

IEffectInstance* cEditorEffectPlayer::PlayEffectWithTransform(uint32_t effectId, bool keep, const Transform& transform,
                                                              uint32_t key)
{
    EffectsManager* effects = GetEffectsManager();
    IEffectInstance* effect = nullptr;
    if (!effects || !effects->CreateEffect(effectId, effect) || !effect)
        return nullptr;
    // Placed before the start, so that the effect does not begin at the default place.
    effect->SetTransform(transform);
    effect->StartEffect(0);
    if (keep)
    {
        // Key 0 stands for no key: effect 32 played with key 0 is kept under 32, with key 5 under
        // 5. Two effects of the same id can both be kept only under different keys.
        const uint32_t keptKey = key != 0 ? key : effectId;
        if (mKeptEffects.find(keptKey) == mKeptEffects.end())
        {
            // The map's own reference, which lets the effect outlast the caller's release.
            effect->AddRef();
            mKeptEffects.emplace(keptKey, effect);
        }
    }
    // The creation's reference goes to the caller: an unkept effect is otherwise held only by
    // the effects system, which may end it at once.
    return effect;
}

IEffectInstance* cEditorEffectPlayer::PlayEffectDefault(uint32_t effectId, bool keep)
{
    return PlayEffectWithTransform(effectId, keep, Transform{}, 0);
}

Transform cEditorEffectPlayer::RigblockTransform(const cEditorRigblock* part)
{
    Transform transform;
    // A null part gives the default transform, so MoveEffectToRigblock with null sends the effect
    // there.
    if (part)
    {
        transform.SetPosition(part->mPosition);
        transform.SetRotation(part->mOrientation);
    }
    return transform;
}

IEffectInstance* cEditorEffectPlayer::PlayEffectAtRigblock(uint32_t effectId, bool keep, const cEditorRigblock* part,
                                                           uint32_t key)
{
    // The part's place is read once; the effect follows later movement only through
    // MoveEffectToRigblock.
    return PlayEffectWithTransform(effectId, keep, RigblockTransform(part), key);
}

IEffectInstance* cEditorEffectPlayer::PlayEffectAt(uint32_t effectId, bool keep, const float position[3],
                                                   const Matrix3& orientation)
{
    Transform transform;
    transform.SetPosition(position);
    transform.SetRotation(orientation);
    return PlayEffectWithTransform(effectId, keep, transform, 0);
}

IEffectInstance* cEditorEffectPlayer::PlayEffectAtPosition(uint32_t effectId, bool keep, const float position[3])
{
    Transform transform;
    transform.SetPosition(position);
    return PlayEffectWithTransform(effectId, keep, transform, 0);
}

void cEditorEffectPlayer::StopEffect(uint32_t key, int32_t stopFlag)
{
    const auto found = mKeptEffects.find(key);
    if (found == mKeptEffects.end())
        return;
    IEffectInstance* effect = found->second;
    // Taken out before the stop, so the key is already free if the stop leads back here. The map's
    // reference, now held by the local pointer, keeps the effect valid until the Release.
    mKeptEffects.erase(found);
    if (effect)
    {
        effect->StopEffect(stopFlag);
        effect->Release();
    }
}

void cEditorEffectPlayer::StopAllEffects()
{
    // The pointers are copied out and the map emptied before the first stop, so a change to the
    // map during a StopEffect cannot disturb the loop.
    tEditorVector<IEffectInstance*> effects;
    for (auto& [key, effect] : mKeptEffects)
        effects.push_back(effect);
    mKeptEffects.clear();
    for (IEffectInstance* effect : effects)
        if (effect)
        {
            effect->StopEffect(1);
            effect->Release();
        }
}

IEffectInstance* cEditorEffectPlayer::FindEffect(uint32_t key) const
{
    const auto found = mKeptEffects.find(key);
    return found == mKeptEffects.end() ? nullptr : found->second;
}

void cEditorEffectPlayer::RestartEffect(uint32_t key)
{
    if (IEffectInstance* effect = FindEffect(key))
        effect->StartEffect(1);
}

// The entry and its reference stay in the map, so RestartEffect can start the same effect again.
void cEditorEffectPlayer::StopEffectKeep(uint32_t key, int32_t stopFlag)
{
    if (IEffectInstance* effect = FindEffect(key))
        effect->StopEffect(stopFlag);
}

void cEditorEffectPlayer::SetEffectTransform(uint32_t key, const Transform& transform)
{
    if (IEffectInstance* effect = FindEffect(key))
        effect->SetTransform(transform);
}

void cEditorEffectPlayer::MoveEffectToRigblock(uint32_t key, const cEditorRigblock* part)
{
    if (IEffectInstance* effect = FindEffect(key))
        effect->SetTransform(RigblockTransform(part));
}

void cEditorEffectPlayer::SetEffectVisible(uint32_t key, bool visible)
{
    if (IEffectInstance* effect = FindEffect(key))
        effect->SetHidden(!visible);
}
