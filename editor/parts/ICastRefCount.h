#pragma once
// A counted editor object as its holders keep it (links, pick results): casts back to the
// object by a 32-bit class id.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

// The id under which Cast returns the interface itself.
inline constexpr uint32_t kIRefCountCastId = 0xEE3F516Eu;

class ICastRefCount : public Zo::COM::IRefCount
{
public:
    // The object seen as the class of the id, or null when it is not one.
    virtual void* Cast(uint32_t classId) = 0;
};
