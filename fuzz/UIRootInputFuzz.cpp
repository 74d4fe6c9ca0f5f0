// Fuzz target: raw input records of the main window, of any kind and with any values, sent
// to a set-up UI root the way the main window sends them, with the window manager's frame
// between records; the root hands what reaches it to a mode handler that takes every other
// event. 24 bytes a record: kind, device, then the record's words.
#include "ui/windows/core/UIAllocator.h"
#include "ui/windows/root/MainWin.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/window/CanvasMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <cstring>

namespace {

class cAlternating final : public IModeInputHandler
{
public:
    bool OnInputNotify(uint32_t) override { return Next(); }
    bool OnKeyDown(uint32_t, uint32_t) override { return Next(); }
    bool OnKeyUp(uint32_t, uint32_t) override { return Next(); }
    bool OnMouseDown(uint32_t, int32_t, int32_t, uint32_t) override { return Next(); }
    bool OnMouseUp(uint32_t, int32_t, int32_t, uint32_t) override { return Next(); }
    bool OnMouseMove(int32_t, int32_t, uint32_t) override { return Next(); }
    bool OnMouseWheel(int32_t, int32_t, int32_t, uint32_t) override { return Next(); }

private:
    bool Next() { return (++mCount & 1) != 0; }
    uint32_t mCount = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kRecord = 24;
    if (size > kRecord * 4096)
        return 0;
    Zo::Messaging::MessageServer server;
    SetMessageManager(&server);
    InstallUIAllocator();
    auto* modes = new AppModeManager;
    cAlternating handler;
    modes->SetDefaultInputHandler(&handler);
    MainWin* root = MainWin::Create();
    root->AddRef();
    root->SetScreenSize(640, 480);
    root->Initialize();
    root->SetModeManager(modes);
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        CanvasInputEvent event;
        uint32_t words[5];
        std::memcpy(words, data + at + 4, sizeof words);
        event.kind = data[at] % 9;
        event.device = data[at + 1];
        std::memcpy(&event.move, words, sizeof event.move < sizeof words ? sizeof event.move : sizeof words);
        if (data[at + 2] & 1)
            root->SetInputLocked((data[at + 2] & 2) != 0);
        CanvasMessage message(kCanvasMsgInput, nullptr, &event);
        server.Send(kCanvasMsgInput, &message);
        if (data[at + 3] & 1)
            root->Update(16);
    }
    root->Update(16);
    root->Shutdown();
    root->Release();
    modes->Release();
    ShutdownUIAllocator();
    SetMessageManager(nullptr);
    return 0;
}
