#pragma once
// cRewardsUI: the dialog that lists what the player unlocked by reaching new levels (the level
// itself, heroes, upgrades, weapons), movie "HarloRewardsUI" from "rewardDialog.swf" at depth
// 210. The movie asks for the list with "Rewards.GetData": the levels since the last showing,
// newest first (the whole history from level 3 when there is nothing new), and the last level
// shown advances to the player's level. Closing is a handshake: a hide invokes "BeginClose"
// once and the movie is unloaded when it answers "Rewards.Closed". Main thread only.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;

class cRewardsUI final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cRewardsUI";
    static constexpr const char* kMovieName = "HarloRewardsUI";
    static constexpr const char* kMovieFile = "rewardDialog.swf";
    static constexpr double kDepth = 210.0;
    static constexpr uint32_t kTextTable = 0xD50570E7;
    static constexpr uint32_t kLevelText = 0x0B5D3EB0;
    static constexpr uint32_t kHeroText = 0x0AEA2FBD;
    static constexpr uint32_t kUpgradeText = 0x0B5D3EB2;
    static constexpr uint32_t kWeaponText = 0x0B5D3EB1;
    // The kinds the movie receives.
    static constexpr int32_t kKindLevel = 10;
    static constexpr int32_t kKindUpgrade = 2;
    static constexpr int32_t kKindWeapon = 4;
    static constexpr int32_t kKindHeroBase = 5;

    static cRewardsUI* Create();
    static void Destroy(cRewardsUI* screen);

    explicit cRewardsUI(cFlashUI& ui) : mUI(ui) {}
    ~cRewardsUI();
    cRewardsUI(const cRewardsUI&) = delete;
    cRewardsUI& operator=(const cRewardsUI&) = delete;

    bool IsVisible() override { return mRequested; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }
    bool IsLoaded() const { return mLoaded; }
    bool IsClosing() const { return mClosing; }

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnClosed(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetData(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void GetData();
    void AddRewards(const FlashValue& list, int32_t level);
    void Unload();

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mRequested = false;
    bool mLoaded = false;
    bool mClosing = false;
};
