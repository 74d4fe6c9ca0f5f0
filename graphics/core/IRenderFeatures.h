#pragma once
// The renderer's feature flags as the front end sets them: flag bits of a numbered render
// feature. Published in the neighbour table once the renderer exists.

#include <cstdint>

class IRenderFeatures
{
public:
    virtual void SetFeatureFlags(int32_t feature, uint32_t bits) = 0;
    virtual void ClearFeatureFlags(int32_t feature, uint32_t bits) = 0;

protected:
    ~IRenderFeatures() = default;
};
