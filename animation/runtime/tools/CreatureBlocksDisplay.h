#pragma once
// The pieces of the creature blocks display (cCreatureAnimWorld::DrawCreatureBlocks): boxes of
// 24 vertices in the immediate-drawing format 4 (position, normal, colour, two texture
// coordinates), drawn as quads with the renderer's world matrix.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class cCreatureInstance;
namespace Materials {
struct cMaterial;
}

constexpr uint32_t kBlockBoxFormat = 4;

struct BlockBoxVertex
{
    float position[3];
    float normal[3];
    uint32_t colour; // ARGB
    float uv[2];
};
static_assert(sizeof(BlockBoxVertex) == 36);

// 24 vertices, four per face of the box spanned by minimum and maximum: position = centre +
// rotation x corner, normal = the face's outward axis, the colour, texture coordinates 0 or 1.
void BuildBoxVertices(BlockBoxVertex out[24], const Matrix3& rotation, const float centre[3], const float minimum[3],
                      const float maximum[3], uint32_t colour);
// One box with the world matrix of the rotation (each row scaled) at the position; nothing when
// the immediate buffer cannot hold it.
void DrawBox(const Materials::cMaterial* material, const Matrix3& rotation, const float position[3], float scale,
             const float minimum[3], const float maximum[3], uint32_t colour, void* context);
// One box per joint record of the body in the body's frame, in one draw when the buffer holds
// them all, else one draw each.
void DrawJointBoxes(const Materials::cMaterial* material, const cCreatureInstance& body, uint32_t colour,
                    uint32_t firstColour, void* context);
