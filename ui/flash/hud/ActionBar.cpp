/*
 * Feeds the action bar movie from the game's state and turns its clicks into ability use or
 * selection. Loading registers the callbacks, and Update stays idle until the movie has reported
 * its abilities loaded. From then on each Update compares the game with the cached values and
 * sends vitals, icons, cooldowns, slot states and blinks, in that order. The callbacks are static
 * and find their bar through the handler pointer given at registration.
 */
#include "ui/flash/hud/ActionBar.h"

#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudGame.h"

namespace {

constexpr int32_t kIconSlots[] = {0, 2, 3, 6, 7, 8};
constexpr int32_t kStateSlots[] = {0, 1, 2, 3, 6, 7, 8};
// A definition whose flag mask is this value keeps out of the global cooldown refresh.
constexpr uint32_t kOwnCooldownOnly = 2;

} // namespace

void cActionBar::Load(int32_t depth)
{
    // Registered before the movie is loaded, so a report that arrives during the load already
    // finds its handler.
    mUI.RegisterCallback(this, kAbilitiesLoaded, &OnAbilitiesLoaded);
    mUI.RegisterCallback(this, kAbilityClicked, &OnAbilityClicked);
    // After a load a creature at full health causes no call, while one at half health differs from
    // 1 and is sent by the next Update that gets past its checks.
    mHealthValue = 1.0;
    mManaValue = 1.0;
    for (int32_t i = 0; i < kSlots; ++i)
        mSlotVisible[i] = mSlotEnabled[i] = true;
    LoadMovie(kMovieFile, depth, &StoreMovieValues);
}

void cActionBar::Unload()
{
    // The registrations hold a plain pointer to this bar, so they are dropped before the movie is
    // unloaded.
    mUI.UnregisterCallback(kAbilitiesLoaded);
    mUI.UnregisterCallback(kAbilityClicked);
    UnloadCommon();
}

void cActionBar::OnAbilitiesLoaded(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cActionBar*>(handler)->SetLoaded(true);
}

void cActionBar::OnAbilityClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* bar = static_cast<cActionBar*>(handler);
    IHudGame* game = bar->mGame;
    if (!game)
        return;
    const int32_t slot = FlashArgumentInt(arguments, count, 0, eFlashRounding::kTruncate);
    // Clearing the selection comes before the range and player checks, so it works without a local
    // player.
    if (slot == -1)
    {
        game->SelectAbility(-1);
        return;
    }
    // Keeps a slot number from the movie within 0 to 8 before the game is asked about it.
    if (slot < 0 || slot >= kSlots || !game->HasLocalPlayer())
        return;
    cHudAbility ability;
    // The activation kind is read only when the lookup succeeded; a slot without a known ability
    // is selected instead.
    if (game->GetAbility(game->GetAbilityId(slot), ability) && ability.mActivationKind == kUseAtOnce)
        game->UseAbility(slot);
    else
        game->SelectAbility(slot);
}

