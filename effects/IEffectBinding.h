#pragma once
// A provider that places an effect: each frame the effect asks it to write its source or
// target transform, handing it a state word of its own; it answers whether the transform
// changed.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class Transform;

namespace Plexa
{

class IEffectBinding : public Zo::COM::IRefCount
{
public:
    virtual bool UpdateTransform(float weight, uint32_t& state, Transform& transform) = 0;
};

} // namespace Plexa
