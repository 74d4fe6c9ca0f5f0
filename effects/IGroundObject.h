#pragma once
// The ground object of the effects system (found through the effects manager under its id):
// the colour of the ground at a position, answered in batches of queries, and a version that
// changes whenever that colour may have changed.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class IGroundObject : public Zo::COM::IRefCount
{
public:
    static constexpr uint32_t kObjectId = 0x16F280B;

    virtual uint32_t GetVersion() = 0;
    // Writes the ground colour (r, g, b, a) at the position into out and returns out.
    virtual const float* GetGroundColour(float out[4], const float position[3]) = 0;
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
};
