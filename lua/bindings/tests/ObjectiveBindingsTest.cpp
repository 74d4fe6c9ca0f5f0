// "nObjective" and "nAffix" on a server-mode simulator (client mode where stated): the value
// grid of the objective instance a script runs for, objective events and their dispatch to the
// instances that handle their kind, and registration by name.

#include "lua/bindings/tests/BindingFixture.h"
#include "lua/bindings/tests/RulesTestSupport.h"

#include "lua/bindings/AffixBindings.h"
#include "lua/bindings/AttributeBindings.h"
#include "lua/bindings/ObjectiveBindings.h"

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ServerParts.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "gameplay/rules/Attributes.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "testing/paths/TestPaths.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using OV::cObjectiveInstanceData;

// Runs objective and affix scripts against a simulator with objective records. Dispatch from the
// simulator to Lua goes through mScripts, which is registered globally for as long as the fixture
// lives.
class ObjectiveBindings : public BindingTest::Fixture
{
protected:
    // The mode is chosen in the constructor, so it is settled before SetUp runs.
    ObjectiveBindings()
    {
        mClientMode = false;
        OV::SetServerObjectiveScripts(&mScripts);
    }
    // The registered pointer leads to a member of this fixture and has to be withdrawn before that
    // member is gone.
    ~ObjectiveBindings() override { OV::SetServerObjectiveScripts(nullptr); }
    // Registered definitions live in TarnGlobalData, which is shared by the whole process. It is
    // cleared before and after each test, because a definition left over would win over a later
    // one of the same name.
    void SetUp() override
    {
        BindingTest::FinalizeRecordTypesOnce();
        Fixture::SetUp();
        OV::TarnGlobalData::Clear();
        uint32_t count = 0;
        const cLuaNamespaceEntry* entries = ObjectiveEntries(&count);
        Enter(kObjectiveNamespace, entries, count);
        entries = AffixEntries(&count);
        Enter(kAffixNamespace, entries, count);
    }
    void TearDown() override
    {
        OV::TarnGlobalData::Clear();
        Fixture::TearDown();
    }
    // The thread is the one the instance's handlers run on; tests that dispatch no events leave it
    // 0.
    cObjectiveInstanceData* NewInstance(const OV::objective& definition, uint32_t thread = 0)
    {
        return cObjectiveInstanceData::Create(mSim->GetComponentStorage(), definition, thread);
    }
    // The zeroed structure and the copy of at most size - 1 characters keep the name terminated.
    // The handled events are a mask in which an event kind is a single bit: 0x10 accepts kind 16
    // and 0x40 accepts kind 64.
    static OV::objective Definition(const char* nameSpace, uint32_t handledEvents)
    {
        OV::objective definition{};
        std::strncpy(definition.mNamespace, nameSpace, sizeof definition.mNamespace - 1);
        definition.mHandledEvents = handledEvents;
        return definition;
    }

    // Connects the objective code to the Lua state of the base fixture, which is constructed
    // earlier and outlives it.
    cLuaObjectiveScripts mScripts{&mLua};
};

