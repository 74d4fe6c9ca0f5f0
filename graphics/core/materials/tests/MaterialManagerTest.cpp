#include "graphics/core/materials/MaterialManager.h"

#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/materials/PipelineRecord.h"
#include "graphics/core/materials/ResourceRefList.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/materials/tests/FakeContainer.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"
#include "graphics/core/materials/tests/MemoryPackage.h"
#include "graphics/core/textures/Texture.h"

#include "app/kernel/DirectPropertyList.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <memory>
#include <vector>

using namespace Materials;
using MaterialTest::cByteStream;
using MaterialTest::cBytes;
using MaterialTest::cFakeContainer;
using MaterialTest::cMemoryPackage;

namespace {

constexpr uint32_t kInvalidMaterialId = 0xAFB5C529u; // FNV-1 of "invalidmaterial", worked out in Python


// Finds containers by exact key among those a test lists, and logs the key of a request even when
// nothing matches. The pointers are borrowed, so listed containers must outlive the manager's use
// of them.
class cFakeContainers : public IContainerSource
{
public:
    std::vector<cFakeContainer*> mContainers;
    std::vector<Zo::ResourceKey> mAsked;
    IMaterialContainer* LoadContainer(const Zo::ResourceKey& key) override
    {
        mAsked.push_back(key);
        for (cFakeContainer* c : mContainers)
            if (c->mKey == key)
            {
                // The caller receives a reference of its own and has to release it; tests compare
                // mRefs to see that this happened.
                c->AddRef();
                return c;
            }
        return nullptr;
    }
    // Reports success and stores nothing, so saving materials can succeed here without an arena
    // being written.
    bool SaveStates(const Zo::ResourceKey&, IDatabase*, void* const*, uint32_t) override { return true; }
};

// A texture that can live on the stack: the count starts at 1 for the test's own hold, so balanced
// takes and releases never bring it to zero.
class cTestTexture : public cTexture
{
public:
    cTestTexture() { mUseCount = 1; }
    ~cTestTexture() = default;
};

// Distinct stand-in states for materials that are never drawn.
uint8_t gStates[8][32];
// Gives a distinct address for i from 0 to 7. The bytes behind it are not a compiled block, so the
// pointer may be stored and compared but not used as a state.
tz::graphics::RenderStateBlock* State(int i)
{
    return reinterpret_cast<tz::graphics::RenderStateBlock*>(gStates[i]);
}

class MaterialManagerTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        // The pipeline registry and the shader data table are set up before the manager is
        // created, so it never meets them uninitialised.
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        mManager = new cMaterialManager();
        mManager->mContainers = &mContainers;
        mManager->mPackage = &mPackage;
        AppPropertyList().RemoveProperty(kPropMaterialSet);
        AppPropertyList().RemoveProperty(kPropMaterialSetOverride);
    }

    void TearDown() override
    {
        // The manager goes while the device, the package and the fake containers still exist,
        // because it holds raw pointers to the last two. Shutdown needs a live object, so it must
        // come before the fixture gives up its reference.
        mManager->Shutdown();
        mManager->Release();
        AppPropertyList().RemoveProperty(kPropMaterialSet);
        AppPropertyList().RemoveProperty(kPropMaterialSetOverride);
        GraphicsDeviceFixture::TearDown();
    }

    // A package of set 0: no shaders, the material blocks, their states in an arena.
    void Package(const std::vector<cMaterialBlock>& blocks, const std::vector<void*>& states, uint32_t set = 0)
    {
        cShaderLibrary library;
        cByteStream shaders;
        ASSERT_TRUE(library.Write(shaders.Get()));
        mPackage.mRecords[{set, kMaterialRecordType, kGroupShaders}] = shaders.Bytes();
        cByteStream list;
        ASSERT_TRUE(WriteMaterialList(list.Get(), blocks));
        mPackage.mRecords[{set, kMaterialRecordType, kGroupMaterialList}] = list.Bytes();
        cByteStream pipelines;
        ASSERT_TRUE(WritePipelineRecord(pipelines.Get(), {}, nullptr));
        mPackage.mRecords[{set, kMaterialRecordType, kGroupPipelines}] = pipelines.Bytes();
        // The arena is one flat table for the whole list. Loading hands out its elements block by
        // block, one for each raised state flag, in rising slot order. With blocks flagged {0} and
        // {0, 2}, element 0 becomes state 0 of the first block, and elements 1 and 2 become states
        // 0 and 2 of the second. The states argument has to follow that order.
        mArena.mElements.clear();
        for (void* state : states)
            mArena.mElements.emplace_back(kCompiledStateType, state);
        // The source matches whole keys, so the arena's instance has to be the set number, or a
        // load of that set would not find it.
        mArena.mKey.mInstance = set;
        // This replaces the list, so containers a test added earlier are no longer found.
        mContainers.mContainers = {&mArena};
    }

    static cMaterialBlock Block(uint32_t id, std::initializer_list<uint32_t> stateNumbers)
    {
        // A block has 16 state slots, so the numbers passed in must stay below 16. The flags only
        // mark slots as used; the states themselves come from the arena.
        cMaterialBlock block;
        block.mId = id;
        for (uint32_t k : stateNumbers)
            block.mStateFlags[k] = 1;
        return block;
    }

    // Containers outlive the manager, as loaded resources would.
    cFakeContainer mModel{Zo::ResourceKey{0x51, kContainerType, 0x9000}};
    cFakeContainer mOther{Zo::ResourceKey{0x52, kContainerType, 0x9001}};
    cMaterialManager* mManager = nullptr;
    cMemoryPackage mPackage;
    cFakeContainers mContainers;
    cFakeContainer mArena{Zo::ResourceKey{0, kContainerType, kGroupStateArena}};
};

} // namespace

