// The program's writer of a baked model, end to end on the headless device: the chain of
// writes is started as the texture stages start it, the model builds and their saves run on
// the job manager and the save chain into a graphics-cache package held in memory, and each
// written model record is read back with the game model reader. Expected values by hand: the
// baked mesh is the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), so the record holds one geometry
// of 3 vertices and bounds (0, 0, 0) to (1, 1, 0); bake mode 2 gives the texture set of the
// maps 0x2900, 0x2901 and 0x2902 of the model's group and the bake parameters (528) mode 1,
// 60, 1, 1, 0.
#include "bake/stages/targets/BakedModelWriter.h"
#include "bake/stages/textures/BakedMaterial.h"
#include "bake/stages/textures/BakedModelWrites.h"
#include "bake/stages/tests/MeshStreams.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/materials/tests/MemoryPackage.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/lighting/bake/tests/BakeTestSupport.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace BakeTest;
using namespace BakeTextures;

constexpr uint32_t kInstance = 0x5A11u;
constexpr uint32_t kGroup = 0x40636200u;
constexpr uint32_t kMsgWriteDone = 0x029D3C4Cu;

class cNoticeCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
    {
        ++mNotices;
        return true;
    }
    int32_t mNotices = 0;
};

// The graphics-cache package: records opened with the write bit are written whole.
class cCachePackage final : public MaterialTest::cMemoryPackage
{
public:
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t mode, bool create,
                    RecordInfo* info) override
    {
        if (!(access & 2))
            return cMemoryPackage::OpenRecord(key, record, access, mode, create, info);
        mOpened.emplace_back(key, access);
        if (record)
            *record = new cRecord(this, key, true);
        return true;
    }
};

class BakedModelWriterTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        // The graphics system registers its factory with the resource manager in force.
        mpPreviousResources = ResourceManager::Set(&mResources);
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        BakeFixture::SetUp();
        // The program's shader-data sizes, by which a model record's parameter block (528) is read.
        RegisterEngineShaderData();
        mpPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mServer.AddHandler(&mNotices, kMsgWriteDone);
        ASSERT_TRUE(mJobs.Init(0x1, nullptr));
        mpMain = mJobs.CreateThread(kJobClassMain, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        RegisterAppDatabase(kAppDatabaseGraphicsCache, &mPackage, nullptr);
        Resource::InitSaveChain();
    }
    void TearDown() override
    {
        Resource::WaitForSaves();
        Resource::ShutdownSaveChain();
        RegisterAppDatabase(kAppDatabaseGraphicsCache, nullptr, nullptr);
        SetJobManager(mpPreviousJobs);
        mJobs.Shutdown();
        mServer.RemoveHandler(&mNotices, kMsgWriteDone, Zo::Messaging::kPriorityAny);
        SetPropertyManager(mpPreviousProperties);
        BakeFixture::TearDown();
        ShutdownResourceCache(&mResources);
        ResourceManager::Set(mpPreviousResources);
    }
    // The jobs and the posted messages until the write notice came, then the saves' end.
    void RunToTheNotice()
    {
        for (int64_t turn = 0; turn < 10000000 && mNotices.mNotices == 0; ++turn)
        {
            mJobs.RunJobs(mpMain, nullptr, true);
            mServer.ProcessQueue();
        }
        ASSERT_TRUE(Resource::WaitForSaves());
    }
    // The model record of the key read back (null when none was written or it does not read).
    cGameModel* ReadBack(uint32_t group)
    {
        const auto found = mPackage.mRecords.find({kInstance, kGameModelResourceType, group});
        if (found == mPackage.mRecords.end())
            return nullptr;
        std::vector<uint8_t> bytes = found->second;
        Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
        auto* model = new cGameModel;
        model->AddRef();
        GameModelContext context = mSystem->GetGraphicsFactory()->GetModelContext();
        if (!ReadGameModelRecord(&stream, *model, context))
        {
            model->Release();
            return nullptr;
        }
        return model;
    }

    // The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) as one mesh (one reference).
    static cMeshData* Triangle()
    {
        cMeshData* mesh = cMeshData::Create();
        mesh->mStreams.push_back(MakeStream(kUsagePosition, kTypeVector3, kDomainPosition,
                                            std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        MeshPart part;
        part.mVertexCount = 3;
        part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
        mesh->mParts = {part};
        mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
        return mesh;
    }
    // The lines of the writer's read-backs once the saves have ended.
    std::vector<std::string> ReadBackLines(cBakedModelWriter& writer, const Zo::ResourceKey& model)
    {
        AppLogCapture(true);
        bool done = false;
        writer.AfterWrites(model, [&done]() { done = true; });
        for (int64_t turn = 0; turn < 10000000 && !done; ++turn)
            mJobs.RunJobs(mpMain, nullptr, true);
        EXPECT_TRUE(done);
        std::vector<std::string> readBacks;
        for (const std::string& line : AppLogLines())
            if (line.find("read back") != std::string::npos)
                readBacks.push_back(line);
        AppLogCapture(false);
        return readBacks;
    }

    ResourceManager mResources;
    ResourceManager* mpPreviousResources = nullptr;
    cPropertyManager mProperties{&mResources};
    IPropertyManager* mpPreviousProperties = nullptr;
    cJobManager mJobs;
    cJobThread* mpMain = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    cCachePackage mPackage;
    cNoticeCounter mNotices;
};

TEST_F(BakedModelWriterTest, TheBakedModelAndItsLevelModelAreWrittenAndReadBackWithTheirMeshAndTextureSet)
{
    cTextureManager* textures = mSystem->GetTextureManager();
    for (uint32_t map = 0; map < 3; ++map)
        ASSERT_NE(textures->CreateTexture(kInstance, 0x40632900u + map, 4, 4, 1, 520, 21, 8), nullptr);
    cBakedModelWriter writer;
    ASSERT_EQ(writer.GetTextureManager(), textures);
    cMeshData* mesh = Triangle();

    sBakedModelWrites writes;
    writes.mModel = {kInstance, 0x2399BE55u, kGroup};
    writes.mMeshes = {mesh};
    writes.mTextureSet = BuildBakedMaterial(writes.mModel, 2, textures);
    ASSERT_TRUE(StartBakedModelWrites(mJobs, writer, writes));
    writes.mTextureSet->Release();
    RunToTheNotice();
    EXPECT_EQ(mNotices.mNotices, 1);
    mesh->Release();

    for (uint32_t group : {kGroup, 0x40637E00u})
    {
        SCOPED_TRACE(testing::Message() << std::hex << "group 0x" << group);
        cGameModel* model = ReadBack(group);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->mGeometries.size(), 1u);
        ASSERT_EQ(model->mVertexBuffers.size(), 1u);
        EXPECT_EQ(model->mVertexBuffers[0]->count, 3u);
        const float min[3] = {0, 0, 0}, max[3] = {1, 1, 0};
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_FLOAT_EQ(model->mBoundsMin[c], min[c]);
            EXPECT_FLOAT_EQ(model->mBoundsMax[c], max[c]);
        }
        ASSERT_EQ(model->mMaterialInfo.size(), 1u);
        ASSERT_NE(model->mMaterialInfo[0], nullptr);
        const auto& entries = model->mMaterialInfo[0]->GetEntries();
        ASSERT_EQ(entries.size(), 2u);
        ASSERT_EQ(entries[0]->mId, kShaderDataTextureSet);
        const cMITextureSet& set = static_cast<const cMITextureSetData*>(entries[0])->mSet;
        ASSERT_EQ(set.mCount, 3u);
        for (uint32_t s = 0; s < 3; ++s)
        {
            Zo::ResourceKey key;
            ASSERT_NE(set.mSlots[s].mTexture, nullptr);
            textures->GetTextureKey(key, set.mSlots[s].mTexture);
            EXPECT_EQ(key.mInstance, kInstance);
            EXPECT_EQ(key.mGroup, 0x40632900u + s);
        }
        ASSERT_EQ(entries[1]->mId, kShaderDataBakeParams);
        ASSERT_EQ(entries[1]->mPayloadSize, 20u);
        BakedParams params;
        std::memcpy(&params, entries[1]->mPayload, sizeof params);
        EXPECT_EQ(params.mMode, 1);
        EXPECT_EQ(params.mValues[0], 60.0f);
        EXPECT_EQ(params.mValues[1], 1.0f);
        EXPECT_EQ(params.mValues[2], 1.0f);
        EXPECT_EQ(params.mValues[3], 0.0f);
        model->Release();
    }
    // After the writes the program reads both records back from the cache through the
    // graphics factory and says what it found, before it lets the bake complete.
    const std::vector<std::string> readBacks = ReadBackLines(writer, writes.mModel);
    const std::string maps = "texture set 0x40632900 0x40632901 0x40632902";
    EXPECT_EQ(readBacks, (std::vector<std::string>{
                             "bake writes: 0x40636200!0x00005a11 read back, 1 geometries, 3 vertices, " + maps,
                             "bake writes: 0x40637e00!0x00005a11 read back, 1 geometries, 3 vertices, " + maps}));
    // The model's description names its render model.
    cPropertyList* description = nullptr;
    ASSERT_TRUE(mProperties.GetPropertyList(kInstance, kGroup, description));
    Zo::ResourceKey key;
    EXPECT_TRUE(cPropertyList::GetKey(description, 0x00F9EFBBu, key));
    EXPECT_EQ(key, (Zo::ResourceKey{kInstance, kGameModelResourceType, kGroup}));
    description->Release();
}

// Without a level-of-detail model written only the baked model is read back: no level model
// is opened, and no "does not read back" is said of it.
TEST_F(BakedModelWriterTest, WithoutALevelModelWrittenOnlyTheBakedModelIsReadBack)
{
    cTextureManager* textures = mSystem->GetTextureManager();
    cBakedModelWriter writer;
    cMeshData* mesh = Triangle();
    sBakedModelWrites writes;
    writes.mModel = {kInstance, 0x2399BE55u, kGroup};
    writes.mMeshes = {mesh};
    writes.mWriteMeshes = false;
    writes.mTextureSet = BuildBakedMaterial(writes.mModel, 0, textures);
    ASSERT_TRUE(StartBakedModelWrites(mJobs, writer, writes));
    writes.mTextureSet->Release();
    RunToTheNotice();
    EXPECT_EQ(mNotices.mNotices, 1);
    mesh->Release();
    cGameModel* baked = ReadBack(kGroup);
    ASSERT_NE(baked, nullptr) << "the baked model is written";
    baked->Release();
    EXPECT_EQ(mPackage.mRecords.count({kInstance, kGameModelResourceType, 0x40637E00u}), 0u)
        << "no level model is written";
    const std::vector<std::string> lines = ReadBackLines(writer, writes.mModel);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines[0].rfind("bake writes: 0x40636200!0x00005a11 read back, 1 geometries, 3 vertices, ", 0), 0u)
        << lines[0];
}

} // namespace
