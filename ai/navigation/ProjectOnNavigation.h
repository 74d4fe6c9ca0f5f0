#pragma once
// A point corrected along a direction by the navigation ray of an object's size: the ray runs
// from the point along the unit direction over the length and the point becomes where it ends
// (the edge of the walkable area, or the full length).

class cGameObject;
class IObjectNavigation;

namespace Navigation {

// False, the point kept, without navigation or when the ray cannot be run.
bool ProjectOnNavigation(IObjectNavigation* navigation, const cGameObject& object, float point[3],
                         const float direction[3], float length);

} // namespace Navigation
