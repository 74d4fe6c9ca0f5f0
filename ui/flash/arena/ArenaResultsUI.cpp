/*
 * Shows an arena outcome in a Flash movie that asks for its data instead of being sent it. SetData
 * stores the raw record at any time, SetVisible loads or unloads the movie, and the movie's
 * request leads to FillResults, which decodes the record and writes the header, score and player
 * rows. mRequested spans the time from the load request to the unload, while mLoaded covers only
 * the part in which mClip and mMovie can be used. Continue hides the screen and leaves for another
 * state only when the match is decided.
 */
#include "ui/flash/arena/ArenaResultsUI.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kPvpTable = 0x39774ee1;
constexpr uint32_t kVictoryText = 0x08fd2173;
constexpr uint32_t kDefeatText = 0x08fd2174;
constexpr uint32_t kImageType = 0x2f7d0004;
constexpr int32_t kSpaceshipState = 2;
// Must match the number of values listed in the numbers array of FillResults.
constexpr uint32_t kPlayerStatistics = 6;
// Two counts plus three values for each of three assets: 2 + 3 x 3 = 11.
constexpr uint32_t kRoundStatistics = 11;

// Holds names only, for unregistering. Load pairs the same names by index with the handlers, so a
// new callback needs an entry in both places and a higher count in both calls.
const FlashCallbackEntry kCallbacks[] = {
    {nullptr, "RequestArenaResults"},
    {nullptr, "OnContinueClicked"},
};

} // namespace

cArenaResultsUI* cArenaResultsUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* screen = new cArenaResultsUI(*ui);
    gFlashScreenServices.mGameUI->AddScreen(screen);
    return screen;
}

// Only stores the bytes. A movie already on screen shows them when it next asks for the results.
void cArenaResultsUI::SetData(cArenaResultsUI* screen, const uint8_t* record, size_t size)
{
    if (screen && record && size >= kArenaResultsRecordBytes)
        std::memcpy(screen->mData, record, kArenaResultsRecordBytes);
}

void cArenaResultsUI::Destroy(cArenaResultsUI* screen)
{
    if (!screen)
        return;
    // Unloading first clears mRequested, so the destructor's own Unload does nothing the second
    // time.
    screen->Unload();
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->RemoveScreen(screen);
    delete screen;
}

cArenaResultsUI::~cArenaResultsUI() { Unload(); }

void cArenaResultsUI::SetVisible(bool show)
{
    // Tests mRequested and not mLoaded, so a second show during loading starts no second load, and
    // a hide during loading still unloads.
    if (show && !mRequested)
        Load();
    else if (!show && mRequested)
        Unload();
}

void cArenaResultsUI::Load()
{
    const FlashCallbackEntry entries[] = {{&OnRequestResults, kCallbacks[0].mName},
                                          {&OnContinueClicked, kCallbacks[1].mName}};
    // The callbacks are registered before the load starts, so they are in place when the movie
    // first calls.
    mUI.RegisterCallbacks(this, entries, 2);
    mRequested = true;
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

void cArenaResultsUI::Unload()
{
    if (!mRequested)
        return;
    mRequested = false;
    mLoaded = false;
    mUI.UnregisterCallbacks(kCallbacks, 2);
    mClip.SetNull();
    mMovie.SetNull();
    mUI.UnloadMovie(GetMovieName());
}

void cArenaResultsUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cArenaResultsUI*>(handler);
    // The first argument is the clip whose members are written, the second the object whose
    // functions are invoked.
    screen->mClip = FlashArgument(arguments, count, 0);
    screen->mMovie = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
}

void cArenaResultsUI::OnRequestResults(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cArenaResultsUI*>(handler)->FillResults();
}

void cArenaResultsUI::OnContinueClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* screen = static_cast<cArenaResultsUI*>(handler);
    // The stored record is decoded again here, as FillResults keeps nothing it decoded.
    cArenaResults results;
    ReadArenaResults(screen->mData, sizeof screen->mData, results);
    screen->SetVisible(false);
    IGameClient* client = gNeighbourServices.mGameClient;
    cStateMachine* machine = client ? client->GetStateMachine() : nullptr;
    // With no match winner yet only the screen closes and the current state stays, so play can go
    // on to the next round.
    if (results.mMatchWinner != 0 && machine)
        machine->RequestState(kSpaceshipState);
}

void cArenaResultsUI::SetChildText(const char* child, const FlashValue& text)
{
    // A child the clip does not have is skipped without notice.
    FlashValue clip;
    if (mClip.GetMember(child, &clip))
        clip.SetMember("text", text);
}

