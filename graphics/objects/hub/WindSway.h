#pragma once
// WindSwayPoint: moves a point the way the wind moves the foliage around it, with the terms
// the renderers' wind shader constants carry, so a swaying light follows the swaying geometry.
// It reads the wind strength (third float of shader data 677) and the global animation time
// (first float of shader data 584); without either the point stays.

// out = the moved point; false (out = point) when either shader data is not set. A point
// straight above or below the pivot (no horizontal distance in the pivot's frame) takes the
// horizontal direction (0, 0). Angles in degrees.
bool WindSwayPoint(float out[3], const float point[3], const float pivot[3], const float pivotDegrees[3],
                   float flex);
// The same with the wind strength and time given.
void WindSwayPointAt(float out[3], const float point[3], const float pivot[3], const float pivotDegrees[3],
                     float flex, float windStrength, float time);
