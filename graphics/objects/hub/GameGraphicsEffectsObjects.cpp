// The hub's effects objects (free-standing effect instances addressed by handle) and the
// level's blizzard hazard, one such object shown while the level says so.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/EffectText.h"

#include "ai/physics/IGroundQuery.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsWorld.h"
#include "gameplay/LevelSettings.h"
#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

// The record is laid over memory of the effects object pool, and DestroyAllEffectsObjects reads
// the handle back from it.
struct cEffectsObject
{
    uint32_t mHandle; // the pool's word
    Plexa::cVisualEffect* mInstance;
};

// Null counts as zero, so callers may leave out the facing or the up vector.
bool IsZeroVector(const float v[3])
{
    return !v || (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f);
}

} // namespace

// Returns 0 only when the pool gives no record. If the effect cannot be made, the handle is still
// returned with an empty record behind it, and the caller still has to destroy it.
uint32_t cGameGraphics::CreateEffectsObject(const float position[3], uint32_t effectId, const float facing[3],
                                            const float up[3], const char* text)
{
    static_assert(sizeof(cEffectsObject) <= 64);
    const uint32_t handle = mEffectsObjectPool.Alloc();
    auto* record = static_cast<cEffectsObject*>(mEffectsObjectPool.Find(handle));
    if (!record)
        return 0;
    // Cleared before the effect is tried, because the return below can leave the record in this
    // state and the other methods test this pointer.
    record->mInstance = nullptr;
    Plexa::cVisualEffect* effect = nullptr;
    if (!mEffectsWorld || !mEffectsWorld->CreateEffect(effectId, 0, &effect) || !effect)
        return handle;
    record->mInstance = effect;
    if (text)
    {
        cEffectText* holder = new cEffectText();
        // This reference keeps the holder alive during the hand-over. The Release below gives it
        // up, so afterwards the holder lives on whatever references the effect took.
        holder->AddRef();
        holder->mText = text;
        effect->SetObjectParam(8, static_cast<Zo::COM::IRefCount*>(holder));
        holder->Release();
    }
    Transform placement;
    placement.SetPosition(position);
    if (!IsZeroVector(facing))
    {
        // The up vector is chosen in order: the caller's if it is not zero, else the ground's at
        // this position, else +Z. Without a facing no rotation is set at all.
        float upward[3] = {0.0f, 0.0f, 1.0f};
        if (!IsZeroVector(up))
            std::copy(up, up + 3, upward);
        else if (IGroundQuery* ground = GetGround())
            ground->GetUpVector(upward, position);
        Matrix3 rotation;
        Matrix3FromLookAt(rotation, facing, upward);
        placement.SetRotation(rotation);
    }
    placement.SetScale(1.0f);
    // The placement is set before Start, so the effect does not begin at some other place.
    effect->SetPlacement(placement);
    effect->Start(0);
    return handle;
}

void cGameGraphics::DestroyEffectsObject(uint32_t handle, bool immediate)
{
    auto* record = static_cast<cEffectsObject*>(mEffectsObjectPool.Find(handle));
    if (!record)
        return;
    // A record whose effect could not be made is freed as well: nothing else would free it.
    if (Plexa::cVisualEffect* instance = record->mInstance)
    {
        // Stop comes before Release, since the instance may not outlive the reference given up
        // there.
        instance->Stop(immediate ? 1 : 0);
        instance->Release();
    }
    mEffectsObjectPool.Free(handle);
}

// Null stands both for an unknown handle and for a record whose effect could not be made.
Plexa::cVisualEffect* cGameGraphics::GetEffectsObjectInstance(uint32_t handle) const
{
    auto* record = static_cast<cEffectsObject*>(mEffectsObjectPool.Find(handle));
    return record ? record->mInstance : nullptr;
}

void cGameGraphics::DestroyAllEffectsObjects()
{
    int32_t index = 0;
    // Records are freed during the walk. Next continues from index and not from the record, so the
    // freed one is not touched again.
    while (auto* record = static_cast<cEffectsObject*>(mEffectsObjectPool.Next(index)))
        DestroyEffectsObject(record->mHandle, true);
}

void cGameGraphics::UpdateHazard()
{
    static const uint32_t kBlizzard = Zo::StdC::FNV1HashString8NoCase("hazard_blizzard");
    const bool on = Gameplay::GetLevelSettings().mBlizzard;
    // mHazardWord is nonzero while the blizzard exists, so work is done only when the setting
    // changes. A create that returned 0 is tried again on the next call.
    if (on && mHazardWord == 0)
    {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        mHazardWord = CreateEffectsObject(origin, kBlizzard, nullptr, nullptr, nullptr);
    }
    else if (!on && mHazardWord != 0)
    {
        // Not immediate, unlike the removal in DestroyAllEffectsObjects, so Stop gets 0 here.
        DestroyEffectsObject(mHazardWord, false);
        mHazardWord = 0;
    }
}
