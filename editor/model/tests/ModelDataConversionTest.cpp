/*
 * Checks the conversion between a cEditorModel and its data record in both directions. Saving
 * needs a model whose parts are marked ready and writes them as blocks, whose fields the tests
 * read by byte offset. Loading builds parts from the blocks and links them by block index; a
 * damaged record is refused and leaves the model as it was. The last tests cover the sorted paint
 * list and the text messages a load sends, for which a message server and a resource manager are
 * set up as globals.
 */
#include "editor/model/ModelDataConversion.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorModelMessages.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/EditorRigblock.h"
#include "sharing/IAssetMetadata.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ModelRecordField;

namespace {

// Holds one reference to a data record for the length of a test, also when an ASSERT returns
// early. Copying is deleted because two holders would release the one reference twice.
struct ModelData
{
    ModelData() : mData(new cEditorModelData) { mData->AddRef(); }
    ~ModelData() { mData->Release(); }
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;
    cEditorModelData* operator->() const { return mData; }
    cEditorModelData* mData;
};

// Builds a block that loads as it stands, for the tests to vary. Parent and twin are indices into
// the record's block list, with -1 for none.
ModelBlockRecord Block(uint32_t instance, int32_t parent, int32_t twin)
{
    ModelBlockRecord block;
    InitNewBlockRecord(block);
    block.SetU32(kBlockGroupId, 0x40626000u);
    block.SetU32(kBlockInstanceId, instance);
    block.SetI32(kParentIndex, parent);
    block.SetI32(kSymmetricIndex, twin);
    block.SetF32(kScale, 1.0f);
    block.SetF32(kOrientation, 1.0f);
    // Offsets count bytes: of the nine orientation floats, elements 4 and 8 lie at 16 and 32,
    // which completes the diagonal of ones.
    block.SetF32(kOrientation + 16, 1.0f);
    block.SetF32(kOrientation + 32, 1.0f);
    return block;
}

struct ConversionFixture : ::testing::Test
{
    cEditorModel* mpModel = nullptr;
    std::vector<cEditorRigblock*> mParts;

    void SetUp() override
    {
        mpModel = new cEditorModel;
        mpModel->AddRef();
    }
    // The fixture holds a reference of its own to each part from Add and gives it up here. Parts
    // that a load creates are not in mParts and are left to the model.
    void TearDown() override
    {
        for (cEditorRigblock* part : mParts)
            part->Release();
        mpModel->Release();
    }
    cEditorRigblock* Add()
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        mParts.push_back(part);
        mpModel->AddRigblock(part);
        return part;
    }
    const ModelBlockRecord& Saved(const ModelData& data, size_t i) { return data->mBlocks.at(i); }
};

TEST_F(ConversionFixture, AMirroredCentredPartSavesOnThePlane)
{
    cEditorRigblock* part = Add();
    part->mPosition[0] = 0.3f;
    part->mPosition[1] = 0.4f;
    part->SetSide(0);
    mpModel->SetMirrorEdits(1);
    mpModel->mbRigblocksReady = 1;
    ModelData data;
    ASSERT_TRUE(SaveModelToData(mpModel, data.mData));
    // With mirroring on and the part on side 0, x goes from 0.3 to 0, while y, four bytes on,
    // keeps its 0.4.
    EXPECT_EQ(Saved(data, 0).GetF32(kPosition), 0.0f);
    EXPECT_EQ(Saved(data, 0).GetF32(kPosition + 4), 0.4f);
}

TEST_F(ConversionFixture, OnlySomeKindsSaveTheirPaints)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{ModelType::kAnimalCreature, 0},
                                                   {ModelType::kCell, 0},
                                                   {ModelType::kFloraSmall, 0},
                                                   {ModelType::kVehicleHarvester, 2}};
    cEditorRigblock* part = Add();
    RigblockPaint paint;
    paint.mPaintId = 0x51u;
    paint.mColor1[0] = 0.25f;
    part->SetPaint(paint, 3);
    part->SetPaint(paint, 9);
    mpModel->mbRigblocksReady = 1;
    for (const auto& [type, count] : cases)
    {
        mpModel->mModelType = type;
        ModelData data;
        ASSERT_TRUE(SaveModelToData(mpModel, data.mData));
        EXPECT_EQ(Saved(data, 0).GetU32(kPaintCount), count) << std::hex << type;
        if (count)
        {
            // Paints are stored in order of region: region 3 is entry 0 and region 9 is entry 1,
            // four bytes further.
            EXPECT_EQ(Saved(data, 0).GetI32(kPaintRegions + 4), 9);
            EXPECT_EQ(Saved(data, 0).GetU32(kPaintIds), 0x51u);
            EXPECT_EQ(Saved(data, 0).GetF32(kPaintColor1), 0.25f);
        }
    }
}

