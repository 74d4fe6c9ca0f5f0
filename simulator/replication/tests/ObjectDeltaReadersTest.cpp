// The game object and create records on the wire: the object's field table and hooks, the
// complete create record, effect slots after an object delta, the player message sections and
// the event writers.

#include "simulator/replication/ObjectDeltaReaders.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameObjectType.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/IReplicatedAssets.h"
#include "simulator/replication/RecordDelta.h"

#include <cstring>
#include <string>
#include <vector>

namespace OV {
namespace {

using Bytes = std::vector<uint8_t>;

// Id 0x77 is catalogued at entry slot 0x700; nothing else is.
class cFakeAssets : public IReplicatedAssets
{
public:
    // Slot 0 stands both for no asset and for an id the catalog does not know, so only the id
    // itself can tell the two apart.
    uint32_t EntrySlotOfId(uint32_t id) override { return id == 0x77 ? 0x700u : 0u; }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return slot == 0x700u ? 0x77u : 0u; }
};

class ObjectRecords : public SimFixture
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
    // The converter is set through a free function and outlives the test object; left in place, it
    // would shift the time stamps read by later tests.
    void TearDown() override
    {
        SetServerTimeConverter(nullptr);
        SimFixture::TearDown();
    }
    cFakeAssets mAssets;
};

// A row's position is the field index that goes on the wire, so moving a row changes the message
// format. The other tests here rely on these numbers, such as 6 for mPosition and 19 for
// mDisableRepulsion.
TEST_F(ObjectRecords, GameObjectFieldTable)
{
    struct Row
    {
        const char* mName;
        uint32_t mSize;
        uint32_t mClass;
    };
    const Row rows[kGameObjectFieldCount] = {
        {"mTeam", 1, 3}, {"mbPlayerControlled", 1, 3}, {"mInputSyncStamp", 4, 3}, {"mPlayerIdx", 1, 1},
        {"mLinearVelocity", 12, 1}, {"mAngularVelocity", 12, 1}, {"mPosition", 12, 8}, {"mOrientation", 16, 8},
        {"mScale", 4, 4}, {"mLastAnimationState", 4, 3}, {"mLastAnimationPlayTimeMs", 8, 3},
        {"mOverrideMoveIdleAnimationState", 4, 3}, {"mGraphicsState", 4, 3}, {"mGraphicsStateStartTimeMs", 8, 3},
        {"mNewGraphicsStateStartTimeMs", 8, 3}, {"mVisible", 1, 3}, {"mbHasCollision", 1, 3}, {"mOwnerID", 4, 3},
        {"mMovementType", 1, 3}, {"mDisableRepulsion", 1, 3}, {"mInteractableState", 4, 3},
        {"sourceMarkerKey.markerId", 4, 1},
    };
    // The lookup goes by the type's name hash and must return the global descriptor itself, not an
    // equal copy.
    const TypeDescriptor* type = FindTypeDescriptor(0x83bd238bu); // "orveltarnObject"
    ASSERT_EQ(type, &gorveltarnObjectType);
    ASSERT_EQ(type->mFieldCount, kGameObjectFieldCount);
    EXPECT_EQ(type->mSize, sizeof(cGameObject));
    // 0x3FFFFF is the low 22 bits, one for each row of the table.
    EXPECT_EQ(type->mSyncMask, 0x3FFFFFu);
    for (uint32_t i = 0; i < kGameObjectFieldCount; ++i)
    {
        EXPECT_STREQ(type->mFields[i].mName, rows[i].mName) << i;
        // The row holds the field's total size, so the check does not depend on how a vector is
        // split into elements: 12 may be one element of 12 or three of 4.
        EXPECT_EQ(type->mFields[i].mElementSize * type->mFields[i].mCount, rows[i].mSize) << rows[i].mName;
        EXPECT_EQ(type->mFields[i].mKind, rows[i].mClass) << rows[i].mName;
    }
}

// With neither a delta nor sent hashes, all ten fields are written, zeros included, hence the mask
// 0x03FF. The sizes add up as 2 mask bytes + 36 + 4 for the scale + 3 single bytes = 45.
TEST_F(ObjectRecords, CompleteCreateRecordOfTheDefaultsIs45Bytes)
{
    cGameObjectCreateData record;
    // The fill makes any field that Init leaves unset show up as 0xAB in the output.
    std::memset(&record, 0xAB, sizeof record);
    cGameObjectCreateData::Init(record);
    uint8_t buffer[64];
    cDeltaWriteBuffer out(buffer, sizeof buffer);
    ASSERT_TRUE(WriteRecordDelta(&record, nullptr, gcGameObjectCreateDataType, out, nullptr));
    Bytes expected = {0xFF, 0x03};
    // 36 = noun 4 + position 12 + rotations 3 * 4 + asset id 8.
    expected.resize(2 + 36, 0x00);                            // noun, position, 3 rotations, asset id
    expected.insert(expected.end(), {0x00, 0x00, 0x80, 0x3F}); // scale 1
    expected.insert(expected.end(), {0x00, 0x01, 0x00});       // team, collision, player control
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(Bytes(buffer, buffer + out.Size()), expected);
}

