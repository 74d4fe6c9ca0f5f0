// Event listeners: entries in order, the marker's definition over the noun's, native and
// script callbacks, and listeners destroyed before or during a raise.

#include "simulator/components/EventListener.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <deque>
#include <string>
#include <vector>

namespace {

// Raises events on a simulator and checks which handlers ran, in what order and with which
// objects. Named native handlers append a line to gCalls, while script callbacks show up in the
// script double's log. Each test builds definitions in the record arena, hangs them on a marker, a
// noun or both, places objects from them, and then calls DispatchEvent. The handlers are plain
// functions without a context argument, so they share these globals with the fixture, which resets
// them for each test.
std::vector<std::string> gCalls;
// The object that the next Destroyer call removes, or null for none.
cGameObject* gToDestroy = nullptr;
SimTest::cTestObjectManager* gObjects = nullptr;

// Source and target may be null, which is logged as 0; the listener is read unchecked because a
// handler runs on behalf of an existing one.
bool First(cGameObject* source, cGameObject* listener, cGameObject* target)
{
    gCalls.push_back("first " + std::to_string(source ? source->mHandle : 0) + " " + std::to_string(listener->mHandle) +
                     " " + std::to_string(target ? target->mHandle : 0));
    return true;
}
bool Second(cGameObject*, cGameObject* listener, cGameObject*)
{
    gCalls.push_back("second " + std::to_string(listener->mHandle));
    return true;
}
// Destroys another listening object in the middle of a raise.
bool Destroyer(cGameObject*, cGameObject* listener, cGameObject*)
{
    gCalls.push_back("destroyer " + std::to_string(listener->mHandle));
    if (gToDestroy) {
        // The handle is copied and the global cleared before the destruction, so no dangling
        // pointer remains and a further call destroys nothing.
        const uint32_t handle = gToDestroy->mHandle;
        gToDestroy = nullptr;
        gObjects->DestroyObject(handle);
    }
    return true;
}

// Registered during static initialisation, so the names can be looked up before the first test
// runs. Definition finds them by hash, and its strings must match these.
const OV::cInteractionHandlerRegistrar kFirst("EventListenerTest_First", First);
const OV::cInteractionHandlerRegistrar kSecond("EventListenerTest_Second", Second);
const OV::cInteractionHandlerRegistrar kDestroyer("EventListenerTest_Destroyer", Destroyer);

constexpr uint32_t kEvent = 0xABCD0001u;
// Used for an entry that must stay silent when kEvent is raised.
constexpr uint32_t kOther = 0xABCD0002u;

struct cEntry
{
    uint32_t event;
    const char* handler; // registered name or null
    const char* lua;     // or null
};

class EventListenerTest : public SimFixture
{
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        gCalls.clear();
        gToDestroy = nullptr;
        // Valid only after the base SetUp, which creates the object manager.
        gObjects = mOwner;
    }
    void TearDown() override
    {
        // The simulator goes first, since its objects still refer to the nouns in these assets.
        SimFixture::TearDown();
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    // Lays out a definition and its entry array as arena records, linked by offset as loaded asset
    // data would be. The entries keep the order of the list, which the order test relies on.
    OV::EventListenerDef* Definition(std::initializer_list<cEntry> entries)
    {
        OV::cRecordArena& arena = OV::cRecordArena::Global();
        auto* def = static_cast<OV::EventListenerDef*>(arena.Resolve(arena.Allocate(sizeof(OV::EventListenerDef))));
        *def = OV::EventListenerDef{};
        const uint32_t at = arena.Allocate(sizeof(OV::EventListenerData) * entries.size());
        auto* data = static_cast<OV::EventListenerData*>(arena.Resolve(at));
        uint32_t i = 0;
        for (const cEntry& e : entries) {
            data[i] = OV::EventListenerData{};
            data[i].mEventKey.mInstance = e.event;
            // The entry stores the registered handler found by the case-insensitive hash of its
            // name, or 0 when it has only a script callback.
            data[i].mCallbackHandler =
                e.handler ? OV::InteractionHandlers().Find(Zo::StdC::FNV1HashString8NoCase(e.handler)) : 0;
            if (e.lua)
                data[i].mLuaCallback.SetOffset(arena.NewText(e.lua));
            ++i;
        }
        def->mListener.SetOffset(at);
        def->mListenerCount = i;
        return def;
    }
    OV::cAsset* NounWith(OV::EventListenerDef* def)
    {
        OV::Noun& noun = mNouns.emplace_back();
        noun.mComponentData.mEventListenerDef.Set(def);
        mAssets.push_back(SimTest::NewTestAsset("Listener.Noun", &noun));
        return mAssets.back();
    }
    // An object placed from a marker (with the marker's definition, or none) of the noun.
    cGameObject* Place(uint32_t markerId, OV::EventListenerDef* markerDef, OV::cAsset* noun)
    {
        // The marker takes its own definition, which may be null, and optionally a noun. It is
        // entered in the game world under its id and also passed as creation data.
        OV::cTarnMarker& marker = mMarkers.emplace_back();
        marker.mMarkerId = markerId;
        if (noun)
            marker.mNounDef.SetOffset(SimTest::SlotOf(noun));
        marker.mComponentData.mEventListenerDef.Set(markerDef);
        mNeighbours.mGameWorld.mMarkers[markerId] = &marker;
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        request.mMarkerId = markerId;
        request.mCreateData = &marker;
        return mOwner->CreateObject(request);
    }
    std::string H(const cGameObject* o) const { return std::to_string(o->mHandle); }

    // Deques, because assets and the game world keep pointers to these elements, and emplace_back
    // on a deque leaves existing elements where they are; a vector could move them.
    std::deque<OV::Noun> mNouns;
    std::deque<OV::cTarnMarker> mMarkers;
    std::vector<OV::cAsset*> mAssets;
};

TEST_F(EventListenerTest, TwoEntriesForOneEventBothRunInEntryOrder)
{
    // Second stands before First in the list, so a call order taken from the registrations would
    // fail; the entry between them is for another event and must be skipped.
    cGameObject* listener = Place(1, Definition({{kEvent, "EventListenerTest_Second", nullptr},
                                                 {kOther, "EventListenerTest_First", nullptr},
                                                 {kEvent, "EventListenerTest_First", nullptr}}),
                                  nullptr);
    ASSERT_NE(listener->mEventListener, nullptr);
    cGameObject* source = mOwner->Create();
    cGameObject* target = mOwner->Create();
    mSim->DispatchEvent(kEvent, source->mHandle, target->mHandle);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"second " + H(listener),
                                                "first " + H(source) + " " + H(listener) + " " + H(target)}));
}

