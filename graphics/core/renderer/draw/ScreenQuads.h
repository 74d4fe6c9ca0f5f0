#pragma once
// Screen-covering and screen-positioned quads drawn through the immediate drawer: four
// vertices {x, y, z, ARGB colour, u, v} in the plane y = 0, x and z in clip units, less the
// drawer's pixel offsets over the current camera's colour-target size.

#include <cstdint>

class cTexture;
struct cDrawStatistics;

namespace Materials {

struct cMaterial;

// Writes the four corners of the rectangle [x0, x1] x [z0, z1] (24 bytes each, from
// (x0, z0) with (u, v) = (0, 1), then (x1, z0) (1, 1), (x1, z1) (1, 0), (x0, z1) (0, 0)), each
// less 2 px / width on x and 2 py / height on z.
void WriteScreenQuad(void* vertices, float x0, float z0, float x1, float z1, uint32_t argb, const float pixelOffset[2],
                     uint32_t width, uint32_t height);

// The whole screen in the colour.
void DrawFullscreenQuad(const float colour[4], cDrawStatistics* statistics);
// position and size in clip units; nothing when the vertices cannot be reserved.
void DrawScreenRect(cTexture* texture, const cMaterial* material, const float colour[4], const float position[2],
                    const float size[2], cDrawStatistics* statistics);

} // namespace Materials