TEST_F(ObjectiveBindings, TheValueGridOfTheRunningInstance)
{
    const OV::objective definition = Definition("nKills", 0);
    cObjectiveInstanceData* instance = NewInstance(definition);
    ASSERT_NE(instance, nullptr);
    // Scripts name no instance when they read or write the grid; the context on top of the stack
    // decides which one is meant.
    mLua.PushContext(instance->mHandle);
    // The script runs first and may be empty, then the read expression is compared as text.
    struct Case
    {
        const char* script;
        const char* read;
        const char* expected;
    };
    // The cases build on one another, so their order matters. The grid has four groups of three
    // slots, and a slot is 32 raw bits without a type: 1.0 written as a float reads as the integer
    // 1065353216, which is 0x3F800000. An id prints with an h before its decimal value, so 0x1234
    // gives h4660.
    const Case cases[] = {
        {"nObjective.SetObjectiveIntData(255, 1, 7)", "nObjective.GetObjectiveIntData(2, 1)", "7"},
        {"", "nObjective.GetObjectiveIntData(255, 1)", "7"},
        {"nObjective.SetObjectiveFloatData(255, 1, 0.5)", "nObjective.GetObjectiveFloatData(3, 1)", "0.5"},
        {"nObjective.SetObjectiveFloatData(0, 0, 1.0)", "nObjective.GetObjectiveIntData(0, 0)", "1065353216"},
        {"nObjective.SetObjectiveGUIDData(1, 2, 0x1234)", "nObjective.GetObjectiveGUIDData(1, 2)", "h4660"},
        // Out of range: group 4, slot 3, negative ones; getters give 0 (the null id).
        {"nObjective.SetObjectiveIntData(4, 0, 1) nObjective.SetObjectiveIntData(0, 3, 1)"
         " nObjective.SetObjectiveIntData(-1, 0, 1) nObjective.SetObjectiveIntData(0, -1, 1)",
         "nObjective.GetObjectiveIntData(4, 0), nObjective.GetObjectiveIntData(0, 3)", "0,0"},
        {"", "nObjective.GetObjectiveGUIDData(0, 5)", "h0"},
        // Group 255 reads group 0 only: slot 2 differs in groups 1 and 3.
        {"nObjective.SetObjectiveIntData(3, 2, 9)", "nObjective.GetObjectiveIntData(255, 2)", "0"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run(c.script)) << mLastError;
        EXPECT_EQ(Eval(c.read), c.expected) << c.script;
    }
    // Group 255 wrote slot 1 of all four groups; slot 0 only in group 0; nothing else moved.
    const uint32_t half = 0x3F000000u; // 0.5
    // One row for each group. The 0.5 replaced the 7 written to slot 1 earlier, 0x1234 is in group
    // 1 and the 9 in group 3. Comparing the whole grid also shows that the writes outside the
    // range touched no neighbouring slot.
    const uint32_t expected[4][3] = {{0x3F800000u, half, 0}, {0, half, 0x1234}, {0, half, 0}, {0, half, 9}};
    for (int g = 0; g < 4; ++g)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(instance->mData[g][s], expected[g][s]) << g << "," << s;

    // Without an objective context: 0, and nothing changes.
    mLua.PopContext();
    ASSERT_TRUE(Run("nObjective.SetObjectiveIntData(255, 0, 99)"));
    // Slot 1 of group 0 still holds 0.5, so the two zeros come from the missing context and not
    // from the data.
    EXPECT_EQ(Eval("nObjective.GetObjectiveIntData(0, 1), nObjective.GetObjectiveFloatData(0, 1)"), "0,0");
    EXPECT_EQ(instance->mData[1][0], 0u);
}

// An event has parameter indices 0 to 7; writes outside them are dropped and reads there give 0 or
// the null id. The pool is fixed too, and a full one answers with the null id.
TEST_F(ObjectiveBindings, EventsHoldEightWordsAndThePoolEightEvents)
{
    ASSERT_TRUE(Run("e = nObjective.CreateObjectiveEvent(16)\n"
                    "nObjective.SetObjectiveEventIntData(e, 0, -3)\n"
                    "nObjective.SetObjectiveEventFloatData(e, 7, 2.5)\n"
                    "nObjective.SetObjectiveEventGUIDData(e, 3, 77)\n"
                    "nObjective.SetObjectiveEventIntData(e, 8, 1)\n"
                    "nObjective.SetObjectiveEventIntData(e, -1, 1)\n"
                    "nObjective.SetObjectiveEventIntData(e, -8, 1)\n"))
        << mLastError;
    EXPECT_EQ(Eval("nObjective.GetObjectiveEventIntData(e, 0), nObjective.GetObjectiveEventFloatData(e, 7),"
                   " nObjective.GetObjectiveEventGUIDData(e, 3), nObjective.GetObjectiveEventIntData(e, 8),"
                   " nObjective.GetObjectiveEventIntData(e, -1), nObjective.GetObjectiveEventGUIDData(e, 9)"),
              "-3,2.5,h77,0,0,h0");
    lua_State* L = mLua.GetState();
    lua_getglobal(L, "e");
    // The script's variable holds the event's handle as a light userdata, which is turned back so
    // that the record can be examined directly.
    const uint32_t handle = HandleFromLua(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const OV::cObjectiveEvent* record = OV::cObjectiveEvent::Find(mSim->GetComponentStorage(), handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mKind, 16u); // negative indices wrote nothing before the words
    EXPECT_EQ(record->mParameterCapacity, 8u);
    // The stored words are raw bits: -3 is 0xFFFFFFFD and 2.5 is 0x40200000. The zeros between
    // them show that the dropped writes did not land in another word.
    const uint32_t words[8] = {0xFFFFFFFDu, 0, 0, 77, 0, 0, 0, 0x40200000u};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record->mInline[i], words[i]) << i;

    // Seven more fill the pool; a ninth is the null id; freeing one makes room again.
    ASSERT_TRUE(Run("for i = 2, 8 do assert(nObjective.CreateObjectiveEvent(1) ~= nil) end"));
    EXPECT_EQ(Eval("nObjective.CreateObjectiveEvent(1)"), "h0");
    ASSERT_TRUE(Run("nObjective.DestroyObjectiveEvent(e)"));
    // The script variable still holds the old handle, but it finds no event any more, so the read
    // gives 0.
    EXPECT_EQ(Eval("nObjective.GetObjectiveEventIntData(e, 0)"), "0");
    EXPECT_NE(Eval("nObjective.CreateObjectiveEvent(1)"), "h0");
}

