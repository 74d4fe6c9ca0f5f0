// The skin record of a stored model: the part records of its centred parts in their stored form.

#include "editor/parts/SkinRecordBuild.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/parts/ModelCentring.h"
#include "skinner/SkinPartData.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Reads a stored half word with the low byte first: bytes 0x34, 0x12 give 0x1234. The shift binds
// tighter than the or, and the bytes are widened to int before it, so no bits are lost.
uint16_t U16(const SkinMeshPartRecord& record, uint32_t offset)
{
    return uint16_t(record.mBytes[offset] | record.mBytes[offset + 1] << 8);
}

// The record comes back holding one reference, which the caller must release.
cSkinMeshData* NewRecord()
{
    auto* record = new cSkinMeshData;
    record->AddRef();
    return record;
}

// Nearly every field gets a value of its own, so two fields stored in each other's place show up
// as a mismatch. The same filled record then serves to check that oversized data is refused.
TEST(SkinRecordCopy, EveryFieldLandsAtItsStoredOffset)
{
    auto* data = new Skinner::cSkinPartData;
    data->AddRef();
    Skinner::SkinPartRecord in;
    // Clearing the whole struct first gives any field not set below a known zero.
    std::memset(&in, 0, sizeof in);
    in.mIndex = 3;
    in.mJointIndex = -1;
    in.mParent = -1;
    in.mTwin = 7;
    in.mFlags = 0x1234;
    in.mSequence = 9;
    in.mKind = 5;
    // The two bytes differ, so a wrong byte order would show as 0x0201.
    in.mCapabilityFirst = 0x0102;
    in.mDeformFirst = 0x0304;
    in.mCapabilityCount = 1;
    in.mDeformCount = 2;
    for (int i = 0; i < 3; ++i)
    {
        in.mBoxMin[i] = -1.0f - float(i);
        in.mBoxMax[i] = 1.0f + float(i);
        in.mPosition[i] = 10.0f + float(i);
        in.mOrigin[i] = 20.0f + float(i);
    }
    in.mScale = 1.5f;
    for (int i = 0; i < 9; ++i)
        in.mRotation[i] = float(i) * 0.25f;
    in.mScaleFraction = 0.5f;
    in.mLength = 2.0f;
    in.mPartValueA = 3.0f;
    in.mThickness = 4.0f;
    in.mChildThickness = 5.0f;
    in.mHandle = 0xAAAA0001u;
    in.mKeyGroup = 0x40626000u;
    in.mKeyInstance = 0x11u;
    in.mReserved = 0xFFFFFFFFu; // not stored
    in.mPartWordA = 0xBBBB0002u;
    in.mPartWordB = 0xCCCC0003u;
    data->mRecords.push_back(in);
    data->mCapabilityCodes = {0x6D6F7574u};
    data->mCapabilityLevels = {4};
    data->mDeformIds = {0x51u, 0x52u};
    data->mDeformValues = {0.25f, 0.75f};
    data->mDeformWeights = {1.0f, 0.5f};
    data->mDataFlags = 1;
    Skinner::SkinAttachPoint point{};
    point.mRecord = 0;
    point.mInstance = 0x99u;
    point.mPosition[1] = 2.5f;
    point.mRotation[0] = point.mRotation[4] = point.mRotation[8] = 1.0f;
    point.mScale = 0.5f;
    data->mAttachPoints.push_back(point);

    cSkinMeshData* record = NewRecord();
    ASSERT_TRUE(CopyPartDataToSkinRecord(*data, *record));
    ASSERT_EQ(record->mPartRecords.size(), 1u);
    const SkinMeshPartRecord& out = record->mPartRecords[0];
    // Signed indices of -1 are stored as 0xFFFF. The gaps at 10 and 16 are pairs of single bytes,
    // checked separately below, and the half at 18 must stay zero.
    const struct
    {
        uint32_t offset;
        uint16_t value;
    } halves[] = {{0, 3}, {2, 0xFFFF}, {4, 0xFFFF}, {6, 7}, {8, 0x1234}, {12, 0x0102}, {14, 0x0304}, {18, 0}};
    for (const auto& c : halves)
        EXPECT_EQ(U16(out, c.offset), c.value) << c.offset;
    EXPECT_EQ(out.GetU8(10), 9);
    EXPECT_EQ(out.GetU8(11), 5);
    EXPECT_EQ(out.GetU8(16), 1);
    EXPECT_EQ(out.GetU8(17), 2);
    // Vectors are checked at their first and last element. The box corners start at 20 and 32, and
    // the nine rotation floats fill 48 to 83, so the last one sits at 48 + 4 x 8 = 80 and holds 8
    // x 0.25 = 2. Position and origin follow at 84 and 96.
    const struct
    {
        uint32_t offset;
        float value;
    } floats[] = {{20, -1}, {28, -3}, {32, 1}, {40, 3}, {44, 1.5f}, {48, 0}, {52, 0.25f}, {80, 2},
                  {84, 10}, {92, 12}, {96, 20}, {104, 22}, {108, 0.5f}, {112, 2}, {116, 3}, {120, 4}, {124, 5}};
    for (const auto& c : floats)
        EXPECT_EQ(out.GetF32(c.offset), c.value) << c.offset;
    // Offset 140 must read 0 although mReserved was set to all ones, which shows that the field is
    // dropped and not copied.
    const struct
    {
        uint32_t offset;
        uint32_t value;
    } words[] = {{128, 0xAAAA0001u}, {132, 0x40626000u}, {136, 0x11u}, {140, 0}, {144, 0xBBBB0002u}, {148, 0xCCCC0003u}};
    for (const auto& c : words)
        EXPECT_EQ(out.GetU32(c.offset), c.value) << c.offset;

    EXPECT_EQ(record->mListB, (tEditorVector<uint32_t>{0x6D6F7574u}));
    // Levels run parallel to the codes in the list above but are stored as single bytes.
    EXPECT_EQ(record->mListBBytes, (tEditorVector<uint8_t>{4}));
    EXPECT_EQ(record->mListC1, (tEditorVector<uint32_t>{0x51u, 0x52u}));
    // 0.25, 0.75, 1.0 and 0.5 as IEEE single bits.
    EXPECT_EQ(record->mListC2, (tEditorVector<uint32_t>{0x3E800000u, 0x3F400000u}));
    EXPECT_EQ(record->mListC3, (tEditorVector<uint32_t>{0x3F800000u, 0x3F000000u}));
    EXPECT_EQ(record->mValue, 1u);
    ASSERT_EQ(record->mListD.size(), 1u);
    // The attach point's words: record at 0, instance at 4, position from 8, so y is at 12. The
    // rotation starts at 20, which puts its middle diagonal element at 20 + 4 x 4 = 36, and the
    // scale follows the nine floats at 56.
    EXPECT_EQ(record->mListD[0].GetI32(0), 0);
    EXPECT_EQ(record->mListD[0].GetU32(4), 0x99u);
    EXPECT_EQ(record->mListD[0].GetF32(12), 2.5f);
    EXPECT_EQ(record->mListD[0].GetF32(20), 1.0f);
    EXPECT_EQ(record->mListD[0].GetF32(36), 1.0f);
    EXPECT_EQ(record->mListD[0].GetF32(56), 0.5f);

    // More than a skin mesh file holds: refused, the record as it was.
    data->mCapabilityCodes.assign(4097, 1u);
    data->mCapabilityLevels.assign(4097, 1u);
    EXPECT_FALSE(CopyPartDataToSkinRecord(*data, *record));
    // The single code from the first copy is still there, so the size is checked before the record
    // is touched.
    EXPECT_EQ(record->mListB.size(), 1u);
    // Both lists go back to one entry, so the next refusal comes from the 257 part records and not
    // from the capabilities.
    data->mCapabilityCodes.resize(1);
    data->mCapabilityLevels.resize(1);
    data->mRecords.assign(257, in);
    EXPECT_FALSE(CopyPartDataToSkinRecord(*data, *record));
    EXPECT_EQ(record->mPartRecords.size(), 1u);
    record->Release();
    data->Release();
}

