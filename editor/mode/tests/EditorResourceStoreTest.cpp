// The save services on the program's resource manager: the key filter, and a save whose old
// records lie in two registered databases.

#include "editor/mode/EditorResourceStore.h"
#include "bake/blockdata/BlockDataManager.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/AppLog.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/FolderResources.h"
#include "editor/mode/tests/support/RecordingPreviewWorld.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "skinner/SkinnerInterface.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"
#include "sharing/assets/CreationFromThumbnail.h"
#include "sharing/assets/ThumbnailLibrary.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/ResourceCache.h"

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace editormodetest {
namespace {

class cStore final : public cEditorResourceStore
{
public:
    // An editor screen whose status lines are kept, when asked for.
    bool HasScreen() override { return mbScreen; }
    void ShowStatus(const std::u16string& text) override { mStatus.push_back(text); }
    bool mbScreen = false;
    std::vector<std::u16string> mStatus;
    // A 256 by 256 picture for texture 7, none for any other.
    bool ReadTexturePixels(uint32_t texture, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels) override
    {
        if (texture != 7)
            return false;
        width = height = 256;
        pixels.resize(256 * 256 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = uint8_t(i / 4 % 256);
            pixels[i + 1] = uint8_t(i / 4 / 256);
            pixels[i + 2] = 128;
            pixels[i + 3] = 255;
        }
        return true;
    }
};

int Shell(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return ::pclose(pipe);
}

TEST(EditorResourceStoreTest, TheFilterComparesTheGroupUnderItsMask)
{
    EditorKeyFilter filter;
    filter.mInstance = 0x1234;
    filter.mGroup = 0x40626200;
    filter.mMask = 0xDFFF0000;
    struct Case
    {
        Zo::ResourceKey key;
        bool match;
    };
    const Case cases[] = {
        {{0x1234, 0x1A99B06B, 0x40626200}, true},  {{0x1234, 0x2F7D0004, 0x40626201}, true},
        {{0x1234, 0x2F7D0004, 0x60626200}, true},  // bit 29 is not compared
        {{0x1235, 0x1A99B06B, 0x40626200}, false}, {{0x1234, 0x1A99B06B, 0x40636200}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cEditorResourceStore::Matches(filter, c.key), c.match) << std::hex << c.key.mGroup;
    filter.mType = 0x2F7D0004;
    EXPECT_FALSE(cEditorResourceStore::Matches(filter, {0x1234, 0x1A99B06B, 0x40626200}));
}

TEST(EditorResourceStoreTest, AThumbnailIsAPngThatPngcheckAccepts)
{
    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* folder = new DatabaseDirectoryFiles(Zo::Test::Wide(scratch.Path()).c_str());
    folder->SetTypeName(u"png", 0x2F7D0004u);
    bool written = false;
    if (folder->Init() && folder->Open(3, 4, false) && resources.RegisterDatabase(true, folder, 1))
    {
        cStore store;
        const Zo::ResourceKey key{0x1234u, 0x2F7D0004u, 0x40626201u};
        // The save names the record first.
        store.SetFileName(key, u"Beast_0x40626201!0x00001234.png");
        EXPECT_FALSE(store.WriteThumbnail(8, key, folder)); // no pixels
        EXPECT_FALSE(store.WriteThumbnail(7, key, nullptr));
        written = store.WriteThumbnail(7, key, folder);
        resources.RegisterDatabase(false, folder, 1);
        folder->Close();
    }
    folder->Release();
    ResourceManager::Set(previous);
    resources.Shutdown();
    ASSERT_TRUE(written);

    const std::string file = scratch.Path() + "/Beast_0x40626201!0x00001234.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string report;
    const int status = Shell("pngcheck -v '" + file + "'", report);
    if (report.find("not found") != std::string::npos)
        GTEST_SKIP() << "pngcheck is not installed";
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("256 x 256 image, 24-bit RGB"), std::string::npos) << report;
    EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
}

struct StoreFixture : EditorModeFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(resources.Initialize());
        previous = ResourceManager::Set(&resources);
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&store);
        mode->GetModel()->SetName(u"Beast");
    }
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        resources.RegisterDatabase(false, &a, 0);
        resources.RegisterDatabase(false, &b, 0);
        ResourceManager::Set(previous);
        resources.Shutdown();
    }
    ResourceManager resources;
    ResourceManager* previous = nullptr;
    FakeDatabase a{1};
    FakeDatabase b{2};
    cStore store;
};

