#pragma once
// An object-arena resource seen as a material container: its arena's entries are the
// elements, its resource key the key. The container holds a reference on the resource, so
// the compiled states of the dynamic materials made from it stay valid while any of those
// materials refers to it.

#include "graphics/core/materials/IMaterialContainer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"


class cObjectArenaResource;

namespace Materials {

class cObjectResourceContainer final : public Zo::tCounted<IMaterialContainer>
{
public:
    // Starts with one reference (the caller's) and takes one on the resource.
    explicit cObjectResourceContainer(cObjectArenaResource* resource);
    Zo::ResourceKey GetKey() const override;
    uint32_t GetElementCount() const override;
    bool GetElement(uint32_t index, uint32_t& type, void*& object) const override;
    cObjectArenaResource* GetResource() const { return mResource; }

    // Whether the resource's own arena lists state as a compiled state (type 0x0002000B).
    static bool HoldsCompiledState(const cObjectArenaResource* resource, const void* state);

private:
    ~cObjectResourceContainer() override;

    cObjectArenaResource* mResource;
};

} // namespace Materials