// The comparison is signed, and an override of -1 means none. So (5, 3) gives 3, while (5, -1)
// stays 5 although -1 is below 5. 0x80000001 is negative as a signed number, so an override of 2
// is not below it and the set stands.
TEST(MaterialSet, TheOverrideCountsOnlyBelowTheSet)
{
    const struct
    {
        uint32_t a, b, expected;
    } cases[] = {
        {5, 3, 3},
        {5, 0xFFFFFFFFu, 5}, // -1
        {5, 5, 5},
        {5, 9, 5},
        {0, 0, 0},
        {0x80000001u, 2, 0x80000001u}, // a negative set: nothing is below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseMaterialSet(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// Asking for an unknown id creates an unloaded placeholder, and the same pointer must stay valid
// across a load. Material 7 is asked for before any load and has no state; after the load the same
// object shows the invalid material's state. Id 99, first asked for after the load, gets that
// state at once.
TEST_F(MaterialManagerTest, UnknownMaterialsShowTheInvalidMaterial)
{
    cMaterial* seven = mManager->GetMaterial(7);
    EXPECT_EQ(seven->mId, 7u);
    EXPECT_EQ(seven->mLoaded, 0);
    EXPECT_EQ(seven->mStates[0], nullptr); // no invalid state before the first load
    EXPECT_EQ(mManager->GetMaterial(7), seven);
    EXPECT_FALSE(mManager->IsMaterialLoaded(7));

    Package({Block(kInvalidMaterialId, {0}), Block(40, {0, 2})}, {State(0), State(1), State(2)});
    EXPECT_TRUE(mManager->Load());
    EXPECT_EQ(mManager->GetInvalidState(), State(0));
    EXPECT_EQ(seven->mStates[0], State(0));
    EXPECT_EQ(mManager->GetMaterial(7), seven);
    EXPECT_EQ(mManager->GetMaterial(99)->mStates[0], State(0));
    cMaterial* forty = mManager->GetMaterial(40);
    EXPECT_TRUE(mManager->IsMaterialLoaded(40));
    // State 0 of the arena went to the invalid material, so material 40 starts at element 1. Its
    // slot 1 has no flag and takes no element, which leaves element 2 for slot 2.
    EXPECT_EQ(forty->mStates[0], State(1));
    EXPECT_EQ(forty->mStates[2], State(2));
    EXPECT_EQ(forty->mStates[1], nullptr);
    // The records were read under set 0, the arena loaded as a container.
    ASSERT_FALSE(mContainers.mAsked.empty());
    EXPECT_EQ(mContainers.mAsked[0], (Zo::ResourceKey{0, kContainerType, kGroupStateArena}));
}

// The first load finds no records at all, yet the manager must still answer GetMaterial with a
// placeholder. In the second the records are readable but the arena cannot be found, so material 1
// must not count as loaded.
TEST_F(MaterialManagerTest, AMissingPackageFailsTheLoadAndKeepsGoing)
{
    EXPECT_FALSE(mManager->Load());
    EXPECT_EQ(mManager->GetMaterial(3)->mLoaded, 0);

    // A missing arena fails the material list.
    Package({Block(1, {0})}, {State(0)});
    mContainers.mContainers.clear();
    EXPECT_FALSE(mManager->Load());
    EXPECT_FALSE(mManager->IsMaterialLoaded(1));
}

// The package holds records for set 6 only. With the set at 6 and the override at -1, the load
// reads set 6 and material 1 appears.
TEST_F(MaterialManagerTest, TheMaterialSetNumberNamesTheRecords)
{
    Package({Block(1, {0})}, {State(0)}, 6);
    AppPropertyList().SetProperty(kPropMaterialSet, ZoVariant(uint32_t(6)));
    AppPropertyList().SetProperty(kPropMaterialSetOverride, ZoVariant(uint32_t(0xFFFFFFFFu)));
    EXPECT_TRUE(mManager->Load());
    EXPECT_EQ(mManager->GetMaterialSet(), 6u);
    EXPECT_TRUE(mManager->IsMaterialLoaded(1));

    // An override below the set names set 2, which this package lacks.
    AppPropertyList().SetProperty(kPropMaterialSetOverride, ZoVariant(uint32_t(2)));
    // Update itself notices the changed property. It returns false because set 2 has no records,
    // yet the manager's set number has already moved to 2.
    EXPECT_TRUE(mManager->Update() == false);
    EXPECT_EQ(mManager->GetMaterialSet(), 2u);
    EXPECT_EQ(mPackage.mOpened.back().first.mInstance, 6u); // nothing of set 2 could be opened
}

// Dynamic ids are handed out from 512 upwards and pass over ids that are already loaded. The
// package occupies 512 and 513, so the first new state gets 514. Asking again for the same state
// returns the same id, and a second state gets 515.
TEST_F(MaterialManagerTest, DynamicIdsSkipLoadedMaterials)
{
    Package({Block(512, {0}), Block(513, {0})}, {State(0), State(1)});
    ASSERT_TRUE(mManager->Load());
    cFakeContainer& container = mModel;
    container.mElements = {{kCompiledStateType, State(4)}, {kCompiledStateType, State(5)}};
    const uint32_t id = mManager->GetDynamicMaterialId(State(4), &container);
    EXPECT_EQ(id, 514u);
    EXPECT_EQ(mManager->GetDynamicMaterialId(State(4), &container), 514u);
    EXPECT_EQ(mManager->GetDynamicMaterialId(State(5), &container), 515u);
    cMaterial* dynamic = mManager->GetMaterial(514);
    EXPECT_EQ(dynamic->mLoaded, 1);
    EXPECT_EQ(dynamic->mStates[0], State(4));
    // No stored block describes this material, so the manager itself has to enable its passes;
    // pass 9 is the one looked at.
    EXPECT_EQ(dynamic->mPasses[9].mEnabled, 1);
    EXPECT_EQ(dynamic->mContainer, &container);

    // Releasing a container unloads the dynamic materials made from it, but the material object
    // stays and falls back to the invalid state. The link from state to id is dropped and the old
    // number is not reused: State(4) was 514 and now gets 516.
    mManager->ReleaseContainer(&container);
    EXPECT_EQ(dynamic->mLoaded, 0);
    EXPECT_EQ(dynamic->mStates[0], mManager->GetInvalidState());
    EXPECT_EQ(mManager->GetDynamicMaterialId(State(4), nullptr), 516u); // forgotten
    EXPECT_EQ(container.mRefs, 1); // the records gave their references back
}

// Writes the references of dynamic materials to a stream, then reads them into another manager. A
// reference names a container and an index in its table, not a state pointer, so it can be
// resolved again where ids differ.
TEST_F(MaterialManagerTest, ReferencesWriteAndReadThroughTheDefaultKey)
{
    cFakeContainer& model = mModel;
    // The compiled state sits at index 1 behind an element of another type, so a reference to it
    // has to carry 1: the index counts all elements, not just compiled states.
    model.mElements = {{0x20003, State(6)}, {kCompiledStateType, State(5)}};
    cFakeContainer& other = mOther;
    other.mElements = {{kCompiledStateType, State(7)}};
    mContainers.mContainers = {&model, &other};
    const uint32_t a = mManager->GetDynamicMaterialId(State(5), &model);
    const uint32_t b = mManager->GetDynamicMaterialId(State(7), &other);
    const uint32_t lost = mManager->GetDynamicMaterialId(State(3), &other); // not in its table

    const Zo::ResourceKey defaultKey{0x51, kContainerType, 0x9000};
    uint32_t ids[] = {a, 44, b, a, lost};
    cByteStream out;
    // The result counts ids, not entries: 4 fits a twice, b and lost, with the unloaded 44 passed
    // over. The lost id is overwritten with kNoMaterial in the caller's array, because State(3)
    // has no index in its container's table.
    EXPECT_EQ(mManager->WriteMaterialReferences(5, ids, out.Get(), &defaultKey), 4);
    EXPECT_EQ(ids[4], kNoMaterial);
    cBytes expected;
    // Two entries for four handled ids: a repeated id is written once, and the lost one not at
    // all. The container of a equals the default key, so its group and instance are stored as
    // 0xFFFFFFFF; b keeps its real group 0x9001 and instance 0x52.
    expected.U32(2);
    expected.U32(a).U16(1).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
    expected.U32(b).U16(0).U32(0x9001).U32(0x52);
    EXPECT_EQ(out.Bytes(), expected.mBytes);

    std::vector<Zo::ResourceKey> dependencies;
    uint32_t again[] = {a, b};
    // The default container is reported with the same placeholder words as in the stream, not with
    // its real key, so a user of this list has to resolve it.
    EXPECT_EQ(mManager->CollectMaterialDependencies(2, again, dependencies, &defaultKey), 2);
    EXPECT_EQ(dependencies, (std::vector<Zo::ResourceKey>{{0xFFFFFFFFu, kContainerType, 0xFFFFFFFFu},
                                                         {0x52, kContainerType, 0x9001}}));

    // Read into a fresh manager: both entries find their containers' states.
    cMaterialManager* fresh = new cMaterialManager();
    fresh->mContainers = &mContainers;
    cByteStream in(expected.mBytes);
    uint32_t stored[] = {a, b, a, 3};
    std::vector<IMaterialContainer*> loaded;
    // Stored ids are replaced in place by the ids the new manager assigns: a becomes 512 in both
    // places and b becomes 513. The 3 has no entry in the list, so it stays as it was and is not
    // counted.
    EXPECT_EQ(fresh->ReadMaterialReferences(in.Get(), 4, stored, &loaded, &defaultKey), 3);
    EXPECT_EQ(stored[0], 512u);
    EXPECT_EQ(stored[1], 513u);
    EXPECT_EQ(stored[2], 512u);
    EXPECT_EQ(stored[3], 3u);
    EXPECT_EQ(fresh->GetMaterial(512)->mStates[0], State(5));
    EXPECT_EQ(loaded, (std::vector<IMaterialContainer*>{&model, &other}));
    // The loaded list carries one reference for each container, which belongs to the caller.
    for (IMaterialContainer* c : loaded)
        c->Release();
    fresh->Release();
}

// An entry that cannot be resolved does not fail the read. Its id becomes kNoMaterial and still
// counts as handled, hence the result 3. Leaving the id alone would let it point at an unrelated
// material in this manager.
TEST_F(MaterialManagerTest, BadReferencesBecomeNoMaterial)
{
    cFakeContainer& model = mModel;
    model.mElements = {{0x20003, State(6)}};
    mContainers.mContainers = {&model};
    cBytes list;
    list.U32(3);
    list.U32(10).U16(0).U32(0x9000).U32(0x51); // not a compiled state
    list.U32(11).U16(7).U32(0x9000).U32(0x51); // past the table
    list.U32(12).U16(0).U32(0x9000).U32(0x99); // no such container
    cByteStream in(list.mBytes);
    uint32_t ids[] = {10, 11, 12};
    EXPECT_EQ(mManager->ReadMaterialReferences(in.Get(), 3, ids), 3);
    EXPECT_EQ(ids[0], kNoMaterial);
    EXPECT_EQ(ids[1], kNoMaterial);
    EXPECT_EQ(ids[2], kNoMaterial);

    cBytes tooMany;
    tooMany.U32(200);
    for (int i = 0; i < 200; ++i)
        tooMany.U32(1).U16(0).U32(0).U32(0);
    cByteStream big(tooMany.mBytes);
    // The list itself is refused here, which is told apart from unresolved entries by -1.
    EXPECT_EQ(mManager->ReadMaterialReferences(big.Get(), 3, ids), -1);
}

TEST_F(MaterialManagerTest, PendingBindingsReachTheirStateWhenTheTextureLoads)
{
    // A real compiled state with a texture stage to patch.
    auto& memory = *new std::vector<uint8_t>(); // freed below
    const uint32_t descriptionSize = tz::graphics::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
    std::vector<uint8_t> descriptionMemory(descriptionSize);
    tz::graphics::RenderStateDescription* d =
        tz::graphics::RenderStateDescription::Init(descriptionMemory.data(), 0, 4);
    tz::graphics::Raster placeholder{};
    // The description needs a texture at stage 1 before it is compiled, so that the block has a
    // stage there to patch later.
    d->SetTexture(1, &placeholder);
    memory.resize(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size);
    tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(memory.data(), d);
    d->Clear();

    cTestTexture texture;
    tz::graphics::Raster raster{};
    // The raster is present from the start while the texture is not yet marked loaded. The first
    // Update must still leave the placeholder, which shows that the state flag decides and not the
    // raster pointer.
    texture.mRaster = &raster;
    Package({Block(kInvalidMaterialId, {0}), Block(30, {0})}, {State(0), block});
    ASSERT_TRUE(mManager->Load());
    cMaterial* material = mManager->GetMaterial(30);
    // The binding aims at state slot 0, where the load put the real block, and at stage 1.
    material->mBindings.push_back({nullptr, 0, 1});
    TexturePtrAssign(material->mBindings[0].mTexture, &texture);
    mManager->GetMaterial(31)->mLoaded = 1; // no bindings: never pending
    // What the load does for a block with bindings.
    ++material->mUseCount;
    const_cast<std::vector<cMaterial*>&>(mManager->GetPendingBindings()).push_back(material);

    mManager->Update();
    EXPECT_EQ(block->GetTexture(1), &placeholder);
    EXPECT_EQ(mManager->GetPendingBindings().size(), 1u);
    EXPECT_EQ(material->mUseCount, 2u);

    texture.mState = cTexture::kStateLoaded;
    mManager->Update();
    EXPECT_EQ(block->GetTexture(1), &raster);
    EXPECT_TRUE(mManager->GetPendingBindings().empty());
    EXPECT_EQ(material->mUseCount, 1u);

    // The texture is a local, so the binding must let go of it before the test ends; the manager
    // is only shut down later, in TearDown.
    TexturePtrAssign(material->mBindings[0].mTexture, nullptr);
    tz::graphics::RenderStateBlock::Release(block);
    delete &memory;
}

TEST_F(MaterialManagerTest, UpdatePublishesTimeAndScreenData)
{
    mManager->Initialize();
    // A height of 0 tests the reciprocal: it must come out as 0, not as a division by zero.
    mManager->mBackBufferSize = [](uint32_t& w, uint32_t& h) { w = 1280, h = 0; };
    mManager->Update();
    // The counter is published before it is raised, so two updates are needed to see a value other
    // than 0: the first publishes 0, the second 1.
    mManager->Update();
    const auto* time = static_cast<const uint32_t*>(tz::graphics::link::ShaderDataPointers()[kShaderDataTime]);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time[1], 1u); // the frame before this one's increment
    const auto* screen = static_cast<const float*>(tz::graphics::link::ShaderDataPointers()[kShaderDataScreen]);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen[0], 1280.0f);
    EXPECT_EQ(screen[2], 1.0f / 1280.0f);
    EXPECT_EQ(screen[3], 0.0f);
    // The pointer table is shared by the whole program, so both entries are cleared to keep later
    // tests from reading what this one published.
    tz::graphics::link::ShaderDataPointers()[kShaderDataTime] = nullptr;
    tz::graphics::link::ShaderDataPointers()[kShaderDataScreen] = nullptr;
}

