#pragma once
// What the reaction-animation picker reads of the creature being edited and of its parts: the
// parts by index, each part's resource key, whether the part or one of its ancestors carries
// the flags that make it count, and the creature a part belongs to. Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IReactionCreature;

class IReactionPart
{
public:
    virtual Zo::ResourceKey GetResourceKey() const = 0;
    virtual bool SelfOrAncestorHasFlags() const = 0;
    // The creature the part belongs to; null when it belongs to none.
    virtual IReactionCreature* GetCreature() const = 0;

protected:
    ~IReactionPart() = default;
};

class IReactionCreature
{
public:
    virtual int32_t GetRigblockCount() const = 0;
    // Null outside 0 to count - 1.
    virtual IReactionPart* GetRigblock(int32_t index) const = 0;

protected:
    ~IReactionCreature() = default;
};

// True when the groups are equal and the pattern's instance and type are each 0 or equal to the
// part key's.
inline bool MatchResourceKey(const Zo::ResourceKey& part, const Zo::ResourceKey& pattern)
{
    return part.mGroup == pattern.mGroup && (pattern.mInstance == 0 || pattern.mInstance == part.mInstance) &&
           (pattern.mType == 0 || pattern.mType == part.mType);
}
