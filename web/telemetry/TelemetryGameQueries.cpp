/*
 * Forwards telemetry's questions about the running game to the game client registered in the
 * neighbour services, through one shared stateless object.
 */
#include "web/telemetry/TelemetryGameQueries.h"

#include "web/telemetry/TelemetrySystem.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"

namespace {

class cGameClientQueries final : public ITelemetryGameQueries
{
public:
    bool GetPlayerPosition(float& x, float& y, float& z) override
    {
        // The client is looked up on each call, not cached, so it may be set or cleared between
        // calls; without one the answer is false and the outputs stay untouched.
        IGameClient* client = gNeighbourServices.mGameClient;
        return client != nullptr && client->GetTelemetryPlayerPosition(x, y, z);
    }
    bool GetHostileChallenge(int32_t& total) override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        return client != nullptr && client->GetHostileChallengeNearPlayer(total);
    }
    bool IsPlayerHealthBelowHalf() override
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        return client != nullptr && client->IsPlayerHealthBelowHalf();
    }
};

} // namespace

ITelemetryGameQueries& GameClientTelemetryQueries()
{
    static cGameClientQueries queries;
    return queries;
}
