// The geometry info of a baked model. Function and model-type ids are FNV-1 hashes of the
// lower-cased names, worked out with Python: "window" 0x8AE7F465, "door" 0x6FEDAE4D,
// "VehicleHarvester" 0xC0B74287. Boxes are 36-byte records without handles (the box itself);
// a part at the origin turned by pi about z has its box's x and y negated.
#include "bake/blockdata/ModelGeometryInfo.h"

#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace BlockData;

constexpr uint32_t kPartGroup = 0x40636000u;

// Each test fills the manager's record store through Part, runs WriteModelGeometryInfo on a model
// made of those parts and reads the result from mList. The manager is never initialised here; the
// tests need only its store.
class ModelGeometryInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = new cBlockDataManager;
        mManager->AddRef();
        mList = new cPropertyList;
        mList->AddRef();
    }
    void TearDown() override
    {
        mList->Release();
        mManager->Shutdown();
        mManager->Release();
    }
    // A part with a block data box and, when function is not 0, a list naming its function.
    sGeometryPart Part(uint32_t instance, const sBox& box, uint32_t function = 0)
    {
        // The box takes the first 24 bytes, minimum then maximum. The 12 bytes left at zero give a
        // cell size of 0 and no handle steps, so the record evaluates to the box itself.
        uint8_t record[36] = {};
        std::memcpy(record, box.mMin, 12);
        std::memcpy(record + 12, box.mMax, 12);
        mManager->GetStore().AddRecord({instance, kTypeId, kPartGroup}, record, sizeof(record));
        if (function)
        {
            auto* list = new cPropertyList;
            list->AddRef();
            list->SetResourceKey({instance, kPropertyListTypeId, kPartGroup});
            list->SetProperty(kPartFunction, ZoVariant(function));
            mProperties.Add(list);
            list->Release();
        }
        sGeometryPart part;
        // The type stays 0 because the instance and group alone lead to both the block data record
        // and the property list, which are stored under different types.
        part.mKey = {instance, 0, kPartGroup};
        // Instance 1 is the root and every other part hangs from index 0, so a model must list
        // Part(1, ...) first.
        part.mParent = instance == 1 ? -1 : 0;
        return part;
    }
    // A missing property counts as 0, so a failed comparison shows a number whether the property
    // is absent or has the wrong length.
    uint32_t Count(uint32_t id) const
    {
        const ZoVariant* value = nullptr;
        if (!mList->GetProperty(id, value) || !value)
            return 0;
        return value->GetCount();
    }

    KernelTest::FakePropertyManager mProperties;
    cBlockDataManager* mManager = nullptr;
    cPropertyList* mList = nullptr;
};

TEST_F(ModelGeometryInfoTest, OneWindowAndOneDoorGiveOneTransformEach)
{
    sGeometryModel model;
    // The root has no function and must add to neither list; the other two carry the hashes of
    // "window" and "door".
    model.mParts = {Part(1, {{0, 0, 0}, {1, 1, 1}}), Part(2, {{0, 0, 0}, {1, 1, 1}}, 0x8AE7F465u),
                    Part(3, {{0, 0, 0}, {1, 1, 1}}, 0x6FEDAE4Du)};
    WriteModelGeometryInfo(model, *mList, nullptr, *mManager);
    EXPECT_EQ(Count(kGeoWindows), 1u);
    EXPECT_EQ(Count(kGeoDoors), 1u);
    // Starts at a value other than the expected 0, so the check can't pass on an untouched
    // variable.
    uint32_t flags = 7;
    ASSERT_TRUE(cPropertyList::GetUInt32(mList, kGeoFlags, flags));
    EXPECT_EQ(flags, 0u);
}

