// The sample creature of the default data on real data: its XML record loads into a model, its
// parts set up from the block lists of the data folder, and the model saves back to the record;
// the skinner's part records of its parts are the animation tests' rig records.

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinBuild.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/XmlModelFile.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/SampleCreatureBlocks.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "skinner/CreatureSkin.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Record
{
    Record() : mData(new cEditorModelData) { mData->AddRef(); }
    ~Record() { mData->Release(); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    cEditorModelData* mData;
};

// The sample creature's record read from the data folder and loaded into a model whose parts
// are set up from the block lists (and the block boxes) of the data folder.
class SampleCreature : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadSampleCreatureBlocks(mData, mBlocks);
        cPropertyList* configuration = LoadAnimalCreatureConfiguration(mData);
        mProperties.Add(configuration);
        configuration->Release();
        InstallModelTypeIdMapping();

        std::string xml = ReadSampleDataText(mData + "Editor/SampleCreature.crt");
        auto* stream = new Zo::IO::MemoryStream(xml.data(), uint32_t(xml.size()), true, false);
        stream->AddRef();
        ASSERT_TRUE(ReadXmlModel(stream, mOriginal.mData, ModelKind::kCreature));
        stream->Release();

        // The legs' model reports the two deform channels their handles are saved with.
        mWorld.mBlockChannels[0x7B1C0004u] = {{1, {0, 0, 0}, {0, 1, 0}, 0.5f}, {2, {0, 0, 0}, {0, 1, 0}, 0.5f}};
        // The head's model reports its width channel (Editor/Blocks/SampleHead.txt), its handle
        // sliding out from the right cheek; its saved weight is the head's.
        mWorld.mBlockChannels[0x7B1C0002u] = {{0x68945B85u, {0.17f, 0.06f, 0}, {0.27f, 0.06f, 0}, 1.0f / 3.0f}};
        mModel = new cEditorModel;
        mModel->AddRef();
        ASSERT_TRUE(LoadModelFromData(mModel, mOriginal.mData));
        ASSERT_EQ(mModel->GetRigblockCount(), 11);
        EXPECT_EQ(mModel->GetTypeFlags(), 1u);
        mModel->SetupRigblocks(&mWorld, nullptr, true, true);
        EXPECT_EQ(mModel->mbRigblocksReady, 1);
    }
    void TearDown() override
    {
        if (mModel)
            mModel->Release();
    }

    const std::string mData = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/";
    KernelTest::FakePropertyManager mProperties;
    FakeBlockData mBlocks;
    Record mOriginal;
    FakeEditorModelWorld mWorld;
    cEditorModel* mModel = nullptr;
};

TEST_F(SampleCreature, LoadsSetsUpAndSavesBackToTheSameRecord)
{
    cEditorModel* model = mModel;
    // The spine is three vertebrae of the body part, each hanging from the one behind it, all
    // covered by the creature's skin (flag bit 10).
    const cEditorRigblock* body = model->GetRigblock(0);
    for (int32_t i = 0; i < 3; ++i)
    {
        const cEditorRigblock* vertebra = model->GetRigblock(i);
        EXPECT_TRUE(vertebra->HasFlag(7)) << i;
        EXPECT_TRUE(vertebra->HasFlag(10)) << i;
        EXPECT_EQ(vertebra->GetParent(), i == 0 ? nullptr : model->GetRigblock(i - 1)) << i;
        EXPECT_FLOAT_EQ(vertebra->mPosition[1], -0.24f * float(i)) << i;
    }
    const cEditorRigblock* tail = model->GetRigblock(4);
    const cEditorRigblock* leg = model->GetRigblock(5);
    EXPECT_EQ(leg->GetParent(), body);
    EXPECT_TRUE(leg->HasFlag(11));
    EXPECT_EQ(leg->GetDeformHandleCount(), 2);
    EXPECT_EQ(tail->mRelationLists[0].size(), 3u);
    EXPECT_TRUE(tail->HasFlag(23));
    EXPECT_EQ(tail->GetCapability(0x11B78A70u), 2);
    // Each leg is a thigh, a shin (the same limb part) and a foot: the shins (records 7 and 8)
    // hang from the thighs, the feet (9 and 10) from the shins, twins of each other, and the
    // feet carry the foot capability the limbs do not.
    const cEditorRigblock* shin = model->GetRigblock(7);
    const cEditorRigblock* foot = model->GetRigblock(9);
    const cEditorRigblock* otherFoot = model->GetRigblock(10);
    EXPECT_EQ(shin->GetParent(), leg);
    EXPECT_EQ(foot->GetParent(), shin);
    EXPECT_EQ(otherFoot->GetParent(), model->GetRigblock(8));
    EXPECT_EQ(model->GetRigblock(8)->GetParent(), model->GetRigblock(6));
    EXPECT_EQ(foot->GetTwin(), otherFoot);
    EXPECT_EQ(shin->GetCapability(0xB00F0FDFu), 1);
    EXPECT_EQ(leg->GetCapability(0xB00F0FEFu), 0);
    EXPECT_EQ(foot->GetCapability(0xB00F0FEFu), 1);
    EXPECT_FLOAT_EQ(foot->mPosition[2], 0.04f);
    // The limbs are covered by the skin as smooth segments (limb type 1) whose ends lie 0.3 down
    // their Y axes: the thigh's at the shin's joint, the shin's 0.05 above the foot's.
    for (const cEditorRigblock* limb : {leg, shin})
    {
        EXPECT_TRUE(limb->HasFlag(10));
        EXPECT_EQ(limb->mLimbType, 1);
        EXPECT_FLOAT_EQ(limb->mOffset[0], 0.0f);
        EXPECT_FLOAT_EQ(limb->mOffset[1], -0.3f);
        EXPECT_FLOAT_EQ(limb->mOffset[2], 0.0f);
    }
    // End = position + offset x orientation (rows as vectors): the thigh's Y row (0, 0.8, 0.6).
    const float ends[2][3] = {{0.2f, -0.34f, 0.27f}, {0.2f, -0.1f, 0.09f}};
    int limbIndex = 0;
    for (const cEditorRigblock* limb : {leg, shin})
    {
        for (int a = 0; a < 3; ++a)
        {
            float end = limb->mPosition[a];
            for (int r = 0; r < 3; ++r)
                end += limb->mOffset[r] * limb->mOrientation.m[r * 3 + a];
            EXPECT_NEAR(end, ends[limbIndex][a], 1e-5f) << limbIndex << " " << a;
        }
        ++limbIndex;
    }
    EXPECT_NEAR(shin->mPosition[1], ends[0][1], 1e-6f);
    EXPECT_NEAR(shin->mPosition[2], ends[0][2], 1e-6f);

    Record saved;
    ASSERT_TRUE(SaveModelToData(model, saved.mData));
    const Record& original = mOriginal;
    EXPECT_TRUE(saved.mData->mHeader == original.mData->mHeader);
    ASSERT_EQ(saved.mData->mBlocks.size(), original.mData->mBlocks.size());
    for (size_t i = 0; i < saved.mData->mBlocks.size(); ++i)
        for (uint32_t b = 0; b < ModelBlockRecord::kBytes; ++b)
            ASSERT_EQ(saved.mData->mBlocks[i].mBytes[b], original.mData->mBlocks[i].mBytes[b])
                << "block " << i << " byte " << b;
}

