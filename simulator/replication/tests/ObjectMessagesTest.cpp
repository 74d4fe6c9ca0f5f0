// The game server's object messages written by their senders and read back by the client's
// readers: an object create carries the create record and every field, an update only what
// changed since, and the player message the current creature.

#include "simulator/replication/ObjectMessages.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/IReplicatedAssets.h"
#include "simulator/replication/ObjectDeltaReaders.h"
#include "simulator/replication/TypedDeltaReaders.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV {
namespace {

class ObjectMessages : public SimFixture
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
};

TEST_F(ObjectMessages, ACreateCarriesThePlaceAndEveryFieldAndAnUpdateOnlyWhatChanged)
{
    cGameObject* hero = mOwner->Create(1, 2, 3);
    ASSERT_NE(hero, nullptr);
    hero->mOrientation = {0.0f, 0.0f, 0.6f, 0.8f};
    hero->mTeam = 2;
    hero->mbPlayerControlled = true;
    hero->mPlayerIdx = 1;
    hero->mScale = 1.5f;
    ObjectSentHashes sent;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(WriteObjectCreate(*hero, sent, payload, nullptr));
    uint32_t id = 0;
    ASSERT_TRUE(ReadObjectMessageId(payload.data(), uint32_t(payload.size()), id));
    EXPECT_EQ(id, hero->mHandle);

    const cDeltaPayload message{payload.data(), payload.size()};
    cDeltaReadContext context{payload.data(), payload.size(), 4};
    cGameObjectCreateData create;
    cGameObjectCreateData::Init(create);
    ASSERT_TRUE(ReadGameObjectCreateData(message, context, create, nullptr));
    EXPECT_EQ(create.position.x, 1.0f);
    EXPECT_EQ(create.position.y, 2.0f);
    EXPECT_EQ(create.position.z, 3.0f);
    EXPECT_EQ(create.scale, 1.5f);
    EXPECT_EQ(create.team, 2);
    EXPECT_TRUE(create.playerControlled);
    cGameObject* copy = mOwner->Create();
    ASSERT_TRUE(ReadGameObjectDelta(message, *copy, context.mPosition, nullptr));
    EXPECT_EQ(copy->mOrientation.z, 0.6f);
    EXPECT_EQ(copy->mOrientation.w, 0.8f);
    EXPECT_EQ(copy->mPlayerIdx, 1);
    EXPECT_EQ(copy->mPosition.y, 2.0f);

    // Nothing changed: no update.
    EXPECT_FALSE(WriteObjectUpdate(*hero, sent, payload, nullptr));
    EXPECT_TRUE(payload.empty());
    // A new place: the id, then the list of one entry (index 6, twelve bytes) and its end,
    // 4 + 1 + 12 + 1 bytes.
    hero->mPosition.x = 4.0f;
    ASSERT_TRUE(WriteObjectUpdate(*hero, sent, payload, nullptr));
    ASSERT_EQ(payload.size(), 18u);
    EXPECT_EQ(payload[4], 6);
    EXPECT_EQ(payload[17], 0xFF);
    ASSERT_TRUE(ReadGameObjectDelta({payload.data(), payload.size()}, *copy, 4, nullptr));
    EXPECT_EQ(copy->mPosition.x, 4.0f);
    // Told once: the same place again sends nothing.
    EXPECT_FALSE(WriteObjectUpdate(*hero, sent, payload, nullptr));
}

