// The whole input-method path: a composition scripted in the system layer's input method, read
// by the shell's input-method server, shown by the UI root's composition window and committed
// into the focused text edit as characters.

#include "ui/windows/ime/IMEProxy.h"
#include "ui/windows/ime/WinComposition.h"

#include "ui/windows/core/UIAllocator.h"
#include "ui/windows/root/MainWin.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "app/shell/window/InputMethodWin32.h"
#include "app/shell/window/ime/ImeMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "text/engine/FontEngineHooks.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/textedit/WinTextEdit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// What the framework's input devices do with the characters the input method commits: they
// reach the UI root as the main window's input.
class cInputToRoot final : public ICanvasInputSink
{
public:
    explicit cInputToRoot(Zo::Messaging::MessageServer& messages) : mMessages(messages) {}
    void HandleInput(const CanvasInputEvent& event) override
    {
        // The message takes a pointer it may write through while the event arrives as const, so a
        // copy is sent. The copy dies when this method returns, so a receiver must not keep the
        // pointer.
        CanvasInputEvent copy = event;
        CanvasMessage message(kCanvasMsgInput, nullptr, &copy);
        mMessages.Send(kCanvasMsgInput, &message);
    }
    Zo::Messaging::MessageServer& mMessages;
};

// The server factory is a plain function without arguments, so the sink it has to attach reaches
// it through this global. It is set before the factory is installed and cleared at the end of the
// test, since the sink lives on the test's stack.
cInputToRoot* gSink = nullptr;

InputMethod* MakeServer()
{
    auto* server = new InputMethodWin32;
    server->SetListener(gSink);
    return server;
}

TEST(IMEThroughTheServer, AScriptedCompositionReachesTheFocusedTextEditAsCharacters)
{
    Win32Layer::Reset();
    // The UI root's text set-up reads fonts, as the program's text engine lets it.
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    Zo::Messaging::MessageServer messages;
    messages.Init();
    // The previous message server is kept so that it can be put back at the end; the one installed
    // here is a local of this test.
    Zo::Messaging::MessageServer* beforeServer = Zo::Messaging::SetMessageServer(&messages);
    SetMessageManager(&messages);
    CanvasWindow canvas;
    // The canvas window reports to the same message server that the UI root listens on. Without
    // this link the window messages sent below would not reach the input-method code.
    canvas.SetListener(&messages);
    ASSERT_TRUE(canvas.Create());
    SetMainWindow(&canvas);
    cInputToRoot sink(messages);
    gSink = &sink;
    OV::UI::SetIMEServerFactory(&MakeServer);

    // The UI allocator has to be in place before the root and the text edit are made, and it is
    // shut down only after both have been released.
    InstallUIAllocator();
    MainWin* root = MainWin::Create();
    root->AddRef();
    root->SetScreenSize(640, 480);
    ASSERT_TRUE(root->Initialize());
    OV::UI::IMEProxy* proxy = OV::UI::GetIMEProxy();
    ASSERT_NE(proxy, nullptr);

    auto* edit = Zo::AxlWin::NewAllocated<Zo::AxlWin::WinTextEdit>("test", nullptr);
    edit->AddRef();
    edit->SetArea({100, 100, 300, 130});
    root->AddChild(edit);
    // The edit needs the focus before the composition starts, because the composition takes the
    // focused control as its target.
    Zo::AxlWin::GetWindowManager()->SetFocus(0, edit);

    const HWND window = canvas.GetHandle();
    SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    // Sending the window message is half of the work. The queue has to be processed before the
    // composition window can be looked at, and the same pair of steps follows for each later
    // message.
    messages.ProcessQueue();
    OV::UI::WinComposition* composition = proxy->GetComposition();
    ASSERT_NE(composition, nullptr);
    EXPECT_EQ(composition->GetTargetWindow(), edit);

    // The typed letters are "ka", with one attribute for each and the cursor at 2, after both. The
    // flags of the next message name these three parts.
    Win32Layer::SetImeComposition(window, u"ka", {ATTR_INPUT, ATTR_INPUT}, 2);
    SendMessageW(window, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    messages.ProcessQueue();
    EXPECT_EQ(composition->GetText(), u"ka");

    // The result is one character, the kana for "ka", so the two composed letters must not end up
    // in the edit themselves.
    Win32Layer::SetImeResult(window, u"\u304B");
    SendMessageW(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    messages.ProcessQueue();
    // The committed character arrives as input to the root, and the edit's text is read after the
    // root has run one update.
    root->Update(16);
    EXPECT_EQ(edit->GetText(), u"\u304B");

    SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    messages.ProcessQueue();
    EXPECT_EQ(proxy->GetComposition(), nullptr);
    // The composition's window had taken part in the focus while open; ending it has to leave the
    // edit focused, ready for more typing.
    EXPECT_EQ(Zo::AxlWin::GetWindowManager()->GetFocus(0), edit);

    edit->Release();
    // The root is shut down and released while the allocator, the main window and the message
    // server are still in place. These go afterwards, and the font engine's memory functions last
    // of all.
    root->Shutdown();
    root->Release();
    ShutdownUIAllocator();
    OV::UI::SetIMEServerFactory(nullptr);
    SetMainWindow(nullptr);
    canvas.Destroy();
    SetMessageManager(nullptr);
    Zo::Messaging::SetMessageServer(beforeServer);
    gSink = nullptr;
    ZoText::SetFontEngineMemoryHooks(nullptr, nullptr, nullptr);
}

} // namespace
