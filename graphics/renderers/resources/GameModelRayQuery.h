#pragma once
// The segment query on a relocatable game model's collision tree.

#include <cstdint>

class Transform;
class cGameModelAsset;

namespace GameModelReader {

// The nearest hit of the segment start..end on the model placed by the transform: the hit's
// parameter along the segment (0 at start, 1 at end) and its triangle's id, each written when
// asked for. A transform of scale 1 places the tree as it is; any other scale takes both points
// into the model's own space. False without a collision tree or without a hit.
bool RayQueryGameModel(const cGameModelAsset& asset, const Transform& transform, const float start[3],
                       const float end[3], float* distance, uint32_t* hitId);

} // namespace GameModelReader