TEST_F(StoreFixture, OldRecordsInTwoDatabasesStayWhileTheSaveRunsAndTheNamesAreSet)
{
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    a.Add(key);
    a.Add({0x1234u, 0x1A99B06Bu, 0x40626200u});
    a.Add({0x9999u, 0x1A99B06Bu, 0x40626200u}); // another creation
    b.Add({0x1234u, 0x2F7D0004u, 0x40626201u});
    ASSERT_TRUE(resources.RegisterDatabase(true, &a, 10));
    ASSERT_TRUE(resources.RegisterDatabase(true, &b, 5));

    mode->Save(key, 0);
    EXPECT_EQ(mode->GetSaveState(), 1);
    // Nothing stored goes before the new records are written.
    EXPECT_EQ(a.mDeletes, 0);
    EXPECT_EQ(b.mDeletes, 0);
    std::u16string name;
    resources.GetKeyName({0x1234u, 0x2F7D0004u, 0x40626201u}, name);
    EXPECT_EQ(name.rfind(u"Beast_0x40626201!0x00001234.", 0), 0u);
    resources.GetKeyName({0x1234u, 0x030BDEE3u, 0x40626200u}, name);
    EXPECT_EQ(name.rfind(u"Beast_0x40626200!0x00001234.", 0), 0u);
}

// A save in full over the program's resource manager: a folder database registered for the save
// group, the model file and metadata factories and the record cache. Every record the save
// writes is read back through the readers a later load uses.
struct FullSaveFixture : EditorModeFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(files.Start());
        EditorModeFixture::SetUp();
        blocks.Block(1, 0x40626000u);
        SetKey(Config(), 0x100F322Fu, 0, ModelKind::kCreature, 0); // the editor model type
        mode->mbRealSnapshots = true;
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&store);
        AddPart(0.5f);
        mode->GetModel()->SetName(u"Beast");
        mode->GetModel()->SetDescription(u"Eats leaves");
    }
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        files.Stop();
    }
    void AddPart(float x)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInstanceId = 1;
        part->mBlockGroupId = 0x40626000u;
        part->mScale = 1.0f;
        part->mPosition[0] = x;
        mode->GetModel()->AddRigblock(part);
        part->Release();
        mode->GetModel()->SetupRigblocks(nullptr, nullptr, true, false);
    }
    // Runs the save sequence to its end; each state with nothing to wait for goes on at once.
    void RunSave(const Zo::ResourceKey& key)
    {
        mode->Save(key, 0);
        for (int step = 0; step < 8 && mode->GetSaveState() != 6; ++step)
            mode->UpdateSaveSequence();
    }
    FolderResources files;
    Zo::Test::ScratchDirectory& scratch = files.scratch;
    ResourceManager& resources = files.resources;
    DatabaseDirectoryFiles*& folder = files.folder;
    cAssetMetadataFactory& metadataFactory = files.metadataFactory;
    cStore store;
    FakeBlockData blocks;
};

TEST_F(FullSaveFixture, ASaveWritesTheModelAndItsMetadataAndTheReadersTakeThemBack)
{
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    mode->GetModel()->mModelType = 0x2399BE55u;
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EXPECT_EQ(mode->GetLastSavedKey(), key);
    // The "load" command's configuration switch reads the type from the stored header.
    uint32_t storedType = 0;
    EXPECT_TRUE(mode->cAppModeEditorBase::ReadModelResource(key, storedType, nullptr, nullptr));
    EXPECT_EQ(storedType, 0x2399BE55u);
    // The files carry the names the save registered.
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/Beast_0x40626200!0x00001234.bem") ||
                std::filesystem::exists(scratch.Path() + "/Beast_0x40626200!0x00001234.0x1a99b06b"));

    // Loaded as the creature kind, past the caches: found under the binary model type.
    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.LoadResource(key, &object));
    cEditorModelData* data = cEditorModelData::From(object);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mBlocks.size(), 1u);
    EXPECT_EQ(data->mBlocks[0].GetU32(ModelRecordField::kBlockInstanceId), 1u);
    EXPECT_EQ(data->mBlocks[0].GetF32(ModelRecordField::kPosition), 0.5f);
    object->Release();

    object = nullptr;
    ASSERT_TRUE(resources.LoadResource({0x1234u, kAssetMetadataType, 0x40626200u}, &object));
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mName, u"Beast");
    EXPECT_EQ(metadata->mDescription, u"Eats leaves");
    EXPECT_EQ(metadata->mAuthorName, u"Unknown Author");
    EXPECT_EQ(metadata->mModelKey, (Zo::ResourceKey{0x1234u, 0x1A99B06Bu, 0x40626200u}));
    object->Release();

    // The editor opens the stored creation by its key with the name its metadata gives.
    mode->GetModel()->SetName(u"Other");
    const uint32_t masks[4] = {};
    ASSERT_TRUE(mode->LoadModel(key, masks, true));
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"Beast");
    EXPECT_EQ(std::u16string(mode->GetModel()->GetDescription()), u"Eats leaves");
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 1);

    // A second save under the key names the first as its parent.
    mode->GetModel()->SetName(u"Beast Two");
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EditorCreationMetadata stored;
    ASSERT_TRUE(store.ReadMetadata({0x1234u, kAssetMetadataType, 0x40626200u}, stored));
    EXPECT_EQ(stored.mName, u"Beast Two");
    EXPECT_EQ(stored.mParentKey, key);
}

