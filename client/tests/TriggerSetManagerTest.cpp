// The trigger-set manager: held and pressed triggers from key, mouse and controller events,
// the focus rule, the frame step and the set pool.
#include "client/tests/support/InputFixture.h"

#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include "compat/xinput/XInputLayer.h"

#include <set>
#include <vector>

namespace {

// Checks how the manager turns input events into pressed and held triggers. Events enter through
// calls such as OnKeyDown, are matched against the bindings of the sets, and fill a pressed list
// that lasts until the next Update and a held list that lasts while a bound input is down. The
// fixture also fakes the state of keys, buttons and cursor, which the manager reads beside the
// events, so tests change both. Update ends a frame: it clears the pressed state, lets go of
// triggers whose inputs are up, and takes the mouse movement.
constexpr uint32_t kMove = 0x10000001;
constexpr uint32_t kJump = 0x10000002;
constexpr uint32_t kKeyA = 'A';
constexpr uint32_t kKeyD = 'D';
constexpr uint32_t kLeft = 1000;

class TriggerSets : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        mSet = mTriggers->CreateTriggerSet();
        ASSERT_NE(mSet, 0u);
    }
    // Sets the key's state before sending the event, since the manager uses both: the event starts
    // a trigger, and the state decides later whether it is still held.
    void Press(uint32_t key, uint32_t modifiers = 0)
    {
        SetKey(key, true);
        mTriggers->OnKeyDown(key, modifiers);
    }
    void Release(uint32_t key)
    {
        // The state must change before the event. The manager checks whether another bound key is
        // still down, and this key would otherwise count as one.
        SetKey(key, false);
        mTriggers->OnKeyUp(key, 0);
    }

    uint32_t mSet = 0;
};

TEST_F(TriggerSets, TriggerOnTwoKeysStaysHeldUntilBothAreUp)
{
    mTriggers->AddBinding(mSet, kMove, kKeyA);
    mTriggers->AddBinding(mSet, kMove, kKeyD);
    Press(kKeyA);
    Press(kKeyD);
    EXPECT_TRUE(mTriggers->IsTriggerPressed(kMove));
    mTriggers->Update();
    EXPECT_FALSE(mTriggers->IsTriggerPressed(kMove));
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMove));

    Release(kKeyA);
    mTriggers->Update();
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMove)) << "D is still down";

    // The last key goes up without its release event reaching the manager: the next frame
    // lets the trigger go.
    SetKey(kKeyD, false);
    // Changing the state alone does nothing yet; the held list is only checked against it in
    // Update.
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMove));
    mTriggers->Update();
    EXPECT_FALSE(mTriggers->IsTriggerDown(kMove));
    EXPECT_TRUE(mTriggers->GetHeldTriggers().empty());
}

TEST_F(TriggerSets, ReleaseOfTheLastBoundKeyLetsGoAtOnce)
{
    mTriggers->AddBinding(mSet, kMove, kKeyA);
    mTriggers->AddBinding(mSet, kMove, kKeyD);
    Press(kKeyA);
    Press(kKeyD);
    Release(kKeyD);
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMove));
    Release(kKeyA);
    // The release event lets the trigger go without waiting for an Update.
    EXPECT_FALSE(mTriggers->IsTriggerDown(kMove));
}

TEST_F(TriggerSets, AutoRepeatAddsNothingPressedAndStoresModifiersWithoutItsBit)
{
    mTriggers->AddBinding(mSet, kJump, kKeyA);
    SetKey(kKeyA, true);
    // Bit 0x40 marks an auto-repeat and is removed before the modifiers are stored: 0x42 becomes
    // 0x02. The key still makes its trigger held, but not pressed.
    mTriggers->OnKeyDown(kKeyA, 0x40 | 0x02);
    EXPECT_FALSE(mTriggers->IsTriggerPressed(kJump));
    EXPECT_FALSE(mTriggers->WasKeyPressed(kKeyA));
    EXPECT_TRUE(mTriggers->IsTriggerDown(kJump));
    EXPECT_EQ(mTriggers->GetCurrentModifiers(), 0x02u);
    EXPECT_TRUE(mTriggers->ModifiersMatch(0x02));
}

TEST_F(TriggerSets, SecondPressDoesNotDuplicateAHeldTrigger)
{
    mTriggers->AddBinding(mSet, kJump, kKeyA);
    Press(kKeyA);
    Press(kKeyA);
    // Two press events without a release or an Update between them leave a single entry in both
    // lists.
    EXPECT_EQ(mTriggers->GetHeldTriggers(), std::vector<uint32_t>{kJump});
    EXPECT_EQ(mTriggers->GetPressedTriggers(), std::vector<uint32_t>{kJump});
}