// The part records the skinner builds from the sample creature's parts are the rig records of
// the animation tests (animation/runtime/tests/data/rigs/sample_creature.model, laid out from the
// sample data by tools/make_sample_rig_fixture.py): the same records byte for byte, the same
// capability codes and levels and the same deform channels.
TEST_F(SampleCreature, ItsPartRecordsAreTheRigRecordsOfTheAnimationTests)
{
    const std::string fixture =
        ReadSampleDataText(QmTest::TestPath("QM_SOURCE_DIR") + "/animation/runtime/tests/data/rigs/sample_creature.model");
    ASSERT_GE(fixture.size(), 8u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(fixture.data());
    const size_t records = bytes[0] | size_t(bytes[1] & 1) << 8, attachments = bytes[2], capabilities = bytes[3] * 2u,
                 deforms = bytes[4];
    ASSERT_EQ(fixture.size(), 8 + records * sizeof(Skinner::SkinPartRecord) + capabilities * 5 + deforms * 12);
    EXPECT_EQ(attachments, 0u);

    Skinner::cCreatureSkin skin;
    cSkinRigblockViews views;
    cEditorSkinBuildServices services;
    skin.SetBuildServices(&services);
    tEditorVector<cEditorRigblock*> parts;
    for (cEditorRigblock* part : mModel->GetRigblocks())
        parts.push_back(part);
    const std::vector<Skinner::ISkinRigblock*> viewed = views.ViewsOf(parts);
    ASSERT_TRUE(skin.BuildPartRecords(viewed.data(), int32_t(viewed.size()), nullptr));
    skin.SetBuildServices(nullptr);
    const Skinner::cSkinPartData& data = *skin.mPartData;
    ASSERT_EQ(data.mRecords.size(), records);
    // The data flags: the torso stands clear of the ground (bit 0).
    EXPECT_EQ(data.mDataFlags, uint32_t(bytes[5]));
    EXPECT_EQ(bytes[5], 1u);
    const uint8_t* at = bytes + 8;
    for (size_t r = 0; r < records; ++r, at += sizeof(Skinner::SkinPartRecord))
    {
        const auto* built = reinterpret_cast<const uint8_t*>(&data.mRecords[r]);
        for (size_t b = 0; b < sizeof(Skinner::SkinPartRecord); ++b)
            ASSERT_EQ(int(built[b]), int(at[b])) << "record " << r << " byte " << b;
    }
    auto words = [&](size_t count, auto* out) {
        for (size_t k = 0; k < count; ++k, at += 4)
            std::memcpy(&out[k], at, 4);
    };
    std::vector<uint32_t> codes(capabilities), ids(deforms);
    std::vector<float> amounts(deforms), weights(deforms);
    words(capabilities, codes.data());
    const std::vector<uint8_t> levels(at, at + capabilities);
    at += capabilities;
    words(deforms, ids.data());
    words(deforms, amounts.data());
    words(deforms, weights.data());
    // The codes are padded to pairs with a code 0 of level 0.
    std::vector<uint32_t> builtCodes = data.mCapabilityCodes;
    std::vector<uint8_t> builtLevels = data.mCapabilityLevels;
    if (builtCodes.size() % 2)
    {
        builtCodes.push_back(0);
        builtLevels.push_back(0);
    }
    EXPECT_EQ(builtCodes, codes);
    EXPECT_EQ(builtLevels, levels);
    EXPECT_EQ(data.mDeformIds, ids);
    EXPECT_EQ(data.mDeformValues, amounts);
    EXPECT_EQ(data.mDeformWeights, weights);
}

} // namespace
