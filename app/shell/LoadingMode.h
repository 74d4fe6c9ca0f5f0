#pragma once
// cLoadingMode ("Loading", id 0xD505DEBB): the first application mode. It waits until
// start-up is done (kMsgAppInitDone) and the web service's bootstrap reply has arrived
// (kMsgLauncherInfo), then asks the mode manager to switch to the game's Trundle mode; the
// switch is asked in the first frame after both. It takes no input.
//
// A bootstrap reply that came before the mode existed (the launcher's) counts: whoever
// receives one calls NoteBootstrapReply. Without a web service there is no reply to wait for.
// When start-up is done and no reply has come within kBootstrapWaitSeconds of frame time, the
// mode logs that and goes on without it.

#include "app/script/modes/ModeSelectMessage.h"
#include "app/shell/GameAppMode.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

class AppModeManager;

inline constexpr uint32_t kLoadingModeId = 0xD505DEBB;
inline constexpr uint32_t kMsgSwitchAppMode = kMsgModeSelect;

class cLoadingMode : public IGameAppMode, public Zo::Messaging::IHandler
{
public:
    enum State : int32_t
    {
        kWaiting = 0,
        kReady = 1,
        kSwitched = 2,
    };
    static constexpr float kBootstrapWaitSeconds = 30.0f;

    cLoadingMode() = default;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    // The mode's registration answer (always true).
    bool Initialize() override { return true; }
    // Registers the handler for its two messages when a message server exists.
    bool PostInitialize(AppModeManager* manager) override;
    bool Shutdown() override;
    bool Enter() override;
    void Exit() override;

    bool OnInputNotify(uint32_t) override { return false; }
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseMove(int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, int32_t, int32_t, uint32_t) override { return false; }
    void Update(float gameSeconds, float realSeconds) override;

    // Notes the two messages; never handled, so other listeners still get them.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    int32_t GetState() const { return mState; }
    bool IsStartupDone() const { return mStartupDone; }
    bool HasBootstrapReply() const { return mBootstrapReply; }

    // A bootstrap reply arrived somewhere in this process.
    static void NoteBootstrapReply();
    static bool WasBootstrapReplyNoted();
    // Forgets it (tests).
    static void ForgetBootstrapReply();

private:
    ~cLoadingMode() override = default;

    int32_t mRefCount = 0;
    bool mRegistered = false;
    int32_t mState = kWaiting;
    bool mStartupDone = false;
    bool mBootstrapReply = false;
    float mWaitedSeconds = 0.0f;
};

// Creates the mode and registers it with the manager under its id and name.
void RegisterLoadingMode(AppModeManager* manager);
