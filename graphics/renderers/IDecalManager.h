#pragma once
// A decal manager as the effects system holds it: reference counted, and advanced once a frame
// by the effects manager before its worlds update.

#include "Core/AxlKernel/memory/IRefCount.h"

class IDecalManager : public Zo::COM::IRefCount
{
public:
    virtual void UpdateFrame() = 0;
    // The start and the end of its owner's use (the game graphics hub's).
    virtual void Startup() {}
    virtual void Shutdown() {}
};