TEST_F(ConversionFixture, HandlesAndLinksAreSavedWithinTheRecord)
{
    cEditorRigblock* part = Add();
    for (int i = 0; i < 12; ++i)
    {
        part->mSavedHandleWeights.push_back(0.05f * float(i));
        part->mSavedHandleChannels.push_back(0x100u + uint32_t(i));
    }
    auto* outsider = new cEditorRigblock;
    outsider->AddRef();
    outsider->AddChild(part);
    mpModel->mbRigblocksReady = 1;
    ModelData data;
    ASSERT_TRUE(SaveModelToData(mpModel, data.mData));
    // Twelve handles are cut to eight. The last one kept is number 7: its channel is 0x100 + 7 and
    // lies at byte 7 * 4 = 28.
    EXPECT_EQ(Saved(data, 0).GetU32(kHandleCount), 8u);
    EXPECT_EQ(Saved(data, 0).GetU32(kHandleChannels + 28), 0x107u);
    // The parent is not in this model's list, so there is no index to store, and the part is saved
    // as a root.
    EXPECT_EQ(Saved(data, 0).GetI32(kParentIndex), -1);
    outsider->Shutdown();
    outsider->Release();
}

TEST_F(ConversionFixture, AModelNotSetUpIsNotSaved)
{
    Add();
    ModelData data;
    // Three blocks put in beforehand show whether a refused save touches the record.
    data->mBlocks.resize(3);
    EXPECT_FALSE(SaveModelToData(mpModel, data.mData));
    EXPECT_EQ(data->mBlocks.size(), 3u);
}

// Each early exit of a save names its own step, and a save that goes through names none.
TEST_F(ConversionFixture, ASaveThatStopsSaysWhichStepStoppedIt)
{
    Add();
    ModelData data;
    FakeResource other(0);
    const struct
    {
        bool mModel;
        bool mReady;
        IResourceObject* mResource;
        eModelSaveStop mStop;
        const char* mText;
    } cases[] = {
        {false, true, data.mData, eModelSaveStop::kNoModel, "there is no model"},
        {true, false, data.mData, eModelSaveStop::kPartsNotSetUp, "the model's parts are not all set up"},
        {true, true, &other, eModelSaveStop::kNotModelData, "the resource is no model data record"},
        {true, true, nullptr, eModelSaveStop::kNotModelData, "the resource is no model data record"},
        {true, true, data.mData, eModelSaveStop::kNone, "the model was written"},
    };
    for (const auto& c : cases)
    {
        mpModel->mbRigblocksReady = c.mReady ? 1 : 0;
        // Starts as a value that is no step, so the check below also proves that the save set it,
        // even on success.
        eModelSaveStop stop = eModelSaveStop(-1);
        EXPECT_EQ(SaveModelToData(c.mModel ? mpModel : nullptr, c.mResource, &stop), c.mStop == eModelSaveStop::kNone)
            << c.mText;
        EXPECT_EQ(stop, c.mStop) << c.mText;
        EXPECT_STREQ(ModelSaveStopText(stop), c.mText);
    }
    EXPECT_EQ(data->mBlocks.size(), 1u);
}

