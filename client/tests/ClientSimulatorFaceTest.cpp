// The game client's simulator face: players' creatures, progress and loading, the objects'
// positions by noun, and the spline cameras when the level has none.

#include "client/tests/support/GameClientFixture.h"

#include "client/IClientSimulator.h"

#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/IObjectManager.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

namespace {

using ClientSimulatorFaceTest = GameClientFixture;

// The indices 4 and 6 leave a gap at 5, which serves as the player that does not exist. An index
// is a player's own number, not a position in the list.
TEST_F(ClientSimulatorFaceTest, PlayersAnswerForExistingIndicesAndSlotsOnly)
{
    IClientSimulator* face = mClient->GetClientSimulator();
    ASSERT_NE(face, nullptr);
    cSimPlayer* player = mClient->GetSimulator()->AddPlayer(4, 0);
    player->mChainProgression = 11;
    // This status makes player 4 ready. Player 6 keeps its initial status and is not, and the
    // missing player 5 answers false as well.
    player->mStatus = 32;
    mClient->GetSimulator()->AddPlayer(6, 0);

    std::vector<uint8_t> indices;
    face->ListPlayerIndices(indices);
    EXPECT_EQ(indices, (std::vector<uint8_t>{4, 6}));
    EXPECT_TRUE(face->IsPlayerReady(4));
    EXPECT_FALSE(face->IsPlayerReady(6));
    EXPECT_FALSE(face->IsPlayerReady(5));

    face->SetPlayerLoadProgress(4, 0.75f);
    float progress = 0.0f;
    ASSERT_TRUE(face->GetPlayerLoadProgress(4, progress));
    EXPECT_EQ(progress, 0.75f);
    EXPECT_FALSE(face->GetPlayerLoadProgress(5, progress));

    int32_t value = 0;
    ASSERT_TRUE(face->GetPlayerProgressValue(4, value));
    EXPECT_EQ(value, 11);

    uint64_t creature = 0;
    OV::cAsset* asset = nullptr;
    // Slots run from 0 to 2, and a valid slot answers true even though no creature was put in it.
    // Both 3 and -1 are refused, as is a valid slot of a missing player.
    EXPECT_TRUE(face->GetPlayerCreature(4, 2, creature, asset));
    EXPECT_FALSE(face->GetPlayerCreature(4, 3, creature, asset));
    EXPECT_FALSE(face->GetPlayerCreature(4, -1, creature, asset));
    EXPECT_FALSE(face->GetPlayerCreature(5, 0, creature, asset));
}

TEST_F(ClientSimulatorFaceTest, TheLastObjectOfANounGivesThePosition)
{
    IClientSimulator* face = mClient->GetClientSimulator();
    // The lookup goes by the asset's id, here 0x77 for doors and 0x78 for rocks.
    OV::cAsset door("Door.Noun", 0x77, 0, 0);
    OV::cAsset rock("Rock.Noun", 0x78, 0, 0);
    Gameplay::IObjectManager* objects = mClient->GetSimulator()->GetOwner();
    const struct
    {
        OV::cAsset* noun;
        float x;
    } placed[] = {{&door, 1.0f}, {&rock, 2.0f}, {&door, 3.0f}, {&rock, 4.0f}};
    for (const auto& p : placed)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = p.noun;
        request.mPosition[0] = p.x;
        request.mPosition[2] = 5.0f;
        ASSERT_NE(objects->CreateObject(request), nullptr);
    }
    float position[3] = {};
    ASSERT_TRUE(face->FindLastObjectPosition(0x77, position));
    // The doors stand at x 1 and 3. The later one wins, and the rock at 4, though created last of
    // all, has another noun.
    EXPECT_EQ(position[0], 3.0f);
    EXPECT_EQ(position[2], 5.0f);
    EXPECT_FALSE(face->FindLastObjectPosition(0x79, position));
    // The objects were created from assets on this stack frame, so they are removed while door and
    // rock still exist.
    objects->DestroyAllObjects();
}

// With no camera in the level, finding, playing and skipping must all answer false instead of
// failing on a missing camera.
TEST_F(ClientSimulatorFaceTest, WithoutSplineCamerasNothingPlaysOrSkips)
{
    IClientSimulator* face = mClient->GetClientSimulator();
    EXPECT_FALSE(face->FindSplineCamera(0x1234));
    EXPECT_FALSE(face->PlaySplineCamera(0x1234));
    EXPECT_FALSE(face->HasActiveSplineCamera());
    EXPECT_FALSE(face->IsActiveSplineCameraStarted());
    cCameraPose pose;
    EXPECT_FALSE(face->SkipActiveSplineCamera(pose));
    // Equal bounds give the bound itself. Otherwise the range includes its lower end and excludes
    // its upper one, which the loop samples 100 times.
    EXPECT_EQ(face->RandomRange(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 100; ++i)
    {
        const float value = face->RandomRange(-1.0f, 3.0f);
        EXPECT_GE(value, -1.0f);
        EXPECT_LT(value, 3.0f);
    }
}

} // namespace

