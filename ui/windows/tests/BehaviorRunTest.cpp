// A behaviour running in a window manager's tree on the clock seam: a visibility event whose
// fade brightens its window's shade over one second of updates, then stops.

#include "ui/windows/behaviours/BehaviorActions.h"
#include "ui/windows/behaviours/BehaviorEvents.h"
#include "ui/windows/behaviours/BehaviorTimeFunctions.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

TEST(BehaviorRun, AShownWindowFadesInOverItsRampAndTheEventGoesQuiet)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    Zo::StdC::ResetTimerCalibration();
    WindowManager manager;
    WindowManager* before = SetWindowManager(&manager);
    manager.PostScreenSize(800, 600);
    manager.ProcessMessages();
    Window* main = NewAllocated<Window>("test/Main", nullptr);
    main->AddRef();
    ASSERT_TRUE(manager.SetMainWindow(main, false));

    Window* button = NewAllocated<Window>("test/Button", nullptr);
    button->AddRef();
    button->SetArea({10.0f, 10.0f, 110.0f, 40.0f});
    button->SetShadeColor(0xC0FFFFFFu);
    auto* event = NewAllocated<cOVUIBehaviorWinBoolStateEvent>("test/Event", nullptr);
    event->AddRef();
    event->SetMessageId(kBehaviorVisible);
    auto* fade = new cOVUIBehaviorActionWinInterpolator;
    auto* ramp = new cOVUIBehaviorTimeFunctionRamp; // one second, 0 to 1
    fade->SetTimeFunction(ramp);
    fade->SetInterpolator(new cOVUIBehaviorWinInterpolatorShadeColor); // towards white
    ASSERT_TRUE(event->AddAction(fade));
    button->AddWinProc(event);
    ASSERT_TRUE(main->AddChild(button));

    // Attached and visible: the initial message starts the fade at once.
    ASSERT_EQ(event->GetOwnerWindow(), button);
    EXPECT_TRUE(event->IsActive());
    EXPECT_TRUE(fade->IsRunning());
    EXPECT_EQ(RunningActionsOn(button), 1u);

    // Half way: alpha trunc((255 - 192) / 2 + 192) = 223.
    clock.AdvanceMilliseconds(500);
    manager.ProcessMessages();
    EXPECT_EQ(button->GetShadeColor(), 0xDFFFFFFFu);
    // Past the end: white, the fade stops and the event with it.
    clock.AdvanceMilliseconds(600);
    manager.ProcessMessages();
    EXPECT_EQ(button->GetShadeColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(fade->IsRunning());
    manager.ProcessMessages();
    EXPECT_FALSE(event->IsActive());
    EXPECT_EQ(RunningActionsOn(button), 0u);

    main->RemoveChild(button);
    button->RemoveWinProc(event);
    event->Release();
    button->Release();
    manager.Shutdown();
    main->Release();
    SetWindowManager(before);
    Zo::StdC::ResetTimerCalibration();
}

} // namespace
