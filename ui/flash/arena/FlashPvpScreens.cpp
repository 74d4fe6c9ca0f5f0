/*
 * Passes the front end's PvP screen requests on to the arena classes, keeping one results screen
 * for its whole lifetime and leaving other lobby panels to a factory set from outside.
 */
#include "ui/flash/arena/FlashPvpScreens.h"

#include "ui/flash/arena/ArenaLobbyUI.h"
#include "ui/flash/arena/ArenaResultsUI.h"

cFlashPvpScreens::cFlashPvpScreens() : mpResults(cArenaResultsUI::Create()) {}

cFlashPvpScreens::~cFlashPvpScreens() { cArenaResultsUI::Destroy(mpResults); }

IArenaLobbyScreen* cFlashPvpScreens::CreateArenaLobbyScreen(const uint8_t* lobbyData, uint32_t size)
{
    return cArenaLobbyUI::Create(lobbyData, size);
}

void cFlashPvpScreens::SetArenaResults(const uint8_t* record, uint32_t size)
{
    cArenaResultsUI::SetData(mpResults, record, size);
}

void cFlashPvpScreens::ShowArenaResults(int32_t show)
{
    // Null when Create found no Flash UI.
    if (mpResults)
        mpResults->SetVisible(show != 0);
}

IPvpLobbyScreen* cFlashPvpScreens::CreateLobbyScreen(int32_t kind)
{
    return mLobbyFactory ? mLobbyFactory(kind, mLobbyContext) : nullptr;
}
