#pragma once
// A handler that draws and updates the effects' single models of some model keys itself; the
// effects resource cache keeps them by key.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class Transform;

class ISingleModelHandler : public Zo::COM::IRefCount
{
public:
    virtual bool Create(uint64_t key, int32_t& handle, float scale) = 0;
    virtual void ReleaseEntry(int32_t handle) = 0;
    virtual void SetVisible(int32_t handle, bool visible) = 0;
    virtual void SetTransform(int32_t handle, const Transform& transform) = 0;
    virtual void SetColor(int32_t handle, const float color[3], float alpha) = 0;
    virtual void SetCustom(int32_t handle, uint32_t value, float f) = 0;
    virtual void SetMaterial(int32_t handle, uint64_t key) = 0;
};
