// Doors, switches and pressure switches: initial states, opening and closing with their start
// times, the looks shown, clickability and interaction ids, blocking, linked objects, and the
// door interaction handlers.

#include "simulator/components/Interactable.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/tests/RecordingMessageSender.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// Allocate gives an offset in the global arena and Resolve turns it into an address. The
// value-initialised T written there puts each field into its default state, so a test sets only
// what it needs. The fixture keeps no offset, so these records stay in the arena after the test.
template <class T>
T* ArenaNew()
{
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    auto* at = static_cast<T*>(arena.Resolve(arena.Allocate(sizeof(T))));
    *at = T{};
    return at;
}

// The nouns are filled on the stack and copied afterwards by Noun(), so a slot set here has to
// lead to the same record after its owner has been copied.
template <class T>
void Point(OV::tArenaPointer<T>& slot, T* target)
{
    slot.Set(target);
}

// A test builds a noun with one of the *Noun helpers, turns it into a live object with Make, and
// then calls the interactable functions on that object. Messages they send end up in mSender.
class InteractableTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        mSim->BeginPlay(nullptr, 0, 0);
        SetGameMessageSender(&mSender);
    }
    void TearDown() override
    {
        // The sender is a member of the fixture, so the global pointer to it is cleared before the
        // fixture dies. The assets are freed last, because objects still alive during the
        // simulator's teardown point at their nouns.
        SetGameMessageSender(nullptr);
        SimFixture::TearDown();
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    OV::cAsset* Noun(const char* name, OV::Noun&& noun)
    {
        // Each asset keeps the address of its noun in the deque. A deque's push_back leaves
        // references to the older elements valid, while a growing vector would move them. The
        // parameter has a name, so this is a copy despite the rvalue reference.
        mNouns.push_back(noun);
        mAssets.push_back(SimTest::NewTestAsset(name, &mNouns.back()));
        return mAssets.back();
    }
    OV::cAsset* DoorNoun(int32_t initialState, bool opening, bool clickToOpen = true)
    {
        auto* door = ArenaNew<OV::cDoorDef>();
        Point(door->mGraphicsState_open, mOpen);
        Point(door->mGraphicsState_closed, mClosed);
        // Without this look the slot stays null, which is how the fallback from opening to open
        // gets tested.
        if (opening)
            Point(door->mGraphicsState_opening, mOpening);
        door->mInitialState = initialState;
        door->mClickToOpen = clickToOpen;
        door->mClickToClose = true;
        OV::Noun noun{};
        Point(noun.mDoorDef, door);
        return Noun("Door.Noun", std::move(noun));
    }
    OV::cAsset* SwitchNoun()
    {
        auto* def = ArenaNew<OV::cSwitchDef>();
        Point(def->mGraphicsState_unpressed, mOpen);
        Point(def->mGraphicsState_pressed, mClosed);
        OV::Noun noun{};
        Point(noun.mSwitchDef, def);
        return Noun("Switch.Noun", std::move(noun));
    }
    OV::cAsset* PressureNoun()
    {
        auto* def = ArenaNew<OV::cPressureSwitchDef>();
        def->mVolume.mShape = OV::kVolumeShape_Sphere;
        def->mVolume.mSphereRadius = 1.0f;
        OV::Noun noun{};
        Point(noun.mPressureSwitchDef, def);
        return Noun("Plate.Noun", std::move(noun));
    }
    cGameObject* Make(OV::cAsset* noun, uint32_t markerId = 0)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        request.mMarkerId = markerId;
        cGameObject* object = mOwner->CreateObject(request);
        // The state is set up from the noun in this separate step, after the object exists. With
        // the default marker id of 0 the object has no marker, and so no linked object.
        InitInteractable(*object);
        return object;
    }

    // The three looks are separate records with default contents. Tests compare only their
    // addresses, which is enough to tell which look was chosen.
    OV::cNewGfxState* mOpen = ArenaNew<OV::cNewGfxState>();
    OV::cNewGfxState* mOpening = ArenaNew<OV::cNewGfxState>();
    OV::cNewGfxState* mClosed = ArenaNew<OV::cNewGfxState>();
    std::deque<OV::Noun> mNouns;
    std::vector<OV::cAsset*> mAssets;
    cRecordingMessageSender mSender;
};

TEST_F(InteractableTest, ADoorCreatedClosedBlocksUntilOpeningStarts)
{
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Closed, true));
    EXPECT_EQ(door->mInteractableState, 2u);
    EXPECT_TRUE(IsBlockingInteractable(*door));
    // The starting value is neither of the expected results, so the check fails if the call leaves
    // it unwritten.
    uint32_t obstruction = 7;
    GetInteractableObstruction(*door, obstruction);
    EXPECT_EQ(obstruction, 2u);
    StartOpeningDoor(*door);
    EXPECT_EQ(door->mInteractableState, 1u);
    EXPECT_FALSE(IsBlockingInteractable(*door));
    // Collision goes when opening starts, in state 1, and not when the door has finished opening.
    EXPECT_FALSE(door->mbHasCollision);
    GetInteractableObstruction(*door, obstruction);
    EXPECT_EQ(obstruction, 0u);
}