// Block boxes and lists by block instance.
class BoxBlocks final : public IBlockDataManager
{
public:
    // The object makes itself the global block data manager and remembers the one before. Several
    // such objects must therefore be destroyed in the reverse order of their making.
    BoxBlocks() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~BoxBlocks()
    {
        // The earlier manager is put back before the lists are released, so no lookup can reach a
        // list that is going away.
        SetBlockDataManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    // Makes the list on first use. The map keeps the one reference and the caller only borrows the
    // pointer, unlike FindPartList, which hands out a reference of its own.
    cPropertyList* List(uint32_t instance)
    {
        // A reference into the map, so the assignment below fills the entry itself.
        cPropertyList*& list = mLists[instance];
        if (!list)
        {
            list = new cPropertyList;
            list->AddRef();
        }
        return list;
    }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    // Any block gets the same unit box, so the centring in the tests depends on positions alone.
    bool GetPartBounds(uint32_t, uint32_t, const float*, int32_t, float box[6]) override
    {
        const float unit[6] = {-1, -1, -1, 1, 1, 1};
        std::copy(unit, unit + 6, box);
        return true;
    }
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t) override
    {
        // A lookup with find leaves the map as it is. Indexing would add a null entry, which the
        // destructor would then try to release.
        const auto it = mLists.find(instanceId);
        if (it == mLists.end())
            return nullptr;
        it->second->AddRef();
        return it->second;
    }

private:
    std::map<uint32_t, cPropertyList*> mLists;
    IBlockDataManager* mPrevious;
};

// Prepares model data of one type whose configuration asks for centring along x, plus two known
// blocks: 0x10, marked as a part that counts for centring, and 0x11 with an empty list. The model
// starts without blocks; the tests add them with AddBlock.
struct SkinRecordFromModel : ::testing::Test
{
    KernelTest::FakePropertyManager properties;
    BoxBlocks blocks;
    cEditorModelData* data = nullptr;