namespace {

TEST_F(ClientSimulatorFaceTest, APartyMemberIsFoundByOnlineIdWithItsActiveCreature)
{
    IClientSimulator* face = mClient->GetClientSimulator();
    cGameSimulator* simulator = mClient->GetSimulator();
    cSimPlayer* player = simulator->AddPlayer(2, 0);
    player->mPlayerOnlineId = 9001;
    // Stored health per deck: 0, 70 and 30 give two living creatures.
    const float stored[3] = {0.0f, 70.0f, 30.0f};
    for (int32_t d = 0; d < 3; ++d)
    {
        player->mCharacters[d].mMaxHealthPoints = 100.0f;
        player->mCharacters[d].mHealthPoints = stored[d];
        // Gives the decks the asset ids 500, 501 and 502, so the id in the answer shows which deck
        // was read.
        player->mCharacters[d].mStaticData_assetID = 500 + uint64_t(d);
    }

    IClientSimulator::cPartyMember member;
    EXPECT_FALSE(face->GetPartyMember(9002, member));
    // No active creature: found, with nothing to show but the living deck creatures.
    player->mCurrentDeckIndex = -1;
    ASSERT_TRUE(face->GetPartyMember(9001, member));
    EXPECT_EQ(member.mCreatureObject, 0u);
    EXPECT_EQ(member.mCreatureAssetId, 0u);
    EXPECT_FALSE(member.mHasCreatureObject);
    EXPECT_EQ(member.mAliveCount, 2);

    // Deck 1 deployed with 50 of 200 hit points and 20 of 80 mana.
    Gameplay::IObjectManager* objects = simulator->GetOwner();
    // The request names no noun, so the creature has no template and its type is expected as -1.
    Gameplay::cObjectCreateRequest request;
    cGameObject* object = objects->CreateObject(request);
    ASSERT_NE(object, nullptr);
    // The test attaches the creature's combat and attribute data itself, taking both from the
    // simulator's own component pools.
    auto* combat = cComponentPool::In(simulator->GetComponentStorage(), kCombatantDataTypeId);
    auto* attributes = cComponentPool::In(simulator->GetComponentStorage(), kAttributeDataTypeId);
    object->mCombatantData = static_cast<OV::cCombatantData*>(combat->Alloc());
    object->mCombatantData->mHitPoints = 50.0f;
    object->mCombatantData->mManaPoints = 20.0f;
    object->mAttributeData = static_cast<cAttributeData*>(attributes->Alloc());
    object->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxHealth] = 200.0f;
    object->mAttributeData->mCachedAttributeValues[cAttributeData::kMaxMana] = 80.0f;
    // The deck index selects the stored character and the handle selects the live object; the bars
    // need the object.
    player->mCurrentDeckIndex = 1;
    player->mCurrentCreatureId = object->mHandle;
    ASSERT_TRUE(face->GetPartyMember(9001, member));
    EXPECT_EQ(member.mCreatureObject, object->mHandle);
    EXPECT_EQ(member.mCreatureAssetId, 501u);
    EXPECT_EQ(member.mTypeA, -1) << "no creature template";
    EXPECT_TRUE(member.mHasCreatureObject);
    // The bars are fractions of the live values: 50 / 200 and 20 / 80 both give 0.25. The stored
    // 70 of deck 1 no longer counts while its creature is deployed.
    EXPECT_DOUBLE_EQ(member.mHealth, 0.25);
    EXPECT_DOUBLE_EQ(member.mMana, 0.25);
    EXPECT_EQ(member.mAliveCount, 2); // deck 0 at 0, deck 1 live at 50, deck 2 stored at 30
    EXPECT_FALSE(member.mCaged);

    // The creature's object leaves the world: no bars.
    objects->DestroyAllObjects();
    // The player still holds the old handle, which now leads to no object. The member is found all
    // the same, only without a creature object.
    ASSERT_TRUE(face->GetPartyMember(9001, member));
    EXPECT_FALSE(member.mHasCreatureObject);
}

} // namespace
