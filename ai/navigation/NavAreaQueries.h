#pragma once
// The area and position queries the renderers ask of the path-finding kit: the minimap's
// areas around the player (flags, centre, outline) and the aura's closest surface point. They
// search the render space: the one set here, else the current simulator's navigation space.
// Each kit call takes the kit's lock.

#include "compat/navpower/navpower.h"

#include <cstdint>

namespace Navigation {

// Sets the space the queries search (an invalid handle: the current simulator's again).
void SetRenderQuerySpace(compat::navpower::SpaceHandle space);
compat::navpower::SpaceHandle RenderQuerySpace();

// A handle of one navigation area.
class NavAreaHandle
{
public:
    NavAreaHandle() = default;
    explicit NavAreaHandle(const compat::navpower::AreaHandle& area) : mArea(area) {}
    bool IsValid() const { return mArea.IsValid(); }
    void Clear() { mArea = {}; }
    const compat::navpower::AreaHandle& Area() const { return mArea; }

    uint32_t GetFlags() const { return compat::navpower::AreaFlags(mArea); }
    // The centre; false (out untouched) for an invalid area.
    bool GetCentre(float out[3]) const { return compat::navpower::AreaCentre(mArea, out); }
    int32_t GetCornerCount() const { return compat::navpower::AreaCornerCount(mArea); }
    bool GetCorner(int32_t i, float out[3]) const { return compat::navpower::AreaCorner(mArea, i, out); }

private:
    compat::navpower::AreaHandle mArea;
};

// The areas connected to start within radius of position, at most maximum, into out; the count.
int32_t NavAreaQuery(const float position[3], const NavAreaHandle& start, float radius, int32_t maximum,
                     NavAreaHandle* out);

// The navigation surface nearest a world position on a layer (the kit's default settings).
class NavPositionQuery
{
public:
    NavPositionQuery(const float position[3], int32_t layer);
    bool IsValid() const { return mValid; }
    const float* GetPosition() const { return mPosition; }

private:
    bool mValid = false;
    float mPosition[3] = {0, 0, 0};
};

} // namespace Navigation
