#pragma once
// What the game client asks of the creature animation runtime about an animation-list id: the
// animation's duration and play mode. The creature animation manager answers from its
// animation-list table; tests stand a fake behind it.

#include <cstdint>

// One animation as the runtime describes it.
struct cCreatureAnimation
{
    static constexpr int32_t kPlayRepeating = 1; // the list entry's end mode 1
    static constexpr int32_t kPlayHolding = 2;   // end mode 2

    uint32_t mId = 0;
    float mDuration = 0.0f; // seconds
    int32_t mPlayMode = kPlayHolding;
    // Whether the creature may walk and turn while it plays.
    bool mbAllowsMovement = true;
};

class ICreatureAnimLookup
{
public:
    virtual ~ICreatureAnimLookup() = default;
    // The animation of a list id, or null when the runtime does not know it. The record stays
    // valid until the next call.
    virtual const cCreatureAnimation* FindAnimation(uint32_t animId) = 0;
    // Whether the animation is one whose progress paces the creature's walk and turn.
    virtual bool PacesMovement(uint32_t animId)
    {
        (void)animId;
        return false;
    }
};

namespace CreatureAnimDetail {
inline ICreatureAnimLookup*& LookupSlot()
{
    static ICreatureAnimLookup* lookup = nullptr;
    return lookup;
}
} // namespace CreatureAnimDetail

// The lookup the runtime publishes (the running manager), or null.
inline ICreatureAnimLookup* CurrentCreatureAnimLookup()
{
    return CreatureAnimDetail::LookupSlot();
}
// Installs a lookup (null removes it); the caller keeps ownership.
inline void InstallCreatureAnimLookup(ICreatureAnimLookup* lookup)
{
    CreatureAnimDetail::LookupSlot() = lookup;
}
