/*
 * Shows the level-up rewards movie and answers its request for the reward list. A show registers
 * the two callbacks and loads the movie; the movie then calls back into GetData, which walks the
 * levels from the newest down and lets AddRewards append one entry per unlock. The last level
 * shown is kept in the account catalogs, not in the screen, so it outlives a closed dialog. Three
 * flags track the movie (requested, loaded and closing), and Unload clears them together.
 */
#include "ui/flash/screens/RewardsUI.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/screens/ItemCatalogs.h"

#include <string>

namespace {

// The handlers are private members that this scope cannot name, so the table holds names only.
// Unload passes it as it is, and SetVisible pairs each name with its handler by index, so the
// order here must match the order there.
const FlashCallbackEntry kCallbackNames[] = {{nullptr, "Rewards.Closed"}, {nullptr, "Rewards.GetData"}};

// The texts' one token is named "unknown" but for the hero's.
std::u16string RewardText(uint32_t stringId, const char* token, const std::u16string& value)
{
    return FrontEndTextWithTokens(cRewardsUI::kTextTable, stringId, {{token, value}});
}

} // namespace

cRewardsUI* cRewardsUI::Create() { return CreateGameUIScreen<cRewardsUI>(); }

void cRewardsUI::Destroy(cRewardsUI* screen)
{
    if (!screen)
        return;
    screen->Unload();
    RemoveScreenFromGameUI(screen);
    delete screen;
}

cRewardsUI::~cRewardsUI() { Unload(); }

void cRewardsUI::SetVisible(bool show)
{
    if (show)
    {
        if (mRequested)
            return;
        const FlashCallbackEntry entries[] = {{&OnClosed, kCallbackNames[0].mName},
                                              {&OnGetData, kCallbackNames[1].mName}};
        mUI.RegisterCallbacks(this, entries, 2);
        mRequested = true;
        mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
        return;
    }
    if (!mLoaded)
        return;
    if (!mClosing)
    {
        // The movie plays its closing and answers "Rewards.Closed".
        mClosing = true;
        cFlashArguments().InvokeOn(mMovieObject, "BeginClose");
        return;
    }
    Unload();
}

void cRewardsUI::Unload()
{
    if (!mRequested)
        return;
    mRequested = false;
    mLoaded = false;
    mClosing = false;
    mUI.UnregisterCallbacks(kCallbackNames, 2);
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
}

void cRewardsUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cRewardsUI*>(handler);
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
}

void cRewardsUI::OnClosed(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* screen = static_cast<cRewardsUI*>(handler);
    // With mClosing set, SetVisible goes straight to Unload, even when the movie closed without
    // being sent BeginClose.
    screen->mClosing = true;
    screen->SetVisible(false);
}

void cRewardsUI::OnGetData(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cRewardsUI*>(handler)->GetData();
}

void cRewardsUI::GetData()
{
    FlashValue list;
    if (!mUI.CreateArray(list))
        return;
    if (cTarnAccountCatalogs* catalogs = ItemCatalogs())
    {
        const int32_t level = catalogs->mAccount.mLevel;
        int32_t first = 2;
        // With level 7 and last shown 5, first becomes 5 and the loop adds 7 and 6. When both are
        // 7, first stays 2 and levels 7 down to 3 are listed.
        if (catalogs->mLastRewardsLevel != level)
        {
            first = catalogs->mLastRewardsLevel;
            catalogs->mLastRewardsLevel = level;
        }
        for (int32_t k = level; k > first; --k)
            AddRewards(list, k);
    }
    mUI.SetCallbackResult(list);
}

void cRewardsUI::AddRewards(const FlashValue& list, int32_t level)
{
    // The catalogs must exist here; GetData calls this only after finding them.
    cTarnAccountCatalogs& catalogs = *ItemCatalogs();
    const auto append = [&](const std::u16string& description, int32_t kind, const int32_t* creatureClass) {
        FlashValue entry;
        if (!mUI.CreateObject(entry))
            return;
        entry.SetMember("description", FlashValue(description.c_str()));
        entry.SetMember("type", FlashValue(double(kind)));
        if (creatureClass)
            entry.SetMember("creatureClass", FlashValue(double(*creatureClass)));
        list.SetElement(list.GetArraySize(), entry);
    };
    append(RewardText(kLevelText, "unknown", FlashDecimalText(level)), kKindLevel, nullptr);
    // The hero list is sorted by unlock level.
    for (uint32_t key : catalogs.mHeroList)
    {
        // For level 5 and unlock levels 3, 5, 5, 8 the loop skips 3, adds both 5s and stops at 8;
        // an unsorted list would lose heroes after the first higher level.
        const AccountCreature& hero = catalogs.FindCachedEntry(key);
        if (hero.mSortKey > level)
            break;
        // The kind carries the creature type on top of kKindHeroBase (5), so type 2 is sent as 7.
        if (hero.mSortKey == level)
            append(RewardText(kHeroText, "heroName", hero.mDisplayName), kKindHeroBase + hero.mCreatureType,
                   &hero.mCreatureClass);
    }
    for (const UpgradeEntry& upgrade : catalogs.mUnlocks)
    {
        if (upgrade.mLevel != level)
            continue;
        std::u16string title;
        LoadFrontEndText(upgrade.mTitle.mGroup, upgrade.mTitle.mInstance, title);
        append(RewardText(kUpgradeText, "unknown", title), kKindUpgrade, nullptr);
    }
    for (const WeaponEntry& weapon : catalogs.mWeapons)
        if (weapon.mItemLevel == level)
            append(RewardText(kWeaponText, "unknown", weapon.mName), kKindWeapon, nullptr);
}
