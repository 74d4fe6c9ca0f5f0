// Behaviour actions driven by their events: interpolator actions over time functions, the
// running-window set of visibility events, and window-state actions.

#include "ui/windows/behaviours/BehaviorActions.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

using namespace OV::UI;

namespace {

// Tests pass this message by hand, so time moves only when they say so.
Zo::AxlWin::WinMessage Tick()
{
    return Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgUpdate);
}

// The extra reference belongs to the test: it keeps the action readable after the event has
// dropped it, and each test ends by releasing it.
template <typename T>
T* NewAction()
{
    T* action = new T;
    action->AddRef();
    return action;
}

// A parent with a visible child that a visibility event watches.
class BehaviorActionsTest : public ::testing::Test
{
protected:
    // The event is never added to the window; it learns of it from an attach message sent by hand.
    // The message id is set first because attaching to a visible window already activates the
    // event.
    void SetUp() override
    {
        mpParent = Zo::AxlWin::Window::Create(nullptr);
        mpParent->AddRef();
        mpWindow = Zo::AxlWin::Window::Create(nullptr);
        mpWindow->AddRef();
        ASSERT_TRUE(mpParent->AddChild(mpWindow));
        mpEvent = Zo::AxlWin::NewAllocated<cOVUIBehaviorWinBoolStateEvent>("test/Event", nullptr);
        mpEvent->AddRef();
        mpEvent->SetMessageId(kBehaviorVisible);
        Zo::AxlWin::WinMessage attach = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgAttached, mpWindow, mpWindow);
        mpEvent->HandleMessage(attach);
        // The initial message of the visible window made the event active, which would start
        // every action added at once: the tests start their actions themselves.
        EXPECT_TRUE(mpEvent->IsActive());
        mpEvent->Trigger(false);
    }
    // Detaches the event while its window is still alive, then undoes the rest of the setup in
    // reverse.
    void TearDown() override
    {
        Zo::AxlWin::WinMessage detach = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgDetached, mpWindow, mpWindow);
        mpEvent->HandleMessage(detach);
        mpEvent->Release();
        mpParent->RemoveChild(mpWindow);
        mpWindow->Release();
        mpParent->Release();
    }

    Zo::AxlWin::Window* mpParent = nullptr;
    Zo::AxlWin::Window* mpWindow = nullptr;
    cOVUIBehaviorWinBoolStateEvent* mpEvent = nullptr;
};

// The action belongs to no event here, so the tick goes straight to it. Starting succeeds even
// without a time function; only the tick finds nothing to run and stops it.
TEST_F(BehaviorActionsTest, AnInterpolatorActionWithoutATimeFunctionStopsAtItsFirstTick)
{
    auto* action = NewAction<cOVUIBehaviorActionWinInterpolator>();
    action->SetInterpolator(new cOVUIBehaviorWinInterpolatorShadeColor);
    action->Trigger(true);
    EXPECT_TRUE(action->IsRunning());
    Zo::AxlWin::WinMessage tick = Tick();
    action->OnWindowMessage(tick);
    EXPECT_FALSE(action->IsRunning());
    action->Release();
}

// Direction comes from the event's state value at the moment the action starts, so the test stops
// the action before changing the value and then starts it again.
TEST_F(BehaviorActionsTest, ARetriggeredAnimationStartsFromItsBeginning)
{
    auto* action = NewAction<cOVUIBehaviorActionWinInterpolator>();
    auto* ramp = new cOVUIBehaviorTimeFunctionRamp;
    ramp->SetParameter(kTimeDuration, 100.0f);
    action->SetTimeFunction(ramp);
    action->SetInterpolator(new cOVUIBehaviorWinInterpolatorShadeColor);
    ASSERT_TRUE(mpEvent->AddAction(action));
    mpEvent->SetStateValue(1); // forward
    action->Trigger(true);
    // Moves the ramp to 30 of its 100, so that the time of 0 checked below proves a reset and not
    // just an untouched ramp.
    ramp->Advance(30.0f);
    action->Trigger(false);
    action->Trigger(true);
    EXPECT_EQ(ramp->GetTime(), 0.0f) << "reset on every start";
    EXPECT_FALSE(ramp->IsReversed());
    // The state value 0 turns it around: it starts from its end.
    action->Trigger(false);
    mpEvent->SetStateValue(0);
    action->Trigger(true);
    EXPECT_TRUE(ramp->IsReversed());
    // Reversed, the ramp begins at its far end, so its value is 1 before any time has passed.
    EXPECT_FLOAT_EQ(ramp->Value(), 1.0f);
    action->Trigger(false);
    mpEvent->RemoveAllActions();
    action->Release();
}

