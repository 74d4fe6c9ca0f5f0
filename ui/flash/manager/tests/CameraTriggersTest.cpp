/*
 * Drives the free-camera trigger functions with scripted wheel, axis and held-trigger values and
 * compares the text of the camera calls they make. Each function is expected to make one camera
 * call, even for a zero movement, and none when the trigger pool or the camera is missing. The
 * calls are compared as whole ordered lists, so an extra call fails a test too.
 */
#include "ui/flash/manager/CameraTriggers.h"

#include "ui/flash/manager/tests/support/GameUIFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(CameraTriggersTest, ZoomAddsMinusTheWheelTimesTheScaleAndTheTwoSteps)
{
    const struct
    {
        float mWheel;
        std::set<uint32_t> mHeld;
        const char* mExpected;
    } kCases[] = {
        {0.0f, {}, "zoom 0"},
        {2.0f, {}, "zoom -1"},                         // -2 x 0.5
        {-4.0f, {0x20000009}, "zoom -1"},              // 2 - 3
        {0.0f, {0x2000000A}, "zoom 3"},
        {1.0f, {0x20000009, 0x2000000A}, "zoom -0.5"}, // the steps cancel
    };
    // Triggers and camera are made anew for each case, so no held trigger or recorded call carries
    // over.
    for (const auto& c : kCases)
    {
        cScriptedTriggers triggers;
        cRecordingFreeCamera camera;
        triggers.mWheel = c.mWheel;
        triggers.mHeld = c.mHeld;
        // The step is 3 and the wheel scale 0.5.
        CameraZoomFromTriggers(&triggers, &camera, 3.0f, 0.5f);
        EXPECT_EQ(camera.mCalls, (std::vector<std::string>{c.mExpected})) << c.mWheel;
    }
}

TEST(CameraTriggersTest, MoveReadsItsFourTriggers)
{
    const struct
    {
        std::set<uint32_t> mHeld;
        const char* mExpected;
    } kCases[] = {
        {{0x20000001}, "move 0 2 0"},  {{0x20000002}, "move 0 -2 0"}, {{0x20000003}, "move -2 0 0"},
        {{0x20000004}, "move 2 0 0"},  {{0x20000001, 0x20000004}, "move 2 2 0"}, {{}, "move 0 0 0"},
    };
    // Opposite triggers move along the same axis with opposite signs, and triggers of different
    // axes add up in one call: 0x20000001 with 0x20000004 gives "move 2 2 0".
    for (const auto& c : kCases)
    {
        cScriptedTriggers triggers;
        cRecordingFreeCamera camera;
        triggers.mHeld = c.mHeld;
        CameraMoveFromTriggers(&triggers, &camera, 2.0f);
        EXPECT_EQ(camera.mCalls, (std::vector<std::string>{c.mExpected})) << c.mExpected;
    }
}

TEST(CameraTriggersTest, YawAndPitchReadTheMouseMotionAndTheirSteps)
{
    cScriptedTriggers triggers;
    cRecordingFreeCamera camera;
    // The axes are set before both halves, so the first half also shows that they are ignored
    // while the motion trigger is not held.
    triggers.mAxes[0] = 4.0f;
    triggers.mAxes[1] = -6.0f;
    // The mouse motion is not active: only the steps.
    triggers.mHeld = {0x20000006, 0x20000008};
    CameraYawFromTriggers(&triggers, &camera, 1.0f, 0.5f);
    CameraPitchFromTriggers(&triggers, &camera, 1.0f, 0.5f);
    // Active: yaw takes the second component, pitch the first.
    triggers.mHeld = {kTriggerMouseMotion, 0x20000005, 0x20000007};
    CameraYawFromTriggers(&triggers, &camera, 1.0f, 0.5f);
    CameraPitchFromTriggers(&triggers, &camera, 1.0f, 0.5f);
    // With step 1 and scale 0.5, the active yaw is -6 x 0.5 - 1 = -4 and the active pitch is 4 x
    // 0.5 + 1 = 3.
    EXPECT_EQ(camera.mCalls, (std::vector<std::string>{"rotate 1 0 0", "rotate 0 -1 0", "rotate -4 0 0",
                                                       "rotate 0 3 0"}));
}

TEST(CameraTriggersTest, NothingWithoutThePoolOrTheCamera)
{
    cScriptedTriggers triggers;
    cRecordingFreeCamera camera;
    // Triggers are held so that a call which did get through would have something to report.
    triggers.mHeld = {0x20000001, 0x20000005, 0x20000008, 0x20000009};
    CameraZoomFromTriggers(nullptr, &camera, 1.0f, 1.0f);
    CameraMoveFromTriggers(nullptr, &camera, 1.0f);
    CameraYawFromTriggers(nullptr, &camera, 1.0f, 1.0f);
    CameraPitchFromTriggers(nullptr, &camera, 1.0f, 1.0f);
    EXPECT_TRUE(camera.mCalls.empty());
    CameraZoomFromTriggers(&triggers, nullptr, 1.0f, 1.0f);
    CameraMoveFromTriggers(&triggers, nullptr, 1.0f);
    CameraYawFromTriggers(&triggers, nullptr, 1.0f, 1.0f);
    CameraPitchFromTriggers(&triggers, nullptr, 1.0f, 1.0f);
    // Without a game UI the program's forms do nothing either.
    CameraZoomFromTriggers(1.0f, 1.0f);
    CameraMoveFromTriggers(1.0f);
    CameraYawFromTriggers(1.0f, 1.0f);
    CameraPitchFromTriggers(1.0f, 1.0f);
}

} // namespace
