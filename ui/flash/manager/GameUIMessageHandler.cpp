/*
 * Reacts to messages from the server the handler is subscribed to and turns them into calls on the
 * game UI. A close request is held back by a dialog, a page notification updates the main-page
 * flag, and the list notifications choose a script that runs at the end of HandleMessage. Ids
 * outside the switch return false.
 */
#include "ui/flash/manager/GameUIMessageHandler.h"

#include "app/kernel/AppLog.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/GameUIWorld.h"
#include "ui/flash/screens/DialogBoxUI.h"

cGameUIMessageHandler::cGameUIMessageHandler(cGameUI& ui, Zo::Messaging::MessageServer* server) : mUI(ui)
{
    // A new case in the switch also needs its id in kIds, or the handler is not subscribed to it.
    // The registration keeps a pointer to this static array.
    mRegistration.Subscribe(server, this, kIds, kIdCount, Zo::Messaging::kPriorityAny);
}

cGameUIMessageHandler::~cGameUIMessageHandler() { mRegistration.Release(); }

bool cGameUIMessageHandler::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const char* script = nullptr;
    switch (messageId)
    {
    case kMsgCloseRequest: {
        // The window stays open while a dialog is up: the answer decides. When no dialog can be
        // shown the close goes ahead, so the window can always be closed.
        const bool dialogOpen = IsDialogShown(mUI.GetDialogBox()) || mUI.ShowQuitConfirmation(this);
        if (dialogOpen)
            AppLog("game UI: the window's close waits for the quit dialog's answer");
        if (auto* canvas = dialogOpen ? dynamic_cast<CanvasMessage*>(message) : nullptr)
        {
            if (bool* allow = canvas->Payload<bool>())
                *allow = false;
            if (CanvasWindow* window = canvas->GetSender())
                window->Show(true);
        }
        return true;
    }
    case kMsgPageNotification:
        mMainPageActive = mUI.IsMainWebViewPage(message);
        return true;
    case 0x0A41AACA:
    case 0x0B74E591:
    case 0x0B74E595:
        script = "updateFriendsList()";
        break;
    case 0x0B74A43D:
    case 0x0B74A518:
    case 0x0B74A51C:
        script = "updateLobbyList()";
        break;
    case 0x0B74EA6B:
    case 0x0B74EA75:
        script = "updateBlockedList()";
        break;
    default:
        return false;
    }
    // On other screens the script is dropped, not queued, yet the message still counts as handled.
    if (mUI.GetActiveScreen() == kScreenFriendsList)
        mUI.RunMainPageScript(script);
    return true;
}
