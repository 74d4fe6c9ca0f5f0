#pragma once
// cReplayPlayback: the game client's playback of a stored replay over cReplayState. Opening
// reads the whole stream and keeps the records; each frame the current simulator's time plays
// the due records: players join and leave the simulator, messages go to the receiver (the game
// client's replay receiver). A replay the reader cannot take is refused with its reason.

#include "ai/replay/IReplayState.h"

#include <cstdint>
#include <map>
#include <string>

namespace nOrvelNet {
class cTransportMessageCallback;
}

namespace Navigation {

class cReplayState;

class cReplayPlayback final : public IReplayPlayback
{
public:
    explicit cReplayPlayback(nOrvelNet::cTransportMessageCallback* receiver);

    // The stream's size in bytes (at most 2^31 - 1) when the replay was read, else -1: no
    // stream, a refused header, or compressed data that failed its check.
    int32_t Open(Zo::IO::IStream* stream) override;
    void FeedPendingMessages() override;
    void Rewind() override;
    void Destroy() override;
    uint32_t GetLevelId() override;
    uint64_t GetLevelSeed() override;
    // The name the replay's header recorded in the player's data (ReplayPlayerData.h).
    const char* GetPersonaName(uint64_t userId) override;
    void ListCreatureContents(std::vector<cCreatureContent>& out) override;
    bool IsAtEnd() override;
    void GetProgress(int32_t& version, float& lengthSeconds, float& elapsedSeconds) override;

    uint32_t CountRecords() override;
    uint32_t CountPlayers() override;
    // Empty after a good Open.
    const char* GetRefusal() override { return mRefusal.c_str(); }
    bool WasCutShort() override;
    // The loaded state; null before a good Open.
    const cReplayState* GetState() const { return mState; }

private:
    ~cReplayPlayback() override;

    nOrvelNet::cTransportMessageCallback* mReceiver = nullptr;
    cReplayState* mState = nullptr;
    std::string mRefusal;
    // The names read so far by user id, each kept while the replay is open.
    std::map<uint64_t, std::string> mNames;
};

// Makes the game client's playbacks, each handing its messages to the receiver.
class cReplayPlaybackFactory final : public IReplayPlaybackFactory
{
public:
    void SetReceiver(nOrvelNet::cTransportMessageCallback* receiver) { mReceiver = receiver; }
    IReplayPlayback* CreatePlayback() override { return new cReplayPlayback(mReceiver); }

private:
    nOrvelNet::cTransportMessageCallback* mReceiver = nullptr;
};

} // namespace Navigation
