/*
 * Holds one pending tip in the game UI's flow object and releases it from the per-frame update.
 * ShowNewPlayerTip arms the object with an index and a deadline; UpdateNewPlayerFlow disarms it
 * once the deadline has passed, then hands the row's texts to the game UI and its cue to the game
 * client. CheckInventoryTip arms the same object, so its tip replaces one still waiting.
 */
#include "app/shell/states/NewPlayerFlow.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace {

// A zero mText means no dialog and a zero mCue no cue: rows 5 and 6 only show text, row 8 only
// plays its cue.
struct TipRow
{
    uint32_t mTitle;
    uint32_t mText;
    uint32_t mCue;
};

constexpr TipRow kTips[kNewPlayerTipCount] = {
    {0x0B21C4FA, 0x0B21C4FB, 0x6682C502}, {0x0B57CF30, 0x0B57CF31, 0x6682C503}, {0x0B57CF32, 0x0B57CF33, 0x6682C505},
    {0x0B21D687, 0x0B21D688, 0x49CAF275}, {0x0B21E4EC, 0x0B21E4ED, 0x8F677F71}, {0x0B2199F4, 0x0B2199F5, 0},
    {0x0B21EF7A, 0x0B21EF7B, 0},          {0x0B231599, 0x0B23159A, 0x35D16D7E}, {0, 0, 0x8F677F72},
};

constexpr int32_t kUnlockNotInventory = 3;
constexpr uint64_t kTipDelaySeconds = 2;

} // namespace

std::unique_ptr<cNewPlayerFlow> CreateNewPlayerFlow()
{
    auto flow = std::make_unique<cNewPlayerFlow>();
    flow->mDeadline = Zo::Time::GetPerformanceCounter();
    return flow;
}

void UpdateNewPlayerFlow(cNewPlayerFlow* flow)
{
    if (!flow || !flow->mRunning)
        return;
    if (Zo::Time::GetPerformanceCounter() <= flow->mDeadline)
        return;
    // Disarmed before the index is checked, so a request is used up once, even one with an index
    // outside the table.
    flow->mRunning = false;
    if (flow->mTipIndex < 0 || flow->mTipIndex >= kNewPlayerTipCount)
        return;
    const TipRow& row = kTips[flow->mTipIndex];
    IGameUI* ui = gNeighbourServices.mGameUI;
    if (row.mText != 0 && ui)
        ui->ShowDialogBox(FrontEndText(kNewPlayerTipTable, row.mTitle), FrontEndText(kNewPlayerTipTable, row.mText), 0,
                          false, true, nullptr, nullptr);
    IGameClient* client = gNeighbourServices.mGameClient;
    if (row.mCue != 0 && client)
        client->PostClientFeedbackEvent(row.mCue, 0, 0);
}

void ShowNewPlayerTip(int32_t index)
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    cNewPlayerFlow* flow = ui ? ui->GetNewPlayerFlow() : nullptr;
    if (!flow)
        return;
    flow->mTipIndex = index;
    // The delay is in counter ticks: at 10,000,000 ticks per second the deadline lies 20,000,000
    // ahead.
    flow->mDeadline = Zo::Time::GetPerformanceCounter() + kTipDelaySeconds * Zo::Time::Clock().PerformanceFrequency();
    flow->mRunning = true;
}

void CheckInventoryTip()
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    if ((online && online->IsOffline()) || !catalogs || catalogs->mAccount.mNewPlayerInventory != 0)
        return;
    // The account flag is set only when a matching entry is found, so a list with nothing but type
    // 3 entries lets a later call look again.
    for (const UpgradeEntry& entry : catalogs->mUnlocks)
    {
        if (entry.mType == kUnlockNotInventory)
            continue;
        ShowNewPlayerTip(kInventoryTip);
        catalogs->mAccount.mNewPlayerInventory = 1;
        RequestSetNewPlayerStats(0, 1);
        return;
    }
}
