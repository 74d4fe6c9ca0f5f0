#pragma once
// A viewer as the renderer core, the game client's cameras and its cursor picking reach it: a
// camera with its targets, viewport, clear colour, render pass and view distances, through which layers draw, and the
// segment of the view under a screen point. The model world's viewer implements it; until it
// exists the client's neighbour table holds none.

#include <cstdint>
#include <initializer_list>

class Transform;
struct Matrix4;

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
    // The camera transform last set (rotation rows and position).
    virtual void GetCameraTransform(Transform& out) = 0;
    // The colour Clear fills the colour target with (r, g, b, a).
    virtual void SetClearColor(const float rgba[4]) = 0;
    // The render pass the viewer draws with, and its flag.
    virtual void SetRenderPass(int32_t pass, int32_t flag) = 0;
    // The four view distances (10000 each until set).
    virtual void SetViewDistances(const float distances[4]) = 0;

    // Brackets the draws of one render through the viewer: false draws nothing through it.
    virtual bool BeginUpdate() { return true; }
    virtual void EndUpdate() {}

    // The view-projection matrix of the camera as last set (row vectors: [x y z 1] times the
    // matrix gives clip coordinates); false when the viewer has no camera yet.
    virtual bool GetViewProjection(Matrix4&) { return false; }
    // The camera's view and projection matrices apart (their product is the view-projection);
    // false when the viewer has no camera yet.
    virtual bool GetViewAndProjection(Matrix4& view, Matrix4& projection)
    {
        (void)view, (void)projection;
        return false;
    }

    // The camera's position and its forward, up and right axes (all zero without a camera); a
    // null output is skipped.
    virtual void GetAxes(float eye[3], float forward[3], float up[3], float right[3]) const
    {
        for (float* out : {eye, forward, up, right})
            if (out)
                out[0] = out[1] = out[2] = 0;
    }
    // [x y z 1] times the view-projection, divided by w (zero without a camera).
    virtual void ProjectPoint(const float point[3], float out[3]) const
    {
        (void)point;
        out[0] = out[1] = out[2] = 0;
    }

    // The near and far points of the view under the screen point (UI coordinates); false when
    // the viewer has no camera yet.
    virtual bool GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3]) = 0;
    // Whether the segment p0-p1 meets the box (min x, y, z, max x, y, z); t is the entry
    // fraction along the segment (0 when p0 lies inside).
    virtual bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t) = 0;

protected:
    ~IViewer() = default;
};
