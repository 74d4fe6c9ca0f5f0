/*
 * Runs the arena lobby movie: it lists the players by side, offers the account's squads, marks
 * players who are ready and tells the game server which squad was chosen. Create registers the
 * accept callback and starts the load; the rest waits for the load callback, which keeps the
 * movie's script object, adds the players and then sends the squads. RefreshReadyMarks relies on
 * the clip texts that AddPlayers stored per user id, and does nothing until the movie has loaded.
 * Accepting a squad changes the account's default deck in the local catalogs before the message
 * goes out.
 */
#include "ui/flash/arena/ArenaLobbyUI.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/core/SimPlayer.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <vector>

namespace {

constexpr uint32_t kPlanetScreenTable = 0x9d08139f;
constexpr uint32_t kGearScoreText = 0x0b2f2a45;
constexpr uint32_t kImageType = 0x2f7d0004;
constexpr uint8_t kReadyBit = 0x80;
constexpr uint8_t kSquadChosenKind = 2;
constexpr size_t kSquadSlots = 3;

IClientSimulator* Simulator()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetClientSimulator() : nullptr;
}

std::vector<uint8_t> PlayerIndices()
{
    std::vector<uint8_t> indices;
    if (IClientSimulator* simulator = Simulator())
        simulator->ListPlayerIndices(indices);
    return indices;
}

// An unknown user or an absent platform gives an empty name, since a std::string must not be built
// from null.
std::string UserName(uint64_t userId)
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    const char* name = platform ? platform->GetUserName(userId) : nullptr;
    return name ? name : "";
}

} // namespace

// Byte 0 is the kind, byte 1 the sender's player index, byte 2 the constant 1, and bytes 3 to 6
// the squad id, low byte first: id 0x01020304 is stored as 04 03 02 01.
std::array<uint8_t, kArenaSquadChosenBytes> EncodeArenaSquadChosen(uint8_t localIndex, uint32_t squadId)
{
    return {kSquadChosenKind,      localIndex,           1, uint8_t(squadId), uint8_t(squadId >> 8),
            uint8_t(squadId >> 16), uint8_t(squadId >> 24)};
}

// Null without a Flash UI or with a record too short for the flags. The flags are copied, so the
// record need not outlive the call. The movie's callbacks hold the raw screen pointer, so the
// screen must stay alive until Unload.
cArenaLobbyUI* cArenaLobbyUI::Create(const uint8_t* lobbyRecord, size_t size)
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui || !lobbyRecord || size < kLobbyFlagCount)
        return nullptr;
    auto* screen = new cArenaLobbyUI(*ui);
    for (size_t i = 0; i < kLobbyFlagCount; ++i)
        screen->mLobbyFlags[i] = lobbyRecord[i];
    ui->RegisterCallback(screen, kAcceptMission, &OnAcceptMission);
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, screen);
    return screen;
}

void cArenaLobbyUI::Destroy(cArenaLobbyUI* screen)
{
    delete screen;
}

cArenaLobbyUI::~cArenaLobbyUI() { Unload(); }

// Runs once, however often it is called; the destructor calls it too. The script values are
// dropped before the movie they came from is unloaded.
void cArenaLobbyUI::Unload()
{
    if (mUnloaded)
        return;
    mUnloaded = true;
    mLoaded = false;
    mClip.SetNull();
    mMovie.SetNull();
    mUI.UnregisterCallback(kAcceptMission);
    mUI.UnloadMovie(kMovieName);
}

void cArenaLobbyUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cArenaLobbyUI*>(handler)->LoadComplete(arguments, count);
}

void cArenaLobbyUI::OnAcceptMission(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cArenaLobbyUI*>(handler)->AcceptMission(
        FlashArgumentInt(arguments, count, 0, eFlashRounding::kNearest));
}

void cArenaLobbyUI::LoadComplete(const FlashValue* arguments, uint32_t count)
{
    mClip = FlashArgument(arguments, count, 0);
    mMovie = FlashArgument(arguments, count, 1);
    mLoaded = true;
    // Up to two players get the two-player layout, three or four the four-player one; with more,
    // neither call is made.
    const size_t players = PlayerIndices().size();
    if (players <= 2)
        cFlashArguments().InvokeOn(mMovie, "SetTwoPlayerMode");
    else if (players <= 4)
        cFlashArguments().InvokeOn(mMovie, "SetFourPlayerMode");
    AddPlayers();
    SendSquadData();
}

