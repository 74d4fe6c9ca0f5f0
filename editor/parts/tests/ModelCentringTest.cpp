/*
 * Checks how far a model must be shifted to stand centred on the ground, and with it the ordering
 * and moving of parent-linked records, the creation of part property lists and the offline skin
 * build. The centring fixtures install BoxBlockData as the block data manager, so that the sizes
 * of parts are plain numbers in the test and the expected shifts can be worked out by hand. Live
 * models go through ComputeCentringOffset with rigblocks from a PartTestTree; stored models go
 * through ComputeDataCentringOffset with block records and a parallel array of boxes. A result is
 * the shift to add to the model, hence the negated centres, bottoms and positions in the
 * expectations.
 */
#include "editor/parts/ModelCentring.h"

#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/IBlockDataManager.h"
#include "bake/ModelDescription.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Block boxes by block instance id, in the part's own space.
class BoxBlockData final : public IBlockDataManager
{
public:
    // The former manager is read in the initialiser, before the body replaces it, so the
    // destructor can put it back.
    BoxBlockData() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~BoxBlockData()
    {
        // The global pointer is restored before the lists go, so no lookup made through it can
        // reach a released list.
        SetBlockDataManager(mPrevious);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    // Creates the list on first use and keeps one reference in the map; the caller gets a borrowed
    // pointer that lasts as long as this object.
    cPropertyList* List(uint32_t instance)
    {
        // A reference into the map: an unknown instance inserts a null entry, and the assignment
        // below fills that same entry.
        cPropertyList*& list = mLists[instance];
        if (!list) {
            list = new cPropertyList;
            list->AddRef();
        }
        return list;
    }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    // Hands back the stored box whatever the other arguments are. An instance without a box makes
    // at() throw, which fails the test instead of passing off an empty box.
    bool GetPartBounds(uint32_t instanceId, uint32_t, const float*, int32_t, float box[6]) override
    {
        const auto& b = mBoxes.at(instanceId);
        std::copy(b.begin(), b.end(), box);
        return true;
    }
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t) override
    {
        // Uses find and not operator[], which would insert a null list for the destructor to call
        // Release on.
        const auto it = mLists.find(instanceId);
        if (it == mLists.end())
            return nullptr;
        // The reference added here belongs to the caller, apart from the one the map keeps.
        it->second->AddRef();
        return it->second;
    }
    // Minimum x, y, z, then maximum x, y, z.
    std::map<uint32_t, std::array<float, 6>> mBoxes;
    std::map<uint32_t, cPropertyList*> mLists;

private:
    IBlockDataManager* mPrevious;
};

struct CentringFixture : ::testing::Test
{
    // Declared before tree and so destroyed after it: the block data manager is still in place
    // while the tree is taken down.
    BoxBlockData blocks;
    PartTestTree tree;
    uint32_t mNextBlock = 1;

    // A part in the model's list at the position whose block box is the given local box.
    cEditorRigblock* Add(std::initializer_list<int> bits, std::array<float, 3> at, std::array<float, 6> box)
    {
        cEditorRigblock* part = tree.Make(bits);
        // Both lines use the same id, and the counter moves on only after the box is filed, so no
        // two parts of a test share a box. The box is in place before the part joins the model,
        // because GetPartBounds throws for an id it does not know.
        part->mBlockInstanceId = mNextBlock;
        blocks.mBoxes[mNextBlock++] = box;
        part->SetPosition(at.data());
        tree.mModel->AddRigblock(part);
        return part;
    }
    // Empties the model's list while blocks and tree both still exist.
    void TearDown() override { tree.mModel->ClearRigblocks(); }
    std::array<float, 3> Offset(uint32_t options)
    {
        // Starts from 9, which no test expects, so a component left unwritten shows up.
        std::array<float, 3> out{9, 9, 9};
        ComputeCentringOffset(tree.mModel, options, out.data());
        return out;
    }
};

constexpr int kBody = cEditorRigblock::kFlagBody;

