#pragma once
// The survey system: opens a web survey in a browser panel when the game's state machine
// passes a transition that fits a survey the web service listed for the player, with the
// trigger the telemetry statistics handed over (0 all player creatures died, 1 tutorial
// completed, 2 a level ended at a "-4" threat). It exists only while the App property
// "EnableSurveySystem" has been seen true. Main thread only.
//
// Transitions (new state, previous state, survey trigger 1, pending trigger):
//   2 from 6: 2, pending 1;  2 from 11: 0, any;  2 from 15: 3, any;
//   10 from 6: 4, pending 2;  10 from 6: 6, pending not 2;  12 from 6: 1, pending 0.
// The first listed survey that fits, is not shown yet and is eligible opens; a survey whose
// trigger 2 is 1 may open again. Players above level 7 are eligible; others unless their
// account is in the exclusion list (shipped empty).

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class cWebBrowserUI;
class IGameUI;

inline constexpr uint32_t kPropEnableSurveySystem = 0x9EEA59D5; // "EnableSurveySystem"
inline constexpr uint32_t kSurveyLayoutInstance = 0x439638C7;  // "Survey"
inline constexpr int32_t kSurveyLevelThreshold = 7;

class cSurveySystem final : public Zo::Messaging::IHandler
{
public:
    struct cEntry
    {
        int32_t mId = 0;
        int32_t mTrigger1 = 0;
        int32_t mTrigger2 = 0;
        bool mShown = false;
    };

    cSurveySystem();
    ~cSurveySystem() override;
    cSurveySystem(const cSurveySystem&) = delete;
    cSurveySystem& operator=(const cSurveySystem&) = delete;

    // Makes the panel (opened under the main window when there is one) and registers for the
    // survey list and the panel's close message.
    void Init(IGameUI* ui);
    // Opens at most one survey for a change of state.
    void Update();
    void SetTrigger(int32_t trigger) { mPendingTrigger = trigger; }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Closes and releases the panel and takes back the registration.
    void Shutdown();

    const std::vector<cEntry>& Entries() const { return mEntries; }
    int32_t GetPendingTrigger() const { return mPendingTrigger; }
    cWebBrowserUI* GetPanel() const { return mPanel; }

    // Whether a survey fits the change from previous to current with the pending trigger.
    static bool Matches(int32_t current, int32_t previous, int32_t trigger1, int32_t pending);

private:
    bool IsEligible(int64_t accountId) const;

    int32_t mLastState = 0;
    std::vector<cEntry> mEntries;
    int32_t mPendingTrigger = -1;
    int32_t mPlayerLevel = -1;
    cWebBrowserUI* mPanel = nullptr;
    Zo::Messaging::HandlerRegistration mRegistration;
};

// The survey system when "EnableSurveySystem" is (or was) true, else null; the first call
// makes it and asks the web service for the survey list.
cSurveySystem* SurveySystemCreate(IGameUI* ui);
void SurveySystemUpdate();
void SurveySystemShutdown();
// The telemetry statistics' trigger; kept only while the system exists.
void SurveySystemSetTrigger(int32_t trigger);
cSurveySystem* GetSurveySystem();

// The accounts that get no survey at or below the level threshold (none shipped).
std::vector<int32_t>& SurveyExclusionList();