TEST_F(FullSaveFixture, AStoredCreationSavedAgainMovesToAFreshKeyAndTheOldOneGoes)
{
    // Seed 7: the generator's first two instances, worked out by hand, are 0x0001CC6C and
    // 0xDC0C264E; a record of the first (its large thumbnail's group) is already stored.
    store.SeedKeys(7);
    ASSERT_TRUE(WriteRecordData(folder, {0x0001CC6Cu, 0x2F7D0004u, 0x40626201u}, "x", 1));
    const Zo::ResourceKey old{0x4444u, ModelKind::kCreature, 0x40626200u};
    RunSave(old);
    ASSERT_EQ(mode->GetSaveState(), 6);
    ASSERT_EQ(mode->GetLastSavedKey(), old);
    mode->GetModel()->mKey = old;
    mode->PushUndo(false, nullptr);
    mode->PushUndo(false, nullptr);
    ASSERT_TRUE(mode->IsModified());

    mode->SaveCreature(true, 0);
    for (int step = 0; step < 8 && mode->GetSaveState() != 6; ++step)
        mode->UpdateSaveSequence();
    ASSERT_EQ(mode->GetSaveState(), 6);
    const Zo::ResourceKey fresh{0xDC0C264Eu, ModelKind::kCreature, 0x40626200u};
    EXPECT_EQ(mode->GetLastSavedKey(), fresh);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.LoadResource(fresh, &object));
    object->Release();
    object = nullptr;
    ASSERT_TRUE(resources.LoadResource({fresh.mInstance, kAssetMetadataType, fresh.mGroup}, &object));
    EXPECT_EQ(dynamic_cast<cAssetMetadata*>(object)->mParentKey, old);
    object->Release();
    // The creation it replaces is gone.
    object = nullptr;
    EXPECT_FALSE(resources.LoadResource(old, &object));
}

TEST_F(FullSaveFixture, SharingRewritesTheStoredTextsAndKeepsTheRest)
{
    const Zo::ResourceKey key{0x4321u, ModelKind::kCreature, 0x40626200u};
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EditorCreationMetadata before;
    ASSERT_TRUE(store.ReadMetadata({0x4321u, kAssetMetadataType, 0x40626200u}, before));
    mode->GetModel()->mKey = key;
    mode->GetModel()->SetName(u"Renamed");
    mode->ShareCreature();
    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.LoadResource({0x4321u, kAssetMetadataType, 0x40626200u}, &object));
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mName, u"Renamed");
    EXPECT_EQ(metadata->mModelKey, (Zo::ResourceKey{0x4321u, 0x1A99B06Bu, 0x40626200u}));
    EXPECT_EQ(metadata->mParentKey, before.mParentKey);
    object->Release();
}

TEST_F(FullSaveFixture, WithoutTheMetadataWriterTheSaveFailsAndLeavesNoModelRecord)
{
    resources.RegisterFactory(false, &metadataFactory, 0);
    const Zo::ResourceKey key{0x5555u, ModelKind::kCreature, 0x40626200u};
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EXPECT_NE(mode->GetLastSavedKey(), key);
    IResourceObject* object = nullptr;
    EXPECT_FALSE(resources.LoadResource(key, &object));
    resources.RegisterFactory(true, &metadataFactory, 0);
}

// With textures baked on save and a complete live set, the save's fresh set builds the saved
// copy's skin and the save writes its skin record, which the skin mesh reader takes back.
struct BakedSaveFixture : FullSaveFixture
{
    void SetUp() override
    {
        FullSaveFixture::SetUp();
        bool on = true;
        Config().SetProperty(0x300DE90Bu, ZoVariant(on)); // bake textures on save
        mode->ReadEditorConfig();
        blocks.Block(1, 0x40626000u).SetProperty(0xAFFF3A14u, ZoVariant(on)); // a body part
        mode->GetModel()->SetupRigblocks(nullptr, nullptr, true, false);
        store.MakeLiveBakeSet();
        store.StartBake(EditorBakeSet::kLive, mode->GetModel(), nullptr);
        store.SetComplete(EditorBakeSet::kLive, true);
    }
    void TearDown() override
    {
        store.ReleaseLiveBakeSet();
        FullSaveFixture::TearDown();
    }
};

