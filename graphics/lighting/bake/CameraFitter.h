#pragma once
// Camera framing for bakes: boxes and their bounds, and cCameraFitter, the analytic fit that
// moves a camera back along its view axis until every added point lies inside the four side
// planes of its view.

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cModelWorld;

namespace Bake {

// Minimum then maximum; empty when min x > max x.
struct Box
{
    float min[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float max[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    bool IsEmpty() const { return min[0] > max[0]; }
};
using Boxes = std::vector<Box>;

// Each of count points (three floats, stride bytes apart) widens the box; an empty box
// becomes the first point.
void ExtendBox(Box& box, const void* points, uint32_t count, uint32_t stride);
// The union of the boxes (empty for none).
Box UnionOf(const Boxes& boxes);
// Centre and half diagonal of a box.
void BoxCentre(const Box& box, float centre[3]);
float HalfDiagonal(const Box& box);
// The box of every mesh's position stream (kind 1, type 3): centre and half diagonal + 1;
// false (outputs untouched) when no position was found.
bool BoundMeshes(const std::vector<cMeshData*>& meshes, float centre[3], float& radius);
// The models of the world in its scene with flag 1 (visible), their local boxes moved by
// their positions: centre and half diagonal + 1; false (outputs untouched) when none.
bool BoundModelWorld(cModelWorld* world, float centre[3], float& radius);

class cCameraFitter
{
public:
    void SetUp(const Transform& transform, float fieldOfView, float aspect);
    void AddPoint(const float p[3]);
    // false (identity, near 1, far 10) without points.
    bool Solve(float margin, Transform& out, float& nearClip, float& farClip) const;

    const Transform& GetFrame() const { return mFrame; }

private:
    Transform mFrame;
    float mV = 0, mH = 0;
    float mNormals[4][3] = {}; // top, bottom, right, left
    float mMinima[4] = {};
    float mNearest = 3.4028235e38f, mFarthest = -3.4028235e38f;
    bool mAny = false;
};

} // namespace Bake
