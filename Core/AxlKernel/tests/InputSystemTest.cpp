#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include "compat/xinput/XInputLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zo::Input;

namespace {

struct Recorder
{
    std::vector<InputEvent> mEvents;
    std::vector<std::pair<InputDevice*, bool>> mConnections;
};

int32_t RecordEvent(const InputEvent& event, void* userData)
{
    static_cast<Recorder*>(userData)->mEvents.push_back(event);
    return 7;
}

void RecordConnection(InputDevice* device, bool connected, void* userData)
{
    static_cast<Recorder*>(userData)->mConnections.emplace_back(device, connected);
}

uint32_t ClockTick()
{
    return Zo::Time::GetTickCount();
}

XINPUT_GAMEPAD Pad(uint16_t buttons = 0, uint8_t leftTrigger = 0, int16_t thumbLX = 0)
{
    return XINPUT_GAMEPAD{buttons, leftTrigger, 0, thumbLX, 0, 0, 0};
}

class InputSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XInputLayer::Reset();
        XInputLayer::SetTickSource(&ClockTick);
        UnloadXInput();
        ASSERT_TRUE(LoadXInput());
        mSystem.SetEventCallback(&RecordEvent, &mRecorder, 0);
        mSystem.SetConnectionCallback(&RecordConnection, &mRecorder);
        mSystem.Init();
        mRecorder.mConnections.clear();
    }
    void TearDown() override
    {
        UnloadXInput();
        XInputLayer::Reset();
    }

    // Moves time on and updates, returning the events of that frame.
    std::vector<InputEvent> Frame(uint32_t ms = 16)
    {
        mClock.AdvanceMilliseconds(ms);
        mRecorder.mEvents.clear();
        mSystem.Update();
        return mRecorder.mEvents;
    }

    Zo::Time::cManualClock mClock{10'000'000'000ull};
    Zo::Time::cScopedClock mScoped{mClock};
    cManualInputSource mSource;
    cScopedInputSource mScopedSource{mSource};
    Recorder mRecorder;
    InputSystem mSystem;
};

TEST_F(InputSystemTest, LoaderTakesTheFirstLibraryThatExists)
{
    UnloadXInput();
    XInputLayer::SetPresentLibraries({"xinput1_2.dll", "xinput1_1.dll"});
    EXPECT_TRUE(LoadXInput());
    EXPECT_STREQ(GetXInputFunctions().mLibraryName, "xinput1_2.dll");

    UnloadXInput();
    XInputLayer::SetPresentLibraries({});
    EXPECT_FALSE(LoadXInput());

    UnloadXInput();
    XInputLayer::SetPresentLibraries({"xinput1_3.dll"});
    XInputLayer::HideExport("XInputGetState");
    EXPECT_FALSE(LoadXInput()); // present, but without XInputGetState it does not count
}

TEST_F(InputSystemTest, StickPressHoldAndReleaseWithCounters)
{
    XInputLayer::SetConnected(0, true);
    // Found by the probe (index 1, 2, 3, then 0 every 250 ms).
    for (int i = 0; i < 4 && !mSystem.GetController(0).IsConnected(); ++i)
        Frame(250);
    ASSERT_TRUE(mSystem.GetController(0).IsConnected());
    EXPECT_TRUE(Frame().empty()); // at rest: no events

    const uint32_t now = Zo::Time::GetTickCount();
    XInputLayer::Script(0, now, Pad(0, 0, 0));
    EXPECT_TRUE(Frame().empty()); // a new packet at rest, sticks inside the dead zone

    XInputLayer::Script(0, now + 10, Pad(0, 0, 20000)); // left stick past 0.5
    std::vector<InputEvent> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mInputId, 2000u);
    EXPECT_EQ(events[0].mInputType, kInputTypeControllerAxis);
    EXPECT_EQ(events[0].mController.mCounter, 1);
    EXPECT_NEAR(events[0].mController.mValue, 0.61f, 0.01f);

    // Held while another input changes: no event for the stick; after 200 ms its counter grows.
    XInputLayer::Script(0, now + 20, Pad(XINPUT_GAMEPAD_A, 0, 20000));
    events = Frame(300);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mInputId, 2015u);
    EXPECT_EQ(events[0].mInputType, kInputTypeControllerButton);
    EXPECT_EQ(mSystem.GetController(0).GetCounter(kSlotLeftStickX), 2);
    EXPECT_TRUE(mSystem.GetController(0).HasChanged(2015, true));
    EXPECT_FALSE(mSystem.GetController(0).HasChanged(2000, true));

    XInputLayer::Script(0, now + 400, Pad(XINPUT_GAMEPAD_A, 0, 0)); // released
    events = Frame(100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mInputId, 2000u);
    EXPECT_EQ(events[0].mController.mCounter, 0xFFFF);
    EXPECT_TRUE(mSystem.GetController(0).HasChanged(2000, false));

    XInputLayer::Script(0, now + 500, Pad(0, 0, 0)); // next change: the stick goes to 0 silently
    events = Frame(100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mInputId, 2015u);
    EXPECT_EQ(mSystem.GetController(0).GetCounter(kSlotLeftStickX), 0);
}