TEST_F(ConversionFixture, LoadingLinksPartnersAndFixesAZeroMuscleScale)
{
    ModelData data;
    data->mHeader.SetU32(kModelType, ModelType::kAnimalCreature);
    data->mBlocks.push_back(Block(0x10, -1, -1));
    // Blocks 1 and 2 name each other as partners and both carry the asymmetric flag, so the load
    // links them as paired parts and leaves their twin pointers null.
    ModelBlockRecord lopsided = Block(0x11, 0, 2);
    lopsided.SetU8(kAsymmetric, 1);
    // A muscle scale of 0 is loaded as 1, while the 1.5 of the other block is kept.
    lopsided.SetF32(kBaseMuscleScale, 0.0f);
    data->mBlocks.push_back(lopsided);
    ModelBlockRecord other = Block(0x12, 0, 1);
    other.SetU8(kAsymmetric, 1);
    other.SetF32(kBaseMuscleScale, 1.5f);
    other.SetU32(kHandleCount, 2);
    other.SetF32(kHandleWeights + 4, 0.75f);
    data->mBlocks.push_back(other);
    data->SetResourceKey({0x77, 0, 0x88});
    ASSERT_TRUE(LoadModelFromData(mpModel, data.mData));
    ASSERT_EQ(mpModel->GetRigblockCount(), 3);
    cEditorRigblock* a = mpModel->GetRigblock(1);
    cEditorRigblock* b = mpModel->GetRigblock(2);
    EXPECT_TRUE(a->HasFlag(57));
    EXPECT_EQ(a->GetTwin(), nullptr);
    EXPECT_EQ(a->GetPaired(), b);
    EXPECT_EQ(b->GetTwin(), nullptr);
    EXPECT_EQ(b->GetPaired(), a);
    EXPECT_EQ(a->mBaseMuscleScale, 1.0f);
    EXPECT_EQ(b->mBaseMuscleScale, 1.5f);
    EXPECT_EQ(a->GetParent(), mpModel->GetRigblock(0));
    EXPECT_EQ(mpModel->GetRigblock(0)->GetChildren().size(), 2u);
    EXPECT_EQ(b->mSavedHandleWeights, (tEditorVector<float>{0.0f, 0.75f}));
    EXPECT_EQ(mpModel->mKey, (Zo::ResourceKey{0x77, 0, 0x88}));
    EXPECT_EQ(mpModel->mModelType, ModelType::kAnimalCreature);
}

TEST_F(ConversionFixture, ADamagedRecordLeavesTheModelAlone)
{
    struct Case
    {
        const char* mWhat;
        void (*mSpoil)(tEditorVector<ModelBlockRecord>&);
    };
    // Each row breaks one thing in a record of two blocks, whose valid indices are 0 and 1, so a
    // parent of 2 is the first past the end. For the loop, block 0 gets block 1 as its parent
    // while block 1 already has block 0.
    const Case cases[] = {
        {"parent past the end", [](auto& b) { b[1].SetI32(kParentIndex, 2); }},
        {"parent below -1", [](auto& b) { b[1].SetI32(kParentIndex, -2); }},
        {"twin past the end", [](auto& b) { b[0].SetI32(kSymmetricIndex, 5); }},
        {"parents in a loop", [](auto& b) { b[0].SetI32(kParentIndex, 1); }},
        {"its own parent", [](auto& b) { b[1].SetI32(kParentIndex, 1); }},
        {"nine handles", [](auto& b) { b[0].SetU32(kHandleCount, 9); }},
        {"nine paints", [](auto& b) { b[1].SetU32(kPaintCount, 9); }},
        {"a scale not a number", [](auto& b) { b[0].SetF32(kScale, std::numeric_limits<float>::quiet_NaN()); }},
        {"an endless position", [](auto& b) { b[1].SetF32(kPosition + 8, std::numeric_limits<float>::infinity()); }},
    };
    // This part and the type below are what the model holds before each load. Both have to survive
    // a refusal, so a load must not clear the model before the record has passed its checks.
    cEditorRigblock* kept = Add();
    mpModel->mModelType = ModelType::kCell;
    for (const Case& c : cases)
    {
        ModelData data;
        data->mBlocks.push_back(Block(0x10, -1, -1));
        data->mBlocks.push_back(Block(0x11, 0, -1));
        c.mSpoil(data->mBlocks);
        EXPECT_FALSE(LoadModelFromData(mpModel, data.mData)) << c.mWhat;
        ASSERT_EQ(mpModel->GetRigblockCount(), 1) << c.mWhat;
        EXPECT_EQ(mpModel->GetRigblock(0), kept);
        EXPECT_EQ(mpModel->mModelType, ModelType::kCell);
    }
}