TEST_F(BakedSaveFixture, ASaveWritesTheSkinRecordOfTheSavedCopy)
{
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EXPECT_EQ(mode->GetLastSavedKey(), key);
    EXPECT_FALSE(store.HasBakeSet(EditorBakeSet::kPending)); // the save's set is let go at its end
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/Beast_0x40626200!0x00001234.0x0f43029a"));

    IResourceObject* object = nullptr;
    ASSERT_TRUE(resources.LoadResource({0x1234u, 0x0F43029Au, 0x40626200u}, &object));
    cSkinMeshData* skin = cSkinMeshData::From(object);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->mPartRecords.size(), 1u);
    const SkinMeshPartRecord& part = skin->mPartRecords[0];
    EXPECT_EQ(part.GetU32(136), 1u);           // the block instance
    EXPECT_EQ(part.GetU32(132), 0x40626000u);  // and group
    EXPECT_EQ(part.GetF32(84), 0.5f);          // where the part stands: its type has no centring
    EXPECT_EQ(part.GetF32(44), 1.0f);          // its scale
    object->Release();
}

// The fixture's block lists, with paint jobs going to a real bake queue.
class cBlocksWithQueue final : public IBlockDataManager
{
public:
    cBlocksWithQueue(FakeBlockData& blocks, BlockData::cBlockDataManager& queue) : mBlocks(blocks), mQueue(queue)
    {
        SetBlockDataManager(this);
    }
    ~cBlocksWithQueue() { SetBlockDataManager(&mBlocks); }
    bool HasQueuedWork() override { return mQueue.HasQueuedWork(); }
    void CancelRequestGroup(uint32_t group) override { mQueue.CancelRequestGroup(group); }
    uint32_t GetLastBakeId() override { return 0; }
    float GetPartCost(const cPropertyList* properties) override { return mBlocks.GetPartCost(properties); }
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override
    {
        return mBlocks.FindPartList(instanceId, groupId);
    }
    bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                       float box[6]) override
    {
        return mBlocks.GetPartBounds(instanceId, groupId, weights, weightCount, box);
    }
    bool QueueBakeJob(cPaintBakeJob* job) override { return mQueue.QueueBakeJob(job); }

private:
    FakeBlockData& mBlocks;
    BlockData::cBlockDataManager& mQueue;
};

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(BakedSaveFixture, ASaveWhosePaintTheQueueRefusesSaysSoAndStillSavesTheCreation)
{
    const std::string unpainted = "editor: the saved creation's paint could not start; it is saved with its unpainted skin";
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    auto* queue = new BlockData::cBlockDataManager;
    queue->AddRef();
    store.mbScreen = true;
    {
        cBlocksWithQueue through(blocks, *queue);
        // Nothing held: the save's paint is taken and the save waits for it, saying nothing.
        AppLogCapture(true);
        mode->Save(key, 0);
        mode->UpdateSaveSequence();
        std::vector<std::string> lines = AppLogLines();
        AppLogCapture(false);
        EXPECT_EQ(mode->GetSaveState(), 3);
        EXPECT_TRUE(store.IsBaking(EditorBakeSet::kPending));
        EXPECT_FALSE(HasLine(lines, unpainted));
        EXPECT_TRUE(store.mStatus.empty());
        store.CancelBake(EditorBakeSet::kPending);
        for (int step = 0; step < 8 && mode->GetSaveState() != 6; ++step)
            mode->UpdateSaveSequence();
        ASSERT_EQ(mode->GetSaveState(), 6);
        EXPECT_EQ(store.mStatus, (std::vector<std::u16string>{u"The creation was saved as \"Beast\"."}));
        store.mStatus.clear();

        // Another model's paint still holds the queue's slot: the queue refuses the save's
        // paint and says why, and the save reports it on the status line and in the log.
        auto* other = new cPaintBakeJob;
        other->AddRef();
        other->mTextureKey[0] = 0x77u;
        other->mTextureKey[1] = 0x2F4E681Cu;
        other->mTextureKey[2] = 0x40602900u;
        ASSERT_TRUE(queue->QueueBakeJob(other));
        AppLogCapture(true);
        RunSave(key);
        lines = AppLogLines();
        AppLogCapture(false);
        ASSERT_EQ(mode->GetSaveState(), 6);
        EXPECT_EQ(mode->GetLastSavedKey(), key); // the creation itself is saved
        const std::string refused = "is refused: the one for 0x40602900!0x00000077 is still held";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&refused](const std::string& line) {
                                    return line.starts_with("block data: the edited model's paint request for ") &&
                                           line.ends_with(refused);
                                }),
                  1);
        EXPECT_TRUE(HasLine(lines, unpainted));
        // The refusal first, then the outcome, which still says the creation is unpainted.
        EXPECT_EQ(store.mStatus, (std::vector<std::u16string>{u"The creation's paint could not be made; it is saved "
                                                              u"unpainted.",
                                                              u"The creation was saved as \"Beast\", unpainted."}));
        queue->Shutdown();
        other->Release();
    }
    queue->Release();
}