// The two calls treat a repeat differently. Opening a door that is already opening leaves the
// first start time alone, so its animation is not restarted. Closing a closing door stamps the
// current time again.
TEST_F(InteractableTest, OpeningKeepsItsStartTimeAndClosingRestartsIt)
{
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Closed, true));
    Tick(100);
    StartOpeningDoor(*door);
    const uint64_t started = door->mNewGraphicsStateStartTimeMs;
    EXPECT_EQ(started, mSim->GetTimeMs64());
    Tick(100);
    StartOpeningDoor(*door);
    EXPECT_EQ(door->mNewGraphicsStateStartTimeMs, started);
    StartClosingDoor(*door);
    const uint64_t closing = door->mNewGraphicsStateStartTimeMs;
    EXPECT_GT(closing, started);
    Tick(100);
    StartClosingDoor(*door); // already closing: restarts
    EXPECT_EQ(door->mInteractableState, 3u);
    EXPECT_GT(door->mNewGraphicsStateStartTimeMs, closing);
    EXPECT_TRUE(door->mbHasCollision);
}

TEST_F(InteractableTest, LooksByStateWithFallbacks)
{
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Open, false));
    const struct
    {
        uint32_t state;
        // State 1 falls back to the open look because this door has no opening look, and state 3
        // shows the closed look. State 4 is past the known states and gives null.
        const OV::cNewGfxState* look;
    } cases[] = {{0, mOpen}, {1, mOpen}, {2, mClosed}, {3, mClosed}, {4, nullptr}};
    for (const auto& c : cases) {
        door->mInteractableState = c.state;
        EXPECT_EQ(GetInteractableGfxState(*door), c.look) << c.state;
    }
    cGameObject* withOpening = Make(DoorNoun(OV::kDoorState_Open, true));
    withOpening->mInteractableState = 1;
    EXPECT_EQ(GetInteractableGfxState(*withOpening), mOpening);
    cGameObject* button = Make(SwitchNoun());
    button->mInteractableState = 1; // no pressing look: the pressed one
    EXPECT_EQ(GetInteractableGfxState(*button), mClosed);
    EXPECT_EQ(GetInteractableGfxState(*mOwner->Create()), nullptr);
}

// The clock has moved on before the press, so a start time of 0 shows that the press did not write
// one. Only the state changes.
TEST_F(InteractableTest, ASwitchWithoutALinkedObjectGoesTo1WithoutANewTime)
{
    cGameObject* button = Make(SwitchNoun());
    Tick(100);
    PressSwitch(*button);
    EXPECT_EQ(button->mInteractableState, 1u);
    EXPECT_EQ(button->mNewGraphicsStateStartTimeMs, 0u);
}

TEST_F(InteractableTest, ASwitchOpensTheDoorItsMarkerTargets)
{
    OV::cTarnMarker switchMarker{};
    switchMarker.mMarkerId = 10;
    switchMarker.mTargetMarkerId = 20;
    // The link goes through ids: the button's marker id 10 finds this marker, its target is 20,
    // and the object made with marker id 20 is the door. The door needs no entry of its own in the
    // map.
    mNeighbours.mGameWorld.mMarkers[10] = &switchMarker;
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Closed, true), 20);
    cGameObject* button = Make(SwitchNoun(), 10);
    Tick(100);
    EXPECT_EQ(FindLinkedObject(*button), door);
    // One press moves the linked door from closed (2) to opening (1) and, unlike a press without a
    // link, also stamps the button's own start time.
    PressSwitch(*button);
    EXPECT_EQ(door->mInteractableState, 1u);
    EXPECT_EQ(button->mNewGraphicsStateStartTimeMs, mSim->GetTimeMs64());
}

TEST_F(InteractableTest, InteractionIdsOnlyForClickableObjects)
{
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Closed, true));
    EXPECT_EQ(GetDoorInteractionId(*door), 0x8FA238E7u);
    // The last argument turns mClickToOpen off, so a closed door that is otherwise the same offers
    // no interaction.
    cGameObject* locked = Make(DoorNoun(OV::kDoorState_Closed, true, false));
    EXPECT_EQ(GetDoorInteractionId(*locked), 0u);
    cGameObject* button = Make(SwitchNoun());
    EXPECT_EQ(GetDoorInteractionId(*button), 0x65A6D687u);
    // A switch can be clicked only in state 0. Once it is pressed or on its way there, the id is
    // 0.
    for (uint32_t state : {1u, 2u}) {
        button->mInteractableState = state;
        EXPECT_EQ(GetDoorInteractionId(*button), 0u) << state;
    }
    cGameObject* plate = Make(PressureNoun());
    EXPECT_EQ(GetDoorInteractionId(*plate), 0u);
}

