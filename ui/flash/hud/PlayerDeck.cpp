/*
 * Drives two card movies from the game's deck data: the permanent deck and the swap window. The
 * deck's Update compares most values with the last ones sent and calls the movie on a change, so
 * its cached fields have to mirror what the movie shows. The window takes its visibility and
 * countdown from the shared UI state and writes the countdown back as it uses it up. Clicks arrive
 * through static callbacks whose handler argument is the widget, and they end in RequestSwap.
 */
#include "ui/flash/hud/PlayerDeck.h"

#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudGame.h"

#include <cmath>

// With an end at 5000 ms, now at 2000 ms and a length of 10 s, 3000 ms remain and the result is
// 0.3. The negated comparisons also turn a NaN length or remainder into 0.
double SwapCooldownFraction(double endMs, double nowMs, double lengthSeconds)
{
    if (!(lengthSeconds > 0.0))
        return 0.0;
    double remaining = endMs - nowMs;
    if (!(remaining > 0.0))
        remaining = 0.0;
    const double fraction = remaining * 0.001 / lengthSeconds;
    return fraction > 1.0 ? 1.0 : fraction;
}

void cPlayerDeck::Load(int32_t depth)
{
    mUI.RegisterCallback(this, kCardsLoaded, &OnCardsLoaded);
    mUI.RegisterCallback(this, kCreatureClicked, &OnCreatureClicked);
    // These are the values Update compares against, so they must match a freshly loaded movie:
    // cards visible and enabled, bars empty. The index -1 makes the first valid active index count
    // as a change.
    mCurrentDeckIndex = -1.0;
    for (int32_t i = 0; i < kCards; ++i)
    {
        mCardVisible[i] = mCardEnabled[i] = true;
        mCardHealth[i] = mCardMana[i] = 0.0;
    }
    // The deck counts as loaded from OnCardsLoaded on, which calls SetLoaded. Until then Update
    // returns early and sends nothing to cards that are not there yet.
    LoadMovie(kMovieFile, depth, &StoreMovieValues);
}

void cPlayerDeck::Unload()
{
    mUI.UnregisterCallback(kCardsLoaded);
    mUI.UnregisterCallback(kCreatureClicked);
    UnloadCommon();
}

void cPlayerDeck::OnCardsLoaded(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* deck = static_cast<cPlayerDeck*>(handler);
    deck->SetLoaded(true);
    for (int32_t i = 0; i < kCards; ++i)
        deck->SendImage(i);
}

void cPlayerDeck::OnCreatureClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* deck = static_cast<cPlayerDeck*>(handler);
    if (deck->mGame)
        deck->mGame->RequestSwap(FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate));
}

void cPlayerDeck::SendImage(int32_t deck)
{
    if (!mGame || !mGame->HasLocalPlayer())
        return;
    // An empty key sends nothing, so the card keeps the picture it had.
    const std::string key = mGame->GetCreatureImageKey(deck);
    if (key.empty())
        return;
    int32_t classId = 0, kind = 0;
    mGame->GetCreatureClass(deck, classId, kind);
    cFlashArguments arguments;
    arguments.Text(key).Number(double(deck)).Number(double(classId)).Number(double(kind));
    Invoke("SetCreatureImage", arguments);
}

void cPlayerDeck::Update()
{
    IHudGame* game = mGame;
    if (!mLoaded || !game || !game->HasLocalPlayer())
        return;
    const int32_t active = game->GetActiveDeckIndex();
    if (active != FlashNumberToInt(mCurrentDeckIndex, eFlashRounding::kTruncate))
    {
        mCurrentDeckIndex = double(active);
        cFlashArguments arguments;
        arguments.Number(double(active));
        Invoke("SetCurrentDeckIndex", arguments);
    }
    const bool canSwap = game->CanSwap();
    const int32_t deckCount = game->GetDeckCount();
    const double now = game->GetSimTimeMs();
    const double length = game->GetSwapCooldownSeconds();
    for (int32_t i = 0; i < kCards; ++i)
    {
        // The active card reads the live creature and the others read their stored vitals. An
        // active card without a creature keeps the four zeros.
        double health = 0.0, maxHealth = 0.0, mana = 0.0, maxMana = 0.0;
        if (i == active)
        {
            if (game->HasCreature())
                game->GetCreatureVitals(health, maxHealth, mana, maxMana);
        }
        else
            game->GetStoredVitals(i, health, maxHealth, mana, maxMana);
        const double healthFraction = HudFraction(health, maxHealth);
        const double manaFraction = HudFraction(mana, maxMana);
        // With a deck count of 2, cards 0 and 1 show and card 2 is hidden.
        const bool visible = i < deckCount;
        if (visible != mCardVisible[i])
        {
            mCardVisible[i] = visible;
            cFlashArguments arguments;
            arguments.Number(double(i)).Bool(visible);
            Invoke("SetCreatureVisibility", arguments);
        }
        if (canSwap != mCardEnabled[i])
        {
            mCardEnabled[i] = canSwap;
            cFlashArguments arguments;
            arguments.Number(double(i)).Bool(canSwap);
            Invoke("SetCreatureEnabled", arguments);
        }
        // Both fractions travel in one call, so a change in either sends and stores the pair.
        if (healthFraction != mCardHealth[i] || manaFraction != mCardMana[i])
        {
            mCardHealth[i] = healthFraction;
            mCardMana[i] = manaFraction;
            cFlashArguments arguments;
            arguments.Number(double(i)).Number(healthFraction).Number(manaFraction);
            Invoke("SetCreatureHealthAndMana", arguments);
        }
        // The cooldown has no cached value and goes out for all three cards on each update, hidden
        // ones included.
        cFlashArguments cooldown;
        cooldown.Number(double(i)).Number(SwapCooldownFraction(game->GetSwapCooldownEndMs(i), now, length));
        Invoke("SetCreatureCooldownPercent", cooldown);
    }
    // One remembered asset serves the whole deck, so the picture is sent again both when the
    // active slot gets a new creature and when a swap makes a card with another asset active. The
    // range test comes before the asset lookup.
    if (active >= 0 && active < kCards && game->GetDeckAssetId(active) != mImageAsset)
    {
        SendImage(active);
        mImageAsset = game->GetDeckAssetId(active);
    }
    // The blink flags are only read here, so a blink is played on each update that finds its flag
    // set.
    for (int32_t i = 0; i < kCards; ++i)
        if (mState.mBlinks.mCreatureBlink[i])
        {
            cFlashArguments arguments;
            arguments.Number(double(i));
            Invoke("PlayCreatureBlink", arguments);
        }
}

