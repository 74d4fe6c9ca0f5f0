#pragma once
// The sprite views of a model of half-extent t as the bake renderer's orthographic view
// sheets: the top view filling the 512 target, or the side atlas of four 256 x 256 views, for
// a render pass, with the sprites' depth range and a transparent clear.

#include "graphics/lighting/bake/OrthoViewsLayer.h"

#include <cstdint>

namespace BakeSprites {

struct SpriteView;

enum class eSpriteSheet
{
    kTop,
    kSideAtlas,
};

// The camera matrix of a view (rows: its rotation rows, then its camera position).
Matrix4 SpriteCameraMatrix(const SpriteView& view);
Bake::OrthoViewsRequest MakeSpriteSheetRequest(float t, int32_t pass, eSpriteSheet sheet);

} // namespace BakeSprites