TEST_F(MaterialManagerTest, RecordsRoundTripThroughThePackage)
{
    Package({Block(kInvalidMaterialId, {0}), Block(40, {0, 2})}, {State(0), State(1), State(2)});
    cMaterialBlock withBinding = Block(41, {1});
    withBinding.mBindings.push_back({});
    withBinding.mBindings[0].mStateNumber = 1;
    withBinding.mPasses[3] = {1, 1};
    cByteStream list;
    ASSERT_TRUE(WriteMaterialList(list.Get(), {Block(kInvalidMaterialId, {0}), Block(40, {0, 2}), withBinding}));
    mPackage.mRecords[{0, kMaterialRecordType, kGroupMaterialList}] = list.Bytes();
    // The added block raises one more flag, the fourth in the list, so the arena needs a fourth
    // element. It becomes state 1 of material 41.
    mArena.mElements.emplace_back(kCompiledStateType, State(3));
    ASSERT_TRUE(mManager->Load());
    // A block with a binding waits for it.
    EXPECT_EQ(mManager->GetPendingBindings(), (std::vector<cMaterial*>{mManager->GetMaterial(41)}));

    const auto before = mPackage.mRecords;
    // Clearing the package ensures that the comparison sees newly written records. Equal bytes
    // also require the materials to come out in the order they were read, with the invalid
    // material first despite its larger id.
    mPackage.mRecords.clear();
    ASSERT_TRUE(mManager->SaveShaders(&mPackage));
    ASSERT_TRUE(mManager->SaveMaterials(&mPackage));
    ASSERT_TRUE(mManager->SavePipelines(&mPackage));
    for (uint32_t group : {kGroupShaders, kGroupMaterialList, kGroupPipelines})
    {
        const Zo::ResourceKey key{0, kMaterialRecordType, group};
        EXPECT_EQ(mPackage.mRecords[key], before.at(key)) << std::hex << group;
    }
}