TEST(ModelPaints, FindOrAddKeepsTheListSorted)
{
    tEditorVector<std::pair<int32_t, RigblockPaint>> paints;
    // Adding 5, 2 and 9 puts one entry in front and one at the end; asking for 5 again returns the
    // entry already there and adds none.
    FindOrAddPaint(paints, 5).mPaintId = 50;
    FindOrAddPaint(paints, 2).mPaintId = 20;
    // The reference points into the list, so it is read before another call could insert and move
    // entries.
    RigblockPaint& fresh = FindOrAddPaint(paints, 9);
    EXPECT_EQ(fresh.mPaintId, 0u);
    EXPECT_EQ(fresh.mColor2[2], 1.0f);
    EXPECT_EQ(FindOrAddPaint(paints, 5).mPaintId, 50u);
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].first, 2);
    EXPECT_EQ(paints[1].first, 5);
    EXPECT_EQ(paints[2].first, 9);
}

// A metadata record with a name and a description, made by a factory of its type.
class Metadata final : public IAssetMetadata
{
public:
    Metadata(std::u16string name, std::u16string description)
        : mName(std::move(name)), mDescription(std::move(description))
    {
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The count is copied first, since no member may be read once the object has deleted
        // itself.
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    const char16_t* GetName() const override { return mName.c_str(); }
    const char16_t* GetDescription() const override { return mDescription.c_str(); }

private:
    std::u16string mName, mDescription;
    Zo::ResourceKey mKey;
    int32_t mRefCount = 0;
};

class MetadataFactory final : public FakeFactory
{
public:
    MetadataFactory() : FakeFactory({kAssetMetadataType}) {}
    // Hands the object out with one reference already counted for the caller.
    bool CreateResource(IDatabaseRecord*, IResourceObject** object, void*, uint32_t) override
    {
        auto* metadata = new Metadata(u"", u"A gentle grazer");
        metadata->AddRef();
        *object = metadata;
        return true;
    }
};

TEST_F(ConversionFixture, AnUnnamedRecordSendsOnlyTheDescription)
{
    Zo::Messaging::MessageServer server;
    std::vector<std::pair<uint32_t, std::u16string>> sent;
    // Without captures the lambda can serve as a plain callback, so the list travels as the
    // context pointer. The cast to a text message relies on it being registered for the name and
    // description messages alone.
    auto record = [](uint32_t code, Zo::Messaging::IMessageRC* message, void* context) {
        const auto* text = static_cast<const cEditorModelTextMessage*>(message);
        static_cast<std::vector<std::pair<uint32_t, std::u16string>>*>(context)->push_back({code, text->GetText()});
        return true;
    };
    for (uint32_t id : {kMsgModelNameChanged, kMsgModelDescriptionChanged})
        server.AddHandlerFunction(record, &sent, id, false, 0);
    SetMessageManager(&server);
    // Also runs when an ASSERT leaves early; declared after the server, it clears the global
    // pointer before the server is destroyed.
    const Zo::Test::tOnScopeEnd restoreMessages{[&] { SetMessageManager(nullptr); }};
    ResourceManager manager;
    MetadataFactory factory;
    FakeDatabase database(1);
    // Instance and group are those of the model data's key below; the type alone differs.
    database.Add({0x77, kAssetMetadataType, 0x88});
    ASSERT_TRUE(manager.RegisterFactory(true, &factory, 0));
    ASSERT_TRUE(manager.RegisterDatabase(true, &database, 0));
    SetResourceManager(&manager);
    ModelData data;
    data->mBlocks.push_back(Block(0x10, -1, -1));
    data->SetResourceKey({0x77, 0, 0x88});
    // The result is kept and asserted after the cleanup: an ASSERT here would return at once and
    // leave the global resource manager pointing at a destroyed local.
    const bool loaded = LoadModelFromData(mpModel, data.mData);
    SetResourceManager(nullptr);
    manager.RegisterDatabase(false, &database, 0);
    manager.RegisterFactory(false, &factory, 0);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, kMsgModelDescriptionChanged);
    EXPECT_EQ(sent[0].second, u"A gentle grazer");
    EXPECT_EQ(std::u16string(mpModel->GetName()), u"");
}

} // namespace
