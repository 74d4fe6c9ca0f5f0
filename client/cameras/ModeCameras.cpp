/*
 * Builds the camera manager a game mode uses and routes the mode's leftover window input into it.
 * InstallModeCameras registers a factory; a call to it runs CreateModeCameraManager, which names
 * the manager, registers the camera types, loads their controllers and selects the game camera, in
 * that order. Afterwards each input event is passed to whichever controller is current, and the
 * controller's answer goes back to the caller.
 */
#include "client/cameras/ModeCameras.h"

#include "client/cameras/CameraManager.h"
#include "client/cameras/CinematicCamera.h"
#include "client/cameras/GameCamera.h"
#include "client/cameras/InspectCamera.h"
#include "client/cameras/OverviewCamera.h"

#include "app/script/modes/ICameraInput.h"

#include <new>

namespace {

// The mode's camera manager: window input the game mode's UI declined goes to the current
// controller's slots.
class cModeCameraManager final : public cCameraManager, public ICameraInput
{
public:
    // The controller is looked up afresh on each event, so a camera switch takes effect with the
    // next one. Without a controller the answer is false: not handled.
    bool OnCameraKeyDown(uint32_t key, uint32_t modifiers) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnKeyDown(key, modifiers);
    }
    bool OnCameraKeyUp(uint32_t key, uint32_t modifiers) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnKeyUp(key, modifiers);
    }
    bool OnCameraMouseDown(uint32_t button, float x, float y, uint32_t state) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnMouseDown(button, x, y, state);
    }
    bool OnCameraMouseUp(uint32_t button, float x, float y, uint32_t state) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnMouseUp(button, x, y, state);
    }
    bool OnCameraMouseMove(float x, float y, uint32_t state) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnMouseMove(x, y, state);
    }
    bool OnCameraMouseWheel(int32_t delta, float x, float y, uint32_t state) override
    {
        ICameraController* c = GetCurrentController();
        return c && c->OnMouseWheel(delta, x, y, state);
    }

private:
    // Private, so code holding this type can neither delete it nor put it on the stack.
    ~cModeCameraManager() override = default;
};

// The default argument is not part of a function's type, so CreateModeCameraManager cannot itself
// serve as a factory without parameters.
ICameraManager* MakeModeCameraManager()
{
    return CreateModeCameraManager();
}

} // namespace

cCameraManager* CreateModeCameraManager(std::initializer_list<ModeCameraFactory> extra)
{
    cCameraManager* manager = new (std::nothrow) cModeCameraManager;
    // An allocation failure reaches the caller as null.
    if (!manager)
        return nullptr;
    manager->Init("camera");
    manager->RegisterFactory(kGameCameraControllerFactoryId, &CreateGameCamera);
    manager->RegisterFactory(kCinematicCameraTypeId, &CreateCinematicCamera);
    manager->RegisterFactory(kOverviewCameraTypeId, &CreateOverviewCamera);
    manager->RegisterFactory(kInspectCameraTypeId, &CreateInspectCamera);
    for (const ModeCameraFactory& factory : extra)
        manager->RegisterFactory(factory.mTypeId, factory.mFactory);
    // Selecting by id needs the controllers made here.
    manager->LoadControllers();
    // The game camera is the one the levels drive.
    manager->SelectById(kGameCameraControllerId);
    return manager;
}

void InstallModeCameras()
{
    SetCameraManagerFactory(&MakeModeCameraManager);
}
