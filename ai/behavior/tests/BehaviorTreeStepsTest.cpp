// The object manager's behaviour-tree steps: a server-mode creature gets tree A and the creature
// flag, a vehicle none, anything else tree B; destroying an agent stops its running leaf and
// frees its component; a client makes none.

#include "ai/behavior/BehaviorTreeData.h"

#include "gameplay/rules/tests/RulesFixture.h"

namespace {

// Parameters of the stopped leaves, in call order. It is global because the stop callback is a
// plain function, so SetUp has to empty it for every test.
std::vector<int32_t> gStops;
void Stop(cGameObject*, double, uint32_t, int32_t parameter, void*) { gStops.push_back(parameter); }
// Start and update are null: the leaf starts, runs on and is heard of again only when it is
// stopped.
const cBehaviorAction kIdle{1, nullptr, nullptr, &Stop};

class BehaviorTreeStepsTest : public RulesFixture
{
protected:
    BehaviorTreeStepsTest() { mClientMode = false; }
    void SetUp() override
    {
        RulesFixture::SetUp();
        // The steps go in before anything is spawned, because it is the spawn that gives an object
        // its tree.
        InstallBehaviorTreeSteps(*mManager);
        mLeafA.mId = 10;
        mLeafA.mAction = &kIdle;
        // The parameter repeats the node id, so an entry in gStops names the leaf that was
        // stopped.
        mLeafA.mDefaultParam = 10;
        // Leaf B has no action. The tests compare just its address.
        mLeafB.mId = 20;
        SetBuiltInBehaviorTrees(&mLeafA, &mLeafB);
        gStops.clear();
    }
    void TearDown() override
    {
        // The built-in trees are set globally but point at members of this fixture, so they are
        // withdrawn before the fixture is destroyed.
        SetBuiltInBehaviorTrees(nullptr, nullptr);
        RulesFixture::TearDown();
    }
    cGameObject* SpawnKind(uint32_t nounType, const char* name)
    {
        OV::Noun* record = nullptr;
        OV::cAsset* noun = MakeNoun(name, &record);
        // The kind must be on the noun before Spawn, since the tree is chosen from it at that
        // point.
        record->mNounType = int32_t(nounType);
        return Spawn(noun);
    }
    cBehaviorTreeNode mLeafA;
    cBehaviorTreeNode mLeafB;
};

class ClientBehaviorTreeStepsTest : public BehaviorTreeStepsTest
{
protected:
    // Runs after the base constructor, so its true replaces the base's false before SetUp starts.
    ClientBehaviorTreeStepsTest() { mClientMode = true; }
};

} // namespace

TEST_F(BehaviorTreeStepsTest, TreesByKindAndTheRunningLeafStopsWithTheObject)
{
    cGameObject* creature = SpawnKind(uint32_t(OV::kNounType_Creature), "Beast.Noun");
    cGameObject* vehicle = SpawnKind(uint32_t(OV::kNounType_Vehicle), "Cart.Noun");
    cGameObject* other = SpawnKind(0, "Totem.Noun");
    cBehaviorTreeData* data = cBehaviorTreeData::Of(*creature);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mTree, &mLeafA);
    EXPECT_EQ(data->mBaseFlags, uint32_t(kAgentCreature));
    // A vehicle does get the component. What it lacks is a tree.
    ASSERT_NE(cBehaviorTreeData::Of(*vehicle), nullptr);
    EXPECT_EQ(cBehaviorTreeData::Of(*vehicle)->mTree, nullptr);
    EXPECT_EQ(cBehaviorTreeData::Of(*other)->mTree, &mLeafB);

    UpdateAgentBehavior(*creature, 0.1f);
    // Without a running leaf the destruction below would have nothing to stop, and the check of
    // gStops would say little.
    ASSERT_EQ(data->mRunState.mRunningId, 10u);
    mManager->DestroyObject(creature->mHandle);
    EXPECT_EQ(gStops, (std::vector<int32_t>{10}));
    EXPECT_EQ(creature->mBehaviorTreeData, nullptr);
}

TEST_F(ClientBehaviorTreeStepsTest, AClientMakesNoTreeData)
{
    cGameObject* creature = SpawnKind(uint32_t(OV::kNounType_Creature), "Beast.Noun");
    EXPECT_EQ(creature->mBehaviorTreeData, nullptr);
}