// Id 0 is a valid way to say no noun, while an id missing from the catalog fails the read even
// though the body is well formed. Both leave noun at 0, so a caller must go by the result and not
// by the noun.
TEST_F(ObjectRecords, CreateRecordWithAnUnknownNounCreatesNothing)
{
    // Mask 0x0081: noun and team.
    struct Case
    {
        const char* mName;
        Bytes mBytes;
        bool mOk;
        uint32_t mNoun;
    };
    // In the last case the team byte is missing: the noun has already been resolved and stored, so
    // it reads 0x700 although the call fails.
    const Case cases[] = {
        {"known noun", {0x81, 0x00, 0x77, 0, 0, 0, 0x02}, true, 0x700},
        {"noun none", {0x81, 0x00, 0x00, 0, 0, 0, 0x02}, true, 0},
        {"unknown noun", {0x81, 0x00, 0x78, 0, 0, 0, 0x02}, false, 0},
        {"cut short", {0x81, 0x00, 0x77, 0, 0, 0}, false, 0x700},
    };
    for (const Case& c : cases)
    {
        cGameObjectCreateData record;
        cGameObjectCreateData::Init(record);
        const cDeltaPayload message{c.mBytes.data(), c.mBytes.size()};
        cDeltaReadContext context{message.mData, message.mSize, 0};
        EXPECT_EQ(ReadGameObjectCreateData(message, context, record, &mAssets), c.mOk) << c.mName;
        EXPECT_EQ(record.noun, c.mNoun) << c.mName;
        // Team and read position are checked only after success; a failed read promises neither.
        if (c.mOk)
        {
            EXPECT_EQ(record.team, 2u) << c.mName;
            EXPECT_EQ(context.mPosition, c.mBytes.size()) << c.mName;
        }
    }
}

// The caller's field bytes must include the 0xFF that ends the list. Slot records follow directly,
// with no count before them and no terminator after them, so the payload's end is what ends them.
Bytes ObjectDelta(std::initializer_list<uint8_t> fields, std::initializer_list<Bytes> slots)
{
    Bytes bytes(fields);
    for (const Bytes& slot : slots)
        bytes.insert(bytes.end(), slot.begin(), slot.end());
    return bytes;
}

// A slot record is 21 bytes: index 1, asset id 4, value 4 and vector 12. The integers are shifted
// out low byte first, whereas x is copied in host order, which matches on a little-endian machine.
Bytes Slot(uint8_t index, uint32_t assetId, uint32_t value, float x)
{
    Bytes b(21, 0); // y, z = 0
    b[0] = index;
    for (int i = 0; i < 4; ++i)
    {
        b[1 + i] = uint8_t(assetId >> (8 * i));
        b[5 + i] = uint8_t(value >> (8 * i));
    }
    std::memcpy(b.data() + 9, &x, 4);
    return b;
}

// The record for slot 16 is skipped but its bytes are consumed, otherwise slot 15 after it would
// be read from the wrong place. The indices 2, 16, 15 also show that slots need not come in
// ascending order.
TEST_F(ObjectRecords, GameObjectDeltaThenEffectSlots)
{
    cGameObject* object = mOwner->Create();
    // Field 0 (mTeam) = 4, then slot 2 and a slot index 16 that the object does not have.
    const Bytes bytes =
        ObjectDelta({0x00, 0x04, 0xFF}, {Slot(2, 0x77, 9, 1.5f), Slot(16, 0x77, 5, 2.0f), Slot(15, 0, 3, 0.5f)});
    EXPECT_TRUE(ReadGameObjectDelta({bytes.data(), bytes.size()}, *object, 0, &mAssets));
    EXPECT_EQ(object->mTeam, 4u);
    EXPECT_EQ(object->mEffectSlots[2].mEffectAsset, 0x700u);
    EXPECT_EQ(object->mEffectSlots[2].mValue, 9u);
    EXPECT_EQ(object->mEffectSlots[2].mVector.x, 1.5f);
    EXPECT_EQ(object->mEffectSlots[15].mEffectAsset, 0u);
    EXPECT_EQ(object->mEffectSlots[15].mValue, 3u);

    // A slot record cut short fails; what came before stays applied.
    Bytes cut = ObjectDelta({0x00, 0x06, 0xFF}, {Slot(1, 0x77, 8, 0.0f)});
    // 20 of the 21 bytes remain. The value 8 is among them, yet slot 1 keeps 0: a slot is stored
    // only once its whole record is there.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(ReadGameObjectDelta({cut.data(), cut.size()}, *object, 0, &mAssets));
    EXPECT_EQ(object->mTeam, 6u);
    EXPECT_EQ(object->mEffectSlots[1].mValue, 0u);
}

