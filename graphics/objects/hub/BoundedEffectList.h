#pragma once
// BoundedEffectList: short-lived free effects kept to a fixed number, oldest first. The list
// holds one reference to each instance; the configured maximum is copied into the working
// maximum once per frame (Prune). Main thread only.

#include <cstdint>
#include <vector>

namespace Plexa {
class cVisualEffect;
}

class BoundedEffectList
{
public:
    explicit BoundedEffectList(uint32_t maximum) : mMaximum(maximum), mWorkingMaximum(maximum) { mEffects.reserve(maximum); }
    ~BoundedEffectList() { Clear(); }
    BoundedEffectList(const BoundedEffectList&) = delete;
    BoundedEffectList& operator=(const BoundedEffectList&) = delete;

    // While the list holds at least its maximum: the oldest is stopped (letting it fade) when
    // alive, taken from the front and released.
    void MakeRoom();
    // Appends the instance with a reference of the list's own (null does nothing).
    void Add(Plexa::cVisualEffect* effect);
    // From the oldest: at the first live instance that is not the oldest, every instance in
    // front of it but the one just before it goes. When none is alive, only the oldest goes.
    void Prune();
    // Stops every instance at once and releases them.
    void Clear();

    void SetMaximum(uint32_t maximum) { mMaximum = maximum; }
    uint32_t GetMaximum() const { return mWorkingMaximum; }
    const std::vector<Plexa::cVisualEffect*>& Effects() const { return mEffects; }

private:
    void RemoveFront(uint32_t count);

    std::vector<Plexa::cVisualEffect*> mEffects;
    uint32_t mMaximum;
    uint32_t mWorkingMaximum;
};
