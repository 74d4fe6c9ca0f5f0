/*
 * Answers the skin part tool's ray and point queries by passing them to the part skins, and turns
 * the normal of a hit into an orientation for the part. The cast for a part runs the plain cast
 * first and builds the frame from its normal. The count starts at zero, so Make takes the caller's
 * reference and the matching last Release deletes the object.
 */
#include "editor/mode/LiveSkinSurface.h"

#include "editor/parts/IPartSkins.h"
#include "graphics/core/maths/Matrix.h"

#include <cmath>

namespace {

// Every per-limb skin, the nearest hit winning.
constexpr int32_t kEveryLimbSkin = 2;

// Row 2 the unit normal, row 0 level (across z and the normal; x when the normal is vertical),
// row 1 completing the right-handed frame.
void SurfaceFrame(Matrix3& out, const float normal[3])
{
    float n[3] = {normal[0], normal[1], normal[2]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero normal becomes straight up, which avoids a division by zero.
    if (length > 0)
        for (float& v : n)
            v /= length;
    else
        n[0] = n[1] = 0, n[2] = 1;
    float side[3] = {-n[1], n[0], 0}; // z x n
    const float sideLength = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    // For a vertical normal the cross product vanishes, so x stands in. Normal (1, 0, 0) gives
    // side (0, 1, 0) and forward (0, 0, 1).
    if (sideLength < 1e-6f)
        side[0] = 1, side[1] = 0;
    else
        side[0] /= sideLength, side[1] /= sideLength;
    const float forward[3] = {n[1] * side[2] - n[2] * side[1], n[2] * side[0] - n[0] * side[2],
                              n[0] * side[1] - n[1] * side[0]}; // n x side
    for (int i = 0; i < 3; ++i)
    {
        out[i] = side[i];
        out[3 + i] = forward[i];
        out[6 + i] = n[i];
    }
}

} // namespace

cLiveSkinSurface* cLiveSkinSurface::Make(IPartSkins* skins)
{
    if (!skins)
        return nullptr;
    auto* surface = new cLiveSkinSurface(skins);
    surface->AddRef();
    return surface;
}

int32_t cLiveSkinSurface::AddRef()
{
    return ++mRefCount;
}

int32_t cLiveSkinSurface::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
    {
        delete this;
        return 0;
    }
    return left;
}

bool cLiveSkinSurface::RayCastSkinForPart(const float origin[3], const float direction[3], float hit[3],
                                          uint32_t triangle[3], Matrix3& orientation)
{
    float normal[3];
    if (!RayCastSkin(origin, direction, hit, normal))
        return false;
    // Reached on a hit only: a miss leaves triangle and orientation as the caller had them.
    triangle[0] = triangle[1] = triangle[2] = 0;
    SurfaceFrame(orientation, normal);
    return true;
}

bool cLiveSkinSurface::RayCastSkin(const float origin[3], const float direction[3], float hit[3], float normal[3])
{
    float distance = 0;
    return mpSkins->PickSkins(kEveryLimbSkin, origin, direction, hit, normal, distance);
}

cEditorRigblock* cLiveSkinSurface::PartAtSkinPoint(const float point[3])
{
    return mpSkins->FindPartInSkins(kEveryLimbSkin, point);
}