TEST_F(BakedSaveFixture, WithoutALiveSetNoSkinRecordIsWritten)
{
    // The save's set is made but never bound to the saved copy, so it has no skin result.
    store.ReleaseLiveBakeSet();
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    RunSave(key);
    ASSERT_EQ(mode->GetSaveState(), 6);
    EXPECT_EQ(mode->GetLastSavedKey(), key);
    IResourceObject* object = nullptr;
    EXPECT_FALSE(resources.LoadResource({0x1234u, 0x0F43029Au, 0x40626200u}, &object));
}

// The generated skin models by key, as a recording registry keeps them.
std::map<std::pair<uint32_t, uint32_t>, cOVEditorSkinPart*>& RegisteredSkins()
{
    static std::map<std::pair<uint32_t, uint32_t>, cOVEditorSkinPart*> skins;
    return skins;
}

cOVEditorSkinPart* SkinUnder(uint32_t instance)
{
    const auto found = RegisteredSkins().find({instance, kSkinMeshGroup});
    return found == RegisteredSkins().end() ? nullptr : found->second;
}

TEST_F(BakedSaveFixture, AfterASaveTheLiveSkinsHoldTheirModelKeysAgain)
{
    SkinModelRegistry& registry = SkinModelRegistrySlot();
    const SkinModelRegistry previous = registry;
    const Zo::Test::tOnScopeEnd restoreRegistry{[&] { registry = previous; }};
    registry.mRegister = [](cOVEditorSkinPart* skin, uint32_t instance, uint32_t group) {
        RegisteredSkins()[{instance, group}] = skin;
        return true;
    };
    registry.mUnregister = [](uint32_t instance, uint32_t group) { return RegisteredSkins().erase({instance, group}) == 1; };
    RegisteredSkins().clear();
    // The live set registered before the registry was in place: it takes its keys now.
    store.GetBakeSet(EditorBakeSet::kLive)->ReclaimSkinModels();
    cOVEditorSkinPart* liveMain = store.GetBakeSet(EditorBakeSet::kLive)->GetSkin(1);
    ASSERT_EQ(SkinUnder(kMainSkinMesh), liveMain);

    mode->Save({0x1234u, ModelKind::kCreature, 0x40626200u}, 0);
    // The save's set has taken the key over while it lasts.
    ASSERT_TRUE(store.HasBakeSet(EditorBakeSet::kPending));
    EXPECT_EQ(SkinUnder(kMainSkinMesh),
              store.GetBakeSet(EditorBakeSet::kPending)->GetSkin(1));
    for (int step = 0; step < 8 && mode->GetSaveState() != 6; ++step)
        mode->UpdateSaveSequence();
    ASSERT_EQ(mode->GetSaveState(), 6);
    EXPECT_EQ(SkinUnder(kMainSkinMesh), liveMain);
    EXPECT_EQ(SkinUnder(kPiecesSkinMesh), store.GetBakeSet(EditorBakeSet::kLive)->GetSkin(0));
    store.ReleaseLiveBakeSet();
    EXPECT_TRUE(RegisteredSkins().empty());
}

// A bake queue that takes every job and keeps it.
class cQueueingBlocks final : public IBlockDataManager
{
public:
    cQueueingBlocks() : mPrevious(GetBlockDataManager()) { SetBlockDataManager(this); }
    ~cQueueingBlocks()
    {
        SetBlockDataManager(mPrevious);
        for (cPaintBakeJob* job : mJobs)
            job->Release();
    }
    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    bool QueueBakeJob(cPaintBakeJob* job) override
    {
        job->AddRef();
        mJobs.push_back(job);
        return true;
    }
    std::vector<cPaintBakeJob*> mJobs;

private:
    IBlockDataManager* mPrevious;
};

