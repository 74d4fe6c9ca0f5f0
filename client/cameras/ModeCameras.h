#pragma once
// The application's cameras: installs the factory with which the mode manager makes its
// camera manager. That manager is initialised with the console word "camera", knows the game
// camera (type 0x06FC9F95), the keyframe camera (type 0x088FAB8F), the overview camera (type
// 0x00F47A49) and the inspect camera (type 0x00EDD3BB), and has made a
// controller from every camera property list of those types, the game camera (0x06DE3415)
// current when its list exists, when the mode manager gets it. It also offers ICameraInput,
// which hands window input to the current controller.

#include "client/cameras/IManagedCamera.h"

#include <cstdint>
#include <initializer_list>

class cCameraManager;

void InstallModeCameras();

// A camera type a program adds to the mode cameras.
struct ModeCameraFactory
{
    uint32_t mTypeId;
    CameraControllerFactory mFactory;
};

// A camera manager set up as above, no reference taken (the factory's contract). The extra
// factories are known before the camera lists are read, so their lists become controllers too.
cCameraManager* CreateModeCameraManager(std::initializer_list<ModeCameraFactory> extra = {});
