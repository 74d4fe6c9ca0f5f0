#pragma once
// The item catalogs of the account the game client holds; null while there is no game client.

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"

inline cTarnAccountCatalogs* ItemCatalogs()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetItemCatalogs() : nullptr;
}
