#pragma once
// A graphic made ready to draw: each path's fill as triangles (the GLU tessellator, even-odd
// over the path's contours, curves flattened to within a tenth of a pixel) and its stroke as
// triangles (a quad along each segment, square caps half the width long). Vertices are in
// units of a quarter pixel (kUnitsPerPixel), as the renderer's 16-bit vertex form holds them.
// Made once per graphic and kept by the player.

#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/MovieSymbols.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

struct cMeshPart
{
    // A fill (mStroke false) in the path's fill style, or a stroke in the stroke's colour.
    bool mStroke = false;
    cFillStyle mFill;
    uint32_t mStrokeColour = 0;
    std::vector<cVertexXY16i> mVertices;
    std::vector<uint16_t> mIndices;
};

struct cShapeMesh
{
    static constexpr float kUnitsPerPixel = 4.0f;
    std::vector<cMeshPart> mParts;
    // The bounds of all parts in pixels (left > right when there are none).
    cRenderRect mBounds{1, 1, 0, 0};
    // Why a part was left out (too many vertices, the tessellator refused it); empty when none.
    std::string mProblem;

    // Whether the point (pixels, the graphic's own space) lies on a triangle of a part.
    bool Contains(float x, float y) const;
};

// The contours of a path as points in pixels, curves flattened.
std::vector<std::vector<float>> FlattenPath(const cGraphicPath& path);
cShapeMesh TessellateGraphic(const cGraphicSymbol& graphic);

} // namespace FlashKit