TEST_F(InputSystemTest, TriggerValueDigitalAndAnalog)
{
    XInputLayer::SetConnected(1, true);
    XInputLayer::Script(1, 0, Pad(0, 200));
    Frame(250); // probe finds controller 1 and reads the trigger
    const Controller& controller = mSystem.GetController(1);
    ASSERT_TRUE(controller.IsConnected());
    EXPECT_FLOAT_EQ(controller.GetValue(2020, true), 1.0f);
    EXPECT_NEAR(controller.GetValue(2020, false), 200.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(controller.GetValue(2024, false), 0.0f);
    EXPECT_FLOAT_EQ(controller.GetValue(1999, true), 0.0f);
}

TEST_F(InputSystemTest, DisconnectIsReportedOnceAndKeptConnectedSlotsStay)
{
    XInputLayer::SetConnected(1, true);
    Frame(250);
    ASSERT_TRUE(mSystem.GetController(1).IsConnected());
    ASSERT_EQ(mRecorder.mConnections.size(), 1u);
    EXPECT_TRUE(mRecorder.mConnections[0].second);

    XInputLayer::SetConnected(1, false);
    Frame();
    Frame();
    ASSERT_EQ(mRecorder.mConnections.size(), 2u);
    EXPECT_FALSE(mRecorder.mConnections[1].second);
    EXPECT_FALSE(mSystem.GetController(1).IsConnected());

    // Option 7 = 2: controllers 0 and 1 count as connected with nothing plugged in.
    mRecorder.mConnections.clear();
    mSystem.SetOption(kOptionControllersKeptConnected, 2.0f);
    for (int i = 0; i < 8; ++i)
        Frame(250);
    EXPECT_TRUE(mSystem.GetController(0).IsConnected());
    EXPECT_TRUE(mSystem.GetController(1).IsConnected());
    EXPECT_FALSE(mSystem.GetController(2).IsConnected());
    EXPECT_EQ(mRecorder.mConnections.size(), 2u); // one each, never withdrawn
}

TEST_F(InputSystemTest, KeyboardPollingInBothModes)
{
    for (float mode : {1.0f, 2.0f})
    {
        SCOPED_TRACE(mode);
        mSystem.SetOption(kOptionKeyboardPolling, mode);
        mSystem.GetKeyboard().ClearHistory();
        mSource.ReleaseAll();
        mSource.SetToggled(VK_CAPITAL, true); // switched on, not pressed
        EXPECT_TRUE(Frame().empty());

        mSource.SetKeyDown(VK_SHIFT, true);
        mSource.SetKeyDown('W', true);
        mSource.SetKeyDown(VK_LBUTTON, true); // mouse buttons are not keys
        std::vector<InputEvent> events = Frame();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].mInputId, uint32_t(VK_SHIFT));
        EXPECT_EQ(events[1].mInputId, uint32_t('W'));
        EXPECT_EQ(events[1].mDeviceKind, kDeviceKindKeyboard);
        EXPECT_EQ(events[1].mKey.mPressed, 1);
        EXPECT_EQ(events[1].mKey.mModifiers, kModifierShift);
        EXPECT_TRUE(Frame().empty());

        mSource.SetKeyDown('W', false);
        events = Frame();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].mKey.mPressed, 0);
        EXPECT_EQ(mSystem.GetKeyboard().GetHistory().size(), 3u);
    }
}

TEST_F(InputSystemTest, KeyboardHistoryKeepsTwelve)
{
    mSystem.SetOption(kOptionKeyboardPolling, 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        mSource.SetKeyDown('A' + i, true);
        Frame();
        mSource.SetKeyDown('A' + i, false);
        Frame();
    }
    const auto& history = mSystem.GetKeyboard().GetHistory();
    ASSERT_EQ(history.size(), Keyboard::kHistorySize);
    EXPECT_EQ(history.front().mInputId, uint32_t('C'));
    EXPECT_EQ(history.back().mInputId, uint32_t('H'));
}