// Sending an event compares its kind with the mask of each instance and calls the matching ones
// through their namespace table.
TEST_F(ObjectiveBindings, AnEventReachesTheObjectivesThatHandleItsKind)
{
    // The handlers are found under key 2 of the table named by the definition and receive the kind
    // and the event. Each one adds to calls and counts up slot 0 of group 0 in whatever instance
    // is the context, which reveals whose context was set.
    ASSERT_TRUE(Run("calls = ''\n"
                    "local function Handler(name) return function(kind, event)\n"
                    "  calls = calls .. name .. ':' .. kind .. ':' .. nObjective.GetObjectiveEventIntData(event, 0) .. ' '\n"
                    "  nObjective.SetObjectiveIntData(0, 0, nObjective.GetObjectiveIntData(0, 0) + 1)\n"
                    "end end\n"
                    "nModifiers = { [2] = Handler('modifiers') }\n"
                    "nHeals = { [2] = Handler('heals') }\n"))
        << mLastError;
    // Kind 16 is the bit 0x10, so the first definition accepts the event and the second, with
    // 0x40, does not.
    const OV::objective modifiers = Definition("nModifiers", 0x10);
    const OV::objective heals = Definition("nHeals", 0x40);
    cLuaThread* first = mLua.CreateThread(false);
    cLuaThread* second = mLua.CreateThread(false);
    ASSERT_TRUE(first && second);
    cObjectiveInstanceData* a = NewInstance(modifiers, first->GetHandle());
    cObjectiveInstanceData* b = NewInstance(heals, second->GetHandle());
    ASSERT_TRUE(a && b);
    // The event is sent twice while it exists and once after it was destroyed. The last send must
    // do nothing and raise no error, so two calls are expected.
    ASSERT_TRUE(Run("local e = nObjective.CreateObjectiveEvent(16)\n"
                    "nObjective.SetObjectiveEventIntData(e, 0, 5)\n"
                    "nObjective.SendObjectiveEvent(e)\n"
                    "nObjective.SendObjectiveEvent(e)\n"
                    "nObjective.DestroyObjectiveEvent(e)\n"
                    "nObjective.SendObjectiveEvent(e)\n"))
        << mLastError;
    EXPECT_EQ(Eval("calls"), "modifiers:16:5 modifiers:16:5 ");
    EXPECT_EQ(a->mData[0][0], 2u); // the handler ran with its own instance as context
    EXPECT_EQ(b->mData[0][0], 0u);
}

