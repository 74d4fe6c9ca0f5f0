/*
 * Builds one bake renderer request per sheet by taking the sprite views for a half-extent and
 * converting each into an integer viewport and a 4 x 4 camera matrix.
 */
#include "bake/stages/targets/SpriteSheets.h"

#include "bake/stages/sprites/SpriteViews.h"

namespace BakeSprites {
namespace {

Bake::OrthoView ToOrthoView(const SpriteView& view)
{
    Bake::OrthoView out;
    for (int i = 0; i < 4; ++i)
        out.mViewport[i] = int32_t(view.mViewport[i]);
    out.mCamera = SpriteCameraMatrix(view);
    return out;
}

} // namespace

Matrix4 SpriteCameraMatrix(const SpriteView& view)
{
    Matrix4 m;
    // Rotation row r fills elements 4r to 4r + 2, so mRotation[2][1] lands in m[9]; the camera
    // position takes the last row, elements 12 to 14.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m.m[4 * r + c] = view.mRotation[r][c];
        m.m[4 * r + 3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        m.m[12 + c] = view.mCamera[c];
    m.m[15] = 1.0f;
    return m;
}

Bake::OrthoViewsRequest MakeSpriteSheetRequest(float t, int32_t pass, eSpriteSheet sheet)
{
    Bake::OrthoViewsRequest request;
    // Equal halves keep the view square: t = 1 spans 2 units each way.
    request.mHalfWidth = request.mHalfHeight = t;
    SpriteDepthRange(t, request.mNear, request.mFar);
    request.mPass = pass;
    if (sheet == eSpriteSheet::kTop)
        request.mViews.push_back(ToOrthoView(TopView(t)));
    else
        for (const SpriteView& view : SideViews(t))
            request.mViews.push_back(ToOrthoView(view));
    return request;
}

} // namespace BakeSprites