TEST_F(InteractableTest, AClientPressureSwitchHasNoVolume)
{
    cGameObject* plate = Make(PressureNoun());
    EXPECT_EQ(plate->mInteractableState, 0u);
    EXPECT_EQ(plate->mTriggerVolume, nullptr);
    // The noun does describe a sphere of radius 1, so the empty shape list shows that the
    // definition is not turned into physics here.
    EXPECT_TRUE(mNeighbours.mPhysics.mShapes.empty());
}

TEST_F(InteractableTest, SetStateOnlyForInteractables)
{
    cGameObject* plain = mOwner->Create();
    SetInteractableState(*plain, 2);
    EXPECT_EQ(plain->mInteractableState, 0u);
    cGameObject* button = Make(SwitchNoun());
    SetInteractableState(*button, 2);
    EXPECT_EQ(button->mInteractableState, 2u);
    // A plain object counts as blocking, so a true result does not prove that the object is a door
    // or a switch.
    EXPECT_TRUE(IsBlockingInteractable(*plain));
}

// Find turns a name hash into an entry of the registry, and InteractionHandler turns that entry
// into the function. The first and third arguments may be null for the objects used here.
TEST_F(InteractableTest, DoorHandlersOnDoorsAndOtherObjects)
{
    const OV::InteractionHandlerFn open =
        OV::InteractionHandler(OV::InteractionHandlers().Find(0x7e8a5691u)); // "OpenDoor"
    const OV::InteractionHandlerFn close =
        OV::InteractionHandler(OV::InteractionHandlers().Find(Zo::StdC::FNV1HashString8NoCase("CloseDoor")));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    cGameObject* door = Make(DoorNoun(OV::kDoorState_Closed, true));
    EXPECT_TRUE(open(nullptr, door, nullptr));
    EXPECT_EQ(door->mInteractableState, 1u);
    EXPECT_TRUE(close(nullptr, door, nullptr));
    EXPECT_EQ(door->mInteractableState, 3u);
    // For a real door the handlers change only the interactable state and send no graphics
    // message.
    EXPECT_TRUE(mSender.mLog.empty());

    Tick(100);
    cGameObject* gate = mOwner->Create();
    EXPECT_TRUE(open(nullptr, gate, nullptr));
    EXPECT_FALSE(gate->mbHasCollision);
    EXPECT_EQ(gate->mGraphicsState, 0x2a8f8fd0u); // "door opened"
    // False does not mean that nothing happened: closing a plain object restores its collision and
    // sends a graphics message, as the next checks show.
    EXPECT_FALSE(close(nullptr, gate, nullptr));
    EXPECT_TRUE(gate->mbHasCollision);
    const std::string now = std::to_string(mSim->GetTimeMs64());
    // No tick lies between the two calls, so both messages carry the same time. Comparing the
    // whole log also rules out extra messages.
    EXPECT_EQ(mSender.mLog, (std::vector<std::string>{"gfx " + SimTest::Hex(gate->mHandle) + " 0x2a8f8fd0 " + now,
                                                      "gfx " + SimTest::Hex(gate->mHandle) + " 0xd46f43f7 " + now}));
}

TEST_F(InteractableTest, AHordeTriggerWithAnEnterEventNeverRaisesIt)
{
    OV::TriggerVolumeDef def{};
    def.mShape = OV::kTriggerShape_Sphere;
    def.mSphereRadius = 1.0f;
    def.mEnterHandler = OV::TriggerHandlers().Find(0x2f2de972u); // "HordeTrigger_OnEnterPlayer"
    // A handler value of 0 means none, which the second half of the test relies on. A failed
    // lookup would turn the first half into that case.
    ASSERT_NE(def.mEnterHandler, 0u);
    auto* events = ArenaNew<OV::TriggerVolumeEvents>();
    events->mOnEnterEventKey.mInstance = 0x1234u;
    Point(def.mEvents, events);
    static int raised = 0;
    // The listener is a lambda without captures so that it can be passed as a plain function,
    // hence the static counter. It is reset because a static keeps its value when the test is
    // repeated in one process.
    raised = 0;
    const uint32_t id = 0x1234u;
    mSim->AddEventListener(this, &id, 1, [](void*, uint32_t, uint32_t, uint32_t) { ++raised; });
    cTriggerVolume* volume = CreateTriggerVolume({50.0f, 0.0f, 0.0f}, {0, 0, 0, 1}, def, nullptr, 0);
    // The enter function is called directly, so the result does not depend on where the object
    // stands.
    TriggerVolume_OnEnter(volume->mHandle, mOwner->Create());
    EXPECT_EQ(raised, 0);
    // Without the handler the event is raised.
    def.mEnterHandler = 0;
    cTriggerVolume* plain = CreateTriggerVolume({50.0f, 0.0f, 0.0f}, {0, 0, 0, 1}, def, nullptr, 0);
    TriggerVolume_OnEnter(plain->mHandle, mOwner->Create());
    EXPECT_EQ(raised, 1);
}

} // namespace
