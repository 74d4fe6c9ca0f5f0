#pragma once
// ICameraManager: what the mode manager and the application states need of the game
// client's camera manager. The game client installs a factory at start-up; without one the
// mode manager runs without cameras. Reference counted.

#include <cstdint>

class IViewer;
struct Matrix4;

class ICameraManager
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Builds the console command of that name; true at once when already initialised.
    virtual bool Initialize(const char* commandName) = 0;
    virtual bool Shutdown() = 0;
    // The viewer the cameras drive (not owned; null: none).
    virtual void SetViewer(IViewer* viewer) = 0;
    // Selects the camera whose FNV-1 lower-case name hash is nameHash; false when none.
    virtual bool SelectCameraByHash(uint32_t nameHash) = 0;
    // Selects the camera whose id is the instance part of the name read as resource-key
    // text (eight hex digits, with or without 0x, as that number; other text by its FNV-1
    // lower-case hash; a null or empty name is id 0, the built-in camera). False when no
    // camera has that id; the active camera then stays.
    virtual bool SetActiveCameraByName(const char16_t*) { return false; }
    // The active camera's id; 0 for the built-in camera and before initialisation.
    virtual uint32_t GetActiveCameraId() { return 0; }
    // The current camera places the viewer as it places its own (camera transform, field of
    // view, clips); nothing where the manager has no current camera.
    virtual void SetUpViewer(IViewer* viewer) { (void)viewer; }
    // The current camera's refresh of its view settings.
    virtual void RefreshCurrentCamera() {}
    // One frame of the current camera (elapsed milliseconds): it places the viewer. Nothing
    // where the manager has no current camera or no viewer.
    virtual void Update(uint32_t elapsedMs) { (void)elapsedMs; }
    // The active camera's controller cast to the type id (its own cast), or null where there is
    // no active camera or it is not of that type.
    virtual void* CastActiveCamera(uint32_t typeId)
    {
        (void)typeId;
        return nullptr;
    }
    // The point the current camera looks at (its controller's focus, zero where the controller
    // defines none); false when there is no current camera.
    virtual bool GetFocusPoint(float out[3])
    {
        (void)out;
        return false;
    }

    // The active camera's view and projection matrices (row vectors); false where the manager
    // has no current camera or its camera gives none.
    virtual bool GetViewMatrices(Matrix4& view, Matrix4& projection)
    {
        (void)view, (void)projection;
        return false;
    }

protected:
    virtual ~ICameraManager() = default;
};

// A new camera manager with no reference taken, or null.
using CameraManagerFactory = ICameraManager* (*)();
void SetCameraManagerFactory(CameraManagerFactory factory);
CameraManagerFactory GetCameraManagerFactory();
