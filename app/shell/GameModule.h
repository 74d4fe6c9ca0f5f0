#pragma once
// cGameModule: the program's game module. Its first start makes the online object (offline when
// no online platform was started), publishes it in the neighbour table and then starts the
// game client (whose start brings up the game data); later starts, even after a teardown, do nothing. Its teardown,
// after a start, stops the game client, clears the published online object and destroys it.

#include "app/shell/TrundleMode.h"
#include "src/online/IGameModule.h"

#include <memory>

namespace nOrvelNet {
class cOnlineObject;
}

class cGameModule final : public IGameModule
{
public:
    // The game client's start and stop (null: the module runs without a game client).
    explicit cGameModule(const cGameClientStarter* gameClient);
    ~cGameModule();
    cGameModule(const cGameModule&) = delete;
    cGameModule& operator=(const cGameModule&) = delete;

    void Start() override;
    void Teardown() override;

private:
    const cGameClientStarter* mpGameClient;
    std::unique_ptr<nOrvelNet::cOnlineObject> mOnline;
    bool mRan = false; // once per process
    bool mStarted = false;
    bool mClientStarted = false;
};