TEST_F(TriggerSets, HeldListsStaySorted)
{
    // Bound and pressed out of order on purpose, so the lists are sorted only if the manager sorts
    // them.
    const uint32_t ids[] = {0x30, 0x10, 0x20};
    const uint32_t keys[] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i)
        mTriggers->AddBinding(mSet, ids[i], keys[i]);
    for (uint32_t key : keys)
        Press(key);
    EXPECT_EQ(mTriggers->GetHeldTriggers(), (std::vector<uint32_t>{0x10, 0x20, 0x30}));
    EXPECT_TRUE(mTriggers->IsTriggerDown(0x20));
    // 0x25 falls between two held ids, so a lookup that stops at the nearest entry would wrongly
    // report it.
    EXPECT_FALSE(mTriggers->IsTriggerDown(0x25));
}

TEST_F(TriggerSets, WithoutFocusQueriesAnswerFalseButHeldTriggersStay)
{
    mTriggers->AddBinding(mSet, kMove, kKeyA);
    Press(kKeyA);
    SetButton(kLeft, true);
    mTriggers->OnMouseDown(kLeft, 0);
    ASSERT_TRUE(mTriggers->WasKeyPressed(kKeyA));
    ASSERT_TRUE(mTriggers->IsKeyDown(kKeyA));
    ASSERT_TRUE(mTriggers->WasMouseButtonPressed(kLeft));
    ASSERT_TRUE(mTriggers->IsMouseButtonDown(kLeft));

    for (const bool textField : {true, false})
    {
        // Each pass breaks one condition only. First the root window loses focus while the
        // application stays in front, then the root has focus while the application is in the
        // background. Either one is enough to silence the queries.
        mWindows.mRootFocused = !textField;
        SetForeground(textField);
        EXPECT_FALSE(mTriggers->WasKeyPressed(kKeyA));
        EXPECT_FALSE(mTriggers->IsKeyDown(kKeyA));
        EXPECT_FALSE(mTriggers->KeyWentDown(kKeyA));
        EXPECT_FALSE(mTriggers->WasMouseButtonPressed(kLeft));
        EXPECT_FALSE(mTriggers->IsMouseButtonDown(kLeft));
    }
    // Update looks at the real key state regardless of focus, so a key that is still down keeps
    // its trigger. The release below is also handled without focus.
    mTriggers->Update();
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMove)) << "A is still down";
    Release(kKeyA);
    EXPECT_FALSE(mTriggers->IsTriggerDown(kMove));
}

TEST_F(TriggerSets, ModifierMaskOfAnyMatchesEveryState)
{
    for (const uint32_t modifiers : {0u, 1u, 2u, 4u, 0x17u})
    {
        mTriggers->OnKeyDown(kKeyA, modifiers);
        // 1023 is the mask that accepts any modifiers. Other masks must be equal to the state, not
        // just contained in it: 0x17 includes bit 1, yet it does not match mask 1.
        EXPECT_TRUE(mTriggers->ModifiersMatch(1023)) << modifiers;
        EXPECT_EQ(mTriggers->ModifiersMatch(1), modifiers == 1) << modifiers;
    }
}

TEST_F(TriggerSets, BindingWithModifiersMatchesOnlyThose)
{
    mTriggers->AddBinding(mSet, kJump, kKeyA, 0x02);
    mTriggers->AddBinding(mSet, kMove, kKeyD, 1023);
    // Jump wants exactly 0x02, so 0x01 does not fire it, while the binding with mask 1023 fires
    // for the same modifiers.
    Press(kKeyA, 0x01);
    Press(kKeyD, 0x01);
    EXPECT_FALSE(mTriggers->IsTriggerPressed(kJump));
    EXPECT_TRUE(mTriggers->IsTriggerPressed(kMove));
    Press(kKeyA, 0x02);
    EXPECT_TRUE(mTriggers->IsTriggerPressed(kJump));
}

