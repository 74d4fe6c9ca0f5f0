/*
 * Turns a placement into the four strip vertices of a movie frame, computing two opposite corners
 * and sharing their coordinates among the vertices.
 */
#include "sharing/movie/MovieQuad.h"

namespace Movie {

namespace {

// Truncated and taken as an unsigned 16-bit pixel, as the quad corners are.
float Corner(double value)
{
    // Going through a signed integer keeps negative values defined: 10.7 gives 10, while -3.2
    // gives -3 and then 65533.
    const auto whole = static_cast<int64_t>(value);
    return static_cast<float>(static_cast<uint16_t>(whole));
}

} // namespace

void BuildMovieQuad(const MovieQuadPlacement& p, uint32_t renderableWidth, uint32_t renderableHeight, bool bottomUp,
                    MovieQuadVertex vertices[4])
{
    const float x0 = Corner(p.mOffsetX) + p.mPixelCentreX;
    const float y0 = Corner(p.mOffsetY) + p.mPixelCentreY;
    // Size and offset are summed before truncation: 101 * 0.5 + 10.25 = 60.75 gives 60. The pixel
    // centre is added afterwards, or its fraction would be lost.
    const float x1 = Corner(static_cast<double>(p.mFrameWidth) * p.mScaleX + p.mOffsetX) + p.mPixelCentreX;
    const float y1 = Corner(static_cast<double>(p.mFrameHeight) * p.mScaleY + p.mOffsetY) + p.mPixelCentreY;
    // A 640-pixel picture in a 1024-pixel texture ends at 0.625.
    const float uMax = p.mTextureWidth == 0 ? 0.0f : static_cast<float>(renderableWidth) / static_cast<float>(p.mTextureWidth);
    const float vMax = p.mTextureHeight == 0 ? 0.0f : static_cast<float>(renderableHeight) / static_cast<float>(p.mTextureHeight);
    const float vTop = bottomUp ? vMax : 0.0f;
    const float vBottom = bottomUp ? 0.0f : vMax;
    vertices[0] = {x0, y0, 0.0f, 0.0f, vTop};
    vertices[1] = {x0, y1, 0.0f, 0.0f, vBottom};
    vertices[2] = {x1, y0, 0.0f, uMax, vTop};
    vertices[3] = {x1, y1, 0.0f, uMax, vBottom};
}

} // namespace Movie
