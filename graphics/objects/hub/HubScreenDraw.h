#pragma once
// IHubScreenDraw: the two immediate draws of the hub's own stages, the highlight frame (a
// screen quad in a material and colour) and a world arrow (a textured quad of four vertices).
// The shipped one draws through the immediate drawer with the material manager's material and
// the texture manager's texture; the tests record.

#include <cstdint>

class IHubScreenDraw
{
public:
    virtual ~IHubScreenDraw() = default;
    // A quad from origin to origin + size in clip units; nothing without the material.
    virtual void DrawScreenQuad(uint32_t materialId, const float colour[4], const float origin[2],
                                const float size[2]) = 0;
    // Four vertices of 20 bytes (position, texture coordinates) drawn as one quad with the
    // material and the texture of that name id (none: untextured).
    virtual void DrawArrowQuad(uint32_t materialId, uint32_t textureId, const float vertices[20]) = 0;
};

// The shipped drawer (one for the process).
IHubScreenDraw& ShippedHubScreenDraw();
