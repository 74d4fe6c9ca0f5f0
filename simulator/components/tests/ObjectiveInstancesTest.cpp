// Objective and affix instances, objective events and the objective manager, on a
// server-mode storage with a script double whose tables are maps of integer keys.

#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ObjectiveManager.h"

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentRegistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV {
namespace {

// Answers from plain containers instead of running scripts. A test sets which threads live, which
// tables hold a function under which key and what a table answers, then reads back the calls made.
// A call is logged only once its function has been found, so a refused lookup leaves no trace in
// mCalls or mInstances.
class cScriptDouble : public IObjectiveScripts
{
public:
    bool ThreadExists(uint32_t thread) override { return mThreads.count(thread) != 0; }
    // Builds one text line per call from the thread, table, key and arguments, each argument as
    // kind:value. Thread 1 calling nKills under key 2 with 16 of kind 3 reads "1 nKills[2] 3:16".
    // The thread is not checked against mThreads here; that is left to a caller asking
    // ThreadExists first.
    bool CallTableFunction(uint32_t thread, const char* tableName, int32_t key, void* instance,
                           const cScriptArgument* arguments, uint32_t argumentCount, cScriptArgument* results,
                           uint32_t resultCount) override
    {
        const auto table = mTables.find(tableName);
        if (table == mTables.end() || !table->second.count(key))
            return false;
        std::string call = std::to_string(thread) + " " + tableName + "[" + std::to_string(key) + "]";
        for (uint32_t i = 0; i < argumentCount; ++i)
            call += " " + std::to_string(arguments[i].mKind) + ":" + std::to_string(arguments[i].mValue);
        mCalls.push_back(call);
        mInstances.push_back(instance);
        // Only the first result is written, and only if the caller gave room for one. A table
        // without an entry in mAnswers answers 0, because operator[] adds a zero entry for it.
        if (resultCount)
            results[0].mValue = mAnswers[tableName];
        return true;
    }
    std::set<uint32_t> mThreads;
    // Table name to the keys that have a function. In these tests events go to key 2 and the
    // completion check to key 3.
    std::map<std::string, std::set<int32_t>> mTables;
    std::map<std::string, uint32_t> mAnswers;
    std::vector<std::string> mCalls;
    // Grows together with mCalls, but a test that clears only mCalls leaves this one as it is, so
    // the two indexes match only up to the first clear.
    std::vector<void*> mInstances;
};

// The record starts zeroed and at most size - 1 characters are copied, so the namespace stays
// terminated. The handled events are a bit mask: 0x10 takes events of kind 16.
objective Objective(const char* ns, uint32_t handled, bool required)
{
    objective o = {};
    std::strncpy(o.mNamespace, ns, sizeof o.mNamespace - 1);
    o.mHandledEvents = handled;
    o.mRequiredObjective = required;
    return o;
}

class ObjectiveTest : public testing::Test
{
protected:
    // Makes the three pools by hand rather than through the component registry, so these tests do
    // not depend on what is registered.
    void SetUp() override
    {
        mStorage.SetServerMode(true);
        cObjectiveInstanceData::CreatePool(mStorage);
        cAffixInstanceData::CreatePool(mStorage);
        cObjectiveEvent::CreatePool(mStorage);
    }
    void TearDown() override
    {
        cObjectiveInstanceData::DestroyPool(mStorage);
        cAffixInstanceData::DestroyPool(mStorage);
        cObjectiveEvent::DestroyPool(mStorage);
    }
    cComponentDataStorage mStorage;
    cScriptDouble mScripts;
    // Built from references to the storage and the scripts, so it has to stay declared after both:
    // members are constructed in declaration order and destroyed in reverse.
    ObjectiveManager mManager{mStorage, mScripts};
};

// The kind of an event is itself a bit that is tested against each mask. Kind 16 is 0x10, which is
// in 0x10 (nKills) and in 0x30 (nHaste) but not in 0x40 (nOther).
TEST_F(ObjectiveTest, AnEventReachesTheInstancesThatHandleItsKind)
{
    const objective kills = Objective("nKills", 0x10, false);
    const objective other = Objective("nOther", 0x40, false);
    affix haste = {};
    std::strcpy(haste.mNamespace, "nHaste");
    haste.mHandledEvents = 0x30;
    mScripts.mThreads = {1, 2, 3, 4};
    // All three tables have the event function, so only a mask or a missing thread can keep an
    // instance from being called.
    mScripts.mTables = {{"nKills", {2}}, {"nOther", {2}}, {"nHaste", {2}}};
    auto* a = cObjectiveInstanceData::Create(mStorage, kills, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(cObjectiveInstanceData::Create(mStorage, other, 2), nullptr);
    ASSERT_NE(cAffixInstanceData::Create(mStorage, haste, 3), nullptr);
    ASSERT_NE(cObjectiveInstanceData::Create(mStorage, kills, 9), nullptr); // no live thread: skipped

    cObjectiveEvent* event = cObjectiveEvent::Create(mStorage, 16);
    ASSERT_NE(event, nullptr);
    // A new event keeps its parameters inside its own record, which has room for eight.
    EXPECT_EQ(event->mParameters, event->mInline);
    EXPECT_EQ(event->mParameterCapacity, 8u);
    const std::string handle = std::to_string(event->mHandle);
    // The result is 1 although two instances are called, so it must not be read as a number of
    // calls.
    EXPECT_EQ(mManager.SendEvent(*event), 1);
    // Each call gets the event's kind as an argument of kind 3 and its handle, not its address, as
    // one of kind 6. The instance itself travels separately and is checked through mInstances.
    EXPECT_EQ(mScripts.mCalls, (std::vector<std::string>{"1 nKills[2] 3:16 6:" + handle, "3 nHaste[2] 3:16 6:" + handle}));
    EXPECT_EQ(mScripts.mInstances[0], a);

    mScripts.mCalls.clear();
    EXPECT_TRUE(mManager.SendEventByHandle(event->mHandle));
    EXPECT_EQ(mScripts.mCalls.size(), 2u);
    // The handle is copied first because the record may not be read after Free. A freed handle
    // finds nothing, so sending by it reports false and the call count stays at 2.
    const uint32_t stale = event->mHandle;
    cObjectiveEvent::Free(mStorage, stale);
    EXPECT_EQ(cObjectiveEvent::Find(mStorage, stale), nullptr);
    EXPECT_FALSE(mManager.SendEventByHandle(stale));
    EXPECT_EQ(mScripts.mCalls.size(), 2u);
}

// Covers both ends of RaiseEvent: with a free record it creates, sends and releases an event, and
// with none left it reports false without calling a script.
TEST_F(ObjectiveTest, AFullEventPoolCreatesNothingAndTheEventIsSkipped)
{
    const objective kills = Objective("nKills", 0x10, false);
    mScripts.mThreads = {1};
    mScripts.mTables = {{"nKills", {2}}};
    cObjectiveInstanceData::Create(mStorage, kills, 1);
    const uint32_t parameters[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(mManager.RaiseEvent(0x10, parameters, 10)); // more parameters than fit: the rest dropped
    EXPECT_EQ(mScripts.mCalls.size(), 1u);
    // Creating a full kCapacity of events here also proves that the RaiseEvent above gave its
    // record back; had it kept it, the last round of this loop would get null.
    for (uint32_t i = 0; i < cObjectiveEvent::kCapacity; ++i)
        ASSERT_NE(cObjectiveEvent::Create(mStorage, 0x10), nullptr) << i;
    EXPECT_EQ(cObjectiveEvent::Create(mStorage, 0x10), nullptr);
    EXPECT_FALSE(mManager.RaiseEvent(0x10, parameters, 2));
    EXPECT_EQ(mScripts.mCalls.size(), 1u);
}

// An instance holds sets 0 to 3 with slots 0 to 2, shared by the float and integer accessors.
// Reads outside that range give zero and stores outside it are ignored.
TEST_F(ObjectiveTest, DataSetsAndSlots)
{
    const objective kills = Objective("nKills", 0, false);
    cObjectiveInstanceData* instance = cObjectiveInstanceData::Create(mStorage, kills, 1);
    ASSERT_NE(instance, nullptr);
    // One store with set 255 and the flag true reaches all four sets, which the loop below reads
    // back one by one.
    cObjectiveInstanceData::SetFloatData(*instance, 255, 1, 2.5f, true);
    for (uint32_t set = 0; set < 4; ++set)
        EXPECT_EQ(cObjectiveInstanceData::GetFloatData(*instance, set, 1), 2.5f) << set;
    EXPECT_EQ(cObjectiveInstanceData::GetFloatData(*instance, 4, 1), 0.0f);
    EXPECT_EQ(cObjectiveInstanceData::GetFloatData(*instance, 255, 1), 2.5f);
    EXPECT_EQ(cObjectiveInstanceData::GetFloatData(*instance, 0, 3), 0.0f);

    // With an ordinary set number and the flag false only that set changes, so set 2 reads -7
    // while sets 0 and 3 still read 0.
    cObjectiveInstanceData::SetIntData(*instance, 2, 0, -7, false);
    const struct
    {
        uint32_t set, slot;
        int32_t value;
    } reads[] = {{2, 0, -7}, {0, 0, 0}, {255, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 3, 0}, {254, 0, 0}};
    // Reading set 255 gives 0 here although set 2 holds -7, so that read does not go looking for a
    // set with a value. 254 has no special meaning and counts as out of range.
    for (const auto& r : reads)
        EXPECT_EQ(cObjectiveInstanceData::GetIntData(*instance, r.set, r.slot), r.value) << r.set << "/" << r.slot;
    // Out-of-range stores change nothing.
    cObjectiveInstanceData::SetIntData(*instance, 4, 0, 9, false);
    cObjectiveInstanceData::SetIntData(*instance, 0, 3, 9, false);
    cObjectiveInstanceData::SetIntData(*instance, 255, 5, 9, false);
    // Looks at the raw slots for a 9 that ended up in the wrong place. Slot 1 is left out, as it
    // holds the 2.5 stored above.
    for (const auto& set : instance->mData)
        for (uint32_t slot : {0u, 2u})
            EXPECT_NE(set[slot], 9u);
}

// An objective counts as complete when its function under key 3 answers 4; the answer 3 does not
// count. A missing function and a missing thread differ: the first holds completion back, the
// second does not.
TEST_F(ObjectiveTest, RequiredObjectivesComplete)
{
    const objective boss = Objective("nBoss", 0, true);
    const objective optional = Objective("nOptional", 0, false);
    mScripts.mThreads = {1, 2};
    mScripts.mTables = {{"nBoss", {3}}, {"nOptional", {3}}};
    mScripts.mAnswers = {{"nBoss", 3}, {"nOptional", 3}};
    cObjectiveInstanceData::Create(mStorage, boss, 1);
    cObjectiveInstanceData::Create(mStorage, optional, 2);

    // Disabled: true without a call.
    EXPECT_TRUE(mManager.AreRequiredObjectivesComplete());
    EXPECT_TRUE(mScripts.mCalls.empty());

    mManager.SetEnabled(true);
    EXPECT_FALSE(mManager.AreRequiredObjectivesComplete());
    // nOptional would answer 3 as well, but it is not required and so is not asked. The call
    // carries one argument, 255 of kind 3.
    EXPECT_EQ(mScripts.mCalls, (std::vector<std::string>{"1 nBoss[3] 3:255"}));
    mScripts.mAnswers["nBoss"] = 4;
    EXPECT_TRUE(mManager.AreRequiredObjectivesComplete());
    // No function under key 3: not complete.
    mScripts.mTables["nBoss"] = {2};
    EXPECT_FALSE(mManager.AreRequiredObjectivesComplete());
    // Without a live thread it counts as complete.
    mScripts.mThreads = {2};
    EXPECT_TRUE(mManager.AreRequiredObjectivesComplete());
}

// Checks the limits of the objective and affix pools, then the list of affix points, which needs
// no instances at all.
TEST_F(ObjectiveTest, PoolsAndAffixPoints)
{
    const objective kills = Objective("nKills", 0, false);
    for (uint32_t i = 0; i < cObjectiveInstanceData::kCapacity; ++i)
        ASSERT_NE(cObjectiveInstanceData::Create(mStorage, kills, 1), nullptr);
    EXPECT_EQ(cObjectiveInstanceData::Create(mStorage, kills, 1), nullptr);
    affix haste = {};
    for (uint32_t i = 0; i < cAffixInstanceData::kCapacity; ++i)
        ASSERT_NE(cAffixInstanceData::Create(mStorage, haste, 1), nullptr);
    EXPECT_EQ(cAffixInstanceData::Create(mStorage, haste, 1), nullptr);
    // A storage in which no pool was made gives null from Create, just as a full pool does, so a
    // caller has one failure to handle.
    cComponentDataStorage empty;
    EXPECT_EQ(cObjectiveEvent::Create(empty, 1), nullptr);
    EXPECT_EQ(cObjectiveInstanceData::Create(empty, kills, 1), nullptr);

    EXPECT_FALSE(mManager.HasAffixPoint(0x1234));
    mManager.AddAffixPoint(0x1234);
    EXPECT_TRUE(mManager.HasAffixPoint(0x1234));
    EXPECT_FALSE(mManager.HasAffixPoint(0x1235));
    // Validity true adds a point that was absent, and repeating it keeps it present. Validity
    // false removes a point, and for one that was never added, such as 0x9999, it does nothing.
    mManager.SetAffixPointValidity(0x1235, true);
    mManager.SetAffixPointValidity(0x1235, true);
    mManager.SetAffixPointValidity(0x1234, false);
    mManager.SetAffixPointValidity(0x9999, false);
    EXPECT_FALSE(mManager.HasAffixPoint(0x1234));
    EXPECT_TRUE(mManager.HasAffixPoint(0x1235));
}

} // namespace
} // namespace OV

namespace OV {
namespace {

// Runs the real registrations instead of the fixture's hand-made pools. The capacities are written
// out as 16 objectives, 8 affixes and 8 events, so a change to a constant shows up here.
TEST(ObjectivePoolsTest, TheRegistrationsMakeThePoolsOfTheirMode)
{
    const objective kills = {};
    const affix haste = {};
    cComponentDataStorage server;
    // The mode has to be set before CreateAll, since it decides which pools are made.
    server.SetServerMode(true);
    ComponentRegistry::CreateAll(server);
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_NE(cObjectiveInstanceData::Create(server, kills, 1), nullptr) << i;
    EXPECT_EQ(cObjectiveInstanceData::Create(server, kills, 1), nullptr);
    for (uint32_t i = 0; i < 8; ++i)
    {
        ASSERT_NE(cAffixInstanceData::Create(server, haste, 1), nullptr) << i;
        cObjectiveEvent* event = cObjectiveEvent::Create(server, 1);
        ASSERT_NE(event, nullptr) << i;
        event->mInline[7] = 0xFFFFFFFFu; // the whole record is the pool's
    }
    EXPECT_EQ(cAffixInstanceData::Create(server, haste, 1), nullptr);
    EXPECT_EQ(cObjectiveEvent::Create(server, 1), nullptr);
    ComponentRegistry::DestroyAll(server);

    // A client has affix instances only.
    cComponentDataStorage client;
    // The mode is left untouched on this storage: a new one is in client mode.
    ComponentRegistry::CreateAll(client);
    EXPECT_NE(cAffixInstanceData::Create(client, haste, 1), nullptr);
    EXPECT_EQ(cObjectiveInstanceData::Create(client, kills, 1), nullptr);
    EXPECT_EQ(cObjectiveEvent::Create(client, 1), nullptr);
    ComponentRegistry::DestroyAll(client);
}

} // namespace
} // namespace OV
