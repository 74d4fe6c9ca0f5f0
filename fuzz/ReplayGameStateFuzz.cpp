// Fuzz target of the replayed game-state and game-start messages the game client reads while a
// replay plays: the first byte picks the message (even: the game state, odd: the game start),
// the rest is its payload, handed over with exactly its own length, so a read past it is
// caught. The replay attached is a stand-in that holds no records.
#include "client/game/ClientNeighbours.h"
#include "client/game/GameClient.h"
#include "ai/replay/IReplayState.h"
#include "fuzz/FuzzGameClient.h"

#include "src/Message.h"
#include "src/online/GameStartMessage.h"

#include <vector>

namespace {

class cEmptyReplay final : public IReplayPlayback, public IReplayPlaybackFactory
{
public:
    IReplayPlayback* CreatePlayback() override { return this; }
    int32_t Open(Zo::IO::IStream*) override { return 0; }
    void FeedPendingMessages() override {}
    void Rewind() override {}
    void Destroy() override {}
    uint32_t GetLevelId() override { return 0; }
    uint64_t GetLevelSeed() override { return 0; }
    const char* GetPersonaName(uint64_t) override { return nullptr; }
    void ListCreatureContents(std::vector<cCreatureContent>& out) override { out.clear(); }
    bool IsAtEnd() override { return false; }
    void GetProgress(int32_t& version, float& length, float& elapsed) override
    {
        version = 75;
        length = elapsed = 0.0f;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 256)
        return 0;
    cGameClient* client = FuzzGameClient();
    if (!client)
        return 0;
    static cEmptyReplay replay;
    IReplayPlaybackFactory* before = gClientNeighbours.mReplayPlayback;
    gClientNeighbours.mReplayPlayback = &replay;
    const bool attached = client->AttachReplay(nullptr) >= 0;
    gClientNeighbours.mReplayPlayback = before;
    if (!attached)
        return 0;
    auto* message =
        new nOrvelNet::cMessage(data[0] % 2 == 0 ? kGmsGameState : kGmsGameStart, data + 1, uint32_t(size - 1));
    message->AddRef();
    client->HandleReplayMessage(*message);
    int32_t type = 0;
    client->GetOnlineGameType(type);
    message->Release();
    client->DetachReplay();
    return 0;
}