TEST_F(BakedSaveFixture, ALiveBakeRunsUntilItIsCancelledOrFinishes)
{
    cQueueingBlocks queue;
    EXPECT_FALSE(store.HasLastBakeFinished(EditorBakeSet::kLive)); // no bake yet
    store.BakeModel(EditorBakeSet::kLive, mode->GetModel());
    ASSERT_EQ(queue.mJobs.size(), 1u);
    EXPECT_TRUE(store.IsBaking(EditorBakeSet::kLive));
    store.CancelBake(EditorBakeSet::kLive);
    EXPECT_TRUE(queue.mJobs[0]->mbCancelled);
    EXPECT_FALSE(store.IsBaking(EditorBakeSet::kLive));
    EXPECT_FALSE(store.HasLastBakeFinished(EditorBakeSet::kLive));
    // A new bake replaces the job; once it is done the last bake counts as finished.
    store.BakeModel(EditorBakeSet::kLive, mode->GetModel());
    ASSERT_EQ(queue.mJobs.size(), 2u);
    queue.mJobs[1]->mbFinished = true;
    EXPECT_FALSE(store.IsBaking(EditorBakeSet::kLive));
    EXPECT_TRUE(store.HasLastBakeFinished(EditorBakeSet::kLive));
    // An incomplete set does not bake.
    store.SetComplete(EditorBakeSet::kLive, false);
    EXPECT_FALSE(store.IsComplete(EditorBakeSet::kLive));
    store.BakeModel(EditorBakeSet::kLive, mode->GetModel());
    EXPECT_EQ(queue.mJobs.size(), 2u);
    // The pending set is absent: every answer is that of no set.
    EXPECT_FALSE(store.IsBaking(EditorBakeSet::kPending));
    EXPECT_FALSE(store.HasSkinResult(EditorBakeSet::kPending));
    EXPECT_FALSE(store.IsSkinResultConsistent(EditorBakeSet::kPending));
    EXPECT_FALSE(store.WriteTextures(EditorBakeSet::kPending, u"/tmp", u"x"));
}


// The live set bound to the model with nothing built yet, as it stands from the editor's start
// until the build sub-mode's frames build its skins, and a preview world to show the skin in.
struct UnbuiltLiveSkinFixture : FullSaveFixture
{
    void SetUp() override
    {
        FullSaveFixture::SetUp();
        bool on = true;
        Config().SetProperty(0x300DE90Bu, ZoVariant(on)); // bake textures on save
        Config().SetProperty(0xF0997C95u, ZoVariant(on)); // the preview world is made
        mode->ReadEditorConfig();
        blocks.Block(1, 0x40626000u).SetProperty(0xAFFF3A14u, ZoVariant(on)); // a body part
        mode->GetModel()->SetupRigblocks(nullptr, nullptr, true, false);
        store.MakeLiveBakeSet();
        store.StartBake(EditorBakeSet::kLive, mode->GetModel(), nullptr);
        mode->mpPreviewWorldToMake = &world;
        mode->MakePreviewWorldForEdit();
    }
    void TearDown() override
    {
        store.ReleaseLiveBakeSet();
        FullSaveFixture::TearDown();
    }
    cRecordingPreviewWorld world;
};

TEST_F(UnbuiltLiveSkinFixture, ThePaintModeEnteredBeforeTheSkinIsBuiltBuildsItShowsTheCreatureAndBakesIt)
{
    cQueueingBlocks queue;
    ASSERT_FALSE(mode->HasLiveSkin());
    ASSERT_EQ(mode->GetPreviewInstance(), IEditorPreviewWorld::kNoInstance);
    ASSERT_TRUE(mode->SetSubMode(1, false));
    // Leaving the build sub-mode completes the set, which builds its skins: the paint sub-mode
    // shows the creature in the preview world at once, animated, and its paint bakes.
    EXPECT_TRUE(store.IsComplete(EditorBakeSet::kLive));
    EXPECT_TRUE(mode->HasLiveSkin());
    const uint32_t shown = mode->GetPreviewInstance();
    ASSERT_NE(shown, IEditorPreviewWorld::kNoInstance);
    EXPECT_TRUE(world.HasInstance(shown));
    const std::vector<std::string> adds = world.Lines({"add", "visible"});
    EXPECT_EQ(adds, (std::vector<std::string>{"add " + std::to_string(shown) + " shown 1 clone 0 saved 0",
                                              "visible " + std::to_string(shown) + " 1"}));
    EXPECT_TRUE(mode->IsAnimationActive());
    ASSERT_EQ(queue.mJobs.size(), 1u);
    EXPECT_TRUE(store.IsBaking(EditorBakeSet::kLive));
    // Back in the build sub-mode the set is incomplete again (its bake stopped) for the frames
    // to rebuild it as the parts change; the preview sub-mode completes it once more.
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_FALSE(store.IsComplete(EditorBakeSet::kLive));
    EXPECT_FALSE(store.IsBaking(EditorBakeSet::kLive));
    ASSERT_TRUE(mode->SetSubMode(2, false));
    EXPECT_TRUE(store.IsComplete(EditorBakeSet::kLive));
    EXPECT_EQ(queue.mJobs.size(), 2u);
}

