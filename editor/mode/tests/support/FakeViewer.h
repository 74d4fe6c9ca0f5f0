#pragma once
// A viewer for the mode's tests: a camera at mEye looking along mForward with mUp, whose pointer
// ray through screen x runs parallel to the view along the plane's x axis (pointing back for a
// negative x).

#include "graphics/world/IViewer.h"

namespace editormodetest {

class cFakeViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float*) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float*) override {}
    void GetAxes(float eye[3], float forward[3], float up[3], float right[3]) const override
    {
        for (int i = 0; i < 3; ++i)
        {
            if (eye)
                eye[i] = mEye[i];
            if (forward)
                forward[i] = mForward[i];
            if (up)
                up[i] = mUp[i];
        }
        (void)right;
    }
    bool GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3]) override
    {
        (void)y;
        // A ray parallel to the view through x on the plane's x axis, or pointing back when x < 0.
        const float dx = x < 0 ? -x : x;
        nearPoint[0] = dx, nearPoint[1] = -10, nearPoint[2] = 0;
        farPoint[0] = dx, farPoint[1] = x < 0 ? -20.0f : 10.0f, farPoint[2] = 0;
        return true;
    }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    float mEye[3] = {0, -10, 0};
    float mForward[3] = {0, 1, 0};
    float mUp[3] = {0, 0, 1};
};

} // namespace editormodetest