// The combatant update carries the object's hit points whenever they change, and the client's
// reader puts them into its copy's combatant data: the server's creature at 75, then 100 (healed),
// reaches a client copy that started at the 100 every client copy starts with. By hand: the
// object id, mask 0x01 (field 0, mHitPoints), then 75.0f = 0x42960000 little-endian; mana is not
// named, so it never travels.
TEST_F(ObjectMessages, TheCombatantUpdateGivesTheClientsCopyTheServersHitPointsEachTimeTheyChange)
{
    cGameObject* hero = mOwner->Create(1, 2, 3);
    cGameObject* copy = mOwner->Create();
    ASSERT_TRUE(hero && copy);
    cCombatantData server{}, client{};
    server.mHitPoints = 75.0f;
    server.mManaPoints = 60.0f;
    client.mHitPoints = 100.0f;
    client.mManaPoints = 100.0f;
    hero->mCombatantData = &server;
    copy->mCombatantData = &client;
    const uint32_t hitPoints = Zo::StdC::FNV1HashString8NoCase("mHitPoints");
    ObjectSentHashes sent;
    std::vector<uint8_t> payload;

    ASSERT_TRUE(WriteCombatantUpdate(*hero, sent, &hitPoints, 1, payload));
    std::vector<uint8_t> expected(4);
    std::memcpy(expected.data(), &hero->mHandle, 4);
    for (uint8_t byte : {0x01, 0x00, 0x00, 0x96, 0x42})
        expected.push_back(byte);
    EXPECT_EQ(payload, expected);
    ASSERT_TRUE(ReadCombatantDataDelta({payload.data(), payload.size()}, client, 4, nullptr));
    EXPECT_EQ(client.mHitPoints, 75.0f);
    EXPECT_EQ(client.mManaPoints, 100.0f);

    // Unchanged: nothing to send.
    EXPECT_FALSE(WriteCombatantUpdate(*hero, sent, &hitPoints, 1, payload));
    EXPECT_TRUE(payload.empty());
    server.mHitPoints = 100.0f;
    ASSERT_TRUE(WriteCombatantUpdate(*hero, sent, &hitPoints, 1, payload));
    ASSERT_EQ(payload.size(), 9u);
    ASSERT_TRUE(ReadCombatantDataDelta({payload.data(), payload.size()}, client, 4, nullptr));
    EXPECT_EQ(client.mHitPoints, 100.0f);

    // Without combatant data there is nothing to tell.
    hero->mCombatantData = nullptr;
    EXPECT_FALSE(WriteCombatantUpdate(*hero, sent, &hitPoints, 1, payload));
    copy->mCombatantData = nullptr;
}

// Named both, the combatant update carries the hit points and the mana: the first message about
// the object both fields (mask 0x03, even where one is 0, which the client's copy, starting at 100
// of each, would otherwise never learn), each later one the fields that changed. By hand, after
// the object id: the mask, then the set fields in field order as little-endian floats:
// 100.0 = 0x42c80000, 60.0 = 0x42700000, 45.0 = 0x42340000, 75.0 = 0x42960000, 50.0 = 0x42480000.
TEST_F(ObjectMessages, TheCombatantUpdateCarriesHitPointsAndManaBothAtFirstThenWhatChanged)
{
    cGameObject* hero = mOwner->Create(1, 2, 3);
    ASSERT_NE(hero, nullptr);
    cCombatantData server{};
    hero->mCombatantData = &server;
    const uint32_t fields[] = {Zo::StdC::FNV1HashString8NoCase("mHitPoints"),
                               Zo::StdC::FNV1HashString8NoCase("mManaPoints")};
    struct cStep
    {
        bool mNewCopy; // a client copy the server has told nothing yet
        float mHitPoints, mManaPoints;
        std::vector<uint8_t> mAfterId; // empty: nothing to send
        float mCopyHitPoints, mCopyManaPoints;
    };
    const cStep steps[] = {
        {true, 100.0f, 60.0f, {0x03, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0x70, 0x42}, 100.0f, 60.0f},
        {false, 100.0f, 60.0f, {}, 100.0f, 60.0f},
        {false, 100.0f, 45.0f, {0x02, 0x00, 0x00, 0x34, 0x42}, 100.0f, 45.0f},
        {false, 75.0f, 0.0f, {0x03, 0x00, 0x00, 0x96, 0x42, 0x00, 0x00, 0x00, 0x00}, 75.0f, 0.0f},
        {false, 75.0f, 0.0f, {}, 75.0f, 0.0f},
        // A creature that starts with no mana: its first message still tells the 0.
        {true, 50.0f, 0.0f, {0x03, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00}, 50.0f, 0.0f},
    };
    ObjectSentHashes sent;
    cCombatantData client{};
    std::vector<uint8_t> payload;
    int n = 0;
    for (const cStep& step : steps)
    {
        SCOPED_TRACE(n++);
        if (step.mNewCopy)
        {
            sent.clear();
            client.mHitPoints = client.mManaPoints = 100.0f;
        }
        server.mHitPoints = step.mHitPoints;
        server.mManaPoints = step.mManaPoints;
        const bool wrote = WriteCombatantUpdate(*hero, sent, fields, 2, payload);
        ASSERT_EQ(wrote, !step.mAfterId.empty());
        if (wrote)
        {
            std::vector<uint8_t> expected(4);
            std::memcpy(expected.data(), &hero->mHandle, 4);
            expected.insert(expected.end(), step.mAfterId.begin(), step.mAfterId.end());
            EXPECT_EQ(payload, expected);
            ASSERT_TRUE(ReadCombatantDataDelta({payload.data(), payload.size()}, client, 4, nullptr));
        }
        else
        {
            EXPECT_TRUE(payload.empty());
        }
        EXPECT_EQ(client.mHitPoints, step.mCopyHitPoints);
        EXPECT_EQ(client.mManaPoints, step.mCopyManaPoints);
    }
    hero->mCombatantData = nullptr;
}

