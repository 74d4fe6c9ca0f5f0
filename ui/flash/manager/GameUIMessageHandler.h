#pragma once
// The game UI's message handler: the main window's close request opens the quit confirmation
// (unless a dialog is open) and keeps the window open; the online platform's friends, lobby
// and blocked-list notifications refresh the main web view's list while it shows the friends
// screen; the web-view layer's page notifications say whether the main page is the one active.
// Registered on the message server for its ids while it lives.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/flash/manager/HandlerRegistration.h"

#include <cstdint>

class cGameUI;

class cGameUIMessageHandler final : public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/GameUI/cMessageHandler";
    static constexpr uint32_t kMsgCloseRequest = 0x01EE1009;
    static constexpr uint32_t kMsgPageNotification = 0x095452D3;
    static constexpr uint32_t kIds[] = {0x01EE1009, 0x0A41AACA, 0x0B74E591, 0x0B74E595, 0x0B74EA6B,
                                        0x0B74EA75, 0x0B74A43D, 0x0B74A518, 0x0B74A51C, 0x095452D3};
    static constexpr uint32_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);

    // Registers with the server (none when null).
    cGameUIMessageHandler(cGameUI& ui, Zo::Messaging::MessageServer* server);
    ~cGameUIMessageHandler();
    cGameUIMessageHandler(const cGameUIMessageHandler&) = delete;
    cGameUIMessageHandler& operator=(const cGameUIMessageHandler&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool IsMainPageActive() const { return mMainPageActive; }
    bool IsRegistered() const { return mRegistration.mServer != nullptr; }

private:
    cGameUI& mUI;
    HandlerRegistration mRegistration;
    bool mMainPageActive = false;
};