TEST_F(EventListenerTest, AMarkersDefinitionOverridesItsNounsAndANounAloneListens)
{
    OV::cAsset* noun = NounWith(Definition({{kEvent, "EventListenerTest_First", nullptr}}));
    cGameObject* overridden = Place(1, Definition({{kEvent, "EventListenerTest_Second", nullptr}}), noun);
    cGameObject* plain = Place(2, nullptr, noun);
    mSim->DispatchEvent(kEvent, 0, 0);
    // The marker's definition replaces the noun's rather than adding to it, so the first object
    // logs only "second". The raise used handle 0 for source and target, which reach the handler
    // as null.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"second " + H(overridden), "first 0 " + H(plain) + " 0"}));
    // Neither definition: no listener.
    EXPECT_EQ(Place(3, nullptr, nullptr)->mEventListener, nullptr);
}

TEST_F(EventListenerTest, ScriptOnlyEntriesCallTheirFunctionWithThreeHandles)
{
    // Only this name exists in the script double, as function 9; "Level.Missing" is unknown, so
    // its entry must produce no call.
    mNeighbours.mScript.mFunctions["Level.Opened"] = 9;
    cGameObject* listener = Place(1, Definition({{kEvent, nullptr, "Level.Opened"}, {kEvent, nullptr, "Level.Missing"}}),
                                  nullptr);
    cGameObject* source = mOwner->Create();
    // Drops whatever placement logged, leaving only the raise to compare.
    mNeighbours.mScript.mLog.clear();
    mSim->DispatchEvent(kEvent, source->mHandle, 0);
    EXPECT_TRUE(gCalls.empty());
    // The arguments are source, listener and target in that order, with a missing target passed as
    // handle 0; the function is released after the call.
    EXPECT_EQ(mNeighbours.mScript.mLog,
              (std::vector<std::string>{"call 0 9 " + SimTest::Hex(source->mHandle) + " " +
                                            SimTest::Hex(listener->mHandle) + " 0x00000000",
                                        "release 0 9"}));
}

TEST_F(EventListenerTest, ADestroyedListenerIsNeverCalledAgain)
{
    // Both objects share one definition, so destroying the first must remove only its own
    // listening and leave the second's intact.
    OV::EventListenerDef* def = Definition({{kEvent, "EventListenerTest_Second", nullptr}});
    cGameObject* a = Place(1, def, nullptr);
    cGameObject* b = Place(2, def, nullptr);
    const std::string bName = "second " + H(b);
    mOwner->DestroyObject(a->mHandle);
    mSim->DispatchEvent(kEvent, 0, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{bName}));
}

TEST_F(EventListenerTest, AListenerDestroyedByAHandlerMidRaiseIsSkipped)
{
    // Placement order matters: the destroyer is called first, while the victim is still waiting
    // its turn in the same raise. The survivor behind it shows that the raise carries on past the
    // removed listener instead of stopping or skipping one too many.
    cGameObject* destroyer = Place(1, Definition({{kEvent, "EventListenerTest_Destroyer", nullptr}}), nullptr);
    cGameObject* victim = Place(2, Definition({{kEvent, "EventListenerTest_Second", nullptr}}), nullptr);
    cGameObject* survivor = Place(3, Definition({{kEvent, "EventListenerTest_Second", nullptr}}), nullptr);
    gToDestroy = victim;
    mSim->DispatchEvent(kEvent, 0, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"destroyer " + H(destroyer), "second " + H(survivor)}));
}

} // namespace