void cArenaResultsUI::FillResults()
{
    // mClip and mMovie are set by OnLoadComplete, so an earlier request writes nothing.
    if (!mLoaded)
        return;
    cArenaResults results;
    ReadArenaResults(mData, sizeof mData, results);
    const uint64_t rounds = uint64_t(results.mTeam1Rounds) + results.mTeam2Rounds;
    // The match winner counts first, and the last round's winner stands in while the match is
    // open. A value other than 1 or 2 becomes 0, which no team wins, so the defeat text is shown.
    uint32_t deciding = results.mMatchWinner != 0 ? results.mMatchWinner : results.mLastRoundWinner;
    if (deciding != 1 && deciding != 2)
        deciding = 0;

    IGameClient* client = gNeighbourServices.mGameClient;
    const cSimPlayer* local = client ? client->GetLocalPlayer() : nullptr;
    if (local)
    {
        const bool won = deciding != 0 && deciding == local->mTeam;
        const std::u16string header = FrontEndText(kPvpTable, won ? kVictoryText : kDefeatText);
        SetChildText("victoryLossHdr", FlashValue(header.c_str()));
        const std::string roundText = std::to_string(rounds);
        SetChildText("txtRoundNum", FlashValue(roundText.c_str()));
        const bool localFirst = local->mTeam == 1;
        // The local side's rounds come first: at 2 rounds to 1, a team 1 player reads "2 - 1" and
        // a team 2 player "1 - 2".
        const std::string score = std::to_string(localFirst ? results.mTeam1Rounds : results.mTeam2Rounds) + " - " +
                                  std::to_string(localFirst ? results.mTeam2Rounds : results.mTeam1Rounds);
        SetChildText("txtWinRecord", FlashValue(score.c_str()));
        // After one round tabs 2 and 3 are disabled, after two only tab 3, after three neither.
        // Outside 1 to 3 the tabs stay as they are.
        if (rounds >= 1 && rounds <= 3)
        {
            FlashValue tab;
            if (mClip.GetMember("btnFilterTab2", &tab))
                tab.SetMember("disabled", FlashValue(rounds < 2));
            if (mClip.GetMember("btnFilterTab3", &tab))
                tab.SetMember("disabled", FlashValue(rounds < 3));
        }
        LogScreenTelemetry(won ? "TARN_PVP_WINNER" : "TARN_PVP_LOSER", nullptr);
    }

    // The player and round rows are sent between BeginResetData and EndResetData, also when there
    // are no rows.
    cFlashArguments().InvokeOn(mMovie, "BeginResetData");
    IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    // Limits the loop to the rounds the record has room for, so mRounds is not read past its end.
    const uint32_t roundsRead = rounds < kArenaResultsRoundCount ? uint32_t(rounds) : kArenaResultsRoundCount;
    for (const cArenaPlayerResult& player : results.mPlayers)
    {
        IClientSimulator::cLobbyPlayer record;
        // Players the simulator does not know are left out. Passing this test also means client is
        // not null, which the asset lookups below rely on.
        if (!simulator || !simulator->GetLobbyPlayer(player.mIndex, record))
            continue;
        const char* name = platform ? platform->GetUserName(record.mUserId) : nullptr;
        const std::string userName = name ? name : "";

        FlashValue statistics;
        mUI.CreateArray(statistics);
        const double numbers[kPlayerStatistics] = {double(player.mKills),        double(player.mSecondCount),
                                                   double(player.mDamageDealt),  double(player.mDamageTaken),
                                                   double(player.mHealingDealt), double(player.mFourthFigure)};
        FlashSetNumberArray(statistics, numbers, kPlayerStatistics);
        cFlashArguments()
            .Number(record.mTeam)
            .Text(userName)
            .Text(kImageKey)
            .Value(statistics)
            .InvokeOn(mMovie, "FillPlayerResults");

        // The movie gets round numbers from 1, the array is indexed from 0.
        for (uint32_t r = 0; r < roundsRead; ++r)
        {
            const cArenaRoundResult& round = player.mRounds[r];
            FlashValue values;
            mUI.CreateArray(values);
            values.SetArraySize(kRoundStatistics);
            values.SetElement(0, FlashValue(double(round.mFirstCount)));
            values.SetElement(1, FlashValue(double(round.mSecondCount)));
            for (uint32_t j = 0; j < 3; ++j)
            {
                Zo::ResourceKey key;
                // An asset that is absent or has no key leaves its three elements unset. The
                // others keep their places, as the positions depend on j alone.
                if (round.mAssetIds[j] == 0 || !client->LookupSharedAssetInfo(round.mAssetIds[j]) ||
                    !client->LookupSharedAssetKey(round.mAssetIds[j], key))
                    continue;
                key.mType = kImageType;
                std::string text;
                ResourceKeyToString(key, text);
                // Asset j fills elements 2 + 3j to 4 + 3j, so the last one, j = 2, takes 8, 9 and
                // 10.
                values.SetElement(2 + 3 * j, FlashValue(text.c_str()));
                values.SetElement(3 + 3 * j, FlashValue(double(round.mFirstFigures[j])));
                values.SetElement(4 + 3 * j, FlashValue(double(round.mSecondFigures[j])));
            }
            cFlashArguments()
                .Number(r + 1)
                .Number(record.mTeam)
                .Text(userName)
                .Text(kImageKey)
                .Value(values)
                .InvokeOn(mMovie, "FillRoundResults");
        }
    }
    cFlashArguments().InvokeOn(mMovie, "EndResetData");
}