// A stamp of 0 bypasses the converter, which would otherwise turn it into -1000. The preset 55
// shows that both stamps were really written, and 5000 is 0x1388, sent as 0x88, 0x13.
TEST_F(ObjectRecords, TimeStampsAndBoolsOnReceipt)
{
    SetServerTimeConverter([](int64_t t) { return t - 1000; });
    cGameObject* object = mOwner->Create();
    object->mLastAnimationPlayTimeMs = 55;
    object->mGraphicsStateStartTimeMs = 55;
    // Field 10 = 0 (stays 0), field 13 = 5000 (-> 4000), field 15 (mVisible) = 0x02.
    const Bytes bytes = {0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x0D, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 0x0F, 0x02, 0xFF};
    object->mVisible = false;
    ASSERT_TRUE(ReadGameObjectDelta({bytes.data(), bytes.size()}, *object, 0, nullptr));
    EXPECT_EQ(object->mLastAnimationPlayTimeMs, 0u);
    EXPECT_EQ(object->mGraphicsStateStartTimeMs, 4000u);
    uint8_t visible;
    // The byte is copied out because a bool holding 2 could still compare as true; only the raw
    // byte shows that 0x02 was stored as 1.
    std::memcpy(&visible, &object->mVisible, 1);
    EXPECT_EQ(visible, 1u); // a bool holds 0 or 1
}

// Field 19 (0x13) has an effect beyond its own byte: receiving it pushes the settings to
// navigation. The whole log is compared, so a second push would fail the test too.
TEST_F(ObjectRecords, DisableRepulsionReappliesTheMoverSettings)
{
    cGameObject* object = mOwner->Create();
    const Bytes bytes = {0x13, 0x01, 0xFF};
    ASSERT_TRUE(ReadGameObjectDelta({bytes.data(), bytes.size()}, *object, 0, nullptr));
    EXPECT_TRUE(object->mDisableRepulsion);
    EXPECT_EQ(mNeighbours.mNavigation.mLog, (std::vector<std::string>{"settings " + std::to_string(object->mHandle)}));
}

// Movement type 1 is not due even with all period bits set; type 0 is due only when the period is.
// The argument 8 is a bit number, not a mask: bit 8 (0x100) is set in 0x1F9 and clear in 0x9.
TEST_F(ObjectRecords, TransformDueByMovementTypeAndThe5000MsBit)
{
    cGameObject* object = mOwner->Create(1, 2, 3);
    const FieldDescriptor& position = gorveltarnObjectType.mFields[6];
    struct Case
    {
        uint8_t mMovementType;
        bool mPeriodsDue; // after BeginPlay every period bit is set; a 0 ms update leaves 0x9
        bool mDue;
    };
    // Order matters: each case without the period follows one that set all the bits, so the update
    // has something to clear.
    const Case cases[] = {{1, true, false}, {1, false, false}, {0, true, true}, {0, false, false}};
    for (const Case& c : cases)
    {
        object->mMovementType = c.mMovementType;
        if (c.mPeriodsDue)
            mSim->ResetTickPeriods();
        else
            mSim->UpdateTickPeriods();
        ASSERT_EQ(cGameSimulator::IsTickPeriodDue(8), c.mPeriodsDue);
        EXPECT_EQ(cGameObject::ShouldSendTransform(object, position, &object->mPosition), c.mDue)
            << int(c.mMovementType) << c.mPeriodsDue;
    }
}

// No sent hashes are passed, so nothing is dropped as unchanged and the choice rests on class and
// send test alone. Mask 0x1F9 has bits 0 and 3 to 8 set; bit 1, the class number of fields 3, 4, 5
// and 21, is clear.
TEST_F(ObjectRecords, SnapshotOnlyFieldsTravelOnlyInCompleteRecords)
{
    cGameObject* object = mOwner->Create();
    object->InitDefaults();
    mSim->ResetTickPeriods(); // every period bit (0x1F9)
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(object, nullptr, gorveltarnObjectType, cGameSimulator::GetTickPeriodMask(), delta);
    for (uint32_t index : {3u, 4u, 5u, 21u})
        EXPECT_FALSE(delta.mChangedMask & (1u << index)) << index;
    EXPECT_TRUE(delta.mChangedMask & (1u << 6)); // position, movement type 0
    delta.Init();
    // The flag has to be set after Init, which clears the flags. The period mask of 0 below shows
    // that the flag alone makes these fields due.
    delta.mFlags = RecordDelta::kFlagAllFields;
    BuildRecordDelta(object, nullptr, gorveltarnObjectType, 0, delta);
    for (uint32_t index : {3u, 4u, 5u, 21u})
        EXPECT_TRUE(delta.mChangedMask & (1u << index)) << index;
}

