// Ability events on a server-mode simulator, delivered to instances that a small table stands
// in for: who receives an event, who ends, the pool's limit, and a client that makes none.

#include "ai/behavior/AbilityEvents.h"

#include "ai/behavior/AbilityDataContainer.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/tests/AttributeFixture.h"

#include <map>
#include <vector>

namespace {

// Replaces the real ability instances with a table of ids, so that event delivery can be tested
// without scripts. The fixture hands four plain functions to the event code; sending an event
// walks the creature's ability and modifier lists and asks these functions which ability an id
// has, whether its thread exists, what its handler answers, and to end it. The functions read the
// test's settings and record their calls through one global pointer, which must be set before an
// event is sent.
struct cInstances
{
    // An id that is missing here counts as an instance that no longer exists.
    std::map<uint32_t, OV::ability*> mAbility;
    std::map<uint32_t, bool> mAnswer; // absent: true
    // In order of delivery, so the tests also pin that abilities come before modifiers.
    std::vector<uint32_t> mCalled;
    std::vector<uint32_t> mEnded;
    std::vector<uint32_t> mThreadless;
};
// The access functions are plain function pointers without a context argument, so they reach the
// fixture's table through this. They don't check it for null.
cInstances* gInstances = nullptr;

const OV::ability* InstanceAbility(uint32_t instance)
{
    auto found = gInstances->mAbility.find(instance);
    return found == gInstances->mAbility.end() ? nullptr : found->second;
}
bool HasThread(uint32_t instance)
{
    for (uint32_t t : gInstances->mThreadless)
        if (t == instance)
            return false;
    return true;
}
// Also checks that the event can still be found by its handle during the call; it is released only
// after delivery.
bool CallHandler(uint32_t instance, const OV::ability&, uint32_t event)
{
    EXPECT_NE(FindAbilityEvent(event), nullptr) << "live while delivered";
    gInstances->mCalled.push_back(instance);
    auto found = gInstances->mAnswer.find(instance);
    return found == gInstances->mAnswer.end() || found->second;
}
// Takes the id out of the table but not out of the container's lists, which the test fills by
// hand.
void End(uint32_t instance)
{
    gInstances->mEnded.push_back(instance);
    gInstances->mAbility.erase(instance);
}

class AbilityEventsTest : public ServerAttributeFixture
{
protected:
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        gInstances = &mInstances;
        SetAbilityInstanceAccess({&InstanceAbility, &HasThread, &CallHandler, &End});
        InstallAbilityContainerSteps(*mManager);
        mCreature = SpawnGrunt();
        mContainer = cAbilityDataContainer::Of(*mCreature);
        ASSERT_NE(mContainer, nullptr);
        for (OV::ability& a : mAbilities) {
            a = OV::ability{};
            // Marks handler 4, the one events go to, as present. An ability without this flag is
            // passed over even if its event mask matches.
            a.mHookFlags[OV::kAbilityHook_Key4] = 1;
        }
    }
    void TearDown() override
    {
        // Removed before gInstances becomes null, so that nothing can call the functions without a
        // table.
        SetAbilityInstanceAccess({});
        gInstances = nullptr;
        ServerAttributeFixture::TearDown();
    }
    cInstances mInstances;
    OV::ability mAbilities[3];
    cGameObject* mCreature = nullptr;
    cAbilityDataContainer* mContainer = nullptr;
};

using ClientAbilityEventsTest = AttributeFixture;

} // namespace