// The list is created on first need and extended by later calls. The first call sees only a and
// adds mModel; the second adds mOther and does not repeat mModel, although a and b both use it.
// Ids without a container add nothing.
TEST_F(MaterialManagerTest, ModelsKeepTheContainersOfTheirMaterials)
{
    const uint32_t a = mManager->GetDynamicMaterialId(State(1), &mModel);
    const uint32_t b = mManager->GetDynamicMaterialId(State(2), &mModel);
    const uint32_t c = mManager->GetDynamicMaterialId(State(3), &mOther);
    const uint32_t ids[] = {a, 40, b, c, kNoMaterial};
    cResourceRefList* list = nullptr;
    CollectMaterialRefs(*mManager, ids, 1, list);
    ASSERT_NE(list, nullptr);
    CollectMaterialRefs(*mManager, ids, 5, list);
    EXPECT_EQ(list->GetItems(), (std::vector<IMaterialContainer*>{&mModel, &mOther}));
    EXPECT_EQ(list->Cast(0xAE9CB0FAu), list);
    EXPECT_EQ(list->Cast(0x12345678u), nullptr);
    const int32_t held = mModel.mRefs;
    list->Release();
    // One reference came back, so the list held mModel once in spite of two calls and two
    // materials.
    EXPECT_EQ(mModel.mRefs, held - 1);

    cResourceRefList* none = nullptr;
    const uint32_t plain[] = {40, 41};
    // Neither id has a container, so no list is made; callers have to expect null.
    CollectMaterialRefs(*mManager, plain, 2, none);
    EXPECT_EQ(none, nullptr);
}