// The section mask is sent low byte first, after one leading byte. The player section comes first
// although its bit 12 is above character 0's bit 0, and each section is a list with its own 0xFF.
TEST_F(ObjectRecords, PlayerMessageSectionsInOrder)
{
    cSimPlayer* player = mSim->AddPlayer(2, 0);
    ASSERT_NE(player, nullptr);
    // Mask 0x1001: the player record (field 6, mStatus = 7), then character 0 (field 0,
    // staticData.version = 9).
    const Bytes bytes = {0x02, 0x01, 0x10, 0x06, 0x07, 0, 0, 0, 0xFF, 0x00, 0x09, 0, 0, 0, 0xFF};
    EXPECT_TRUE(ReadPlayerDelta({bytes.data(), bytes.size()}, *player, nullptr));
    EXPECT_EQ(player->mStatus, 7u);
    int32_t version;
    // The version is read as raw bytes at offset 8 of the character, so this check breaks if the
    // layout before it changes.
    std::memcpy(&version, reinterpret_cast<const uint8_t*>(&player->mCharacters[0]) + 8, 4);
    EXPECT_EQ(version, 9);

    // A failing player section stops before the characters.
    const Bytes bad = {0x02, 0x01, 0x10, 0x06, 0x08, 0, 0, 0, 0x00, 0x05, 0, 0, 0, 0xFF};
    EXPECT_FALSE(ReadPlayerDelta({bad.data(), bad.size()}, *player, nullptr));
    // Status 8 was applied before the failure and stays; version 9 is what the first message left.
    EXPECT_EQ(player->mStatus, 8u);
    std::memcpy(&version, reinterpret_cast<const uint8_t*>(&player->mCharacters[0]) + 8, 4);
    EXPECT_EQ(version, 9);
    // Two bytes hold the leading byte and only half of the section mask.
    EXPECT_FALSE(ReadPlayerDelta({bytes.data(), 2}, *player, nullptr));
}

// The first write measures the body, so the test needs no fixed size; one byte less must then
// fail. A zeroed CombatEvent still has a body to write, so a buffer of capacity 0 fails as well.
TEST_F(ObjectRecords, EventWritersReportABodyThatDoesNotFit)
{
    ServerEvent event{};
    uint8_t big[512];
    cDeltaWriteBuffer out(big, sizeof big);
    ASSERT_TRUE(WriteServerEvent(event, out, nullptr));
    const size_t whole = out.Size();
    // With more than one byte, the tight buffer below keeps some room and differs from the empty
    // one at the end.
    ASSERT_GT(whole, 1u);
    uint8_t small[512];
    cDeltaWriteBuffer tight(small, whole - 1);
    EXPECT_FALSE(WriteServerEvent(event, tight, nullptr));
    CombatEvent combat{};
    cDeltaWriteBuffer none(small, 0);
    EXPECT_FALSE(WriteCombatEvent(combat, none, nullptr));
}

} // namespace
} // namespace OV

namespace OV {
namespace {

// A field of 1, 2 or 4 bytes is its own fingerprint, so scale 1.0f gives 0x3F800000 and a true
// bool gives 1. Longer fields are hashed, which is why zeros in 8 or 12 bytes do not give 0. The
// words stand in field index order.
TEST(ObjectDefaultFingerprints, OneWordPerFieldFromTheDefaults)
{
    // This test has no fixture, so it must register the descriptors itself before using their type
    // ids.
    InitTypeDescriptors();
    constexpr uint32_t kZero12 = 0xe23c62b5u;   // FNV-1 of 12 zero bytes
    constexpr uint32_t kIdentity = 0xe969e2bau; // FNV-1 of the floats (0, 0, 0, 1)
    constexpr uint32_t kZero8 = 0x9be17165u;    // FNV-1 of 8 zero bytes
    const std::vector<uint32_t> object = TarnGlobalData::ComputeDefaultFingerprints(gorveltarnObjectType.mTypeId);
    const std::vector<uint32_t> expectedObject = {0, 0, 0, 0, kZero12, kZero12, kZero12, kIdentity, 0x3F800000u,
                                                  0, kZero8, 0, 0, kZero8, kZero8, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(object, expectedObject);
    const std::vector<uint32_t> create =
        TarnGlobalData::ComputeDefaultFingerprints(gcGameObjectCreateDataType.mTypeId);
    const std::vector<uint32_t> expectedCreate = {0, kZero12, 0, 0, 0, kZero8, 0x3F800000u, 0, 1, 0};
    EXPECT_EQ(create, expectedCreate);
}

} // namespace
} // namespace OV
