#pragma once
// The message-bus face of a palette widget (the category strip and the page counter): the
// widget can be registered with the message server, takes every message it is given and does
// nothing with it; its reference count is the widget's own. Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/controls/framework/WinProcBase.h"

namespace OV::Editor {

class cPaletteBusHandler final : public Zo::Messaging::IHandler
{
public:
    explicit cPaletteBusHandler(Zo::AxlWin::WinProcBase& owner) : mOwner(owner) {}
    cPaletteBusHandler(const cPaletteBusHandler&) = delete;
    cPaletteBusHandler& operator=(const cPaletteBusHandler&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override
    {
        (void)messageId;
        (void)message;
        return true;
    }
    int32_t AddRef() override { return mOwner.AddRef(); }
    int32_t Release() override { return mOwner.Release(); }

private:
    Zo::AxlWin::WinProcBase& mOwner;
};

} // namespace OV::Editor