// Null sets, null slots and slots at or past mCount are skipped, and the rest keep their order.
// The use count of 2 is the test's own hold plus the one taken for the output list. A filter sees
// the texture itself and can test its state bits.
TEST(TextureCollection, TakesThePresentTexturesTheFilterAccepts)
{
    cTestTexture loaded, loading;
    loaded.mState = cTexture::kStateLoaded;
    cMITextureSet first;
    first.mCount = 2;
    first.mSlots[0].mTexture = &loaded;
    first.mSlots[1].mTexture = nullptr;
    first.mSlots[2].mTexture = &loading; // past the count
    cMITextureSet second;
    second.mCount = 1;
    second.mSlots[0].mTexture = &loading;
    std::vector<cTexture*> all, onlyLoaded;
    CollectShaderDataTextures({&first, nullptr, &second}, all);
    EXPECT_EQ(all, (std::vector<cTexture*>{&loaded, &loading}));
    EXPECT_EQ(loaded.GetUseCount(), 2);
    CollectShaderDataTextures({&first, &second}, onlyLoaded,
                              [](const cTexture* t) { return (t->GetState() & cTexture::kStateLoaded) != 0; });
    EXPECT_EQ(onlyLoaded, (std::vector<cTexture*>{&loaded}));
}

// Blocks 1 and 2 raise three flags. Element 0 fits; element 1 has the wrong type, so that slot
// stays null; the third flag would need element 2, which does not exist. The load still succeeds
// and both materials count as loaded.
TEST_F(MaterialManagerTest, StateFlagsPastTheArenaLeaveTheStatesUnset)
{
    // Three flagged states, two arena elements, the second of another type.
    Package({Block(1, {0, 1}), Block(2, {3})}, {State(0), State(1)});
    mArena.mElements[1].first = 0x20003;
    EXPECT_TRUE(mManager->Load());
    EXPECT_EQ(mManager->GetMaterial(1)->mStates[0], State(0));
    EXPECT_EQ(mManager->GetMaterial(1)->mStates[1], nullptr);
    EXPECT_EQ(mManager->GetMaterial(2)->mStates[3], nullptr);
    EXPECT_TRUE(mManager->IsMaterialLoaded(2));
}