TEST_F(AbilityEventsTest, AHandlerAnsweringFalseEndsOnlyItsOwnInstance)
{
    // Masks of event bits: event 32 matches 512 | 32 and 32 but not 2048. So instances 1, 2 and 3
    // are called, while 4 is not.
    mAbilities[0].mHandledEvents = 512 | 32;
    mAbilities[1].mHandledEvents = 32;
    mAbilities[2].mHandledEvents = 2048;
    mInstances.mAbility = {{1, &mAbilities[0]}, {2, &mAbilities[1]}, {3, &mAbilities[1]}, {4, &mAbilities[2]}};
    mContainer->mAbilities = {1, 2};
    mContainer->mModifiers = {3, 4, 9}; // 9 no longer exists
    mInstances.mAnswer[1] = false;
    SendSimpleAbilityEvent(32, mCreature->mHandle);
    EXPECT_EQ(mInstances.mCalled, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(mInstances.mEnded, (std::vector<uint32_t>{1}));

    mInstances.mCalled.clear();
    mInstances.mThreadless = {3};
    mAbilities[1].mHookFlags[OV::kAbilityHook_Key4] = 0;
    mAbilities[0].mHandledEvents = 32;
    // Instance 1 answered false and was erased from the table, but the container still lists it.
    // Putting it back lets the second event reach it.
    mInstances.mAbility[1] = &mAbilities[0];
    SendSimpleAbilityEvent(32, mCreature->mHandle);
    EXPECT_EQ(mInstances.mCalled, (std::vector<uint32_t>{1})) << "no handler 4; a modifier without its thread";
}

TEST_F(AbilityEventsTest, AnEventNobodyHandlesIsReleasedAndThePoolHoldsSixtyFour)
{
    // 1024 and 512 share no bit, so no handler runs, and the event must still go back to the pool.
    mAbilities[0].mHandledEvents = 512;
    mInstances.mAbility = {{1, &mAbilities[0]}};
    mContainer->mAbilities = {1};
    cAbilityEvent* event = CreateAbilityEvent(1024);
    ASSERT_NE(event, nullptr);
    // A new event's values point at its own storage of 8 words.
    EXPECT_EQ(event->mValues, event->mValueWords);
    EXPECT_EQ(event->mValueCount, 8u);
    const uint32_t handle = event->mHandle;
    SendAbilityEvent(event, mCreature->mHandle);
    EXPECT_TRUE(mInstances.mCalled.empty());
    EXPECT_EQ(FindAbilityEvent(handle), nullptr);
    SendAbilityEvent(nullptr, mCreature->mHandle);
    SendAbilityEvent(CreateAbilityEvent(512), 0x12345); // no such object: released all the same

    // Also proves the releases above: had one of those events kept its slot, fewer than 64 would
    // fit here.
    std::vector<uint32_t> live;
    for (uint32_t i = 0; i < 64; ++i) {
        cAbilityEvent* e = CreateAbilityEvent(1);
        ASSERT_NE(e, nullptr) << i;
        live.push_back(e->mHandle);
    }
    EXPECT_EQ(CreateAbilityEvent(1), nullptr);
    ReleaseAbilityEvent(live[10]);
    EXPECT_NE(CreateAbilityEvent(1), nullptr);
}

TEST_F(AbilityEventsTest, TheRulesEntryPointsRaiseEventsAndEndInstancesOfAnAbility)
{
    mAbilities[0].mId = 0x70;
    mAbilities[0].mHandledEvents = 0x4000;
    mAbilities[1].mId = 0x71;
    mInstances.mAbility = {{1, &mAbilities[0]}, {2, &mAbilities[1]}, {3, &mAbilities[0]}};
    mContainer->mAbilities = {1, 2};
    mContainer->mModifiers = {3};
    cAbilityEventRules rules;
    // The ability of instance 2 handles no events, so only 1 and 3 are called, one from each list.
    EXPECT_TRUE(rules.RaiseAbilityEvent(0x4000, mCreature->mHandle, 7, 1.5f));
    EXPECT_EQ(mInstances.mCalled, (std::vector<uint32_t>{1, 3}));
    // Ends by ability id across both lists: 1 is an ability and 3 a modifier, both of 0x70.
    rules.EndAbilityInstances(*mCreature, 0x70);
    EXPECT_EQ(mInstances.mEnded, (std::vector<uint32_t>{1, 3}));
}

TEST_F(ClientAbilityEventsTest, AClientCreatesNoEvent)
{
    EXPECT_EQ(CreateAbilityEvent(512), nullptr);
    cAbilityEventRules rules;
    EXPECT_FALSE(rules.RaiseAbilityEvent(512, 1, 0, 0.0f));
}