TEST_F(TriggerSets, UpdateTakesTheMouseDeltaAndClearsTheFrame)
{
    mTriggers->AddBinding(mSet, kJump, kLeft);
    mWindows.mCursor[0] = 10.0f;
    mWindows.mCursor[1] = 20.0f;
    // This first Update makes (10, 20) the reference point for the next movement.
    mTriggers->Update();
    mWindows.mCursor[0] = 4.0f;
    mWindows.mCursor[1] = 25.0f;
    mTriggers->OnMouseWheel(3.0f);
    mTriggers->OnMouseWheel(-1.0f);
    SetButton(kLeft, true);
    mTriggers->OnMouseDown(kLeft, 0);
    Press(kKeyA);
    // Wheel steps add up as they arrive, 3 - 1 = 2, and can be read before the Update that clears
    // them.
    EXPECT_FLOAT_EQ(mTriggers->GetMouseWheelDelta(), 2.0f);
    EXPECT_TRUE(mTriggers->IsTriggerPressed(kJump));

    mTriggers->Update();
    float x = 0.0f;
    float y = 0.0f;
    mTriggers->GetMouseDelta(x, y);
    // The movement is the previous position minus the current one: 10 - 4 = 6 and 20 - 25 = -5.
    EXPECT_FLOAT_EQ(x, 6.0f);
    EXPECT_FLOAT_EQ(y, -5.0f);
    mTriggers->GetMousePosition(x, y);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(y, 25.0f);
    EXPECT_FLOAT_EQ(mTriggers->GetMouseWheelDelta(), 0.0f);
    EXPECT_FALSE(mTriggers->IsTriggerPressed(kJump));
    EXPECT_TRUE(mTriggers->IsTriggerDown(kJump)) << "the button is still down";
    EXPECT_FALSE(mTriggers->WasMouseButtonPressed(kLeft));
    EXPECT_FALSE(mTriggers->WasKeyPressed(kKeyA));
}

TEST_F(TriggerSets, CodesOutsideTheFlagsStillDispatchButSetNoFlag)
{
    struct Case
    {
        uint32_t mCode;
        bool mMouse;
        bool mFlag;
    };
    // Pressed flags exist for keys up to 255 and for mouse buttons from 1000 to 1007. The rows sit
    // on both sides of these limits and add the largest code, which must not be used as an index.
    const Case cases[] = {
        {255, false, true}, {256, false, false}, {0xFFFFFFFF, false, false},
        {1007, true, true}, {1008, true, false}, {999, true, false}, {0xFFFFFFFF, true, false},
    };
    for (const Case& c : cases)
    {
        mTriggers->AddBinding(mSet, kJump, c.mCode);
        if (c.mMouse)
            mTriggers->OnMouseDown(c.mCode, 0);
        else
            mTriggers->OnKeyDown(c.mCode, 0);
        EXPECT_TRUE(mTriggers->IsTriggerPressed(kJump)) << c.mCode;
        EXPECT_EQ(c.mMouse ? mTriggers->WasMouseButtonPressed(c.mCode) : mTriggers->WasKeyPressed(c.mCode), c.mFlag)
            << c.mCode;
        // Clears what this case leaves behind: the held trigger, then the pressed state, then the
        // set with its binding. Otherwise the next code could appear to work because of an earlier
        // one.
        mTriggers->ReleaseHeld(false);
        mTriggers->Update();
        uint32_t set = mSet;
        mTriggers->DestroyTriggerSet(set);
        mSet = mTriggers->CreateTriggerSet();
    }
}

TEST_F(TriggerSets, ControllerCodesAreNotTakenAsKeys)
{
    mTriggers->AddBinding(mSet, kJump, 2015);
    // The binding exists, but 2015 is a controller code. Arriving as a key event it is refused and
    // starts nothing.
    EXPECT_FALSE(mTriggers->OnKeyDown(2015, 0));
    EXPECT_FALSE(mTriggers->IsTriggerDown(kJump));
}

TEST_F(TriggerSets, ReleaseHeldForgetsUnlessKept)
{
    mTriggers->AddBinding(mSet, kJump, kKeyA);
    Press(kKeyA);
    // True keeps the held triggers and false drops them, even though the key is still down in both
    // calls.
    mTriggers->ReleaseHeld(true);
    EXPECT_TRUE(mTriggers->IsTriggerDown(kJump));
    mTriggers->ReleaseHeld(false);
    EXPECT_FALSE(mTriggers->IsTriggerDown(kJump));
}

TEST_F(TriggerSets, DestroyedSetLeavesTheHandleNullAndStale)
{
    mTriggers->AddBinding(mSet, kJump, kKeyA);
    const uint32_t old = mSet;
    // The handle is passed by reference and set to 0, so the old value has to be copied
    // beforehand.
    mTriggers->DestroyTriggerSet(mSet);
    EXPECT_EQ(mSet, 0u);
    EXPECT_EQ(mTriggers->FindTriggerSet(old), nullptr);
    const uint32_t again = mTriggers->CreateTriggerSet();
    // The new set may take the freed place, but its handle must differ, or old handles would reach
    // it.
    EXPECT_NE(again, old);
    EXPECT_EQ(mTriggers->FindTriggerSet(old), nullptr);
    Press(kKeyA);
    EXPECT_FALSE(mTriggers->IsTriggerDown(kJump));
    uint32_t stale = old;
    // Destroying through an old handle still clears the caller's variable but must leave the newer
    // set alone.
    mTriggers->DestroyTriggerSet(stale);
    EXPECT_EQ(stale, 0u);
    EXPECT_NE(mTriggers->FindTriggerSet(again), nullptr);
}

