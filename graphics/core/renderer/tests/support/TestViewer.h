#pragma once
// A small viewer over the graphics driver's camera for the renderer's tests: its colour
// target is the back buffer, its depth target the device's depth buffer, and Clear clears
// them through the driver, so tests read the pixels back from the Direct3D layer's memory.

#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <string>
#include <vector>

class cTestViewer final : public IViewer
{
public:
    explicit cTestViewer(uint32_t width = 64, uint32_t height = 32)
    {
        tz::graphics::Camera::Init(&mCamera);
        mCamera.SetTarget(0, &tz::graphics::Driver().backBuffer);
        mCamera.SetTarget(4, &tz::graphics::Driver().depthBuffer);
        mCamera.viewport = {0, 0, width, height, 0.0f, 1.0f};
    }

    void Clear(uint32_t flags) override
    {
        mLog.push_back("Clear " + std::to_string(flags));
        mCamera.BeginUpdate();
        mCamera.Clear(mClearColour, flags);
        mCamera.EndUpdate();
    }
    void SetNearClip(float distance) override { mLog.push_back("SetNearClip " + std::to_string(distance)); }
    void SetFarClip(float distance) override { mLog.push_back("SetFarClip " + std::to_string(distance)); }
    void SetFieldOfView(float degrees) override { mLog.push_back("SetFieldOfView " + std::to_string(degrees)); }
    void SetCameraTransform(const Transform& transform) override
    {
        mTransform = transform;
        mLog.push_back("SetCameraTransform");
    }
    void GetCameraTransform(Transform& out) override { out = mTransform; }
    void SetClearColor(const float rgba[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mClearColour[i] = rgba[i];
    }
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }

    tz::graphics::Camera mCamera;
    float mClearColour[4] = {0, 0, 0, 1};
    Transform mTransform;
    std::vector<std::string> mLog;
};
