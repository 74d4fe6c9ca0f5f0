// The game-pad back end on SDL's virtual joysticks (no hardware): what a pad's buttons, sticks
// and triggers are set to arrives as the XInput state, with the bits and ranges XInput uses.

#include "compat/xinput/Controllers.h"
#include "compat/xinput/XInput.h"
#include "compat/xinput/XInputLayer.h"

#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// Runs each test against a freshly reset layer with the game-pad back end started. Tests plug
// virtual devices in through Plug and then use the public XInput calls, so the whole path from SDL
// to the reported state is covered.
class ControllersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XInputLayer::Reset();
        std::string error;
        // A failed assertion here keeps the test body from running, so no test goes on without the
        // back end.
        ASSERT_TRUE(XInputLayer::StartControllers(&error)) << error;
    }
    void TearDown() override
    {
        // The virtual devices go first, since closing and detaching them needs SDL's joystick
        // subsystem, which StopControllers may shut down.
        for (auto [device, joystick] : mPads) {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(device);
        }
        XInputLayer::StopControllers();
        XInputLayer::Reset();
    }

    // Plugs in a virtual game controller with SDL's standard buttons and axes.
    SDL_Joystick* Plug()
    {
        // The axis and button counts are those of SDL's standard controller, which lets the tests
        // pass SDL_CONTROLLER_* values straight to the virtual joystick setters.
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                     SDL_CONTROLLER_BUTTON_MAX, 0);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_GE(device, 0) << SDL_GetError();
        // This is the test's own handle for setting inputs; the back end opens the same device
        // separately when it next refreshes.
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        mPads.push_back({device, joystick});
        return joystick;
    }

    // The argument counts within mPads, not in user slots, and must be below its size. Later
    // entries move down by one.
    void Pull(size_t which)
    {
        SDL_JoystickClose(mPads[which].second);
        SDL_JoystickDetachVirtual(mPads[which].first);
        mPads.erase(mPads.begin() + long(which));
    }

    std::vector<std::pair<int, SDL_Joystick*>> mPads;
};

TEST_F(ControllersTest, NoPadMeansNoSlotIsConnected)
{
    XINPUT_STATE state{};
    for (uint32_t slot = 0; slot < XUSER_MAX_COUNT; ++slot)
        EXPECT_EQ(XInputGetState(slot, &state), ERROR_DEVICE_NOT_CONNECTED);
    // Slot 4 is past the last index, 3, so it is refused as a bad argument before any pad is
    // looked for.
    EXPECT_EQ(XInputGetState(4, &state), ERROR_BAD_ARGUMENTS);
}

TEST_F(ControllersTest, ButtonsArriveAsTheXInputBits)
{
    SDL_Joystick* pad = Plug();
    struct Case
    {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    // The expected bits are written as numbers, so a wrong constant in XInput.h would fail here as
    // well as a wrong table in the back end.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},     {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},         {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},         {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0x0000}, // XInput has no bit for it
    };
    XINPUT_STATE state{};
    // This first read makes the back end open the pad, and it gives the packet number the loop
    // compares with.
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    uint32_t packet = state.dwPacketNumber;
    for (const Case& c : cases) {
        // The press reaches the controller state at SDL's next update, which the XInputGetState
        // below performs through Refresh.
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED);
        ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
        EXPECT_EQ(state.Gamepad.wButtons, c.bit) << SDL_GameControllerGetStringForButton(c.button);
        // The guide row is left out: its packet moves too, but only because Y was let go since the
        // last read.
        if (c.bit) {
            EXPECT_NE(state.dwPacketNumber, packet);
        }
        packet = state.dwPacketNumber;
        // No read follows the release, so the next round sees this button up and its own button
        // down in a single change.
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED);
    }
    // Together, and the packet stays while nothing changes.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    // A (0x1000) and Start (0x0010) combined.
    EXPECT_EQ(state.Gamepad.wButtons, 0x1010);
    XINPUT_STATE again{};
    ASSERT_EQ(XInputGetState(0, &again), ERROR_SUCCESS);
    EXPECT_EQ(again.dwPacketNumber, state.dwPacketNumber);
}

TEST_F(ControllersTest, SticksAndTriggersArriveInXInputRanges)
{
    SDL_Joystick* pad = Plug();
    struct Case
    {
        int16_t leftX, leftY, rightX, rightY, leftTrigger, rightTrigger; // SDL's raw virtual axes
        int16_t thumbLX, thumbLY, thumbRX, thumbRY;
        uint8_t triggerL, triggerR;
    };
    // Sticks: X as it is, Y turned round (SDL's down is positive, XInput's up is), the top
    // kept at 32767. Triggers: SDL's controller mapping takes the raw axis -32768..32767
    // linearly onto 0..32767, truncating (raw 0 -> 32768 * 32767 / 65535 = 16383), then
    // 0..32767 -> 0..255 rounded (16383 * 255 / 32767 = 127.5 less a little -> 127).
    const Case cases[] = {
        {0, 0, 0, 0, -32768, -32768, 0, 0, 0, 0, 0, 0},
        {32767, -32768, -32768, 32767, 32767, 32767, 32767, 32767, -32768, -32767, 255, 255},
        {1000, 1000, -1000, -1000, 0, -32768, 1000, -1000, -1000, 1000, 127, 0},
    };
    // The second row holds the extremes: a raw Y of -32768 arrives as 32767, and a raw 32767 as
    // -32767, while the X axes keep -32768 as it is. A trigger at rest is raw -32768, not 0, which
    // would read as half pressed (127).
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.leftX);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.leftY);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, c.rightX);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, c.rightY);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.leftTrigger);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.rightTrigger);
        XINPUT_STATE state{};
        ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
        EXPECT_EQ(state.Gamepad.sThumbLX, c.thumbLX);
        EXPECT_EQ(state.Gamepad.sThumbLY, c.thumbLY);
        EXPECT_EQ(state.Gamepad.sThumbRX, c.thumbRX);
        EXPECT_EQ(state.Gamepad.sThumbRY, c.thumbRY);
        EXPECT_EQ(state.Gamepad.bLeftTrigger, c.triggerL);
        EXPECT_EQ(state.Gamepad.bRightTrigger, c.triggerR);
    }
}

