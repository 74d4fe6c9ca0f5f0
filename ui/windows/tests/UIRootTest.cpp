// The UI root as the App and the game client reach it, and its console commands.

#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/TextInputFilter.h"
#include "ui/windows/root/UIRoot.h"
#include "ui/windows/root/UIRootCommands.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "app/script/tests/support/FakeDisplayFacts.h"
#include "app/shell/window/CanvasMessage.h"
#include "client/game/ClientNeighbours.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/IUIWindow.h"
#include "ui/windows/UIWindowIdentity.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/controls/framework/WindowManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Takes every typed character.
class cTyped final : public ICharacterInput
{
public:
    bool OnChar(uint32_t character) override
    {
        // Characters are kept unchanged and in order of arrival, so the test sees just what the
        // filter let through.
        mTyped.push_back(character);
        return true;
    }
    std::vector<uint32_t> mTyped;
};

TEST(UIRoot, PublishesTheWindowManagerViewWhileItRuns)
{
    testsupport::ScopedMessageServer messages;
    IUIRoot* root = CreateUIRoot();
    ASSERT_NE(root, nullptr);
    // The UI allocator serves the framework from here on.
    EXPECT_NE(Zo::AxlWin::GetAllocator(), nullptr);
    root->SetOptions(3);
    // The size is given before Initialize, and the main window's area read below must carry it.
    root->SetScreenSize(800, 600);
    // The window manager view is published by Initialize and withdrawn by Shutdown; it is null on
    // either side of them.
    EXPECT_EQ(gClientNeighbours.mUIWindows, nullptr);
    ASSERT_TRUE(root->Initialize());
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    ASSERT_NE(windows, nullptr);
    float area[4];
    windows->GetMainWindowArea(area);
    EXPECT_EQ(area[2], 800.0f);
    EXPECT_EQ(area[3], 600.0f);
    EXPECT_TRUE(windows->IsFocusOnRootWindow());

    // A window of a layout, through its view: the point inside it finds it (its view answers
    // its control id), the keyboard focus given to it leaves the root, and the focus given
    // back to the root's view returns.
    MainWin* main = static_cast<cUIRoot*>(root)->GetRoot();
    Zo::AxlWin::Window* field = Zo::AxlWin::Window::Create(nullptr);
    // The test's own reference keeps the field valid after RemoveChild, until the Release that
    // follows.
    field->AddRef();
    field->SetControlID(0x1234u);
    // The area spans 10 to 110 across and 10 to 60 down, so the point (50, 30) hits the field and
    // (400, 300) misses it.
    field->SetArea({10.0f, 10.0f, 110.0f, 60.0f});
    ASSERT_TRUE(main->AddChild(field));
    IUIWindow* found = windows->FindWindowAt(50.0f, 30.0f);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetControlID(), 0x1234u);
    windows->SetFocus(found, 0);
    EXPECT_FALSE(windows->IsFocusOnRootWindow());
    IUIWindow* outside = windows->FindWindowAt(400.0f, 300.0f);
    // A point outside the field still yields a view, and giving the focus to that view counts as
    // focus on the root window.
    ASSERT_NE(outside, nullptr);
    EXPECT_NE(outside->GetControlID(), 0x1234u);
    windows->SetFocus(outside, 0);
    EXPECT_TRUE(windows->IsFocusOnRootWindow());
    main->RemoveChild(field);
    field->Release();

    // A character typed under "zh-cn" reaches the modes' text-input target as "?".
    auto* modes = new AppModeManager;
    // Lives on the stack while the mode manager holds its address, so it must outlast the frame
    // update that delivers the characters.
    cTyped typed;
    modes->SetTextInputTarget(&typed);
    root->SetModeManager(modes);
    SetCjkFilterForLocale(u"zh-cn");
    CanvasInputEvent character;
    character.kind = CanvasInputEvent::kKindCharacter;
    // 0x4E00 is the first code point of the CJK Unified Ideographs block and comes out as "?".
    // 0x4DC0, sent next, lies below that block and passes unchanged.
    character.character = {0x4E00, 0, 1};
    // The message is built on the address of the event, so changing the event in place is enough
    // to send a second character with the same message.
    CanvasMessage message(kCanvasMsgInput, nullptr, &character);
    messages.Server().Send(kCanvasMsgInput, &message);
    character.character = {0x4DC0, 0, 1};
    messages.Server().Send(kCanvasMsgInput, &message);
    // The typed characters are checked only after a frame update has run.
    root->FrameUpdate(16);
    // The filter is set through a free function and is not tied to this root, so it is reset here
    // to keep it from reaching later tests.
    SetCjkFilterForLocale(nullptr);
    EXPECT_EQ(typed.mTyped, (std::vector<uint32_t>{u'?', 0x4DC0}));

    root->Shutdown();
    EXPECT_EQ(gClientNeighbours.mUIWindows, nullptr);
    root->Release();
    modes->Release();
    // The allocator that CreateUIRoot put in place is gone again once the root has been released.
    EXPECT_EQ(Zo::AxlWin::GetAllocator(), nullptr);
}

bool SavePreferences(cPropertyList*)
{
    // Reports success without writing anything, so changing an option in these tests saves no
    // preferences.
    return true;
}