TEST_F(TriggerSets, PoolHoldsAHundredAndTwentyEightSets)
{
    // Starts at 1 because SetUp has already taken one set; 127 more fill the pool of 128.
    for (uint32_t i = 1; i < cTriggerSetManager::kPoolCapacity; ++i)
        EXPECT_NE(mTriggers->CreateTriggerSet(), 0u);
    EXPECT_EQ(mTriggers->CreateTriggerSet(), 0u);
}

TEST_F(TriggerSets, DestroyingTheManagerDestroysItsSets)
{
    // The sets' bindings live on the heap: the leak checker fails the run if the manager leaves
    // them behind.
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t set = mTriggers->CreateTriggerSet();
        for (uint32_t key = 'A'; key <= 'Z'; ++key)
            mTriggers->AddBinding(set, key, key);
    }
    cTriggerSetManager::SetCurrent(mTriggers.get());
    EXPECT_EQ(gCurrentTriggerSets, mTriggers.get());
    // Destroying the manager that is current must also clear the global pointer, or later readers
    // would follow a dangling one.
    mTriggers.reset();
    EXPECT_EQ(cTriggerSetManager::GetCurrent(), nullptr);
    EXPECT_EQ(gCurrentTriggerSets, nullptr);
}

TEST_F(TriggerSets, FrontEndFaceFeedsTheEntryPoints)
{
    ITriggerSets& face = *mTriggers;
    uint32_t set = face.CreateSet();
    // The argument order differs from AddBinding: here the key comes before the trigger.
    face.BindKey(set, kKeyA, kJump);
    face.BindKey(set, kLeft, kMove);
    SetKey(kKeyA, true);
    EXPECT_TRUE(face.OnInput({cInputEvent::kKeyDown, kKeyA, 0, 0, 0, 0}));
    EXPECT_TRUE(face.KeyWentDown(kKeyA));
    EXPECT_TRUE(face.TriggerFired(kJump));
    SetButton(kLeft, true);
    EXPECT_TRUE(face.OnInput({cInputEvent::kMouseDown, kLeft, 5, 5, 0, 0}));
    EXPECT_TRUE(face.TriggerHeld(kMove));
    EXPECT_TRUE(face.IsButtonDown(kLeft));
    face.OnInput({cInputEvent::kMouseWheel, 0, 0, 0, 120, 0});
    // The wheel amount is passed on as it is, without scaling.
    EXPECT_FLOAT_EQ(mTriggers->GetMouseWheelDelta(), 120.0f);
    SetButton(kLeft, false);
    EXPECT_TRUE(face.OnInput({cInputEvent::kMouseUp, kLeft, 5, 5, 0, 0}));
    EXPECT_FALSE(face.TriggerHeld(kMove));
    // A mouse move is reported as not handled; the movement is taken from the cursor position in
    // Update.
    EXPECT_FALSE(face.OnInput({cInputEvent::kMouseMove, 0, 9, 9, 0, 0}));
    face.ReleaseSet(set);
    EXPECT_EQ(set, 0u);
}

// Records which controller each event came from.
class RecordingManager final : public cTriggerSetManager
{
public:
    struct Seen
    {
        uint32_t mCode;
        uint32_t mIndex;
        bool mPressed;
    };
    std::vector<Seen> mSeen;

protected:
    // Notes controller events and then lets the base class match them, so behaviour is unchanged.
    // The test makes a single set, so an event is noted once.
    uint32_t MatchEvent(Zo::Input::BindingTable& set, const Zo::Input::InputEvent& event) override
    {
        if (event.mDeviceKind == Zo::Input::kDeviceKindController)
            mSeen.push_back({event.mInputId, event.mDeviceIndex, event.mKey.mPressed != 0});
        return cTriggerSetManager::MatchEvent(set, event);
    }
};

// Gives the fake controller layer the same clock that the test moves by hand, so that both agree
// on the time.
uint32_t ClockTick()
{
    return Zo::Time::GetTickCount();
}