    void SetUp() override
    {
        // Must come before MapModelTypeId below, since the type list is filed under the mapped id
        // and not under the model type itself.
        InstallModelTypeIdMapping();
        data = new cEditorModelData;
        data->AddRef();
        data->mHeader.SetU32(ModelRecordField::kModelType, ModelType::kAnimalCreature);
        data->mHeader.SetU32(124, 0x5EEDu); // a marker the record must carry over
        auto* typeList = new cPropertyList;
        typeList->AddRef();
        typeList->SetResourceKey({uint32_t(MapModelTypeId(ModelType::kAnimalCreature)), 0, kModelTypeConfigurationGroup});
        typeList->SetProperty(kModelTypeFlagsProperty, ZoVariant(uint32_t(kCentreAlongX)));
        properties.Add(typeList);
        typeList->Release();
        bool body = true;
        blocks.List(0x10)->SetProperty(kCentreMarkedPartProperty, ZoVariant(body));
        blocks.List(0x11);
    }
    void TearDown() override
    {
        data->Release();
        // The mapper is global, so it is removed again to keep it from reaching later tests.
        SetModelTypeIdMapper(nullptr);
    }
    // Appends an unscaled, unrotated block at x. The parent is an index into mBlocks, -1 for a
    // root, and is stored unchecked, which lets a test name a parent that does not exist.
    void AddBlock(uint32_t instance, int32_t parent, float x)
    {
        using namespace ModelRecordField;
        ModelBlockRecord block;
        InitNewBlockRecord(block);
        block.SetU32(kBlockGroupId, 0x40626000u);
        block.SetU32(kBlockInstanceId, instance);
        block.SetI32(kParentIndex, parent);
        block.SetI32(kSymmetricIndex, -1);
        block.SetF32(kScale, 1.0f);
        block.SetF32(kPosition, x);
        // A step of 16 bytes is four floats, so the loop writes elements 0, 4 and 8, the diagonal
        // of the 3 x 3 matrix.
        for (uint32_t i = 0; i < 3; ++i)
            block.SetF32(kOrientation + 16 * i, 1.0f); // the identity
        data->mBlocks.push_back(block);
    }
};

TEST_F(SkinRecordFromModel, ThePartsAreCentredAndTheHeaderCarriedOver)
{
    // A body part at x = 2 and its child at x = 3, both unit boxes: the centre along x is 2.5,
    // so the records stand at -0.5 and 0.5.
    AddBlock(0x10, -1, 2.0f);
    AddBlock(0x11, 0, 3.0f);
    cSkinMeshData* record = NewRecord();
    ASSERT_TRUE(BuildSkinRecord(data, *record));
    ASSERT_EQ(record->mPartRecords.size(), 2u);
    // The boxes span 1 to 3 and 2 to 4, together 1 to 4, which gives the centre 2.5 and moves the
    // body from 2 to -0.5.
    EXPECT_EQ(record->mPartRecords[0].GetF32(84), -0.5f);
    EXPECT_EQ(record->mPartRecords[1].GetF32(84), 0.5f);
    EXPECT_EQ(U16(record->mPartRecords[0], 4), 0xFFFF); // the root has no parent
    EXPECT_EQ(U16(record->mPartRecords[1], 4), 0);
    EXPECT_EQ(record->mPartRecords[0].GetU32(136), 0x10u);
    EXPECT_EQ(record->mPartRecords[1].GetU32(132), 0x40626000u);
    EXPECT_EQ(record->mPartRecords[0].GetF32(20), -1.0f); // the block's box
    // Comparing the whole header also covers the marker put at offset 124 in SetUp.
    EXPECT_EQ(record->mHeader, data->mHeader);
    // Building keeps no reference to the model data once it returns.
    EXPECT_EQ(data->GetRefCount(), 1);
    record->Release();
}

TEST_F(SkinRecordFromModel, WhatCannotBeReadOrBuiltLeavesTheRecordAsItWas)
{
    cSkinMeshData* record = NewRecord();
    // A value the builder would have to overwrite, so that even a partly filled record is noticed
    // at the end.
    record->mValue = 77;
    EXPECT_FALSE(BuildSkinRecord(nullptr, *record));
    // The skin record stands in as the source here: a valid object, but of the wrong type, so the
    // null check alone would not catch it.
    EXPECT_FALSE(BuildSkinRecord(record, *record)); // no model data record
    EXPECT_FALSE(BuildSkinRecord(data, *record));   // no parts: no part records
    AddBlock(0x10, 5, 0.0f);                         // a parent the record lacks
    // The only block has index 0, so parent 5 points past the end and the build fails as a whole.
    EXPECT_FALSE(BuildSkinRecord(data, *record));
    EXPECT_EQ(record->mValue, 77u);
    EXPECT_TRUE(record->mPartRecords.empty());
    record->Release();
}

} // namespace