namespace {

// A pipeline made in memory (by a script): it has no stored form.
class cMemoryPipeline final : public IRenderPipeline
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    IRenderPipeline* Merge(IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    bool HasStoredForm() const override { return false; }
    int32_t mRefs = 1;
};

} // namespace

// The record with no pipelines is kept as the yardstick. After a pipeline without a stored form is
// set, saving must give the same bytes, so it may not be counted in the record either.
TEST_F(MaterialManagerTest, PipelinesWithoutAStoredFormAreNotSaved)
{
    const Zo::ResourceKey key{0, kMaterialRecordType, kGroupPipelines};
    ASSERT_TRUE(mManager->SavePipelines(&mPackage));
    const auto empty = mPackage.mRecords[key];
    cMemoryPipeline pipeline;
    mManager->SetPipeline(0x1234, &pipeline);
    EXPECT_EQ(mManager->GetPipeline(0x1234), &pipeline);
    mPackage.mRecords.clear();
    ASSERT_TRUE(mManager->SavePipelines(&mPackage));
    EXPECT_EQ(mPackage.mRecords[key], empty);
    // Setting null makes the manager drop its reference while the local pipeline still exists.
    mManager->SetPipeline(0x1234, nullptr);
    EXPECT_EQ(pipeline.mRefs, 1);
}

// An unknown id gives null, so callers have to check. The second lookup sees the value written
// through the first pointer: lookups lead to the live set, not to a copy.
TEST_F(MaterialManagerTest, TheTarnParameterSetHoldsItsRenderSwitch)
{
    // Lower-case FNV-1 of "tarn" and "renderuionly".
    constexpr uint32_t kTarn = 0xA322E988u, kRenderUIOnly = 0xF7A6F5B9u;
    EXPECT_EQ(mManager->FindParameterSet(0x12345678u), nullptr);
    cParameterSet* set = mManager->FindParameterSet(kTarn);
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->GetBool(kRenderUIOnly));
    set->SetBool(kRenderUIOnly, true);
    EXPECT_TRUE(mManager->FindParameterSet(kTarn)->GetBool(kRenderUIOnly));
    set->SetBool(kRenderUIOnly, false);
    EXPECT_FALSE(set->GetBool(kRenderUIOnly));
}
