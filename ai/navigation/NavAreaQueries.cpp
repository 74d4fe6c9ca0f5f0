/*
 * Answers area and position lookups against one chosen navigation space. A handle set through
 * SetRenderQuerySpace takes precedence; otherwise the current simulator's space is looked up anew
 * on each call, so a change of simulator needs no reset here. NavAreaQuery starts from an area the
 * caller already holds and so needs no space, while NavPositionQuery finds its area in the chosen
 * space first.
 */
#include "ai/navigation/NavAreaQueries.h"

#include "ai/navigation/SimulatorNavigation.h"

namespace Navigation {

namespace {

compat::navpower::SpaceHandle gRenderSpace;

} // namespace

void SetRenderQuerySpace(compat::navpower::SpaceHandle space)
{
    gRenderSpace = space;
}

compat::navpower::SpaceHandle RenderQuerySpace()
{
    if (gRenderSpace.IsValid())
        return gRenderSpace;
    const cSimulatorNavigation* navigation = GetCurrentSimulatorNavigation();
    return navigation ? navigation->space.Space() : compat::navpower::SpaceHandle{};
}

int32_t NavAreaQuery(const float position[3], const NavAreaHandle& start, float radius, int32_t maximum,
                     NavAreaHandle* out)
{
    if (!out || maximum <= 0 || !start.IsValid())
        return 0;
    // The kit writes its own handles; at most maximum of them come back.
    compat::navpower::AreaHandle found[512];
    // The local buffer caps a query at 512 areas: a maximum of 600 asks for 512, a maximum of 20
    // asks for 20.
    const int32_t room = maximum < 512 ? maximum : 512;
    const int32_t n = compat::navpower::FindConnectedAreas(start.Area(), position, radius, room, found);
    for (int32_t i = 0; i < n; ++i)
        out[i] = NavAreaHandle(found[i]);
    return n;
}

NavPositionQuery::NavPositionQuery(const float position[3], int32_t layer)
{
    const compat::navpower::SpaceHandle space = RenderQuerySpace();
    if (!space.IsValid())
        return;
    const compat::navpower::AreaHandle area =
        compat::navpower::GetClosestArea(space, position, layer, compat::navpower::PathSpec{});
    mValid = area.IsValid() && compat::navpower::AreaClosestPoint(area, position, mPosition);
}

} // namespace Navigation
