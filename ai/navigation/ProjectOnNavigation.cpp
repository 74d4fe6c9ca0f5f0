/*
 * Runs the object's navigation ray from the point and writes the ray's end back into the caller's
 * array.
 */
#include "ai/navigation/ProjectOnNavigation.h"

#include "ai/navigation/IObjectNavigation.h"

namespace Navigation {

bool ProjectOnNavigation(IObjectNavigation* navigation, const cGameObject& object, float point[3],
                         const float direction[3], float length)
{
    if (!navigation)
        return false;
    const OV::cOVVector3 from{point[0], point[1], point[2]};
    const OV::cOVVector3 along{direction[0], direction[1], direction[2]};
    // The end goes into a local first, so a failed ray leaves the caller's point untouched.
    OV::cOVVector3 end{};
    if (!navigation->RaycastNav(object, from, along, length, end))
        return false;
    point[0] = end.x;
    point[1] = end.y;
    point[2] = end.z;
    return true;
}

} // namespace Navigation
