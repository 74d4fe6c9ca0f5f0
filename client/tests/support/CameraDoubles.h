/*
 * Lets a test read what was done to a viewer and to camera controllers as ordered lists of
 * strings. The viewer's setters keep their arguments in public fields and append to the viewer's
 * own log, while its queries append nothing. Controllers write into a log owned by the test, so
 * calls to several of them land in one sequence and their relative order can be checked.
 */
#pragma once
// Camera test doubles: a viewer that records every call in order and keeps the values set,
// and a scripted camera controller that logs its calls.

#include "client/cameras/CameraManager.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"

#include <string>
#include <vector>

class cRecordingViewer final : public IViewer
{
public:
    void Clear(uint32_t) override { mLog.push_back("Clear"); }
    void SetNearClip(float d) override
    {
        mNear = d;
        // std::to_string prints six decimals, so a distance of 0.5 is logged as "near 0.500000";
        // expected strings need the same form.
        mLog.push_back("near " + std::to_string(d));
    }
    void SetFarClip(float d) override
    {
        mFar = d;
        mLog.push_back("far " + std::to_string(d));
    }
    void SetFieldOfView(float d) override
    {
        mFov = d;
        mLog.push_back("fov " + std::to_string(d));
    }
    void SetCameraTransform(const Transform& t) override
    {
        // The entry carries no values; a test that cares about the placement compares mTransform,
        // which holds just the latest one.
        mLog.push_back("transform");
        mTransform = t;
    }
    void GetCameraTransform(Transform& out) override { out = mTransform; }
    void SetClearColor(const float rgba[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mClearColor[i] = rgba[i];
        mLog.push_back("clear colour");
    }
    void SetRenderPass(int32_t pass, int32_t flag) override
    {
        mRenderPass = pass;
        mRenderPassFlag = flag;
        mLog.push_back("render pass");
    }
    void SetViewDistances(const float distances[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mViewDistances[i] = distances[i];
        mLog.push_back("view distances");
    }
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }
    // Both matrices are written even when the answer is false, so the return value alone tells
    // whether there is a camera.
    bool GetViewAndProjection(Matrix4& view, Matrix4& projection) override
    {
        view = mView;
        projection = mProjection;
        return mHasCamera;
    }

    std::vector<std::string> mLog;
    Matrix4 mView, mProjection;
    bool mHasCamera = false;
    Transform mTransform;
    float mNear = 0, mFar = 0, mFov = 0;
    float mClearColor[4] = {};
    float mViewDistances[4] = {};
    int32_t mRenderPass = -1;
    int32_t mRenderPassFlag = -1;
};

// Logs "<name> <call>" into a shared log; answers messages with mHandles.
class cLoggingController final : public ICameraController
{
public:
    // The log is held by reference and must outlive the controller, whose last Release still
    // writes to it. The count starts at 0, so whoever makes the controller has to AddRef before
    // any Release.
    cLoggingController(std::vector<std::string>& log, std::string name, cPropertyList* list = nullptr)
        : mLog(log), mName(std::move(name)), mpList(list)
    {
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        // Logged before the delete because mName dies with the object. With two references, the
        // first Release returns 1 and logs nothing; the second gets here.
        mLog.push_back(mName + " released");
        delete this;
        // A literal, since mRefCount can no longer be read after the delete.
        return 0;
    }
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mLog.push_back(mName + " message " + std::to_string(id));
        return mHandles;
    }
    // Adds no reference; the caller gets a borrowed pointer.
    void* Cast(uint32_t id) override { return id == kCameraControllerInterfaceId ? this : nullptr; }
    void Snap(uint32_t) override {}
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Initialize(cCameraManager*) override
    {
        // Logged whatever the result, so a refused initialisation also shows up in the sequence.
        mLog.push_back(mName + " initialize");
        return mInitializeResult;
    }
    bool Shutdown() override
    {
        mLog.push_back(mName + " shutdown");
        return true;
    }
    void Activate() override { mLog.push_back(mName + " activate"); }
    void Deactivate() override { mLog.push_back(mName + " deactivate"); }
    void SetHold(bool) override {}
    void Update(uint32_t ms, IViewer*) override { mLog.push_back(mName + " update " + std::to_string(ms)); }
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mpList; }
    void ReadProperties() override { mLog.push_back(mName + " read"); }
    float* GetFocus(float out[3]) override
    {
        out[0] = out[1] = out[2] = 0;
        return out;
    }
    // Same point as the focus, the origin, so the two give no viewing direction.
    float* GetViewPoint(float out[3]) override { return GetFocus(out); }

    bool mInitializeResult = true;
    bool mHandles = true;

private:
    std::vector<std::string>& mLog;
    std::string mName;
    cPropertyList* mpList;
    int32_t mRefCount = 0;
};
