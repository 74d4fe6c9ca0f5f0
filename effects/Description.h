#pragma once
// The base of every component description and resource description of the effects system: a
// virtual destructor and a 32-bit reference count that starts at 0 (whoever stores a
// description takes a reference; the last Release deletes it).

#include "effects/ResourceTypes.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Plexa
{

class cDescription : public Zo::RefCounted
{
public:
    // The resource id a resource description stands for (a material's id); none otherwise.
    virtual uint64_t GetResourceId() const { return kNoResource; }
};

} // namespace Plexa