TEST_F(CentringFixture, DropsToTheGroundOnlyWhenAboveIt)
{
    Add({kBody}, {0, 0, 0.75f}, {-1, -1, -0.25f, 1, 1, 0.25f});  // z 0.5 to 1
    Add({kBody}, {2, 0, 0.75f}, {-1, -1, -0.25f, 1, 1, 0.25f});
    // The lowest bottom is 0.75 - 0.25 = 0.5. These values are exact in binary, so plain equality
    // will do.
    EXPECT_EQ(Offset(kCentreDropToGround), (std::array<float, 3>{0, 0, -0.5f}));
    // Centre along x and z too: the volume centre is (1, 0, 0.75).
    const auto all = Offset(kCentreDropToGround | kCentreAlongX | kCentreAlongZ);
    EXPECT_FLOAT_EQ(all[0], -1);
    EXPECT_FLOAT_EQ(all[1], 0);
    // The two z shifts add up: the drop of 0.5 and the centre height of 0.75 before the drop give
    // -1.25.
    EXPECT_FLOAT_EQ(all[2], -0.5f - 0.75f);
    Add({kBody}, {0, 0, 0}, {-0.1f, -0.1f, -0.2f, 0.1f, 0.1f, 0.1f}); // reaches -0.2
    // The lowest bottom is now -0.2. The option only lowers a model, so one that reaches below
    // zero is not lifted by 0.2.
    EXPECT_EQ(Offset(kCentreDropToGround), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(CentringFixture, MarkedPartsSetTheGroundAndOthersDoNotCount)
{
    Add({kBody}, {0, 0, 1}, {-1, -1, -0.5f, 1, 1, 0.5f});      // bottom 0.5
    Add({kBody, 45}, {0, 0, 1}, {-0.1f, -0.1f, 0, 0.1f, 0.1f, 1}); // marked: bottom 1
    cEditorRigblock* free = Add({}, {0, 0, -5}, {-1, -1, -1, 1, 1, 1}); // no body lineage
    (void)free;
    // The marked part's bottom decides alone, although the plain body part reaches lower: -1 and
    // not -0.5. The free part has its bottom at -6 and would have cancelled the drop if it
    // counted.
    EXPECT_EQ(Offset(kCentreDropToGround)[2], -1.0f);
}

TEST_F(CentringFixture, FlatBoxesWeighNothing)
{
    // Centres are weighted by box volume, here 2 * 2 * 0 and 0 * 2 * 2. With a total weight of 0
    // the x and y shifts must come out as 0 and not as the result of a division by zero. The
    // bottoms are at 1 and 0, so there is no drop either.
    Add({kBody}, {3, 0, 1}, {-1, -1, 0, 1, 1, 0});
    Add({kBody}, {-3, 0, 1}, {0, -1, -1, 0, 1, 1});
    EXPECT_EQ(Offset(kCentreDropToGround | kCentreAlongX | kCentreAlongY), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(CentringFixture, OwnBodyPartsOnlyAndChildrenOfTheBody)
{
    cEditorRigblock* body = Add({kBody}, {0, 0, 0}, {-1, -1, -1, 1, 1, 1});
    cEditorRigblock* limb = Add({}, {4, 0, 0}, {-1, -1, -1, 1, 1, 1});
    // The limb has no flag of its own and counts through its parent. Both volumes are 8, so the
    // centre x is (0 + 4) / 2 = 2.
    limb->SetParent(body);
    // Both count by lineage: centre x = 2; with 0x20 only the body itself.
    EXPECT_FLOAT_EQ(Offset(kCentreAlongX)[0], -2);
    EXPECT_FLOAT_EQ(Offset(kCentreAlongX | kCentreOwnBodyPartsOnly)[0], 0);
}

TEST_F(CentringFixture, MarkedPartOptionUsesTheLowestBodyPartByY)
{
    Add({kBody}, {1, 3, 2}, {-1, -1, -1, 1, 1, 1});
    Add({kBody}, {5, -1, 7}, {-1, -1, -1, 1, 1, 1});
    Add({8}, {0, -9, 0}, {-1, -1, -1, 1, 1, 1}); // a limb part: no bit 7
    // The third part lies lowest, at y -9, but lacks the body flag, so the second is taken and its
    // whole position negated. The drop option adds nothing on top: by itself it would give -1 in
    // z, from the bottom 2 - 1, yet z stays at -7.
    EXPECT_EQ(Offset(kCentreOnMarkedPart | kCentreDropToGround), (std::array<float, 3>{-5, 1, -7}));
}

TEST_F(CentringFixture, ModelFlagsParentsAndRaisedParts)
{
    cEditorRigblock* root = Add({kBody}, {0, 0, 2}, {-1, -1, -1, 1, 1, 1});
    cEditorRigblock* child = Add({}, {0, 0, 0}, {-1, -1, -1, 1, 1, 1});
    child->SetParent(root);
    // ComputeModelCentringOffset takes no options argument; they come from these type flags of the
    // model.
    tree.mModel->SetTypeFlags(kCentreDropToGround);
    float out[3];
    ComputeModelCentringOffset(tree.mModel, out);
    EXPECT_EQ(out[2], 0.0f); // lowest bottom -1: below the ground
    EXPECT_EQ(GetParentPartIndex(tree.mModel, root), -1);
    EXPECT_EQ(GetParentPartIndex(tree.mModel, child), 0);
    // Made by the tree but not added to the model's list, so as a parent it has no index there and
    // the result is -1, the same as for a part without a parent.
    cEditorRigblock* outside = tree.Make();
    child->SetParent(outside);
    EXPECT_EQ(GetParentPartIndex(tree.mModel, child), -1);
    EXPECT_TRUE(SelfOrAncestorHasFlagsNoLimit(root));
    EXPECT_FALSE(SelfOrAncestorHasFlagsNoLimit(child));
    // Puts the child back under the body. It still counts as an unmarked part below: for the
    // raised check a part's own flag matters, not its lineage.
    child->SetParent(root);

    // The body (bottom 1) stands 2 above the other part (bottom -1).
    cEditorRigblock* parts[] = {root, child};
    EXPECT_TRUE(AreMarkedPartsRaised(parts, 2));
    // The body's bottom is now 0.1 - 1 = -0.9, a mere 0.1 above the child's -1, which is too
    // little to count as raised. The temporary array lives until the end of this statement, long
    // enough for the call.
    root->SetPosition(std::array<float, 3>{0, 0, 0.1f}.data());
    EXPECT_FALSE(AreMarkedPartsRaised(parts, 2));
    EXPECT_TRUE(AreMarkedPartsRaised(parts + 1, 1)); // nothing marked, another part
    EXPECT_FALSE(AreMarkedPartsRaised(parts, 0));
}

// Runs the centring on stored block records. The options come from a property list registered for
// the model type, so properties and the type id mapping must be in place before Offset is called.
struct DataCentring : ::testing::Test
{
    KernelTest::FakePropertyManager properties;
    BoxBlockData blocks;
    cEditorModelData* data = nullptr;
    // Parallel to data->mBlocks: entry i is the box of block i. AddBlock appends to both, and
    // appending to one alone would pair blocks with the wrong boxes.
    std::vector<std::array<float, 6>> boxes;

    void SetUp() override
    {
        InstallModelTypeIdMapping();
        data = new cEditorModelData;
        data->AddRef();
        data->mHeader.SetU32(ModelRecordField::kModelType, ModelType::kAnimalCreature);
    }
    void TearDown() override
    {
        data->Release();
        // The mapper is global, so it is taken out again for the tests that follow.
        SetModelTypeIdMapper(nullptr);
    }
    // Not an owning pointer: after SetOptions it stays valid through the reference held by the
    // property manager.
    cPropertyList* mTypeList = nullptr;
    void SetOptions(uint32_t options)
    {
        if (!mTypeList) {
            mTypeList = new cPropertyList;
            mTypeList->AddRef();
            // The key has to be set before Add, which is given no ids of its own to file the list
            // under.
            mTypeList->SetResourceKey(
                {uint32_t(MapModelTypeId(ModelType::kAnimalCreature)), 0, kModelTypeConfigurationGroup});
            properties.Add(mTypeList);
            mTypeList->Release();
        }
        // A later call changes the value on the list already registered, so one test can try
        // several options in turn.
        mTypeList->SetProperty(kModelTypeFlagsProperty, ZoVariant(options));
    }
    void AddBlock(uint32_t instance, std::array<float, 3> at, std::array<float, 6> box)
    {
        ModelBlockRecord block;
        block.SetU32(ModelRecordField::kBlockInstanceId, instance);
        // Record fields are addressed by byte offset, and the three floats of the position lie 4
        // bytes apart.
        for (uint32_t a = 0; a < 3; ++a)
            block.SetF32(ModelRecordField::kPosition + 4 * a, at[a]);
        data->mBlocks.push_back(block);
        boxes.push_back(box);
    }
    std::array<float, 3> Offset()
    {
        std::array<float, 3> out{9, 9, 9};
        // The cast relies on std::array<float, 6> being laid out as six adjoining floats, so that
        // the vector reads as rows of six.
        ComputeDataCentringOffset(reinterpret_cast<const float(*)[6]>(boxes.data()), boxes.size(), data, out.data());
        return out;
    }
};

TEST_F(DataCentring, EveryBlockCountsAndMarkedPartsChooseTheGround)
{
    // No type list: the zero shift.
    AddBlock(1, {0, 0, 0}, {1, 0, 1, 3, 2, 2});
    // Both boxes have volume 4, with centres (2, 1, 1.5) and (0, 1, 2.5).
    AddBlock(2, {0, 0, 0}, {-1, 0, 2, 1, 2, 3});
    EXPECT_EQ(Offset(), (std::array<float, 3>{0, 0, 0}));
    SetOptions(kCentreDropToGround | kCentreAlongX | kCentreAlongY);
    // Centre (1, 1, 2) of two equal boxes; the lowest bottom 1.
    EXPECT_EQ(Offset(), (std::array<float, 3>{-1, -1, -1}));
    bool on = true;
    // With block 2 marked, its bottom of 2 sets the ground in place of the lower bottom of block
    // 1.
    blocks.List(2)->SetProperty(kCentreGroundPartBool, ZoVariant(on));
    EXPECT_EQ(Offset()[2], -2);
}

TEST_F(DataCentring, MarkedPartPositionAndOwnBodyParts)
{
    // The boxes are used as given, without adding the block's position: block 1 stands at x 4, yet
    // its centre counts as x 1 further down. Positions matter for the marked part option alone.
    AddBlock(1, {4, 3, 2}, {0, 0, 0, 2, 2, 2});
    AddBlock(2, {5, -1, 7}, {0, 0, 0, 4, 2, 2});
    AddBlock(3, {6, -8, 1}, {0, 0, 0, 2, 2, 2});
    // The stored value is 0 and the part still counts as marked, so it is the presence of the
    // property that matters.
    blocks.List(1)->SetProperty(kCentreMarkedPartProperty, ZoVariant(uint32_t(0)));
    blocks.List(2)->SetProperty(kCentreMarkedPartProperty, ZoVariant(uint32_t(0)));
    SetOptions(kCentreOnMarkedPart | kCentreAlongZ);
    // Of the marked blocks 1 and 2, the second has the lower y. Block 3 is lower still but
    // unmarked. As with live models, the position replaces the other shifts, so the z option adds
    // nothing to -7.
    EXPECT_EQ(Offset(), (std::array<float, 3>{-5, 1, -7}));
    // Only the marked and body parts weigh in: blocks 1 (volume 8, centre x 1) and 2 (16, 2).
    SetOptions(kCentreOwnBodyPartsOnly | kCentreAlongX);
    // This is -40 / 24, about -1.67. Had block 3 counted too (volume 8, centre x 1), it would be
    // -48 / 32 = -1.5.
    EXPECT_FLOAT_EQ(Offset()[0], -(8 * 1 + 16 * 2) / 24.0f);
}

TEST(ModelCentring, NullModelShiftsByZero)
{
    float out[3] = {1, 1, 1};
    // With no model the output is still written: the ones set above must turn into zeros whatever
    // options are given.
    ComputeCentringOffset(nullptr, 0xFF, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0);
    EXPECT_EQ(GetParentPartIndex(nullptr, nullptr), -1);
}

TEST(PartRecords, DepthFirstOrderPlacesEachIndexOnce)
{
    // 0 root; 1 and 3 children of 0; 2 child of 1; 4 root.
    const PartNodeRecord nodes[] = {{-1, 0}, {0, 0}, {1, 0}, {0, 0}, {-1, 0}};
    // Serves as input and output: the order in which nodes are scanned goes in, the depth-first
    // order comes out in the same array.
    std::vector<int32_t> indices = {4, 3, 2, 1, 0};
    EXPECT_EQ(OrderNodesDepthFirst(nodes, -1, indices.data(), 5), 5);
    // Roots in scan order, each followed by its subtree.
    EXPECT_EQ(indices, (std::vector<int32_t>{4, 0, 1, 2, 3}));

    // A record that is its own parent, and two that are each other's: the walk ends.
    const PartNodeRecord loops[] = {{0, 0}, {0, 0}, {3, 0}, {2, 0}};
    std::vector<int32_t> all = {0, 1, 2, 3};
    // The walk starts from the children of 0, which are 0 itself and 1. Nodes 2 and 3 cannot be
    // reached from there, so the count is 2 and just the first two entries are checked.
    EXPECT_EQ(OrderNodesDepthFirst(loops, 0, all.data(), 4), 2);
    EXPECT_EQ((std::vector<int32_t>{all[0], all[1]}), (std::vector<int32_t>{0, 1}));
    std::vector<int32_t> pair = {2, 3};
    // From parent 3 the walk places 2, then its child 3, and stops because 2 is already placed.
    EXPECT_EQ(OrderNodesDepthFirst(loops, 3, pair.data(), 2), 2);
    EXPECT_EQ(pair, (std::vector<int32_t>{2, 3}));
}

// The record functions accept this type, which is known to this file alone, so they are templates
// over the record.
struct TestRecord
{
    int16_t mParent;
    float mScale;
    float mPosition[3];
};

TEST(PartRecords, OffsetsAndScaledLinksCarryDescendants)
{
    std::vector<TestRecord> records = {
        {-1, 1, {0, 0, 0}}, {0, 1, {2, 0, 0}}, {1, 1, {4, 0, 0}}, {-1, 1, {9, 9, 9}}, {0, 2, {0, 2, 0}}};
    // Shifts what hangs below record 0, at any depth, by (1, 0, -1). Record 0 itself and record 3,
    // a separate root, stay put.
    OffsetRecordDescendants(records.data(), 5, 0, 1, 0, -1);
    EXPECT_EQ(records[1].mPosition[0], 3);
    EXPECT_EQ(records[2].mPosition[0], 5);
    EXPECT_EQ(records[2].mPosition[2], -1);
    EXPECT_EQ(records[3].mPosition[0], 9);
    EXPECT_EQ(records[4].mPosition[1], 2);
    EXPECT_EQ(records[0].mPosition[0], 0);

    // Halving record 0: children move half way towards it, grandchildren along with them.
    ScaleRecordLink(records.data(), 5, 0, 0.5f);
    EXPECT_EQ(records[0].mScale, 0.5f);
    EXPECT_EQ(records[1].mScale, 1);
    EXPECT_FLOAT_EQ(records[1].mPosition[0], 1.5f);
    EXPECT_FLOAT_EQ(records[1].mPosition[2], -0.5f);
    EXPECT_FLOAT_EQ(records[2].mPosition[0], 5 - 1.5f);
    EXPECT_FLOAT_EQ(records[2].mPosition[2], -0.5f);
    EXPECT_FLOAT_EQ(records[4].mPosition[0], 0.5f);
    EXPECT_FLOAT_EQ(records[4].mPosition[1], 1);
    EXPECT_EQ(records[3].mPosition[0], 9);
}

} // namespace

TEST(PartLists, AHeldListIsReturnedAndANewOneTakesTheFirstTemplateThatExists)
{
    KernelTest::FakePropertyManager properties;
    // Registers an empty list and drops the local reference. The pointer returned is borrowed from
    // the property manager and serves for comparison and as an expected parent.
    auto add = [&](uint32_t instance, uint32_t group) {
        auto* list = new cPropertyList;
        list->AddRef();
        properties.AddPropertyList(list, instance, group);
        list->Release();
        return list;
    };
    const cPropertyList* held = add(0x10u, 0x40626200u);
    cPropertyList* out = nullptr;
    // False means that the list existed already. The pointer carries a reference in either case,
    // so the test releases it each time.
    EXPECT_FALSE(GetOrCreatePartList(0x10u, 0x40626200u, &out));
    EXPECT_EQ(out, held);
    out->Release();

    // Group 0x4A61ABCD: no template under the group itself, none under 0x4061ABCD, one under
    // (0x4A61ABCD & 0xE0FF6200) | 0x6200 = 0x40616200.
    const cPropertyList* third = add(kPartListTemplate, 0x40616200u);
    // Worked through, the and gives 0x40612200 and the or then sets the missing bit, which makes
    // 0x40616200.
    EXPECT_TRUE(GetOrCreatePartList(0x20u, 0x4A61ABCDu, &out));
    ASSERT_NE(out, nullptr);
    // The template becomes the parent of the new list and is not handed out itself.
    EXPECT_EQ(out->GetParent(), third);
    cPropertyList* registered = nullptr;
    // The new list is filed under the full group that was asked for, not under the masked group
    // where its template was found.
    ASSERT_TRUE(properties.GetPropertyList(0x20u, 0x4A61ABCDu, registered));
    EXPECT_EQ(registered, out);
    registered->Release();
    out->Release();
    // The masked group's template comes before the last one.
    const cPropertyList* second = add(kPartListTemplate, 0x4061ABCDu);
    // Needs a fresh instance: 0x20 is registered by now and would be returned as it is, with its
    // old parent.
    EXPECT_TRUE(GetOrCreatePartList(0x21u, 0x4A61ABCDu, &out));
    EXPECT_EQ(out->GetParent(), second);
    out->Release();

    // Without any template the list is new but not registered.
    EXPECT_TRUE(GetOrCreatePartList(0x30u, 0x12345678u, &out));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetParent(), nullptr);
    // A caller without a template gets a usable list, but cannot find it again through the
    // property manager.
    EXPECT_FALSE(properties.GetPropertyList(0x30u, 0x12345678u, registered));
    out->Release();
}

TEST(OfflineSkin, TheModelsPartsAreBuiltAndItsHeaderWrittenIntoTheDescription)
{
    EXPECT_FALSE(BuildSkinForModel(nullptr, nullptr));
    PartTestTree tree;
    auto* description = new cModelDescription;
    description->AddRef();
    tree.mModel->mModelType = 0x9EA3031Au;
    EXPECT_FALSE(BuildSkinForModel(tree.mModel, description)); // no parts: no records
    cEditorRigblock* torso = tree.Make({cEditorRigblock::kFlagBody});
    tree.mModel->AddRigblock(torso);
    EXPECT_TRUE(BuildSkinForModel(tree.mModel, description));
    uint32_t type = 0;
    // The model type is the first four bytes of the header. Copying them avoids reading the buffer
    // through a pointer of another type.
    std::memcpy(&type, description->mHeader.data(), sizeof type);
    EXPECT_EQ(type, 0x9EA3031Au);
    EXPECT_EQ(description->GetRefCount(), 1); // the build's skin let it go
    description->Release();
}

TEST(OfflineSkin, AModelResourceLoadsAndBuilds)
{
    using namespace ModelRecordField;
    auto* description = new cModelDescription;
    description->AddRef();
    EXPECT_FALSE(BuildSkinFromModelResource(nullptr, description));
    auto* data = new cEditorModelData;
    data->AddRef();
    data->mHeader.SetU32(kModelType, ModelType::kAnimalCreature);
    // Builds two blocks, a root and its child. The loop value is the parent index and also sets
    // the ids: 0x10 - 1 = 0xF for the root and 0x10 for the child.
    for (int32_t parent : {-1, 0}) {
        ModelBlockRecord block;
        // Fills in the record first; the fields that matter here are then written over it.
        InitNewBlockRecord(block);
        block.SetU32(kBlockGroupId, 0x40626000u);
        block.SetU32(kBlockInstanceId, uint32_t(0x10 + parent));
        block.SetI32(kParentIndex, parent);
        block.SetI32(kSymmetricIndex, -1);
        block.SetF32(kScale, 1.0f);
        data->mBlocks.push_back(block);
    }
    EXPECT_TRUE(BuildSkinFromModelResource(data, description));
    uint32_t type = 0;
    std::memcpy(&type, description->mHeader.data(), sizeof type);
    EXPECT_EQ(type, ModelType::kAnimalCreature);
    // The model loaded from the resource must not keep a reference to it once the build is done.
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
    description->Release();
}