// Named the maxima, the attribute update gives the client's copy the server's maximum hit points
// and mana: at first both (the copy starts at 100 of each), then what changed. By hand, after the
// object id: list-form entries of field index and little-endian float, then 0xFF; MaxHealth is
// field 4, MaxMana field 5; 100.0 = 0x42c80000, 60.0 = 0x42700000, 80.0 = 0x42a00000.
TEST_F(ObjectMessages, TheAttributeUpdateGivesTheClientsCopyTheServersMaximaAtFirstThenWhatChanged)
{
    cGameObject* hero = mOwner->Create(1, 2, 3);
    ASSERT_NE(hero, nullptr);
    cAttributeData server, client;
    server.Reset();
    client.Reset();
    server.mCachedAttributeValues[kAttribute_MaxMana] = 60.0f;
    server.mCachedAttributeValues[kAttribute_Strength] = 7.0f; // not named: never sent
    hero->mAttributeData = &server;
    const uint32_t fields[] = {Zo::StdC::FNV1HashString8NoCase("mCachedAttributeValues[kAttribute_MaxHealth]"),
                               Zo::StdC::FNV1HashString8NoCase("mCachedAttributeValues[kAttribute_MaxMana]")};
    struct cStep
    {
        float mMaxHealth, mMaxMana;
        std::vector<uint8_t> mAfterId; // empty: nothing to send
        float mCopyMaxHealth, mCopyMaxMana;
    };
    const cStep steps[] = {
        {100.0f, 60.0f, {0x04, 0x00, 0x00, 0xc8, 0x42, 0x05, 0x00, 0x00, 0x70, 0x42, 0xFF}, 100.0f, 60.0f},
        {100.0f, 60.0f, {}, 100.0f, 60.0f},
        {100.0f, 80.0f, {0x05, 0x00, 0x00, 0xa0, 0x42, 0xFF}, 100.0f, 80.0f},
        {60.0f, 80.0f, {0x04, 0x00, 0x00, 0x70, 0x42, 0xFF}, 60.0f, 80.0f},
    };
    ObjectSentHashes sent;
    std::vector<uint8_t> payload;
    int n = 0;
    for (const cStep& step : steps)
    {
        SCOPED_TRACE(n++);
        server.mCachedAttributeValues[kAttribute_MaxHealth] = step.mMaxHealth;
        server.mCachedAttributeValues[kAttribute_MaxMana] = step.mMaxMana;
        const bool wrote = WriteAttributeUpdate(*hero, sent, fields, 2, payload);
        ASSERT_EQ(wrote, !step.mAfterId.empty());
        if (wrote)
        {
            std::vector<uint8_t> expected(4);
            std::memcpy(expected.data(), &hero->mHandle, 4);
            expected.insert(expected.end(), step.mAfterId.begin(), step.mAfterId.end());
            EXPECT_EQ(payload, expected);
            ASSERT_TRUE(ReadAttributeDataDelta({payload.data(), payload.size()}, client, 4));
        }
        else
        {
            EXPECT_TRUE(payload.empty());
        }
        EXPECT_EQ(client.GetValue(kAttribute_MaxHealth), step.mCopyMaxHealth);
        EXPECT_EQ(client.GetValue(kAttribute_MaxMana), step.mCopyMaxMana);
        EXPECT_EQ(client.GetValue(kAttribute_Strength), 0.0f);
    }
    // Without attribute data there is nothing to tell.
    hero->mAttributeData = nullptr;
    EXPECT_FALSE(WriteAttributeUpdate(*hero, sent, fields, 2, payload));
    EXPECT_TRUE(payload.empty());
}

