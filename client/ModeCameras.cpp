/*
 * Builds the camera manager with its game, cinematic, overview and inspect cameras, and installs
 * that builder as the camera manager factory. Factories are registered first, then controllers
 * load, then the game camera is selected by id.
 */
#include "client/ModeCameras.h"

#include "client/CameraManager.h"
#include "client/CinematicCamera.h"
#include "client/GameCamera.h"
#include "client/InspectCamera.h"
#include "client/OverviewCamera.h"

#include <new>

namespace {

// Gives the factory the ICameraManager return type; a function pointer returning the derived type
// would not convert.
ICameraManager* MakeModeCameraManager()
{
    return CreateModeCameraManager();
}

} // namespace

cCameraManager* CreateModeCameraManager()
{
    auto* manager = new (std::nothrow) cCameraManager;
    if (!manager)
        return nullptr;
    manager->Init("camera");
    manager->RegisterFactory(kGameCameraControllerFactoryId, &CreateGameCamera);
    manager->RegisterFactory(kCinematicCameraTypeId, &CreateCinematicCamera);
    manager->RegisterFactory(kOverviewCameraTypeId, &CreateOverviewCamera);
    manager->RegisterFactory(kInspectCameraTypeId, &CreateInspectCamera);
    manager->LoadControllers();
    // The game camera is the one the levels drive.
    manager->SelectById(kGameCameraControllerId);
    return manager;
}

void InstallModeCameras()
{
    SetCameraManagerFactory(&MakeModeCameraManager);
}
