/*
 * Keeps a list of buff records in step with the creature's modifiers and passes the differences to
 * the movie. Update first drops and renumbers records, then updates or appends, and last rebuilds
 * the whole array if membership changed. A record's position in the list is also its position in
 * that array, and the tooltip callback relies on this to turn the movie's index back into a
 * modifier.
 */
#include "ui/flash/hud/Buffs.h"

#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudGame.h"

#include <vector>

double cBuffs::Remaining(const cBuff& buff, double nowMs)
{
    if (buff.mDuration == 0)
        return 0.0;
    // Each term is widened to double before the sum, so a late start plus a long duration cannot
    // overflow int32_t.
    const double remaining = double(buff.mStartTime) + double(buff.mDuration) - nowMs;
    return remaining > 0.0 ? remaining : 0.0;
}

double cBuffs::Percent(const cBuff& buff, double nowMs)
{
    if (buff.mDuration == 0)
        return 0.0;
    // With a start of 1000, a duration of 8000 and now at 3000, Remaining gives 6000 and the
    // result is 25. Once the time is up, Remaining stays at 0 and this stays at 100.
    return (1.0 - Remaining(buff, nowMs) / double(buff.mDuration)) * 100.0;
}

void cBuffs::Load(int32_t depth)
{
    LoadMovie(kMovieFile, depth, &OnMovieLoaded);
    mUI.RegisterCallback(this, kTooltipInfo, &OnTooltipInfo);
}

void cBuffs::Unload()
{
    mUI.UnregisterCallback(kTooltipInfo);
    UnloadCommon();
}

void cBuffs::OnTooltipInfo(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* buffs = static_cast<cBuffs*>(handler);
    const int32_t index = FlashArgumentInt(arguments, count, 0, eFlashRounding::kNearest);
    // The index comes from the movie and may be negative or past the end of the current list. In
    // these cases no callback result is set.
    if (index < 0 || size_t(index) >= buffs->mBuffs.size() || !buffs->mGame || !buffs->mGame->HasCreature())
        return;
    std::u16string texts[4];
    if (!buffs->mGame->GetModifierTooltip(buffs->mBuffs[size_t(index)].mModifierId, texts))
        return;
    FlashValue object;
    if (!buffs->mUI.CreateObject(object))
        return;
    // The order matches the texts array: texts[0] is the name, texts[1] the remaining time and so
    // on.
    const char* members[4] = {"name", "timeRemaining", "description", "overdriveDescription"};
    for (int i = 0; i < 4; ++i)
        object.SetMember(members[i], FlashValue(texts[i].c_str()));
    buffs->mUI.SetCallbackResult(object);
}

bool cBuffs::MakeBuffObject(const cBuff& buff, double nowMs, FlashValue& out)
{
    if (!mUI.CreateObject(out))
        return false;
    out.SetMember("stackCount", FlashValue(double(buff.mStackCount)));
    out.SetMember("icon", FlashValue(buff.mIcon.c_str()));
    out.SetMember("cooldownPercent", FlashValue(Percent(buff, nowMs)));
    out.SetMember("cooldownRemaining", FlashValue(Remaining(buff, nowMs)));
    return true;
}

void cBuffs::Update()
{
    IHudGame* game = mGame;
    std::vector<cHudModifier> modifiers;
    // A failed read returns here and leaves the records alone, so it is not mistaken for an empty
    // modifier table.
    if (!mLoaded || !game || !game->HasCreature() || !game->GetModifiers(modifiers))
        return;
    const double now = game->GetSimTimeMs();
    bool changed = false;
    // Records of modifiers that are gone leave; the others are renumbered.
    size_t kept = 0;
    // Compacts in place and keeps the order: if the second of three records is gone, the third
    // moves from index 2 to 1. Renumbering comes before the stack updates below, which send mIndex
    // to the movie.
    for (size_t i = 0; i < mBuffs.size(); ++i)
    {
        bool present = false;
        for (const cHudModifier& modifier : modifiers)
            present = present || modifier.mKey == mBuffs[i].mModifierId;
        if (!present)
        {
            changed = true;
            continue;
        }
        if (kept != i)
            mBuffs[kept] = mBuffs[i];
        mBuffs[kept].mIndex = int32_t(kept);
        ++kept;
    }
    mBuffs.resize(kept);
    for (const cHudModifier& modifier : modifiers)
    {
        cHudAbility definition;
        // Modifiers with no definition or no icon get no record and so never count as a change.
        if (!game->GetAbility(modifier.mDefinitionId, definition) || definition.mIconId == 0)
            continue;
        // Looked up anew for each modifier, since push_back below may move the records.
        cBuff* record = nullptr;
        for (cBuff& buff : mBuffs)
            if (buff.mModifierId == modifier.mKey)
                record = &buff;
        if (record)
        {
            // Only a new stack count refreshes the stored times and calls the movie.
            if (record->mStackCount == modifier.mStackCount)
                continue;
            record->mStackCount = modifier.mStackCount;
            record->mDuration = modifier.mDurationMs;
            record->mStartTime = modifier.mStartMs;
            record->mExtra = modifier.mExtra;
            cFlashArguments arguments;
            arguments.Number(double(record->mIndex))
                .Number(double(record->mStackCount))
                .Number(Percent(*record, now))
                .Number(Remaining(*record, now));
            Invoke("SetModifierCooldownPercent", arguments);
            continue;
        }
        cBuff buff;
        buff.mModifierId = modifier.mKey;
        buff.mStackCount = modifier.mStackCount;
        buff.mDuration = modifier.mDurationMs;
        buff.mStartTime = modifier.mStartMs;
        buff.mExtra = modifier.mExtra;
        buff.mIcon = game->GetIconKeyText(definition.mIconId);
        // Appending leaves the indexes of earlier records valid. The new record's mIndex stays 0
        // until the next Update renumbers the list, ahead of its first use in a stack update.
        mBuffs.push_back(buff);
        changed = true;
    }
    if (!changed)
        return;
    FlashValue array;
    if (!mUI.CreateArray(array))
        return;
    // The size is set up front, so a record whose object cannot be made leaves its element unset
    // and does not shift the ones after it.
    array.SetArraySize(uint32_t(mBuffs.size()));
    for (size_t i = 0; i < mBuffs.size(); ++i)
    {
        FlashValue object;
        if (MakeBuffObject(mBuffs[i], now, object))
            array.SetElement(uint32_t(i), object);
    }
    cFlashArguments arguments;
    arguments.Value(array);
    Invoke("SetBuffData", arguments);
}
