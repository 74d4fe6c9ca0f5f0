/*
 * Waits for two events, the end of start-up and the bootstrap reply, then asks for the switch to
 * the game mode. HandleMessage and PostInitialize only set flags; Update reads them and steps the
 * state from waiting to ready to switched. The process-wide atomic flag carries a reply that
 * arrived before the mode was there to hear it.
 */
#include "app/shell/LoadingMode.h"

#include "app/script/modes/AppModeManager.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppMessages.h"
#include "app/shell/TrundleMode.h"
#include "app/kernel/NeighbourServices.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"

#include <atomic>

namespace {

constexpr uint32_t kLoadingIds[] = {kMsgAppInitDone, kMsgLauncherInfo};
std::atomic<bool> gBootstrapReplyNoted{false};

} // namespace

void cLoadingMode::NoteBootstrapReply()
{
    gBootstrapReplyNoted.store(true);
}

bool cLoadingMode::WasBootstrapReplyNoted()
{
    return gBootstrapReplyNoted.load();
}

void cLoadingMode::ForgetBootstrapReply()
{
    gBootstrapReplyNoted.store(false);
}

// The count starts at 0, so the first owner must call AddRef. The object deletes itself when the
// count returns to 0.
int32_t cLoadingMode::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cLoadingMode::PostInitialize(AppModeManager*)
{
    if (!mRegistered && Zo::Messaging::GetMessageServer())
    {
        // The 2 must match the length of kLoadingIds, here and in Shutdown.
        OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kLoadingIds, 2, true);
        mRegistered = true;
    }
    if (WasBootstrapReplyNoted())
        mBootstrapReply = true;
    if (!gNeighbourServices.mWebServices && !mBootstrapReply)
    {
        AppLog("web services absent: no bootstrap reply to wait for");
        mBootstrapReply = true;
    }
    return true;
}

bool cLoadingMode::Shutdown()
{
    if (mRegistered)
    {
        OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kLoadingIds, 2, false);
        mRegistered = false;
    }
    return true;
}

bool cLoadingMode::Enter()
{
    // Only the state restarts. The flags and waited time persist, so a second entry after both
    // events is ready on its first Update.
    mState = kWaiting;
    return true;
}

void cLoadingMode::Exit()
{
    mState = kWaiting;
}

void cLoadingMode::Update(float, float realSeconds)
{
    switch (mState)
    {
    case kWaiting:
        // Time counts only once start-up is done, so a slow start-up uses up none of the wait. At
        // 0.5 s per frame the limit of 30 s is reached on the 60th such frame.
        if (mStartupDone && !mBootstrapReply)
        {
            mWaitedSeconds += realSeconds;
            if (mWaitedSeconds >= kBootstrapWaitSeconds)
            {
                AppLog("Loading: no bootstrap reply after %.0f s; going on without it", double(kBootstrapWaitSeconds));
                mBootstrapReply = true;
            }
        }
        if (mStartupDone && mBootstrapReply)
            mState = kReady;
        break;
    case kReady:
        AppLog("Loading: start-up done, switching to the game mode");
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        {
            OV::MessageBasicRC* message = nModeSelectMessage::Make(kTrundleModeId);
            // Our own reference keeps the message alive until Send has returned.
            message->AddRef();
            server->Send(kMsgSwitchAppMode, message);
            message->Release();
        }
        // Later updates fall to the default case, so the request is not repeated until the mode is
        // entered again.
        mState = kSwitched;
        break;
    default:
        break;
    }
}

bool cLoadingMode::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId == kMsgAppInitDone)
    {
        mStartupDone = true;
    }
    else if (messageId == kMsgLauncherInfo)
    {
        mBootstrapReply = true;
        NoteBootstrapReply();
    }
    return false;
}

void RegisterLoadingMode(AppModeManager* manager)
{
    if (manager)
        manager->AddMode(new cLoadingMode(), kLoadingModeId, "Loading");
}
