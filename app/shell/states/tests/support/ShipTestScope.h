#pragma once
// What the tests of the states around the spaceship share: a message server of their own,
// current for the lifetime of the object, and the one spaceship scene reset before and after,
// with every camera of the tuning's lists one frame long in the fake simulator.

#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

class cShipTestScope
{
public:
    explicit cShipTestScope(cFakeClientSimulator& simulator)
    {
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        GetSpaceshipScene() = cSpaceshipScene();
        for (int list = 1; list <= 13; ++list)
            simulator.mCameraFrames[cSpaceshipTuningFolder::ListCamera(list)] = 1;
    }
    ~cShipTestScope()
    {
        GetSpaceshipScene() = cSpaceshipScene();
        Zo::Messaging::SetMessageServer(mPrevious);
    }
    cShipTestScope(const cShipTestScope&) = delete;
    cShipTestScope& operator=(const cShipTestScope&) = delete;

    Zo::Messaging::MessageServer mServer;

private:
    Zo::Messaging::MessageServer* mPrevious = nullptr;
};