TEST_F(ControllersTest, PadsTakeSlotsInOrderAndPullingOneOutFreesItsSlot)
{
    // Both pads are plugged in before the first XInput call, so one refresh finds them together
    // and fills the slots in SDL's device order.
    Plug();
    SDL_Joystick* second = Plug();
    // The held B marks the second pad, so the checks can tell which pad a slot holds and not just
    // that it holds one.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    XINPUT_STATE state{};
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    ASSERT_EQ(XInputGetState(1, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_B);
    EXPECT_EQ(XInputGetState(2, &state), ERROR_DEVICE_NOT_CONNECTED);
    XINPUT_CAPABILITIES caps{};
    ASSERT_EQ(XInputGetCapabilities(1, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
    EXPECT_EQ(caps.SubType, XINPUT_DEVSUBTYPE_GAMEPAD);

    Pull(0);
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_DEVICE_NOT_CONNECTED);
    // The remaining pad keeps slot 1 and does not move down into the gap; its B is still held from
    // before.
    ASSERT_EQ(XInputGetState(1, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_B);
    // Slots 0, 2 and 3 are free at this point, and the search from the front picks 0.
    Plug(); // the lowest free slot
    EXPECT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
}

TEST_F(ControllersTest, VibrationIsTakenByAConnectedPad)
{
    XINPUT_VIBRATION vibration{0x4000, 0xFFFF};
    EXPECT_EQ(XInputSetState(0, &vibration), ERROR_DEVICE_NOT_CONNECTED);
    Plug();
    // The virtual pad was attached without any rumble support, yet the call succeeds, because
    // PadVibration stores the setting and does not look at SDL's rumble result.
    EXPECT_EQ(XInputSetState(0, &vibration), ERROR_SUCCESS);
    // The back end is running, so this answers from the pad's slot and not from the scripted one.
    EXPECT_EQ(XInputLayer::GetVibration(0).wLeftMotorSpeed, 0x4000);
    EXPECT_EQ(XInputLayer::GetVibration(0).wRightMotorSpeed, 0xFFFF);
}

// The second argument is the vector handed to SetEventCallback, passed back untyped; each event is
// copied, so it can be examined after Update returns.
int32_t KeepEvent(const Zo::Input::InputEvent& event, void* events)
{
    static_cast<std::vector<Zo::Input::InputEvent>*>(events)->push_back(event);
    return 0;
}

// The input library reads the pad through the loaded controller calls, as in the program.
TEST_F(ControllersTest, TheInputSystemSeesThePadsButtonsAndSticks)
{
    Zo::Time::cManualClock clock{10'000'000'000ull};
    Zo::Time::cScopedClock scoped{clock};
    Zo::Input::UnloadXInput();
    ASSERT_TRUE(Zo::Input::LoadXInput());
    // Declared before the system, so it is destroyed after it and the callback's pointer stays
    // good for the system's whole life.
    std::vector<Zo::Input::InputEvent> events;
    Zo::Input::InputSystem system;
    system.SetEventCallback(&KeepEvent, &events, 0);
    system.Init();
    SDL_Joystick* pad = Plug();
    // The probe visits the slots every 250 ms.
    for (int i = 0; i < 4 && !system.GetController(0).IsConnected(); ++i) {
        // Four steps at most, 1000 ms of manual clock in all, ending as soon as slot 0 shows as
        // connected. No real time is waited for.
        clock.AdvanceMilliseconds(250);
        system.Update();
    }
    ASSERT_TRUE(system.GetController(0).IsConnected());
    // Drops whatever arrived while connecting, so the checks below see only what the two inputs
    // cause.
    events.clear();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    clock.AdvanceMilliseconds(16);
    system.Update();
    // Slot 0 the left stick's x (20000 / 32767 = 0.61), slot 15 the A button: ids 2000 + slot.
    bool stick = false, button = false;
    // The events are searched without relying on their order. The two flags matter because a loop
    // over no events would otherwise pass unnoticed.
    for (const Zo::Input::InputEvent& event : events) {
        if (event.mInputId == 2000) {
            stick = true;
            EXPECT_NEAR(event.mController.mValue, 0.61f, 0.01f);
        }
        button = button || event.mInputId == 2015;
    }
    EXPECT_TRUE(stick);
    EXPECT_TRUE(button);
    system.Shutdown();
    Zo::Input::UnloadXInput();
}

TEST_F(ControllersTest, StoppedTheScriptedSlotsAnswerAgain)
{
    // Stops the back end in mid-test; the second stop in TearDown then finds it not running and
    // returns at once.
    XInputLayer::StopControllers();
    XInputLayer::SetConnected(2, true);
    XINPUT_STATE state{};
    // Being connected is enough for success: slot 2 has no script, so it would report a pad at
    // rest with packet 0.
    EXPECT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
}

} // namespace