TEST_F(ObjectiveBindings, ANameKeepsItsFirstDefinitionUnlessRedefinitionIsAllowed)
{
    // Definitions are found by the hash of the lower-case name, so 'Kill' and 'kill' mean the same
    // one.
    constexpr uint32_t kKill = 0x790C2A95u;   // "kill"
    constexpr uint32_t kHaste = 0x6319264Eu; // "haste"
    // Lets one loop check objectives and affixes: the Lua function that registers, and a lookup
    // that gives the handled events or 0 if nothing was found.
    struct Case
    {
        const char* registration;
        std::function<uint32_t()> handled;
    };
    const Case cases[] = {
        {"nObjective.RegisterObjective",
         [] { return OV::TarnGlobalData::FindObjective(kKill) ? OV::TarnGlobalData::FindObjective(kKill)->mHandledEvents : 0; }},
        {"nAffix.RegisterAffix",
         [] { return OV::TarnGlobalData::FindAffix(kHaste) ? OV::TarnGlobalData::FindAffix(kHaste)->mHandledEvents : 0; }},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::strstr(c.registration, "Affix") ? "Haste" : "Kill";
        const std::string lower = std::strstr(c.registration, "Affix") ? "haste" : "kill";
        OV::TarnGlobalData::Clear();
        // At 0 a name that is already taken keeps its definition: the mask stays 16 although the
        // second call offers 64. With the counter at 1 the same call replaces it and the mask
        // becomes 64.
        mLua.mRedefinitionCounter = 0;
        ASSERT_TRUE(Run(std::string(c.registration) + "('" + name + "', { namespace = 'nFirst', handledEvents = 16 })"));
        ASSERT_TRUE(Run(std::string(c.registration) + "('" + lower + "', { handledEvents = 64 })"));
        EXPECT_EQ(c.handled(), 16u) << c.registration;
        mLua.mRedefinitionCounter = 1;
        ASSERT_TRUE(Run(std::string(c.registration) + "('" + lower + "', { handledEvents = 64 })"));
        EXPECT_EQ(c.handled(), 64u) << c.registration;
    }
    mLua.mRedefinitionCounter = 0;
    OV::TarnGlobalData::Clear();
    ASSERT_TRUE(Run("nObjective.RegisterObjective('Kill', { namespace = 'nFirst', handledEvents = 16 })"));
    // The second call gives a different namespace, and the first one's nFirst is kept along with
    // the id.
    ASSERT_TRUE(Run("nObjective.RegisterObjective('kill', { namespace = 'nSecond' })"));
    const OV::objective* kill = OV::TarnGlobalData::FindObjective(kKill);
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->mId, kKill);
    EXPECT_STREQ(kill->mNamespace, "nFirst");
}

// A point is valid only after it was added, so the unknown 0x52 reads false. Marking an unknown
// point invalid is accepted without an error.
TEST_F(ObjectiveBindings, AffixPointsAreValidUntilMarkedInvalid)
{
    mSim->GetObjectiveManager()->AddAffixPoint(0x51);
    EXPECT_EQ(Eval("nAffix.IsAffixPointValid(0x51), nAffix.IsAffixPointValid(0x52)"), "true,false");
    ASSERT_TRUE(Run("nAffix.SetAffixPointInvalid(0x51) nAffix.SetAffixPointInvalid(0x52)"));
    EXPECT_EQ(Eval("nAffix.IsAffixPointValid(0x51)"), "false");
}

// Repeats the set-up for a client, where scripts still find the functions but have no records to
// work on.
class ClientObjectiveBindings : public ObjectiveBindings
{
protected:
    // Runs after the base constructor, so this value replaces the server mode set there, still
    // ahead of SetUp.
    ClientObjectiveBindings() { mClientMode = true; }
};

// Without records the calls raise no error and give the null id, 0 or false, so a script shared by
// both modes keeps running.
TEST_F(ClientObjectiveBindings, AClientSimulatorHasNoObjectiveRecords)
{
    EXPECT_EQ(Eval("nObjective.CreateObjectiveEvent(16)"), "h0");
    EXPECT_EQ(Eval("nObjective.GetObjectiveIntData(0, 0), nAffix.IsAffixPointValid(1)"), "0,false");
    ASSERT_TRUE(Run("nObjective.RegisterObjective('Kill', { handledEvents = 16 })"));
    EXPECT_NE(OV::TarnGlobalData::FindObjective(0x790C2A95u), nullptr); // registration works in both modes
}

} // namespace