// The set counts running actions and not windows: the count goes 0, 1, 2, 1, 0 as two actions on
// one window start and stop.
TEST_F(BehaviorActionsTest, RunningActionsOfAVisibilityEventKeepTheirWindowInTheSet)
{
    auto* fade = NewAction<cOVUIBehaviorActionWinInterpolator>();
    auto* second = NewAction<cOVUIBehaviorActionWinInterpolator>();
    ASSERT_TRUE(mpEvent->AddAction(fade));
    ASSERT_TRUE(mpEvent->AddAction(second));
    EXPECT_EQ(RunningActionsOn(mpWindow), 0u) << "added to an inactive event: not started";
    fade->Trigger(true);
    EXPECT_EQ(RunningActionsOn(mpWindow), 1u);
    second->Trigger(true);
    EXPECT_EQ(RunningActionsOn(mpWindow), 2u);
    fade->Trigger(false);
    EXPECT_EQ(RunningActionsOn(mpWindow), 1u);
    second->Trigger(false);
    EXPECT_EQ(RunningActionsOn(mpWindow), 0u) << "out only when both stopped";
    mpEvent->RemoveAllActions();
    fade->Release();
    second->Release();
}

TEST_F(BehaviorActionsTest, AWindowStateActionHidesTheOwnersWindowOnce)
{
    auto* hide = NewAction<cOVUIBehaviorActionWinState>();
    hide->SetOperation(1);
    ASSERT_TRUE(mpEvent->AddAction(hide));
    // Checked first so that the cleared flag below can only come from the action.
    ASSERT_TRUE(mpWindow->GetFlags() & Zo::AxlWin::kWinVisible);
    hide->Trigger(true);
    EXPECT_FALSE(mpWindow->GetFlags() & Zo::AxlWin::kWinVisible);
    // A state action does its work inside Trigger and is finished when that returns, with no tick
    // needed.
    EXPECT_FALSE(hide->IsRunning());
    // Operation 14 sets the shade colour to the parameter.
    auto* shade = NewAction<cOVUIBehaviorActionWinState>();
    shade->SetOperation(14);
    shade->SetParameter(0x80112233u);
    ASSERT_TRUE(mpEvent->AddAction(shade));
    shade->Trigger(true);
    EXPECT_EQ(mpWindow->GetShadeColor(), 0x80112233u);
    mpEvent->RemoveAllActions();
    hide->Release();
    shade->Release();
}

// The counterpart of the other tests, which rely on the event being inactive after SetUp: here it
// is triggered again before the action is added.
TEST_F(BehaviorActionsTest, AnActionAddedToAnActiveEventStartsAtOnce)
{
    mpEvent->Trigger(true);
    ASSERT_TRUE(mpEvent->IsActive());
    auto* fade = NewAction<cOVUIBehaviorActionWinInterpolator>();
    ASSERT_TRUE(mpEvent->AddAction(fade));
    EXPECT_TRUE(fade->IsRunning());
    EXPECT_EQ(RunningActionsOn(mpWindow), 1u);
    // Without a time function the event's next tick stops it, and the event with it.
    Zo::AxlWin::WinMessage tick = Tick();
    mpEvent->HandleMessage(tick);
    EXPECT_FALSE(fade->IsRunning());
    // The first tick ends the action; the event is required to be inactive only after this second
    // one, when none of its actions is running.
    mpEvent->HandleMessage(tick);
    EXPECT_FALSE(mpEvent->IsActive());
    EXPECT_EQ(RunningActionsOn(mpWindow), 0u);
    mpEvent->RemoveAllActions();
    fade->Release();
}

} // namespace
