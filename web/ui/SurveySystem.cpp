/*
 * Opens a web survey in a browser panel when a change of game state fits a listed survey. The free
 * functions manage one global cSurveySystem, which SurveySystemCreate has to make first. The
 * survey list arrives by message into mEntries, the trigger sink writes mPendingTrigger, and
 * Update compares the current state with mLastState and picks an entry from both.
 */
#include "web/ui/SurveySystem.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "client/game/ClientNeighbours.h"
#include "ui/flash/IGameUI.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/InventoryReplies.h"
#include "web/WebPageMessages.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "web/telemetry/TelemetrySystem.h"
#include "web/ui/WebBrowserUI.h"
#include "web/ui/WebPageSources.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

bool gSurveysEnabled = false;
cSurveySystem* gSurveySystem = nullptr;

constexpr uint32_t kSurveyMessages[] = {kMsgWebCloseSurvey, kMsgSurveyListReceived};

std::string SurveyPageURL()
{
    std::string url;
    GetWebURL(kWebApiTakeSurveyPage, url);
    return url;
}

} // namespace

std::vector<int32_t>& SurveyExclusionList()
{
    static std::vector<int32_t> excluded;
    return excluded;
}

cSurveySystem::cSurveySystem() = default;

cSurveySystem::~cSurveySystem() { Shutdown(); }

// Run it once before a Shutdown, because mPanel is overwritten without a release. Without a main
// window the panel exists but stays unopened.
void cSurveySystem::Init(IGameUI* ui)
{
    mPanel = new cWebBrowserUI();
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    if (IUIWindow* main = windows ? windows->GetMainWindow() : nullptr)
        mPanel->Open(ui ? ui->GetWebWindowFactory() : nullptr, main, SurveyPageURL().c_str(), u"Survey", nullptr, 0,
                     kSurveyLayoutInstance);
    mRegistration.Register(Zo::Messaging::GetMessageServer(), this, kSurveyMessages,
                           uint32_t(std::size(kSurveyMessages)));
}

// The destructor runs this again after an explicit call; the null mPanel then skips the panel
// part. Close comes before Release because it still uses the panel object.
void cSurveySystem::Shutdown()
{
    if (mPanel)
    {
        mPanel->Close();
        mPanel->Release();
        mPanel = nullptr;
    }
    mRegistration.Remove();
}

// With state 6 followed by 10, a pending 2 fits trigger 4 and rules out trigger 6, while a pending
// -1 (none) fits trigger 6 and rules out 4.
bool cSurveySystem::Matches(int32_t current, int32_t previous, int32_t trigger1, int32_t pending)
{
    if (current == 2)
        return (previous == 6 && trigger1 == 2 && pending == 1) || (previous == 11 && trigger1 == 0) ||
               (previous == 15 && trigger1 == 3);
    if (current == 10)
        return previous == 6 && ((trigger1 == 4 && pending == 2) || (trigger1 == 6 && pending != 2));
    if (current == 12)
        return previous == 6 && trigger1 == 1 && pending == 0;
    return false;
}

bool cSurveySystem::IsEligible(int64_t accountId) const
{
    // A level of 8 passes at once; 7, or the initial -1, goes on to the list, and an empty list
    // lets any account through.
    if (mPlayerLevel > kSurveyLevelThreshold)
        return true;
    const std::vector<int32_t>& excluded = SurveyExclusionList();
    return std::none_of(excluded.begin(), excluded.end(), [accountId](int32_t id) { return int64_t(id) == accountId; });
}

void cSurveySystem::Update()
{
    IWebPageSources& sources = WebPageSources();
    // Leaving before mLastState changes keeps a transition for later: a change from 6 to 2 during
    // a busy spell is still seen as 6 to 2 afterwards, if the state is still 2.
    if (sources.IsOnlineBusy())
        return;
    const int32_t level = sources.GetPlayerLevel();
    // The first positive level read is kept and later readings do not replace it; zero is ignored.
    if (level != 0 && mPlayerLevel < 0)
        mPlayerLevel = level;
    const int32_t state = sources.GetStateIndex();
    if (state == mLastState)
        return;
    const int64_t accountId = sources.GetAccountId();
    for (cEntry& entry : mEntries)
    {
        if (entry.mShown || !Matches(state, mLastState, entry.mTrigger1, mPendingTrigger) || !IsEligible(accountId))
            continue;
        // The longest text is 11 + 11 + 20 characters plus the terminator, 43 bytes, so 64 hold
        // it.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%d&accountid=%" PRId64, entry.mId, accountId);
        // The threat and the level name come from data: escaped, so they stay one value.
        const std::string url = SurveyPageURL() + "?surveyID=" + numbers + "&additionalInfo=" +
                                EscapeQueryValue(sources.GetThreat()) + ";" + EscapeQueryValue(sources.GetLevelName());
        if (mPanel)
            mPanel->ShowAndNavigate(url.c_str(), nullptr);
        // The trigger is spent only when a survey opens; otherwise it waits for a later change of
        // state or the next SetTrigger.
        mPendingTrigger = -1;
        if (entry.mTrigger2 != 1)
            entry.mShown = true;
        break;
    }
    // Reached whether or not a survey opened, so one change of state is tested once.
    mLastState = state;
}

bool cSurveySystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgSurveyListReceived)
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        const auto* reply = basic ? static_cast<const cWebSurveyListReply*>(basic->GetPointer(0)) : nullptr;
        if (reply && reply->mSurveys)
            for (const cWebSurveyEntry& survey : *reply->mSurveys)
                mEntries.push_back({survey.mId, survey.mTrigger1, survey.mTrigger2, false});
        return true;
    }
    if (messageId == kMsgWebCloseSurvey)
    {
        if (mPanel)
            mPanel->Hide();
        return true;
    }
    return false;
}

cSurveySystem* SurveySystemCreate(IGameUI* ui)
{
    // Once seen true, the property is remembered in gSurveysEnabled until SurveySystemShutdown, so
    // a later false reading does not turn surveys off.
    if (TelemetryAppProperties().GetBool(kPropEnableSurveySystem))
        gSurveysEnabled = true;
    else if (!gSurveysEnabled)
        return nullptr;
    if (gSurveySystem)
        return gSurveySystem;
    gSurveySystem = new cSurveySystem();
    WebApi::GetSurveyList();
    gSurveySystem->Init(ui);
    SetSurveyTriggerSink(&SurveySystemSetTrigger);
    return gSurveySystem;
}

void SurveySystemUpdate()
{
    if (gSurveysEnabled && gSurveySystem)
        gSurveySystem->Update();
}

void SurveySystemShutdown()
{
    if (gSurveysEnabled && gSurveySystem)
    {
        // Another sink may have been set since, so only this system's own is taken out.
        if (GetSurveyTriggerSink() == &SurveySystemSetTrigger)
            SetSurveyTriggerSink(nullptr);
        delete gSurveySystem;
        gSurveySystem = nullptr;
    }
    gSurveysEnabled = false;
}

void SurveySystemSetTrigger(int32_t trigger)
{
    if (gSurveysEnabled && gSurveySystem)
        gSurveySystem->SetTrigger(trigger);
}

cSurveySystem* GetSurveySystem() { return gSurveySystem; }
