#pragma once
// cManagedCamera: a camera with controllers of its own (a camera manager of its own without a
// console command), driving the viewer it is given; cManagedCameras hands new ones out. See
// IManagedCamera. Main thread only.

#include "client/cameras/IManagedCamera.h"

#include <string>

class cCameraManager;

class cManagedCamera final : public IManagedCamera
{
public:
    static constexpr const char* kAllocationTag = "OV_App";

    cManagedCamera();
    cManagedCamera(const cManagedCamera&) = delete;
    cManagedCamera& operator=(const cManagedCamera&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    void SetName(const char* name) override { mName = name ? name : ""; }
    const std::string& GetName() const { return mName; }
    bool RegisterControllerFactory(uint32_t controllerId, CameraControllerFactory factory) override;
    void Activate() override;
    // The viewer the camera drives (not owned; null: none).
    void SetViewer(IViewer* viewer);
    bool HasView() override { return mpViewer != nullptr; }
    IViewer* GetViewer() override { return mpViewer; }
    // With a view, the current controller's update.
    void Update(uint32_t elapsedMs) override;
    void SetControl(bool on) override { mbControl = on; }
    bool HasControl() const { return mbControl; }
    bool HasController() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) override;
    bool OnMouseUp(uint32_t button, float x, float y, uint32_t state) override;
    bool OnMouseMove(float x, float y, uint32_t state) override;
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) override;
    // Drops every controller; later calls do nothing.
    void Shutdown() override;

private:
    ~cManagedCamera();
    // The controller that takes input: the current one while control is on and it is not the
    // null controller.
    ICameraController* InputController();

    int32_t mRefCount = 0;
    std::string mName;
    cCameraManager* mpManager = nullptr; // held
    IViewer* mpViewer = nullptr;
    uint32_t mLastId = 0;
    bool mbHasRegistered = false;
    bool mbControl = true;
};

class cManagedCameras final : public IManagedCameras
{
public:
    IManagedCamera* CreateCamera() override;
};
