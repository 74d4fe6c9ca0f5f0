/*
 * Checks the XInput layer from both sides: a test sets up pads, scripted states and libraries
 * through XInputLayer, then reads the outcome through the XInput calls a game would make. Time
 * comes from gNow by way of FakeTick, so a test moves the clock by assigning a number and never
 * sleeps. The fixture resets the layer before and after each test, because its static functions
 * act on state that the tests share.
 */
#include "compat/xinput/XInput.h"
#include "compat/xinput/XInputLayer.h"

#include <gtest/gtest.h>

namespace {

uint32_t gNow = 0;
uint32_t FakeTick() { return gNow; }

class XInputLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XInputLayer::Reset();
        XInputLayer::SetTickSource(&FakeTick);
        gNow = 1000;
    }
    void TearDown() override { XInputLayer::Reset(); }
};

TEST_F(XInputLayerTest, EmptySlotIsNotConnected)
{
    XINPUT_STATE state{};
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    // Index 4 is one past the last of the four slots, so it fails as a bad argument and not as an
    // empty slot.
    EXPECT_EQ(XInputGetState(4, &state), ERROR_BAD_ARGUMENTS);
    XINPUT_CAPABILITIES caps{};
    EXPECT_EQ(XInputGetCapabilities(1, XINPUT_FLAG_GAMEPAD, &caps), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(XInputLayerTest, ScriptedStatesFollowTheClock)
{
    XInputLayer::SetConnected(2, true);
    XInputLayer::Script(2, 1100, XINPUT_GAMEPAD{XINPUT_GAMEPAD_A, 0, 0, 100, 0, 0, 0});
    // Both entries lie after the starting tick of 1000, so the first read below still sees
    // neither.
    XInputLayer::Script(2, 1300, XINPUT_GAMEPAD{0, 255, 0, 0, 0, 0, 0});

    XINPUT_STATE state{};
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.dwPacketNumber, 0u); // nothing scripted yet: a resting pad
    EXPECT_EQ(state.Gamepad.wButtons, 0);

    gNow = 1200;
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    const uint32_t firstPacket = state.dwPacketNumber;
    EXPECT_NE(firstPacket, 0u);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A);
    EXPECT_EQ(state.Gamepad.sThumbLX, 100);

    gNow = 1300;
    ASSERT_EQ(XInputGetState(2, &state), ERROR_SUCCESS);
    // The clock stands exactly on the second entry's tick, which must already count as due; the
    // packet number has to move with the changed pad.
    EXPECT_NE(state.dwPacketNumber, firstPacket);
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    EXPECT_EQ(state.Gamepad.bLeftTrigger, 255);
}

TEST_F(XInputLayerTest, CapabilitiesVibrationAndCallLog)
{
    XInputLayer::SetConnected(0, true, XINPUT_DEVSUBTYPE_WHEEL);
    XINPUT_CAPABILITIES caps{};
    ASSERT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
    EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(caps.SubType, XINPUT_DEVSUBTYPE_WHEEL);

    XINPUT_VIBRATION vibration{1000, 2000};
    ASSERT_EQ(XInputSetState(0, &vibration), ERROR_SUCCESS);
    EXPECT_EQ(XInputLayer::GetVibration(0).wRightMotorSpeed, 2000);

    // The exact comparison also proves that SetConnected and GetVibration, called above, leave no
    // entry in the log.
    const std::vector<std::string> expected{"XInputGetCapabilities(0)", "XInputSetState(0)"};
    EXPECT_EQ(XInputLayer::CallLog(), expected);
}

TEST_F(XInputLayerTest, CallLogOfALongRunStaysBoundedAndKeepsTheNewestCalls)
{
    // A game polling the four slots every frame for a minute at 30 frames a second.
    XINPUT_STATE state{};
    // This makes 1800 * 4 = 7200 calls, and the slots are empty, so failed calls must be logged
    // too.
    for (uint32_t frame = 0; frame < 1800; ++frame)
        for (uint32_t user = 0; user < XUSER_MAX_COUNT; ++user)
            XInputGetState(user, &state);
    XINPUT_CAPABILITIES caps{};
    XInputGetCapabilities(2, XINPUT_FLAG_GAMEPAD, &caps);
    const std::vector<std::string> log = XInputLayer::CallLog();
    // The two bounds leave the layer free to drop old entries in batches, provided at least half
    // the limit remains.
    EXPECT_LE(log.size(), XInputLayer::kCallLogLimit);
    EXPECT_GE(log.size(), XInputLayer::kCallLogLimit / 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "XInputGetCapabilities(2)");
    // Slot 3 is the last one polled in a frame, so it must sit just before the capabilities call.
    EXPECT_EQ(log[log.size() - 2], "XInputGetState(3)");
}

TEST_F(XInputLayerTest, LoaderReportsPresenceAndExports)
{
    EXPECT_EQ(XInputLoadLibrary("xinput9_1_0.dll"), nullptr);
    XInputModule module = XInputLoadLibrary("xinput1_3.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(XInputGetProcAddress(module, "XInputGetState"), reinterpret_cast<void*>(&XInputGetState));
    EXPECT_EQ(XInputGetProcAddress(module, "NoSuchExport"), nullptr);

    XInputLayer::HideExport("XInputGetState");
    // The module was loaded before the export was hidden, so hiding must also affect handles
    // already given out.
    EXPECT_EQ(XInputGetProcAddress(module, "XInputGetState"), nullptr);

    XInputLayer::SetPresentLibraries({});
    EXPECT_EQ(XInputLoadLibrary("xinput1_3.dll"), nullptr);
}

} // namespace
