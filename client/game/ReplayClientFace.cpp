/*
 * Serves the replay mode by passing playback control to the game client and answering questions
 * about the replayed game from its simulator. The face itself stores no playback state, so each
 * answer reflects the client at the time of the call. Recorded messages take a separate way in: a
 * single receiver object hands them to whichever client exists when they arrive.
 */
#include "client/game/ReplayClientFace.h"

#include "client/picking/ClientWorld.h"
#include "client/picking/CursorPicking.h"
#include "client/game/GameClient.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/NamedObjects.h"
#include "app/script/modes/AppModeManager.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/replay/IReplayState.h"
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"


bool cReplayClientFace::IsReplaying()
{
    return mClient.IsReplayAttached();
}

// False also when no replay is attached, so it does not by itself mean that one is still playing.
bool cReplayClientFace::IsReplayAtEnd()
{
    IReplayPlayback* replay = mClient.GetReplay();
    return replay && replay->IsAtEnd();
}

// Without a replay, out keeps what the caller had in it.
bool cReplayClientFace::GetReplayProgress(cReplayProgress& out)
{
    IReplayPlayback* replay = mClient.GetReplay();
    if (!replay)
        return false;
    replay->GetProgress(out.mVersion, out.mLengthSeconds, out.mElapsedSeconds);
    return true;
}

int32_t cReplayClientFace::StartReplayFromFile(const std::u16string& path)
{
    // The converted path is a temporary that lives until this call returns, so the pointer is good
    // for the length of the call only.
    return mClient.OpenReplayFile(ConvertToString8FromString16(path).c_str());
}

void cReplayClientFace::RewindReplay()
{
    mClient.RewindReplay();
}

void cReplayClientFace::UnloadReplay()
{
    mClient.DetachReplay();
}

void cReplayClientFace::SetLocalPlayerOverride(uint8_t index)
{
    mClient.SetReplayLocalPlayer(index);
}

std::vector<uint8_t> cReplayClientFace::ListNonObserverPlayers()
{
    uint8_t buffer[256];
    cGameSimulator* simulator = mClient.GetSimulator();
    // The last argument leaves the observers out; without a simulator the count is 0 and the list
    // empty.
    const uint32_t count = simulator ? simulator->ListPlayerIndices(buffer, 256, true) : 0;
    return std::vector<uint8_t>(buffer, buffer + count);
}

// Zero stands for an unknown player, a missing simulator and a player without a creature alike.
uint32_t cReplayClientFace::GetPlayerCreature(uint8_t index)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const cSimPlayer* player = simulator ? simulator->FindPlayer(index) : nullptr;
    return player ? player->mCurrentCreatureId : 0;
}

// The three values are written on success only, so test the result before using them.
bool cReplayClientFace::GetObjectPosition(uint32_t handle, float out[3])
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object)
        return false;
    out[0] = object->mPosition.x;
    out[1] = object->mPosition.y;
    out[2] = object->mPosition.z;
    return true;
}

bool cReplayClientFace::LocalPlayerHasCreature()
{
    return mClient.GetLocalPlayerObjectId() != 0;
}

void cReplayClientFace::PickUnderCursor()
{
    PickObjectUnderCursor(nullptr, true);
}

bool cReplayClientFace::IsSimulationPaused()
{
    cGameSimulator* simulator = mClient.GetSimulator();
    return simulator && simulator->IsPaused();
}

// The scale is set on the simulator's own clock; with no simulator or clock the call is dropped
// and not kept for later.
void cReplayClientFace::SetTimeScale(float scale)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    if (Gameplay::cSimClock* clock = simulator ? simulator->GetClock() : nullptr)
        clock->SetTimeScale(scale);
}

void cReplayClientFace::GetLevelCameraOverrides(float out[3])
{
    out[0] = out[1] = out[2] = -1.0f;
}

bool cReplayClientFace::CastViewCentreRay(float hit[3])
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    IViewer* viewer = modes ? modes->GetViewer() : nullptr;
    cClientWorld* world = mClient.GetClientWorld();
    // The tests run from left to right, so the ray is cast only with both a viewer and a world;
    // otherwise hit is not touched.
    return viewer && world && world->CastViewCentreRay(*viewer, hit);
}

void cReplayClientFace::Update(const float*)
{
    mClient.UpdateFrame(mClient.GetLocalPlayerIndex());
}

void cReplayClientFace::EndLevel()
{
    mClient.EndLevel();
}

// The :: reaches the free function of the same name; without it the method would call itself.
void cReplayClientFace::NotifyNamedObjects()
{
    ::NotifyNamedObjects();
}

namespace {

class cReplayMessageReceiver final : public nOrvelNet::cTransportMessageCallback
{
public:
    void HandleTransportMessage(nOrvelNet::cMessage* message) override
    {
        // The client is looked up for every message and not stored, so the receiver can outlive a
        // client or exist before one. Messages that arrive in between are dropped.
        if (cGameClient* client = cGameClient::Get(); client && message)
            client->HandleReplayMessage(*message);
    }
};

} // namespace

nOrvelNet::cTransportMessageCallback& ReplayMessageReceiver()
{
    // Made on the first call and kept to the end of the program, so the reference stays the same
    // for everyone who holds it.
    static cReplayMessageReceiver receiver;
    return receiver;
}