TEST_F(UnbuiltLiveSkinFixture, WhileASavesSetBakesThePaintModeBuildsTheSkinButStartsNoBake)
{
    cQueueingBlocks queue;
    store.MakePendingBakeSet();
    store.StartBake(EditorBakeSet::kPending, mode->GetModel(), nullptr);
    store.SetComplete(EditorBakeSet::kPending, true);
    store.BakeModel(EditorBakeSet::kPending, mode->GetModel());
    ASSERT_TRUE(store.IsBaking(EditorBakeSet::kPending));
    ASSERT_EQ(queue.mJobs.size(), 1u);
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_TRUE(store.IsComplete(EditorBakeSet::kLive));
    EXPECT_TRUE(mode->HasLiveSkin());
    EXPECT_EQ(queue.mJobs.size(), 1u);
    EXPECT_FALSE(store.IsBaking(EditorBakeSet::kLive));
    store.ReleasePendingBakeSet();
}

// The property lists' factory as a recorder of the list it is given to write.
class cListWriter final : public FakeFactory
{
public:
    cListWriter() : FakeFactory({0x00B1B104u}) {}
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type) override
    {
        auto* holder = dynamic_cast<cPropertyListResource*>(object);
        if (!holder || !record || type != 0x00B1B104u)
            return false;
        mRecordKey = record->GetKey();
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        if (cPropertyList::GetArrayKey(holder->GetList(), 0x066F235Bu, count, keys))
            mKeys.assign(keys, keys + count);
        const float* values = nullptr;
        if (cPropertyList::GetArrayFloat(holder->GetList(), 0x066F235Cu, count, values))
            mValues.assign(values, values + count);
        return true;
    }
    Zo::ResourceKey mRecordKey;
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<float> mValues;
};

TEST(EditorResourceStoreTest, AKeyAndScoreListIsWrittenUnderItsKeyAndAPartListsModelKeyIsRead)
{
    cStore store;
    KernelTest::FakePropertyManager properties;
    // A part list naming its model, and one naming none.
    KernelTest::Held<cPropertyList> named;
    named->SetResourceKey({0x11u, 0x00B1B104u, 0x40626000u});
    ZoVariant model;
    model.SetKey(ZoVariant::Key{{0x11u, 0x2F4E681Bu, 0x40626000u}});
    named->SetProperty(0x00F9EFBBu, model);
    properties.Add(named.get());
    KernelTest::Held<cPropertyList> bare;
    bare->SetResourceKey({0x22u, 0x00B1B104u, 0x40626000u});
    properties.Add(bare.get());
    Zo::ResourceKey read;
    ASSERT_TRUE(store.ReadKeyProperty({0x11u, 0x00B1B104u, 0x40626000u}, 0x00F9EFBBu, read));
    EXPECT_EQ(read, (Zo::ResourceKey{0x11u, 0x2F4E681Bu, 0x40626000u}));
    EXPECT_FALSE(store.ReadKeyProperty({0x22u, 0x00B1B104u, 0x40626000u}, 0x00F9EFBBu, read));
    EXPECT_FALSE(store.ReadKeyProperty({0x33u, 0x00B1B104u, 0x40626000u}, 0x00F9EFBBu, read));

    const Zo::ResourceKey list{0x6CC3C0C9u, 0x00B1B104u, 0x40620100u};
    const std::vector<Zo::ResourceKey> keys{{0x11u, 0x00B1B104u, 0x40626000u}, {0x22u, 0x00B1B104u, 0x40626000u}};
    const std::vector<float> scores{1.0f, 2.5f};
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(previous);
        resources.Shutdown();
    }};
    cListWriter writer;
    ASSERT_TRUE(resources.RegisterFactory(true, &writer, 0));
    FakeDatabase database(1);
    database.Add(list);
    EXPECT_FALSE(store.WriteKeyValueList(list, 0x066F235Bu, keys, 0x066F235Cu, scores, nullptr));
    EXPECT_TRUE(store.WriteKeyValueList(list, 0x066F235Bu, keys, 0x066F235Cu, scores, &database));
    EXPECT_EQ(writer.mRecordKey, list);
    EXPECT_EQ(writer.mKeys, keys);
    EXPECT_EQ(writer.mValues, scores);
    resources.RegisterFactory(false, &writer, 0);
}

