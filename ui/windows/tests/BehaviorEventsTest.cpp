// Behaviour events: triggering with predicates and actions, window events' initial messages at
// attach, the bool-state modes, and the broadcaster's life.

#include "ui/windows/behaviours/BehaviorEvents.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV::UI;

namespace {

// Drives behaviour events by hand, through Trigger and through window messages passed straight to
// HandleMessage, and checks their effect on actions and on the window. A recording action and a
// recording window event keep what they are told in vectors, so that a test can compare whole
// sequences or the latest entry. Attach and Detach bracket a window event's active life, and the
// shared broadcaster exists only between them. Events come from NewEvent with one reference, which
// the test releases after detaching the event or emptying it of actions that live on the stack.
class cRecordingAction final : public IUIBehaviorAction
{
public:
    // The count starts at 1 for the stack object itself, and Release only lowers the number
    // without deleting. A count of 1 after RemoveAllActions therefore proves that the event gave
    // back each reference it took.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Trigger(bool on) override
    {
        // The flag follows the last trigger, so an action switched on stays running until the test
        // clears mRunning by hand. That is how the test plays an action that comes to its own end.
        mRunning = on;
        mTriggers.push_back(on);
    }
    bool IsRunning() override { return mRunning; }
    uint32_t GetFlags() override { return 0x80; }
    void SetOwner(IUIBehaviorOwner* owner) override { mpOwner = owner; }
    void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) override
    {
        // Slot 1 of the message carries the value. A null message is stored as 0 and so looks the
        // same as a real value of 0.
        mMessages.push_back({id, message ? message->GetUInt32(1) : 0u});
    }
    void OnWindowMessage(Zo::AxlWin::WinMessage& message) override { mWindowMessages.push_back(message.mType); }

    int32_t mCount = 1;
    bool mRunning = false;
    IUIBehaviorOwner* mpOwner = nullptr;
    std::vector<bool> mTriggers;
    std::vector<std::pair<uint32_t, uint32_t>> mMessages;
    std::vector<uint32_t> mWindowMessages;
};

class cFalsePredicate final : public cOVUIBehaviorPredicateBase
{
public:
    bool Evaluate() override { return false; }
};

// The AddRef gives the caller a reference of its own, to be paid back with one Release.
template <typename T>
T* NewEvent()
{
    T* event = Zo::AxlWin::NewAllocated<T>("test/BehaviorEvent", nullptr);
    event->AddRef();
    return event;
}

// The message goes directly to the event, which is not added to the window's procedures. Each
// Attach therefore needs its own Detach before the event and the window are released.
void Attach(Zo::AxlWin::WinProcBase* event, Zo::AxlWin::IWindow* window)
{
    Zo::AxlWin::WinMessage message = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgAttached, window, window);
    event->HandleMessage(message);
}

void Detach(Zo::AxlWin::WinProcBase* event, Zo::AxlWin::IWindow* window)
{
    Zo::AxlWin::WinMessage message = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgDetached, window, window);
    event->HandleMessage(message);
}

TEST(BehaviorEventsTest, AnEventWithoutPredicatesIsActiveWheneverTriggered)
{
    auto* event = NewEvent<cOVUIBehaviorEventBase>();
    cRecordingAction action;
    ASSERT_TRUE(event->AddAction(&action));
    EXPECT_EQ(action.mpOwner, event);
    event->Trigger(true);
    EXPECT_TRUE(event->IsActive());
    EXPECT_EQ(action.mTriggers, (std::vector<bool>{true}));
    // A tick reaches the running action; when none runs any more the event goes inactive.
    Zo::AxlWin::WinMessage tick = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgUpdate);
    event->HandleMessage(tick);
    EXPECT_EQ(action.mWindowMessages, (std::vector<uint32_t>{Zo::AxlWin::kMsgUpdate}));
    // Ends the action from outside. The event finds out when the next tick makes it look at its
    // actions again.
    action.mRunning = false;
    event->HandleMessage(tick);
    EXPECT_FALSE(event->IsActive());
    // A predicate added after an evaluation that counted none is not seen...
    auto* predicate = new cFalsePredicate;
    ASSERT_TRUE(event->AddPredicate(predicate));
    // The first Trigger counted zero predicates and that count is kept, so the false predicate is
    // not asked and the event still becomes active.
    event->Trigger(true);
    EXPECT_TRUE(event->IsActive());
    event->Trigger(false);
    // ... while one there from the start keeps a fresh event inactive.
    auto* guarded = NewEvent<cOVUIBehaviorEventBase>();
    ASSERT_TRUE(guarded->AddPredicate(new cFalsePredicate));
    guarded->Trigger(true);
    EXPECT_FALSE(guarded->IsActive());
    guarded->Release();
    // The new state value reaches the actions as a behaviour message with the value in slot 1,
    // here 5, even though the event was last triggered with false.
    event->SetStateValue(5);
    EXPECT_EQ(action.mMessages.back(), (std::pair<uint32_t, uint32_t>{kBehaviorStateValue, 5}));
    // The action lives on the stack, so the event has to let go of it before the test ends.
    // Removal also clears the owner pointer, which would otherwise outlive the event.
    event->RemoveAllActions();
    EXPECT_EQ(action.mCount, 1);
    EXPECT_EQ(action.mpOwner, nullptr);
    event->Release();
}

