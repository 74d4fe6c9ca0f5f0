#pragma once
// A camera of the camera manager that a screen of its own drives (the editor's swatch camera):
// named, with its controllers made by factories registered under controller ids, activated,
// updated every frame, and its current controller's input handlers behind a control switch.
// Counted. The game client implements it (cManagedCamera) and hands new ones out through
// IManagedCameras.

#include <cstdint>

class ICameraController;
class IViewer;
class cPropertyList;

// Makes a controller from a camera property list (no reference taken); null on failure.
using CameraControllerFactory = ICameraController* (*)(cPropertyList* list);

class IManagedCamera
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void SetName(const char* name) = 0;
    // Makes the controller of the id with the factory (from the camera list of the id when there
    // is one) and keeps it; false when the factory makes none.
    virtual bool RegisterControllerFactory(uint32_t controllerId, CameraControllerFactory factory) = 0;
    // Makes the last registered controller the current one.
    virtual void Activate() = 0;
    // True while the camera has a viewer to drive.
    virtual bool HasView() = 0;
    virtual IViewer* GetViewer() = 0;
    virtual void Update(uint32_t elapsedMs) = 0;
    // Input reaches the controller only while control is on (on at first).
    virtual void SetControl(bool on) = 0;
    virtual bool HasController() = 0;
    // The current controller's input handlers; false when nothing handled it.
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) = 0;
    virtual bool OnMouseUp(uint32_t button, float x, float y, uint32_t state) = 0;
    virtual bool OnMouseMove(float x, float y, uint32_t state) = 0;
    virtual bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) = 0;
    virtual void Shutdown() = 0;

protected:
    ~IManagedCamera() = default;
};

class IManagedCameras
{
public:
    // A new camera (one reference, the caller's; tag "OV_App"), null when none could be made.
    virtual IManagedCamera* CreateCamera() = 0;

protected:
    ~IManagedCameras() = default;
};
