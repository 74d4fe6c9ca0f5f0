#pragma once
// The editor's record of the animations it played lately, as the reaction picker asks it.

#include <cstdint>

class IRecentAnimations
{
public:
    virtual bool IsRecentAnimation(uint32_t animationId) const = 0;

protected:
    ~IRecentAnimations() = default;
};
