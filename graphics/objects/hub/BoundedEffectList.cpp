/*
 * Keeps references to started effects, oldest first, and trims them from the front, giving back
 * one reference for each entry removed. Adding checks no limit itself, so callers make room first.
 */
#include "graphics/objects/hub/BoundedEffectList.h"

#include "effects/core/VisualEffect.h"

void BoundedEffectList::RemoveFront(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mEffects[i])
            mEffects[i]->Release();
    mEffects.erase(mEffects.begin(), mEffects.begin() + count);
}

void BoundedEffectList::MakeRoom()
{
    // With a maximum of 3 and 3 held, one goes and the next add brings the list back to 3.
    while (!mEffects.empty() && mEffects.size() >= mWorkingMaximum)
    {
        Plexa::cVisualEffect* oldest = mEffects.front();
        if (oldest && oldest->IsActive())
            oldest->Stop(0);
        RemoveFront(1);
    }
}

void BoundedEffectList::Add(Plexa::cVisualEffect* effect)
{
    if (!effect)
        return;
    effect->AddRef();
    mEffects.push_back(effect);
}

void BoundedEffectList::Prune()
{
    mWorkingMaximum = mMaximum;
    for (size_t i = 0; i < mEffects.size(); ++i)
    {
        if (!mEffects[i] || !mEffects[i]->IsActive())
            continue;
        // With the first live instance at index 3, indices 0 and 1 go and index 2 stays.
        if (i > 1)
            RemoveFront(uint32_t(i - 1));
        return;
    }
    if (!mEffects.empty())
        RemoveFront(1);
}

void BoundedEffectList::Clear()
{
    for (Plexa::cVisualEffect* effect : mEffects)
        if (effect)
        {
            effect->Stop(1);
            effect->Release();
        }
    mEffects.clear();
}