// The effect is rounding up: 4.2 rounds to 4, is above it and gives 5; 4.7 rounds to 5 and stays
// 5; 5.0 gives 5.
int32_t cCardSelectWindow::TimerSeconds(double seconds)
{
    const double nearest = std::round(seconds);
    return FlashNumberToInt(seconds > nearest ? nearest + 1.0 : nearest, eFlashRounding::kTruncate);
}

void cCardSelectWindow::Load(int32_t depth)
{
    mUI.RegisterCallback(this, kCardsLoaded, &OnCardsLoaded);
    mUI.RegisterCallback(this, kCardClicked, &OnCardClicked);
    // Holds the countdown back until the new movie reports its cards.
    mCardsLoaded = false;
    LoadMovie(kMovieFile, depth, &OnMovieLoaded);
}

void cCardSelectWindow::Unload()
{
    // Has to come before UnloadCommon, while the movie can still take the call.
    if (mLoaded)
        Invoke("ClearTimer");
    mCardsLoaded = false;
    mUI.UnregisterCallback(kCardsLoaded);
    mUI.UnregisterCallback(kCardClicked);
    UnloadCommon();
}

void cCardSelectWindow::OnCardsLoaded(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* window = static_cast<cCardSelectWindow*>(handler);
    IHudGame* game = window->mGame;
    if (game && game->HasLocalPlayer())
        for (int32_t i = 0; i < cPlayerDeck::kCards; ++i)
        {
            const std::string key = game->GetCreatureImageKey(i);
            if (key.empty())
                continue;
            cFlashArguments arguments;
            // TestSwap returns 0 for an allowed swap, so the flag is true for a card that can be
            // chosen. It is taken once, when the cards load, which is why OnCardClicked runs the
            // test again.
            arguments.Text(key).Number(double(i)).Bool(game->TestSwap(i) == 0);
            window->Invoke("SetCreatureImage", arguments);
        }
    // Set even when no picture was sent, so that a missing player or empty keys do not hold up the
    // countdown.
    window->mCardsLoaded = true;
}

void cCardSelectWindow::OnCardClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* window = static_cast<cCardSelectWindow*>(handler);
    IHudGame* game = window->mGame;
    const int32_t deck = FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate);
    // The range test runs before TestSwap, so the game is not asked about an index outside the
    // three cards.
    if (!game || !game->HasLocalPlayer() || deck < 0 || deck >= cPlayerDeck::kCards || game->TestSwap(deck) != 0)
        return;
    game->RequestSwap(deck);
    // Only starts the closing animation; whether the window is shown is still decided by
    // mShowCreatureSwap in Update.
    window->mMovieClip.GotoAndPlay("outro");
}

void cCardSelectWindow::Update()
{
    const bool wanted = mState.mShowCreatureSwap != 0;
    if (wanted != IsShown())
        SetShown(wanted);
    double seconds = mState.mSwapTimerSeconds;
    // Zero means that no countdown is waiting; negative and NaN values are treated the same way.
    if (!(seconds > 0.0))
        return;
    if (!mCardsLoaded)
    {
        // Loading time counts against the countdown: 10 s with 1.5 s spent loading leaves 8.5 s,
        // and the movie starts from 9. If the time runs out first, no timer is started.
        seconds -= mGame ? mGame->GetSimFrameSeconds() : 0.0;
        mState.mSwapTimerSeconds = float(seconds);
        return;
    }
    cFlashArguments arguments;
    arguments.Number(double(TimerSeconds(seconds)));
    Invoke("StartTimer", arguments);
    // Marks the request as used. Without it each later update would start the timer again.
    mState.mSwapTimerSeconds = 0.0f;
}