// A window event that keeps the behaviour messages it receives.
class cRecordingWinEvent final : public cOVUIBehaviorWinEventBase
{
public:
    // Replaces the base handling, so a message is recorded here and not passed on to it. Slot 1
    // holds the value and slot 3 tells whether this is the initial message of an attach; the
    // message must not be null.
    void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) override
    {
        mReceived.push_back({id, message->GetUInt32(1), message->GetUInt32(3)});
    }
    struct Received
    {
        uint32_t mId, mValue, mInitial;
    };
    std::vector<Received> mReceived;
};

TEST(BehaviorEventsTest, AVisibilityEventTellsTheStateAtAttachAndHidesWhatItCannotTell)
{
    Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
    window->AddRef();
    window->SetControlID(0x44);
    auto* event = NewEvent<cRecordingWinEvent>();
    event->SetMessageId(kBehaviorVisible);
    EXPECT_TRUE(event->WatchesVisibility());
    EXPECT_EQ(GetBehaviorBroadcaster(), nullptr);
    // Attaching does two things at once: it brings the broadcaster into being and delivers the
    // initial message, value 1 because the window is visible.
    Attach(event, window);
    EXPECT_NE(GetBehaviorBroadcaster(), nullptr) << "while an event is attached";
    ASSERT_EQ(event->mReceived.size(), 1u);
    EXPECT_EQ(event->mReceived[0].mId, kBehaviorVisible);
    EXPECT_EQ(event->mReceived[0].mValue, 1u);
    EXPECT_EQ(event->mReceived[0].mInitial, 1u);
    EXPECT_FALSE(event->IsRegistered()) << "its own window is the source";
    // A flag change of the visible bit makes a message; another bit does not.
    Zo::AxlWin::WinMessage change = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgPropertyChanged, window, window);
    // The two flag words are compared with each other. 0x3 and 0x1 differ only in bit 0x2, so
    // nothing is sent; 0x0 and 0x1 below differ in bit 0x1, the visible one, and a message follows
    // with its initial mark at 0.
    change.SetInt(0, 1).SetUInt(1, 0x3).SetUInt(2, 0x1);
    event->HandleMessage(change);
    EXPECT_EQ(event->mReceived.size(), 1u);
    change.SetUInt(1, 0x0).SetUInt(2, 0x1);
    event->HandleMessage(change);
    ASSERT_EQ(event->mReceived.size(), 2u);
    EXPECT_EQ(event->mReceived[1].mInitial, 0u);
    Detach(event, window);
    EXPECT_EQ(GetBehaviorBroadcaster(), nullptr);
    event->Release();

    // A button event on a window that is no control has no initial message: hidden.
    auto* button = NewEvent<cRecordingWinEvent>();
    button->SetMessageId(kBehaviorButton8);
    // This part has to follow the visibility checks, because attaching here clears the window's
    // visible flag and the first event expects to find it set.
    Attach(button, window);
    EXPECT_TRUE(button->mReceived.empty());
    EXPECT_FALSE(window->GetFlags() & Zo::AxlWin::kWinVisible);
    Detach(button, window);
    button->Release();
    window->Release();
}

TEST(BehaviorEventsTest, TheBoolStateModesSetTheStateValue)
{
    struct Case
    {
        uint32_t mMode;
        bool mValue;
        bool mAnswer;
        uint32_t mState;
    };
    // Mode 0 answers and stores the inverse of the value, and mode 1 the value itself. Mode 2
    // answers true either way but still stores the inverse, so true gives state 0. Mode 7 treats
    // true as mode 0 does.
    for (const Case& c : {Case{0, false, true, 1}, Case{0, true, false, 0}, Case{1, true, true, 1},
                          Case{1, false, false, 0}, Case{2, true, true, 0}, Case{2, false, true, 1},
                          Case{3, true, true, 1}, Case{7, true, false, 0}}) {
        auto* event = NewEvent<cOVUIBehaviorWinBoolStateEvent>();
        event->SetMode(c.mMode);
        // Evaluate sets the state value as a side effect, so it has to run before GetStateValue. A
        // new event for each case keeps one case's state out of the next.
        EXPECT_EQ(event->Evaluate(c.mValue, false), c.mAnswer) << c.mMode << " " << c.mValue;
        EXPECT_EQ(event->GetStateValue(), c.mState) << c.mMode << " " << c.mValue;
        event->Release();
    }
}

} // namespace