TEST_F(ModelGeometryInfoTest, AHarvesterWithoutAPartClassGetsTheLandDefaultAndInt32One)
{
    sGeometryModel model;
    model.mModelType = 0xC0B74287u;
    // The part has no property list, so the class can come only from the default for the model
    // type.
    model.mParts = {Part(1, {{0, 0, 0}, {1, 1, 1}})};
    WriteModelGeometryInfo(model, *mList, nullptr, *mManager);
    uint32_t value = 0;
    ASSERT_TRUE(cPropertyList::GetUInt32(mList, kGeoClass, value));
    EXPECT_EQ(value, 0xE93193FEu);
    const ZoVariant* scale = nullptr;
    ASSERT_TRUE(mList->GetProperty(kGeoClassScale, scale));
    // The type is checked apart from the value because the property has to be stored as an int32,
    // not as a float 1.
    EXPECT_EQ(scale->GetType(), kVariantTypeInt32);
    int32_t one = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(mList, kGeoClassScale, one));
    EXPECT_EQ(one, 1);
    // A model type outside the known ones has no default class and gives 0.
    EXPECT_EQ(VehicleClassDefault(0x12345678u), 0u);
}

TEST_F(ModelGeometryInfoTest, CentresOfBoxesAboveAQuarterOfTheLargestVolume)
{
    struct sCase
    {
        const char* mpName;
        // With a 1 x 1 base the height is also the volume, against 1 for the first box. The limit
        // is strict: 0.25 is exact in float and sits right on it, so it adds nothing, while 0.26
        // does. A height of 0 leaves the second part out.
        float mSecondHeight; // the second box is 1 x 1 x this
        uint32_t mCentres;
    };
    const sCase cases[] = {{"one box", 0.0f, 1u}, {"a second of 0.25 v adds none", 0.25f, 1u},
                           {"a second of 0.26 v adds its centre", 0.26f, 2u}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        sGeometryModel model;
        model.mParts = {Part(1, {{0, 0, 0}, {1, 1, 1}})};
        if (c.mSecondHeight > 0)
            model.mParts.push_back(Part(2, {{0, 0, 2}, {1, 1, 2 + c.mSecondHeight}}));
        // The list is shared by all the cases, so centres from the case before must not remain.
        // Part 2 is also added to the store again under the same key, and the last case relies on
        // its newer, higher box being used.
        mList->Clear();
        WriteModelGeometryInfo(model, *mList, nullptr, *mManager);
        ASSERT_EQ(Count(kGeoCentres), c.mCentres);
        uint32_t count = 0;
        const float* centres = nullptr;
        ASSERT_TRUE(cPropertyList::GetArrayVector3(mList, kGeoCentres, count, centres));
        // The centre of the first box is (0.5, 0.5, 0.5); the half turn about z negates x and y
        // and leaves z alone.
        EXPECT_FLOAT_EQ(centres[0], -0.5f);
        EXPECT_FLOAT_EQ(centres[1], -0.5f);
        EXPECT_FLOAT_EQ(centres[2], 0.5f);
    }
}

TEST_F(ModelGeometryInfoTest, ARebakeRemovesTheBakedFlagsAndKey)
{
    // These three values stand for an earlier bake of the same model.
    mList->SetProperty(kBaked, ZoVariant(true));
    mList->SetProperty(kBakedHighRes, ZoVariant(true));
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{1u, 2u, 3u}});
    mList->SetProperty(kGeoBakedKey, key);
    auto* templateList = new cPropertyList;
    templateList->AddRef();
    // The template carries the baked flag too, so clearing the flag before the template's values
    // come in would not be enough: the merge would bring it back.
    templateList->SetProperty(kBaked, ZoVariant(true));
    templateList->SetProperty(0x1234u, ZoVariant(int32_t(9)));
    sGeometryModel model;
    model.mHasName = true;
    model.mName = u"Hut";
    model.mParts = {Part(1, {{0, 0, 0}, {1, 1, 1}})};
    WriteModelGeometryInfo(model, *mList, templateList, *mManager);
    templateList->Release();
    EXPECT_FALSE(mList->HasProperty(kBaked));
    EXPECT_FALSE(mList->HasProperty(kBakedHighRes));
    EXPECT_FALSE(mList->HasProperty(kGeoBakedKey));
    EXPECT_TRUE(mList->HasProperty(0x1234u)); // the template's values come in
    std::u16string name;
    ASSERT_TRUE(cPropertyList::GetString16(mList, kGeoName, name));
    EXPECT_EQ(name, u"Hut");
}

} // namespace