TEST_F(InputSystemTest, KeyQueriesAndModifiers)
{
    Keyboard& keyboard = mSystem.GetKeyboard();
    mSource.SetKeyDown(VK_CONTROL, true);
    mSource.SetKeyDown(VK_RWIN, true);
    mSource.SetKeyDown(VK_F1, true);
    mSource.SetKeyDown(VK_LBUTTON, true);
    mSource.SetToggled(VK_NUMLOCK, true);
    mSource.SetToggled('A', true);

    EXPECT_TRUE(keyboard.IsKeyDown(VK_F1));
    EXPECT_FALSE(keyboard.IsKeyDown(VK_LBUTTON));
    EXPECT_TRUE(keyboard.IsKeyDown(kInputIdMouseLeft));
    EXPECT_EQ(keyboard.GetToggleState(VK_NUMLOCK), 1u);
    EXPECT_EQ(keyboard.GetToggleState('A'), 0u);
    EXPECT_EQ(Keyboard::GetModifiers(), kModifierControl | kModifierOS);
    EXPECT_STREQ(keyboard.GetLocaleName(), "en-us");

    EXPECT_TRUE(IsKeyPressedWithModifiers(VK_F1, kModifierControl | kModifierOS));
    EXPECT_FALSE(IsKeyPressedWithModifiers(VK_F1, kModifierControl));
    EXPECT_TRUE(IsKeyPressedWithModifiers(VK_F1, 1023));
    EXPECT_FALSE(IsKeyPressedWithModifiers(VK_LBUTTON, 1023));

    uint8_t states[256] = {};
    keyboard.GetKeyStates(states);
    EXPECT_EQ(states[VK_F1], 1);
    EXPECT_EQ(states[VK_NUMLOCK], 0);
}

TEST_F(InputSystemTest, MouseButtonsFollowTheSwap)
{
    mSource.SetKeyDown(VK_RBUTTON, true);
    mSource.SetKeyDown(VK_XBUTTON1, true);
    EXPECT_FALSE(IsMouseButtonDown(kInputIdMouseLeft));
    EXPECT_TRUE(IsMouseButtonDown(kInputIdMouseRight));
    mSource.SetMouseButtonsSwapped(true);
    EXPECT_TRUE(IsMouseButtonDown(kInputIdMouseLeft)); // reads the right physical button
    EXPECT_FALSE(IsMouseButtonDown(kInputIdMouseX1));
    EXPECT_TRUE(IsMouseButtonDown(kInputIdMouseX2));
    EXPECT_FALSE(IsMouseButtonDown(1005));

    uint8_t buttons[5] = {};
    mSystem.GetMouse().GetButtons(buttons);
    EXPECT_EQ(std::vector<uint8_t>(buttons, buttons + 5), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
}

TEST_F(InputSystemTest, CursorAndBounds)
{
    Mouse& mouse = mSystem.GetMouse();
    ASSERT_TRUE(mouse.SetCursorPosition(100, 50, false));
    ASSERT_TRUE(mouse.SetCursorPosition(-10, 5, true));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(mouse.GetCursorPosition(x, y));
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 55);

    int32_t bounds[4] = {};
    mouse.GetBounds(bounds);
    EXPECT_EQ(bounds[0], INT32_MIN);
    EXPECT_EQ(bounds[3], INT32_MAX);
}

TEST_F(InputSystemTest, DevicesAndInfos)
{
    EXPECT_EQ(mSystem.GetDevice(kDeviceKindMouse, 1), nullptr);
    EXPECT_EQ(mSystem.GetDevice(kDeviceKindController, 4), nullptr);
    EXPECT_EQ(mSystem.GetDevice(kDeviceKindKeyboard, 0), &mSystem.GetKeyboard());

    XInputLayer::SetConnected(2, true, XINPUT_DEVSUBTYPE_WHEEL);
    DeviceInfo infos[6] = {};
    EXPECT_EQ(mSystem.GetDeviceInfos(infos, 3), 3u);
    EXPECT_EQ(infos[0].mKind, kDeviceKindController);
    EXPECT_EQ(infos[2].mIndex, 2u);
    EXPECT_EQ(infos[2].mSubtype, kSubtypeXInputOther);
    EXPECT_EQ(infos[0].mSubtype, kSubtypeXInputGamepad);
    EXPECT_EQ(std::u16string(infos[0].mName), u"XInput Controller");
    EXPECT_EQ(infos[3].mKind, 0u); // not written

    EXPECT_EQ(mSystem.GetDeviceInfos(infos, 10), 6u);
    EXPECT_EQ(std::u16string(infos[4].mName), u"Keyboard");
    EXPECT_EQ(std::u16string(infos[5].mName), u"Mouse");
    EXPECT_EQ(mSystem.GetDeviceInfos(nullptr, 10), 6u);
}

TEST(InputSystemWithoutXInput, ControllersAreNamedPlainly)
{
    XInputLayer::Reset();
    XInputLayer::SetPresentLibraries({});
    UnloadXInput();
    EXPECT_FALSE(LoadXInput());
    InputSystem system;
    system.Init();
    DeviceInfo info{};
    system.GetController(0).GetDeviceInfo(info);
    EXPECT_EQ(info.mSubtype, kSubtypeController);
    EXPECT_EQ(std::u16string(info.mName), u"Controller");
    UnloadXInput();
    XInputLayer::Reset();
}

TEST(InputSystemOptions, ThresholdsAreClamped)
{
    InputSystem system;
    system.SetOption(kOptionDeadZone, -3.0f);
    system.SetOption(kOptionPressThreshold, 4.0f);
    EXPECT_FLOAT_EQ(system.GetDeadZone(), 0.0f);
    EXPECT_FLOAT_EQ(system.GetPressThreshold(), 1.0f);
    system.SetOption(99, 1.0f); // ignored
}

} // namespace