void cActionBar::Update()
{
    IHudGame* game = mGame;
    // Returning here leaves the caches untouched, so changes made meanwhile are still noticed
    // later.
    if (!mLoaded || !game || !game->HasLocalPlayer() || !game->HasCreature())
        return;
    const int32_t active = game->GetActiveDeckIndex();
    // Must be worked out before mDeckIndex is updated below; the vitals and the cooldowns both
    // need to know of the switch.
    const bool creatureChanged = mDeckIndex != active;
    double health = 0.0, maxHealth = 0.0, mana = 0.0, maxMana = 0.0;
    game->GetCreatureVitals(health, maxHealth, mana, maxMana);
    // The fractions in single precision, as the bars show them.
    const double healthFraction = double(float(HudFraction(health, maxHealth)));
    // Both sides were rounded to single precision, so exact comparison works, and a change too
    // small for a float sends nothing.
    if (healthFraction != mHealthValue)
    {
        mHealthValue = healthFraction;
        cFlashArguments arguments;
        arguments.Number(healthFraction).Bool(creatureChanged);
        Invoke("SetHealthPercent", arguments);
    }
    const double manaFraction = double(float(HudFraction(mana, maxMana)));
    if (manaFraction != mManaValue)
    {
        mManaValue = manaFraction;
        cFlashArguments arguments;
        arguments.Number(manaFraction).Bool(creatureChanged);
        Invoke("SetManaPercent", arguments);
    }
    // An index outside the deck gives asset 0 and takes no part in the asset comparison.
    const bool hasEntry = active >= 0 && active < game->GetDeckCount();
    const uint32_t asset = hasEntry ? game->GetDeckAssetId(active) : 0;
    // The asset is compared as well, so replacing asset 5 by asset 7 at the same deck index also
    // refreshes the icons.
    if (mDeckIndex != active || (hasEntry && asset != mCreatureAsset))
    {
        mDeckIndex = active;
        mCreatureAsset = asset;
        for (int32_t slot : kIconSlots)
            SendAbilityData(slot);
    }
    // Slots 6, 7 and 8 are sent anew on a creature switch; 0, 2 and 3 wait for a cooldown change.
    for (int32_t slot : kIconSlots)
        SendCooldown(slot, slot >= 6 && creatureChanged);
    // Cleared only after the loop, since every SendCooldown call reads the flag; clearing it
    // sooner would hide the refresh from later slots.
    game->ClearCooldownsChanged();
    const bool canAct = game->CanAct();
    for (int32_t slot : kStateSlots)
        SendSlotState(slot, canAct);
    // The flags are only read here, so a blink call repeats on each Update while its flag stays
    // set.
    const cUIBlinkFlags& blinks = mState.mBlinks;
    if (blinks.mHealthBlink)
        Invoke("PlayHealthBlink");
    if (blinks.mManaBlink)
        Invoke("PlayManaBlink");
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (blinks.mAbilityBlink[i])
        {
            cFlashArguments arguments;
            arguments.Number(double(i));
            Invoke("PlayAbilityBlink", arguments);
        }
        if (blinks.mAbilityBlinkStop[i])
            for (int32_t j = 0; j < kSlots; ++j)
            {
                cFlashArguments arguments;
                arguments.Number(double(j));
                Invoke("StopAbilityBlink", arguments);
            }
    }
}

void cActionBar::SendAbilityData(int32_t slot)
{
    cHudAbility ability;
    // Without an ability nothing is sent, and the movie keeps what it last received for the slot.
    if (!mGame->GetAbility(mGame->GetAbilityId(slot), ability))
        return;
    cFlashArguments arguments;
    arguments.Text(mGame->GetIconKeyText(ability.mIconId)).Text(ability.mTextId).Number(double(slot));
    Invoke("SetAbilityData", arguments);
}

void cActionBar::SendCooldown(int32_t slot, bool force)
{
    const uint32_t id = mGame->GetAbilityId(slot);
    cHudAbility ability;
    if (!mGame->GetAbility(id, ability))
        return;
    const bool globalRefresh =
        mGame->HaveCooldownsChanged() && ability.mFlagMask != kOwnCooldownOnly && ability.mGlobalCooldown;
    // Called on its own line so that it runs even when the global refresh or force already decides
    // the send.
    const bool recordChanged = mGame->TakeAbilityChanged(id);
    if (!globalRefresh && !recordChanged && !force)
        return;
    const double remaining = mGame->GetCooldownRemainingMs(id);
    const double total = mGame->GetCooldownTotalMs(id);
    // The part already recovered: 2500 ms left of 10000 gives 0.75, and none left gives 1. A total
    // of zero gives 0 without dividing.
    const double fraction = total > 0.0 ? 1.0 - remaining / total : 0.0;
    cFlashArguments arguments;
    // The last argument is true when only a global refresh or force caused the send.
    arguments.Number(double(slot)).Number(fraction).Number(remaining).Bool(!recordChanged);
    Invoke("SetAbilityCooldownPercent", arguments);
}

void cActionBar::SendSlotState(int32_t slot, bool canAct)
{
    cHudAbility ability;
    if (!mGame->GetAbility(mGame->GetAbilityId(slot), ability))
        return;
    const bool visible = mGame->GetSlotState(slot);
    if (visible != mSlotVisible[slot])
    {
        mSlotVisible[slot] = visible;
        cFlashArguments arguments;
        arguments.Number(double(slot)).Bool(visible);
        Invoke("SetAbilityVisibility", arguments);
    }
    // When the creature cannot act, every slot with an ability counts as disabled. Slots that were
    // enabled each get one call, and later Updates stay silent until the result changes again.
    const bool enabled = canAct && mGame->IsSlotAvailable(slot);
    if (enabled != mSlotEnabled[slot])
    {
        mSlotEnabled[slot] = enabled;
        cFlashArguments arguments;
        arguments.Number(double(slot)).Bool(enabled);
        Invoke("SetAbilityEnabled", arguments);
    }
}
