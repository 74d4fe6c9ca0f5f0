#include "app/shell/GameModule.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "src/online/OnlineObject.h"

cGameModule::cGameModule(const cGameClientStarter* gameClient) : mpGameClient(gameClient) {}

cGameModule::~cGameModule()
{
    // A module let go without its teardown (the program's ends past the game mode's shutdown)
    // takes its online object out of the neighbour table with it; the game client is not
    // stopped here, since its own owners may already be gone.
    if (mOnline && gNeighbourServices.mOnline == mOnline.get())
        gNeighbourServices.mOnline = nullptr;
}

void cGameModule::Start()
{
    if (mRan)
        return;
    mRan = true;
    mStarted = true;
    const bool offline = gNeighbourServices.mOnlinePlatform == nullptr;
    mOnline = std::make_unique<nOrvelNet::cOnlineObject>(offline);
    gNeighbourServices.mOnline = mOnline.get();
    AppLog("game module: the online object is made (%s)", offline ? "offline" : "online");
    if (mpGameClient && mpGameClient->mStart)
        mClientStarted = mpGameClient->mStart();
    if (!mClientStarted)
        AppLog("game module: the game mode runs without a game client");
}

void cGameModule::Teardown()
{
    if (!mStarted)
        return;
    if (mClientStarted && mpGameClient && mpGameClient->mStop)
        mpGameClient->mStop();
    mClientStarted = false;
    if (gNeighbourServices.mOnline == mOnline.get())
        gNeighbourServices.mOnline = nullptr;
    mOnline.reset();
    mStarted = false;
}