TEST_F(TriggerSets, ControllerButtonReachesTheSetsWithItsControllerIndex)
{
    XInputLayer::Reset();
    XInputLayer::SetTickSource(&ClockTick);
    Zo::Input::UnloadXInput();
    ASSERT_TRUE(Zo::Input::LoadXInput());
    Zo::Time::cManualClock clock{10'000'000'000ull};
    Zo::Time::cScopedClock scopedClock{clock};
    Zo::Input::InputSystem system;
    system.Init();
    // The device manager is global and system is a local object, so the previous pointer is kept
    // and put back before system goes away.
    void* previous = GetInputDeviceManager();
    SetInputDeviceManager(&system);

    RecordingManager manager;
    const uint32_t set = manager.CreateTriggerSet();
    manager.AddBinding(set, kJump, 2015); // the A button
    XInputLayer::SetConnected(2, true);
    // One frame in the required order: time moves on, the input system polls the controllers, then
    // the manager handles what was found.
    auto frame = [&] {
        clock.AdvanceMilliseconds(300);
        system.Update();
        manager.Update();
    };
    // A frame with controller 2 connected and no button down, so that the press scripted next is a
    // change.
    frame();
    XInputLayer::Script(2, Zo::Time::GetTickCount(), XINPUT_GAMEPAD{XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0});
    frame();
    EXPECT_TRUE(manager.IsTriggerPressed(kJump));
    // Nothing changes in this frame, so the trigger has to stay held from the button's state
    // alone.
    frame();
    EXPECT_TRUE(manager.IsTriggerDown(kJump)) << "the button is still down";
    XInputLayer::Script(2, Zo::Time::GetTickCount(), XINPUT_GAMEPAD{0, 0, 0, 0, 0, 0, 0});
    frame();
    EXPECT_FALSE(manager.IsTriggerDown(kJump));

    // Exactly one press and one release. The idle frame and the frames without a change add no
    // events.
    ASSERT_EQ(manager.mSeen.size(), 2u);
    EXPECT_EQ(manager.mSeen[0].mCode, 2015u);
    EXPECT_EQ(manager.mSeen[0].mIndex, 2u);
    EXPECT_TRUE(manager.mSeen[0].mPressed);
    EXPECT_EQ(manager.mSeen[1].mIndex, 2u);
    EXPECT_FALSE(manager.mSeen[1].mPressed);

    SetInputDeviceManager(previous);
    Zo::Input::UnloadXInput();
    XInputLayer::Reset();
}

} // namespace

namespace {

TEST_F(TriggerSets, AnAxisTriggerGivesTheMouseDeltaOnlyWhileItIsHeld)
{
    constexpr uint32_t kMotion = 0x10000003;
    mTriggers->AddBinding(mSet, kMotion, kLeft);
    mWindows.mCursor[0] = 10.0f;
    mWindows.mCursor[1] = 20.0f;
    mTriggers->Update();
    mWindows.mCursor[0] = 13.0f;
    mWindows.mCursor[1] = 12.0f;
    mTriggers->Update();
    float first = 99.0f;
    float second = 99.0f;
    // While the trigger is not held the call returns false and leaves the outputs alone, as the 99
    // shows.
    EXPECT_FALSE(mTriggers->GetTriggerAxes(kMotion, first, second));
    EXPECT_FLOAT_EQ(first, 99.0f);
    SetButton(kLeft, true);
    mTriggers->OnMouseDown(kLeft, 0);
    // No Update follows the press: the movement taken by the last one is still there, 10 - 13 = -3
    // and 20 - 12 = 8.
    ASSERT_TRUE(mTriggers->GetTriggerAxes(kMotion, first, second));
    // Previous minus current.
    EXPECT_FLOAT_EQ(first, -3.0f);
    EXPECT_FLOAT_EQ(second, 8.0f);
}

} // namespace

// A reader that acts once a frame tells the frames apart by their numbers: every update begins
// a new one, and a manager made later (or beside) never repeats one of another.
TEST_F(TriggerSets, EveryUpdateBeginsAnInputFrameNoManagerShares)
{
    std::set<uint64_t> seen{mTriggers->GetFrameNumber()};
    for (int frame = 0; frame < 3; ++frame)
    {
        mTriggers->Update();
        seen.insert(mTriggers->GetFrameNumber());
    }
    // Made while the first manager is still in use, so the two would clash if each counted from
    // the same start.
    cTriggerSetManager other;
    seen.insert(other.GetFrameNumber());
    other.Update();
    seen.insert(other.GetFrameNumber());
    mTriggers->Update();
    seen.insert(mTriggers->GetFrameNumber());
    // The starting number, three updates, two numbers from the other manager and one last update
    // make 7. Any repeat would make the set smaller.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.count(0u), 0u) << "0 is no frame";
}
