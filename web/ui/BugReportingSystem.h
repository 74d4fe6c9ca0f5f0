#pragma once
// The bug and feedback page: a browser panel on the web service's bug page. The Flash UI's
// report button ("HarloBugReport.OnBugReportClicked") opens it with a query that tells where
// the player stands, which build runs, which account reports and on what machine:
//   ?map=<level>&location=<x>,<y>,<z>     (a local player; "%2.2f" each)
//   ?map=<level>&location=0,0,0           (else a game simulator's level)
//   &buildver=<version>                   ("?" when no place came first)
//   &accountid=<id>&sysinfo=<vendor>;<architecture>;<MHz>;<system>;<MB>;<country>;<adapter>
// Every text taken from data or the system is percent-encoded; the numbers and separators
// are written as they are. The page exists only once the App property
// "EnableBugReportingSystem" has been seen true. Main thread only.

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class cWebBrowserUI;
class IGameUI;
class IFlashUI;

inline constexpr uint32_t kPropEnableBugReportingSystem = 0xFA2DA7CB; // "EnableBugReportingSystem"
inline constexpr uint32_t kBugReportLayoutInstance = 0x29B628EE;      // "BugReportingSystem"
inline constexpr const char* kBugReportCallback = "HarloBugReport.OnBugReportClicked";

class cBugReportingSystem final : public Zo::Messaging::IHandler
{
public:
    cBugReportingSystem();
    ~cBugReportingSystem() override;
    cBugReportingSystem(const cBugReportingSystem&) = delete;
    cBugReportingSystem& operator=(const cBugReportingSystem&) = delete;

    // Registers the report button's callback, makes the panel (opened under the main window
    // when there is one) and listens for the page's close message.
    void Init(IGameUI* ui);
    // The report button: the page address with its query, shown in the panel.
    void Report();
    std::string BuildReportURL();
    // kMsgWebCloseBugReport hides the panel (true); other ids false.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    cWebBrowserUI* GetPanel() const { return mPanel; }

private:
    static void OnBugReportClicked(void* target, const std::vector<std::u16string>& arguments);

    cWebBrowserUI* mPanel = nullptr;
    IFlashUI* mFlash = nullptr;
    Zo::Messaging::HandlerRegistration mRegistration;
};

// The page when "EnableBugReportingSystem" is (or was) true, else null; made on first call.
cBugReportingSystem* GetBugReportingSystem(IGameUI* ui);
void ShutdownBugReportingSystem();
