#pragma once
// A top-level object the App drives every frame (UI root, editor host, movie object, sound
// system). Each arrives with its own subsystem; until then the App holds none.

#include <cstdint>

class IFrameObject
{
public:
    virtual ~IFrameObject() = default;
    virtual void FrameUpdate(uint32_t elapsedMs) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;
};