TEST(EditorResourceStoreTest, ASavesBakeRequestReachesTheBlockDataManagersQueue)
{
    cStore store;
    const Zo::ResourceKey key{0x1234u, 0x2399BE55u, 0x40637E00u};
    EXPECT_FALSE(store.QueueBake(key, {0x5Au, 0x28, 4, 0})); // no manager
    KernelTest::FakePropertyManager properties;
    auto* manager = new BlockData::cBlockDataManager;
    manager->AddRef();
    IBlockDataManager* const previous = GetBlockDataManager();
    SetBlockDataManager(manager);
    const Zo::Test::tOnScopeEnd restoreManager{[&] { SetBlockDataManager(previous); }};
    // The save's request: id, flags (force and the work flag), priority 4, level 0.
    EXPECT_TRUE(store.QueueBake(key, {0x5Au, 0x28, 4, 0}));
    std::vector<BlockData::sQueuedBake> queued;
    manager->ListQueue(queued);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].mKey, (Zo::ResourceKey{0x1234u, 0x2399BE55u, 0x40636200u})); // the baked key
    EXPECT_EQ(queued[0].mParams.mId, 0x5Au);
    EXPECT_EQ(queued[0].mParams.mFlags, 0x28);
    EXPECT_EQ(queued[0].mParams.mPriority, 4);
    // A key the queue refuses answers false.
    EXPECT_FALSE(store.QueueBake({0x1u, 0x2399BE55u, 0x10637E00u}, {0x5Au, 0, 4, 0}));
    manager->Shutdown();
    manager->Release();
}


// The creation's picture: whatever texture the save renders into reads as a 128-pixel picture.
class cCardStore final : public cEditorResourceStore
{
public:
    bool ReadTexturePixels(uint32_t, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels) override
    {
        width = height = 128;
        pixels.assign(size_t(128) * 128 * 4, 0);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 / 3);
        return true;
    }
};

TEST_F(FullSaveFixture, TheSaveExportsTheCreationAsAPictureCarryingItsHeaderAndModel)
{
    cCardStore cards;
    mode->SetSaveServices(&cards);
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Zo::Test::Wide(scratch.Path() + "/pictures/"), 0x5151u));
    cImportExport* const previousLibrary = SetThumbnailImportExport(&library);
    const Zo::ResourceKey key{0x2345u, ModelKind::kCreature, 0x40626200u};
    RunSave(key);
    SetThumbnailImportExport(previousLibrary);
    mode->SetSaveServices(&store); // the fixture's, which outlives the test
    ASSERT_EQ(mode->GetSaveState(), 6);

    const std::string file = scratch.Path() + "/pictures/Beast.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* image = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    image->AddRef();
    cImagePayload payload;
    cCreationHeader header;
    IResourceObject* model = nullptr;
    const bool loaded = LoadCreationFromThumbnail(image, 0x7777u, &model, header, payload);
    image->Release();
    ASSERT_TRUE(loaded);
    // The header names the creature by its own key, written by this installation.
    EXPECT_EQ(header.mModelType, ModelKind::kCreature);
    EXPECT_EQ(header.mModelGroup, 0x40626200u);
    EXPECT_EQ(header.mModelInstance, 0x2345u);
    EXPECT_EQ(header.mMachineId, 0x5151u);
    EXPECT_EQ(header.mName, u"Beast");
    EXPECT_EQ(header.mDescription, u"Eats leaves");
    EXPECT_EQ(header.mAssetId, ~uint64_t(0));
    // The model inside is the saved one, as the creature's factory reads it back.
    cEditorModelData* data = cEditorModelData::From(model);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetResourceKey(), (Zo::ResourceKey{0x7777u, ModelKind::kCreature, 0x40626200u}));
    ASSERT_EQ(data->mBlocks.size(), 1u);
    EXPECT_EQ(data->mBlocks[0].GetU32(ModelRecordField::kBlockInstanceId), 1u);
    EXPECT_EQ(data->mBlocks[0].GetF32(ModelRecordField::kPosition), 0.5f);
    model->Release();
    library.Shutdown();
}

} // namespace
} // namespace editormodetest
