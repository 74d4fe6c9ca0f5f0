/*
 * Polls the pointed-at target on each update, decides whether it earns a bar, and then either
 * hides the clip or shows it and sends a single SetNPCInfo call. No last-sent values are kept, so
 * the movie's content follows the latest call.
 */
#include "ui/flash/hud/NPCBar.h"

#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudGame.h"

int32_t cNPCBar::BarSize(int32_t kind)
{
    switch (kind)
    {
    case 1:
        return 1;
    case 2:
        return 3;
    case 7:
        return 2;
    default:
        return 0;
    }
}

// Equal types match at once. Otherwise the target's attribute for the creature's type has to reach
// kKindResistance: for type 2, 0.95 matches and 0.5 does not. The 0 to 4 test also keeps the array
// index in range.
bool cNPCBar::TypeFlag(const cHudTarget& target, bool creatureHasType, int32_t creatureType)
{
    if (!target.mHasType || !creatureHasType)
        return false;
    if (target.mTypeIndex == creatureType)
        return true;
    return target.mHasAttributes && creatureType >= 0 && creatureType <= 4 &&
           target.mKindAttributes[creatureType] >= kKindResistance;
}

void cNPCBar::SetClipVisible(bool visible) { FlashSetVisible(mMovieClip, visible); }

void cNPCBar::Update()
{
    if (!mLoaded)
        return;
    IHudGame* game = mGame;
    const uint32_t handle = mTarget ? mTarget() : 0;
    const uint32_t creature = game && game->HasLocalPlayer() ? game->GetCreatureHandle() : 0;
    cHudTarget target;
    // A null game leaves creature at 0, so the test ends before game is used. The player's own
    // creature gets no bar.
    if (handle == 0 || creature == 0 || !game->GetTarget(handle, target) || !target.mCombatant || handle == creature)
    {
        SetClipVisible(false);
        return;
    }
    const bool show = target.mInteractive ? target.mHasInteraction && !target.mUsedUp
                                          : target.mCombatantByte && target.mHealth > 0.0;
    if (!show)
    {
        SetClipVisible(false);
        return;
    }
    SetClipVisible(true);
    // An elite of kind 7 keeps its display name, while its description still comes from the elite
    // modifiers.
    const bool kind7 = target.mHasNpcData && target.mNpcKind == 7;
    const std::u16string& name = target.mElite && !kind7 ? target.mEliteName : target.mDisplayName;
    int32_t creatureType = 0;
    const bool creatureHasType = game->GetCreatureType(creatureType);
    const std::u16string description =
        target.mElite ? target.mEliteModifiers : target.mHasNpcData ? target.mDescription : std::u16string();
    int32_t level = 0;
    // Major 3 and minor 4 give level 24. A player-controlled target without a player record stays
    // at 0.
    if (!target.mPlayerControlled)
    {
        int32_t major = 0, minor = 0;
        game->GetDifficulty(major, minor);
        level = DifficultyLevel(major, minor);
    }
    else if (target.mHasPlayerRecord)
        level = target.mPlayerLevel;
    cFlashArguments arguments;
    arguments.TextW(name)
        .TextW(description)
        .Number(HudFraction(target.mHealth, target.mMaxHealth))
        .Bool(TypeFlag(target, creatureHasType, creatureType))
        .Bool(target.mElite)
        .Number(double(BarSize(target.mHasNpcData ? target.mNpcKind : 0)))
        .Number(double(level))
        .Number(target.mIdentifier);
    Invoke("SetNPCInfo", arguments);
}
