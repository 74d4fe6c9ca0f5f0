#pragma once
// A viewer as the renderer core and the game client's cameras reach it: a camera with its
// targets, viewport and clear colour, through which layers draw. The model world's viewer
// implements it.

#include <cstdint>

class Transform;

class IViewer
{
public:
    // Clear flags: 0x1 colour, 0x2 depth, 0x4 stencil.
    static constexpr uint32_t kClearColour = 0x1;
    static constexpr uint32_t kClearDepth = 0x2;
    static constexpr uint32_t kClearStencil = 0x4;
    static constexpr uint32_t kClearAll = 0x7;

    // Clears the viewer's targets with its clear colour.
    virtual void Clear(uint32_t flags) = 0;
    virtual void SetNearClip(float distance) = 0;
    virtual void SetFarClip(float distance) = 0;
    // A perspective projection with this vertical field of view in degrees.
    virtual void SetFieldOfView(float degrees) = 0;
    virtual void SetCameraTransform(const Transform& transform) = 0;

protected:
    ~IViewer() = default;
};