TEST_F(ObjectMessages, ThePlayerMessageNamesThePlayersTeamOnlineIdCurrentCreatureLevelAndExperience)
{
    cSimPlayer* player = mSim->AddPlayer(1, 0);
    ASSERT_NE(player, nullptr);
    player->mCurrentDeckIndex = 2;
    player->mCurrentCreatureId = 0x7A030002u;
    player->mTeam = 1;
    player->mPlayerOnlineId = 0x1122334455667788ull;
    player->mAvatarLevel = 2;
    player->mAvatarXP = 150.5f;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(WritePlayerRecord(1, *player, payload, nullptr));
    // Player 1, the player record's section (0x1000), then in field order: field 0 (the current
    // deck index, four bytes), field 4 (the team, one byte), field 5 (the online id, eight
    // bytes), field 8 (the current creature, four bytes), field 14 (the avatar level, four
    // bytes), field 15 (the experience, a little-endian float: 150.5 = 0x43168000), and the
    // list's end.
    const std::vector<uint8_t> expected = {1,    0x00, 0x10, 0,    0x02, 0x00, 0x00, 0x00, 4,    0x01,
                                           5,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 8,
                                           0x02, 0x00, 0x03, 0x7A, 14,   0x02, 0x00, 0x00, 0x00, 15,
                                           0x00, 0x80, 0x16, 0x43, 0xFF};
    EXPECT_EQ(payload, expected);
    // A client's record, as added: index only, team 255, no online id.
    cSimPlayer* other = mSim->AddPlayer(2, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->mTeam, 255);
    ASSERT_EQ(other->mCurrentDeckIndex, -1);
    ASSERT_TRUE(ReadPlayerDelta({payload.data(), payload.size()}, *other, nullptr));
    EXPECT_EQ(other->mCurrentDeckIndex, 2);
    EXPECT_EQ(other->mCurrentCreatureId, 0x7A030002u);
    EXPECT_EQ(other->mTeam, 1);
    EXPECT_EQ(other->mPlayerOnlineId, 0x1122334455667788ull);
    EXPECT_EQ(other->mAvatarLevel, 2u);
    EXPECT_EQ(other->GetAvatarXP(), 150);
    EXPECT_EQ(other->mAvatarXP, 150.5f);
    EXPECT_EQ(other->mPlayerIndex, 2) << "the index stays the receiver's";
}

// Asset ids and catalog slots as a catalog of one asset has them: slot 5 holds 0x18EDE632.
class cOneAsset final : public IReplicatedAssets
{
public:
    uint32_t EntrySlotOfId(uint32_t id) override { return id == 0x18EDE632u ? 5 : 0; }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return slot == 5 ? 0x18EDE632u : 0; }
};