void cArenaLobbyUI::AddPlayers()
{
    IClientSimulator* simulator = Simulator();
    if (!simulator)
        return;
    IGameClient* client = gNeighbourServices.mGameClient;
    const cSimPlayer* local = client ? client->GetLocalPlayer() : nullptr;
    const uint8_t localSide = local ? local->mTeam : 0;
    // Sides are relative to the local player: on team 2 the other side is 1, on team 1 it is 2.
    // Without a local player both are 0, so just players of team 0 are listed, as side 1.
    const uint8_t otherSide = local ? (localSide == 1 ? 2 : 1) : 0;
    int32_t counters[2] = {0, 0};
    for (uint8_t index : PlayerIndices())
    {
        IClientSimulator::cLobbyPlayer player;
        if (!simulator->GetLobbyPlayer(index, player) || (player.mTeam != localSide && player.mTeam != otherSide))
            continue;
        const int32_t side = player.mTeam == localSide ? 1 : 2;
        // Positions count from 1 separately on each side, in the order the simulator lists the
        // players.
        const int32_t position = ++counters[side - 1];
        FlashValue text;
        cFlashArguments()
            .Text(UserName(player.mUserId))
            .Number(side)
            .Number(position)
            .Number(double(player.mDeckScore))
            .InvokeOn(mMovie, "AddPlayer", &text);
        cPlayerEntry& entry = mPlayers[player.mUserId];
        entry.mReadyMarked = false;
        entry.mSecondFlag = false;
        // The movie's answer identifies the player's clip and is handed back to it in PlayerReady;
        // an answer that is no string is kept as empty text.
        entry.mClipText = text.IsString() && text.GetString() ? text.GetString() : "";
    }
}

// Builds one positional argument list. A missing or incomplete squad adds a single false; a
// complete one adds true, its name, its gear score text, then an image and a type for each
// creature. The selected slot and two lobby flags close the list.
void cArenaLobbyUI::SendSquadData()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    cFlashArguments arguments;
    int32_t selected = 1;
    for (size_t slot = 0; slot < kSquadSlots; ++slot)
    {
        if (!catalogs || slot >= catalogs->mPveSquads.size())
        {
            arguments.Bool(false);
            continue;
        }
        AccountDeck& squad = catalogs->mPveSquads[slot];
        const bool complete = IsDeckComplete(squad);
        arguments.Bool(complete);
        if (!complete)
            continue;
        const char16_t* name = squad.mName.GetText();
        arguments.TextW(name ? name : u"");
        // The catalogs come from the client, so client is not null here.
        const std::string score = std::to_string(client->GetDeckScore(squad));
        arguments.TextW(FrontEndTextWithTokens(kPlanetScreenTable, kGearScoreText,
                                               {{"gearScore", std::u16string(score.begin(), score.end())}}));
        for (uint32_t key : squad.mCreatures)
        {
            const AccountCreature& creature = client->FindCachedEntry(key);
            Zo::ResourceKey asset;
            if (client->LookupSharedAssetInfo(creature.mCreatureId) &&
                client->LookupSharedAssetKey(creature.mCreatureId, asset))
            {
                // The creature's asset key becomes the key of its image by changing the type
                // alone.
                asset.mType = kImageType;
                std::string text;
                ResourceKeyToString(asset, text);
                arguments.Text(text);
            }
            else
                arguments.Undefined();
            arguments.Number(creature.mCreatureType);
        }
        // Slots count from 1 for the movie. An incomplete squad never gets here, so slot 1 stays
        // selected when the default deck is incomplete or not among the slots.
        if (squad.mDeckId == catalogs->mAccount.mDefaultDeckPveId)
            selected = int32_t(slot) + 1;
    }
    arguments.Number(selected);
    arguments.Bool(mLobbyFlags[0] != 0);
    arguments.Bool(mLobbyFlags[1] != 0 || mLobbyFlags[2] != 0 || mLobbyFlags[3] != 0 || mLobbyFlags[4] != 0);
    arguments.InvokeOn(mMovie, "SetSquadData");
}

void cArenaLobbyUI::RefreshReadyMarks(cArenaLobbyUI* screen)
{
    IClientSimulator* simulator = Simulator();
    if (!screen || !screen->mLoaded || !simulator)
        return;
    for (uint8_t index : PlayerIndices())
    {
        IClientSimulator::cLobbyPlayer player;
        if (!simulator->GetLobbyPlayer(index, player))
            continue;
        cPlayerEntry& entry = screen->mPlayers[player.mUserId];
        // Each player is marked once: a status byte of 0x81 has the ready bit and triggers the
        // call, and later passes skip the entry even if the bit clears.
        if (entry.mReadyMarked || (player.mStatusByte & kReadyBit) == 0)
            continue;
        cFlashArguments().Text(entry.mClipText).Bool(true).InvokeOn(screen->mMovie, "PlayerReady");
        entry.mReadyMarked = true;
    }
}

// position counts from 1, so 2 picks mPveSquads[1]. A position out of range leaves the default
// deck alone and sends squad id 0.
void cArenaLobbyUI::AcceptMission(int32_t position)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    uint32_t squadId = 0;
    if (catalogs && position >= 1 && size_t(position) <= catalogs->mPveSquads.size())
    {
        squadId = uint32_t(catalogs->mPveSquads[size_t(position) - 1].mDeckId);
        // Set before the connection check, so the choice is kept locally even when nothing can be
        // sent.
        catalogs->mAccount.mDefaultDeckPveId = int32_t(squadId);
    }
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (!online || !online->IsConnectedToGameServer())
        return;
    nOrvelNet::cMessage* message = online->CreateMessage(kGmsArenaPlayerMsgs, kArenaSquadChosenBytes);
    if (!message)
        return;
    const auto payload = EncodeArenaSquadChosen(online->GetLocalPlayerIndex(), squadId);
    message->Write(payload.data(), kArenaSquadChosenBytes);
    online->Send(message, kSendPriorityMedium, kSendReliableOrdered, 0);
    message->Release();
}
