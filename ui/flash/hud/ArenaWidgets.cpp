/*
 * Polls the match and the shared UI state and turns what it finds into calls on Flash movies. The
 * scoreboard starts in two steps: the movie's callback sets the mode and the visible rows, then
 * the cards' callback marks the widget loaded and sends names and creature images. After that,
 * Update sends only values that differ from its cached copies. The countdown and the toaster use
 * up their input in the state block, so nothing plays twice; the result banner keeps a flag of its
 * own for that.
 */
#include "ui/flash/hud/ArenaWidgets.h"

#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/HudMatch.h"
#include "ui/flash/hud/LootToast.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kArenaMode = 3;

} // namespace

// ---- cScoreboard ----

void cScoreboard::Load(int32_t)
{
    mUI.RegisterCallback(this, kCardsLoaded, &OnCardsLoaded);
    // The cache is seeded again on each load, because a new movie knows nothing of earlier calls.
    // Visibility starts as true, so the first Update calls only for cards to hide; health and mana
    // are sent once they differ from 0.
    for (int32_t i = 0; i < kSlots; ++i)
        for (int32_t j = 0; j < kDeck; ++j)
        {
            mCreatureVisible[i][j] = true;
            mCreatureHealth[i][j] = 0.0;
            mCreatureMana[i][j] = 0.0;
        }
    LoadMovie(kMovieFile, kDepth, &OnBoardLoaded);
}

void cScoreboard::Unload()
{
    // The registration carries this object's address, so it must not outlive the widget.
    mUI.UnregisterCallback(kCardsLoaded);
    UnloadCommon();
}

void cScoreboard::InvokeNow(const char* function, const cFlashArguments& arguments)
{
    arguments.InvokeOn(mMovieObject, function);
}

// Runs while the widget does not yet count as loaded, which is why it calls the movie through
// InvokeNow and leaves SetLoaded to OnCardsLoaded.
void cScoreboard::OnBoardLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* board = static_cast<cScoreboard*>(handler);
    // Must come first: InvokeNow works on the stored movie object.
    StoreMovieValues(handler, name, arguments, count);
    IHudMatch* match = board->mMatch;
    if (!match)
        return;
    std::vector<uint8_t> players;
    match->GetPlayerIndices(players);
    const int32_t n = int32_t(players.size());
    cFlashArguments mode;
    mode.Number(double(n));
    board->InvokeNow(match->GetGameMode() == kArenaMode ? "SetModePvP" : "SetModePvE", mode);
    for (int32_t i = 0; i < kSlots; ++i)
    {
        cHudPlayer player;
        cFlashArguments visibility;
        // The test i < n guards the index into players. With two players, slots 2 and 3 get false
        // without a lookup, and slots 0 and 1 get true if the match finds their player.
        visibility.Number(double(i)).Bool(i < n && match->GetPlayer(players[size_t(i)], player));
        board->InvokeNow("SetPlayerVisibility", visibility);
    }
}

void cScoreboard::OnCardsLoaded(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* board = static_cast<cScoreboard*>(handler);
    // Set even without a match, and ahead of the Invoke calls below. Update sends no card values
    // before this point.
    board->SetLoaded(true);
    IHudMatch* match = board->mMatch;
    if (!match)
        return;
    std::vector<uint8_t> players;
    match->GetPlayerIndices(players);
    for (size_t i = 0; i < players.size() && i < size_t(kSlots); ++i)
    {
        cHudPlayer player;
        if (!match->GetPlayer(players[i], player))
            continue;
        std::string name;
        match->GetPlayerName(player.mOnlineId, name);
        cFlashArguments nameArguments;
        nameArguments.Number(double(i)).Text(name);
        board->Invoke("SetPlayerName", nameArguments);
        for (int32_t j = 0; j < kDeck; ++j)
        {
            int32_t classId = 0;
            int32_t kind = 0;
            // The match is asked by the player's own index, while the movie is addressed by row i,
            // the position in the player list.
            const std::string key = match->GetPlayerCreatureImage(player.mIndex, j, classId, kind);
            if (key.empty())
                continue;
            cFlashArguments image;
            image.Text(key).Number(double(i)).Number(double(j)).Number(double(classId)).Number(double(kind));
            board->Invoke("SetCreatureImage", image);
        }
    }
}

