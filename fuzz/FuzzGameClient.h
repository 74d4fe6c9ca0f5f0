#pragma once
// The game client of the client fuzz targets: the program's current one when there is one
// (another target of the same corpus runner may have made it), else one made here with its
// message server and client parts, once per process.

#include "app/kernel/AppLog.h"
#include "app/shell/states/ClientParts.h"
#include "client/game/GameClient.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

inline cGameClient* FuzzGameClient()
{
    static Zo::Messaging::MessageServer server;
    static cGameClient* client = [] {
        AppLogCapture(true);
        if (cGameClient* current = cGameClient::Get())
            return current;
        server.Init();
        Zo::Messaging::SetMessageServer(&server);
        InstallClientParts();
        cGameClient* made = cGameClient::Create();
        cGameClient::SetCurrent(made);
        return made;
    }();
    return client;
}