// A deck creature's section follows the player's, in deck order; an empty deck entry has none.
TEST_F(ObjectMessages, ThePlayerMessageCarriesEachDeckCreatureAndItsStoredHealthAndMana)
{
    cSimPlayer* player = mSim->AddPlayer(1, 0);
    ASSERT_NE(player, nullptr);
    player->mCurrentCreatureId = 0x7A030002u;
    player->mTeam = 1;
    player->mPlayerOnlineId = 1001;
    const struct
    {
        int32_t deck;
        float health, maxHealth, mana, maxMana;
    } decks[] = {{0, 80.0f, 100.0f, 30.0f, 60.0f}, {2, 100.0f, 100.0f, 60.0f, 60.0f}};
    for (const auto& d : decks) {
        tarnCharacter& character = player->mCharacters[d.deck];
        character.mStaticData_nounDef = AssetSlot(5);
        character.mHealthPoints = d.health;
        character.mMaxHealthPoints = d.maxHealth;
        character.mManaPoints = d.mana;
        character.mMaxManaPoints = d.maxMana;
    }
    cOneAsset assets;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(WritePlayerRecord(1, *player, payload, &assets));
    // Sections 0x1005 (the player's, decks 0 and 2); the player's fields 0 (no creature
    // deployed, -1), 4, 5, 8, 14 and 15 (level and experience, none); then each creature's field 2 (the noun's asset id), 7 and 8
    // (health, maximum), 9 and 10 (mana, maximum) as little-endian floats: 80 = 0x42A00000,
    // 100 = 0x42C80000, 30 = 0x41F00000, 60 = 0x42700000.
    const std::vector<uint8_t> expected = {
        1,    0x05, 0x10, 0,    0xFF, 0xFF, 0xFF, 0xFF, 4,    0x01, 5,    0xE9, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 8,    0x02,
        0x00, 0x03, 0x7A, 14,   0x00, 0x00, 0x00, 0x00, 15,   0x00, 0x00, 0x00, 0x00, 0xFF, 2,    0x32, 0xE6, 0xED, 0x18, 7,    0x00, 0x00, 0xA0, 0x42, 8,    0x00,
        0x00, 0xC8, 0x42, 9,    0x00, 0x00, 0xF0, 0x41, 10,   0x00, 0x00, 0x70, 0x42, 0xFF, 2,    0x32,
        0xE6, 0xED, 0x18, 7,    0x00, 0x00, 0xC8, 0x42, 8,    0x00, 0x00, 0xC8, 0x42, 9,    0x00, 0x00,
        0x70, 0x42, 10,   0x00, 0x00, 0x70, 0x42, 0xFF};
    EXPECT_EQ(payload, expected);
    // The client's record of the player, as added, reads its deck from it.
    cSimPlayer* other = mSim->AddPlayer(2, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->CountDeckCreatures(), 0);
    ASSERT_TRUE(ReadPlayerDelta({payload.data(), payload.size()}, *other, &assets));
    EXPECT_EQ(other->CountDeckCreatures(), 2);
    EXPECT_TRUE(other->HasDeckCreature(0));
    EXPECT_FALSE(other->HasDeckCreature(1));
    EXPECT_TRUE(other->HasDeckCreature(2));
    EXPECT_EQ(other->mCharacters[0].mStaticData_nounDef.Offset(), 5u);
    EXPECT_EQ(other->GetDeckCreatureHealth(0), 80.0f);
    EXPECT_EQ(other->GetDeckCreatureMaxHealth(0), 100.0f);
    EXPECT_EQ(other->GetDeckCreatureMana(0), 30.0f);
    EXPECT_EQ(other->GetDeckCreatureMaxMana(2), 60.0f);
    EXPECT_EQ(other->mPlayerOnlineId, 1001u);
}

} // namespace
} // namespace OV