void cScoreboard::Update()
{
    // Visibility follows the key before the loaded and match checks, so it works without either.
    const bool held = mState.mScoreboardHeld != 0;
    if (held != IsShown())
        SetShown(held);
    if (!mLoaded || !mMatch)
        return;
    std::vector<uint8_t> players;
    mMatch->GetPlayerIndices(players);
    for (size_t i = 0; i < players.size() && i < size_t(kSlots); ++i)
    {
        cHudPlayer player;
        if (!mMatch->GetPlayer(players[i], player))
            break;
        for (int32_t j = 0; j < kDeck; ++j)
        {
            const double health = HudFraction(player.mHealth[j], player.mMaxHealth[j]);
            const double mana = HudFraction(player.mMana[j], player.mMaxMana[j]);
            const bool visible = j < player.mDeckCount;
            if (visible != mCreatureVisible[i][j])
            {
                mCreatureVisible[i][j] = visible;
                cFlashArguments arguments;
                arguments.Number(double(i)).Number(double(j)).Bool(visible);
                Invoke("SetCreatureVisibility", arguments);
            }
            // One movie function takes both values, so a change in either sends the pair. Exact
            // comparison is enough, as unchanged inputs give the same result again.
            if (health != mCreatureHealth[i][j] || mana != mCreatureMana[i][j])
            {
                mCreatureHealth[i][j] = health;
                mCreatureMana[i][j] = mana;
                cFlashArguments arguments;
                arguments.Number(double(i)).Number(double(j)).Number(health).Number(mana);
                Invoke("SetCreatureHealthAndMana", arguments);
            }
        }
    }
}

// ---- cCountdown ----

int32_t cCountdown::StartFrame(double secondsLeft)
{
    // With 5.0 seconds left, 0.17 seconds of the movie are already past: floor(0.17 * 30) = 5,
    // plus 11 gives frame 16. At exactly 5.17 seconds the result is frame 11.
    return int32_t(std::floor((kMovieSeconds - secondsLeft) * 30.0)) + kFirstFrame;
}

void cCountdown::Update()
{
    if (!mMatch || mMatch->GetCurrentState() != kArenaStartState)
    {
        // Leaving the start state drops a pending countdown, so it cannot play in a later one.
        mState.mCountdownSeconds = 0.0f;
        return;
    }
    if (!mLoaded || mMatch->GetGameMode() != kArenaMode)
        return;
    const double left = mState.mCountdownSeconds;
    // Zero means that no countdown is pending.
    if (!(left > 0.0))
        return;
    // Too early for the movie: the time is counted down here until it falls below 5.17. From 5.5,
    // a frame of 0.5 seconds leaves 5.0, and the next Update starts the movie at frame 16.
    if (left >= kMovieSeconds)
    {
        mState.mCountdownSeconds = float(left - mMatch->GetFrameSeconds());
        return;
    }
    mMovieClip.GotoAndPlay(std::to_string(StartFrame(left)).c_str());
    // The movie runs on by itself from here; zero keeps the next Update from starting it again.
    mState.mCountdownSeconds = 0.0f;
}

// ---- cVictoryDefeat ----

void cVictoryDefeat::Update()
{
    if (!mMatch || !mLoaded || mMatch->GetGameMode() != kArenaMode)
        return;
    const int32_t state = mMatch->GetCurrentState();
    if (state != 6 && state != 7)
    {
        // Outside these two states the flag is cleared, so that the next result can play.
        mResultPlayed = false;
        return;
    }
    cHudLocalStatus local;
    if (mResultPlayed || !mMatch->GetLocalStatus(local))
        return;
    std::vector<uint8_t> players;
    mMatch->GetPlayerIndices(players);
    bool mine = false;
    bool other = false;
    for (uint8_t index : players)
    {
        cHudPlayer player;
        if (!mMatch->GetPlayer(index, player) || !player.mHasLivingCreature)
            continue;
        (player.mTeam == local.mTeam ? mine : other) = true;
    }
    // Both sides still have a living creature, so nothing is decided and the next Update looks
    // again. If neither side has one, mine is false and the defeat animation plays.
    if (mine && other)
        return;
    Invoke(mine ? "PlayVictoryAnimation" : "PlayDefeatAnimation");
    mResultPlayed = true;
}

// ---- cToaster ----

void cToaster::Update()
{
    // Toasts stay queued in the state block until the movie can take them.
    if (!mLoaded)
        return;
    for (const cUIToast& record : mState.mToasts)
    {
        const cLootToast toast = ReadLootToast(record);
        cFlashArguments arguments;
        arguments.TextW(toast.mHeading)
            .TextW(toast.mItemName)
            .TextW(toast.mSecondLine)
            .Text(toast.mIcon)
            .Number(double(toast.mFirstCategory))
            .Number(double(toast.mSecondCategory))
            .Number(double(toast.mRarityColour));
        Invoke("AddToastAlert", arguments);
    }
    // Cleared only after the whole queue has been sent in order, so each record reaches the movie
    // once.
    mState.mToasts.clear();
}