// The capture-UI option with its two settings, through the real configuration manager.
class UIRootCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = Zo::Test::ProcessScratchDirectory() / "qm_uiroot";
        std::filesystem::create_directories(mDir);
        // The property manager is global, so the earlier one is kept here and put back in
        // TearDown.
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mPreferences = new cPropertyList;
        mPreferences->AddRef();
        SetPreferences(mPreferences);
        ConfigManager::SetPreferencesSaver(&SavePreferences);
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mListener);
        SetCheatManager(mCheats);
        mConfig = new ConfigManager;
        mConfig->SetDisplayFacts(&mDisplay);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before Configure reads the folder. The settings 0 and 1 are the two states that the
        // toggle switches between.
        std::ofstream(mDir / "Options.txt") << "option 0x0631621A\n  setting 0\n  setting 1\nend\n";
        std::ofstream(mDir / "ConfigManager.txt") << "";
        mConfig->Initialize(nullptr, false);
        mConfig->UseScriptFolder((mDir.string() + "/").c_str());
        ASSERT_TRUE(mConfig->Configure());
        SetConfigManager(mConfig);
        // The main window comes last, when the cheat manager that holds its commands and the
        // configuration they change are both in place.
        mRoot = MainWin::Create();
        mRoot->AddRef();
        mRoot->Initialize();
    }
    void TearDown() override
    {
        // One test has already shut the main window down by this point, so Shutdown must tolerate
        // a second call.
        mRoot->Shutdown();
        mRoot->Release();
        // Each global pointer is cleared before its object is released, so nothing can reach a
        // dead manager through it.
        SetConfigManager(nullptr);
        mConfig->Shutdown();
        mConfig->Release();
        SetCheatManager(nullptr);
        mCheats->Release();
        SetPreferences(nullptr);
        mPreferences->Release();
        ConfigManager::SetPreferencesSaver(nullptr);
        SetPropertyManager(mPreviousProperties);
        std::filesystem::remove_all(mDir);
    }

    testsupport::ScopedMessageServer mMessages;
    testsupport::RecordingListener mListener;
    testsupport::FakeDisplayFacts mDisplay;
    std::filesystem::path mDir;
    // Its address is the global property manager during a test. TearDown replaces that pointer
    // before this member is destroyed.
    cPropertyManager mProperties;
    IPropertyManager* mPreviousProperties = nullptr;
    cPropertyList* mPreferences = nullptr;
    CheatManager* mCheats = nullptr;
    ConfigManager* mConfig = nullptr;
    MainWin* mRoot = nullptr;
};

TEST_F(UIRootCommandsTest, ToggleCaptureUIFlipsTheOptionAndSaysSo)
{
    ASSERT_EQ(mConfig->GetOption(UIRootCommands::kOptionCaptureUI), 0);
    // The listener gathers output across commands, so it is emptied before each one to let the
    // whole text be compared.
    mListener.mText.clear();
    mCheats->ExecuteLine("toggleCaptureUI");
    EXPECT_EQ(mConfig->GetOption(UIRootCommands::kOptionCaptureUI), 1);
    EXPECT_EQ(mListener.mText, "capture UI is on (captures at game resolution)\n");
    mListener.mText.clear();
    mCheats->ExecuteLine("toggleCaptureUI");
    EXPECT_EQ(mConfig->GetOption(UIRootCommands::kOptionCaptureUI), 0);
    EXPECT_EQ(mListener.mText, "capture UI is off\n");
}

TEST_F(UIRootCommandsTest, SettingCommandsAndShutdown)
{
    // Without the switch localized text is unmarked; the command turns the marking on.
    EXPECT_FALSE(mRoot->IsLocalizedTextMarked());
    mCheats->ExecuteLine("colorLocalized 1");
    EXPECT_TRUE(mRoot->IsLocalizedTextMarked());
    mCheats->ExecuteLine("colorLocalized 0");
    EXPECT_FALSE(mRoot->IsLocalizedTextMarked());
    EXPECT_TRUE(gUIShowPause);
    mCheats->ExecuteLine("showPause 0");
    EXPECT_FALSE(gUIShowPause);
    // The flag is a global that outlives the fixture, so the test leaves it on, as it found it.
    mCheats->ExecuteLine("showPause 1");
    EXPECT_TRUE(gUIShowPause);
    mRoot->Shutdown();
    // Shutdown must take the commands out of the cheat manager, which lives on after the main
    // window.
    for (const char* name : {"toggleCaptureUI", "showPause", "colorLocalized"})
        EXPECT_EQ(mCheats->FindCommand(name), nullptr) << name;
}

TEST(UIRootCommands, WithoutAConfigurationManagerNothingChanges)
{
    // Relies on no configuration manager being set, which is why the fixture above clears the
    // global one in TearDown. The null result means there is no message to show.
    EXPECT_EQ(UIRootCommands::ToggleCaptureUI(), nullptr);
}

// Two views of one layer window are different objects for the same window; a view of
// another window, or null, is not it.
TEST(UIWindowViews, TwoViewsOfOneWindowStandForTheSameWindow)
{
    Zo::AxlWin::Window* one = Zo::AxlWin::Window::Create(nullptr);
    Zo::AxlWin::Window* other = Zo::AxlWin::Window::Create(nullptr);
    one->AddRef();
    other->AddRef();
    {
        // The inner block ends the views before the windows they refer to are released.
        Zo::AxlWin::cUIWindowView first(one), second(one), elsewhere(other);
        EXPECT_NE(static_cast<IUIWindow*>(&first), static_cast<IUIWindow*>(&second));
        EXPECT_TRUE(IsSameUIWindow(&first, &second));
        // The identity is the address of the window's IWindow part. The cast to that base comes
        // before the one to void, because another base of the same window could have a different
        // address.
        EXPECT_EQ(UIWindowIdentity(&first), static_cast<const void*>(static_cast<Zo::AxlWin::IWindow*>(one)));
        EXPECT_FALSE(IsSameUIWindow(&first, &elsewhere));
        EXPECT_FALSE(IsSameUIWindow(&first, nullptr));
        // Two nulls count as the same window, while a null and a real view do not.
        EXPECT_TRUE(IsSameUIWindow(nullptr, nullptr));
    }
    one->Release();
    other->Release();
}

} // namespace