namespace {

// Reads a script from the source tree. A file that cannot be opened gives an empty text, which
// runs without an error; the check for the registered definition then fails.
std::string SampleScript(const char* name)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Scripts/lua/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Posts an event from the C++ side with four parameter words, without going through the script
// functions.
void Post(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t data[4] = {a, b, c, d};
    OV::PostObjectiveEvent(kind, data, 4);
}

// Copies the bytes to get a float's bit pattern, the form in which event words and grid slots hold
// it.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Loads the sample script as it is, lets it register itself and feeds it events until its goals
// are met.
TEST_F(ObjectiveBindings, TheSampleObjectiveCountsDebuffsAndHealing)
{
    ASSERT_TRUE(Run(SampleScript("DebuffAndHealObjective.lua"))) << mLastError;
    const OV::objective* definition = OV::TarnGlobalData::FindObjective(0xC53C60E8u); // "debuffandheal"
    ASSERT_NE(definition, nullptr);
    // 0x50 is 0x10 and 0x40 together, so the objective hears kinds 16 and 64.
    EXPECT_EQ(definition->mHandledEvents, 0x50u);
    EXPECT_TRUE(definition->mRequiredObjective);
    cLuaThread* thread = mLua.CreateThread(false);
    cObjectiveInstanceData* instance = NewInstance(*definition, thread->GetHandle());
    ASSERT_NE(instance, nullptr);
    OV::ObjectiveManager& manager = *mSim->GetObjectiveManager();
    // Done before the first event is posted, since the counts checked below depend on the manager
    // passing events on.
    manager.SetEnabled(true);

    // The last word carries the flags. With 0 the event is not counted, so four events of kind 16
    // raise the counter to 3.
    Post(16, 1, 2, 0x24, 0); // no debuff
    for (int i = 0; i < 3; ++i)
        Post(16, 1, 2, 0x24, 0x2);
    // The debuff count is already reached here, so the healing of 60 is what holds completion
    // back; another 40 brings it to 100.
    Post(64, 0, 1, 2, Bits(60.0f));
    EXPECT_FALSE(manager.AreRequiredObjectivesComplete());
    Post(64, 0, 1, 2, Bits(40.0f));
    Post(32, 0, 0, 0, 1); // a kind it does not handle
    EXPECT_TRUE(manager.AreRequiredObjectivesComplete());
    EXPECT_EQ(instance->mData[2][0], 3u);
    // The total is kept as a float in an untyped slot, so it is compared with the bits of 100.0.
    EXPECT_EQ(instance->mData[3][1], Bits(100.0f));
}

// The affix reacts to the first event with the debuff flag and leaves the creature alone at the
// second.
TEST_F(ObjectiveBindings, TheSampleAffixEnragesADebuffedCreatureOnce)
{
    // The base set-up enters only the objective and affix namespaces, so the attribute functions
    // are added before the sample script is loaded.
    uint32_t count = 0;
    const cLuaNamespaceEntry* entries = AttributeEntries(&count);
    Enter(kAttributeNamespace, entries, count);
    ASSERT_TRUE(Run(SampleScript("EnragedAffix.lua"))) << mLastError;
    const OV::affix* definition = OV::TarnGlobalData::FindAffix(0x0306504Du); // "enraged"
    ASSERT_NE(definition, nullptr);
    cLuaThread* thread = mLua.CreateThread(false);
    ASSERT_NE(OV::cAffixInstanceData::Create(mSim->GetComponentStorage(), *definition, thread->GetHandle()), nullptr);
    cGameObject* beast = Create("beast", 0, 0, 0);
    // The creature needs attribute data of its own, because the modifiers checked below are stored
    // there.
    ASSERT_TRUE(Gameplay::CreateAttributeData(*beast));

    // Word 0 is the handle of the creature concerned. This event has no debuff flag and must add
    // no modifier.
    Post(16, beast->mHandle, 2, 0x24, 0);
    EXPECT_EQ(beast->mAttributeData->mModifierCount, 0u);
    Post(16, beast->mHandle, 2, 0x24, 0x2);
    Post(16, beast->mHandle, 2, 0x24, 0x2);
    // Two flagged events have been posted, yet there is one modifier, so the affix remembers that
    // it has already acted. The assertion also protects the reads of entry 0 that follow.
    ASSERT_EQ(beast->mAttributeData->mModifierCount, 1u);
    EXPECT_EQ(beast->mAttributeData->mModifiers[0].mAttribute, 23u);
    EXPECT_EQ(beast->mAttributeData->mModifiers[0].mKind, 1u);
    EXPECT_EQ(beast->mAttributeData->mModifiers[0].mValue, 0.1f);
}

} // namespace
