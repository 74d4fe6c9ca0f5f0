#pragma once
// The screen-space quad a movie frame is drawn with: four vertices of x, y, z, u, v (20 bytes
// each, drawn as a strip: top-left, bottom-left, top-right, bottom-right). Corners are the
// placement truncated to whole unsigned 16-bit pixels, then moved by the renderer's pixel-centre
// offsets; the texture coordinates cover the frame's part of the texture, flipped vertically for
// a picture whose rows are to be shown in reverse order.

#include <cstdint>

namespace Movie {

struct MovieQuadVertex
{
    float mX;
    float mY;
    float mZ;
    float mU;
    float mV;
};
static_assert(sizeof(MovieQuadVertex) == 20, "the immediate-draw vertex of slot 1");

struct MovieQuadPlacement
{
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    uint32_t mFrameWidth = 0;
    uint32_t mFrameHeight = 0;
    uint32_t mTextureWidth = 0;
    uint32_t mTextureHeight = 0;
    float mPixelCentreX = 0.0f;
    float mPixelCentreY = 0.0f;
};

// renderableWidth/Height: the picture's size in the texture. A texture of 0 pixels gives
// texture coordinates of 0.
void BuildMovieQuad(const MovieQuadPlacement& placement, uint32_t renderableWidth, uint32_t renderableHeight, bool bottomUp,
                    MovieQuadVertex vertices[4]);

} // namespace Movie
