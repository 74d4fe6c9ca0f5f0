// A model's deform channels come from its description's text, reach the creature factory as
// deform ids and ranges, and weigh the morph targets of the model's meshes.
#include "graphics/world/models/CreatureModelFactory.h"
#include "graphics/world/models/EditorModelWorld.h"

#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/render/MeshData.h"
#include "app/script/linescript/Parser.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

using namespace ModelWorldTest;

constexpr uint32_t kHeadWidth = 0x68945B85; // FNV-1 of "headwidth"
constexpr uint32_t kMorphMesh = 40;         // the loader's one morphing mesh

// One triangle (0,0,0) (1,0,0) (0,1,0) whose first morph target moves every vertex by (0, 0, 2).
cMeshData* MorphTriangle()
{
    // The caller gets a reference and must release it, as SetUp does once the draw object has the
    // mesh.
    cMeshData* mesh = cMeshData::Create();
    // Adds one stream of three-float elements and returns its index in the mesh: nine values give
    // 9 / 3 = 3 elements of 12 bytes. The value count must be a multiple of 3, or the copy would
    // be larger than the allocation.
    auto add = [&](int32_t usage, const std::vector<float>& values) {
        RefCountedArray a;
        EXPECT_TRUE(a.Allocate(int64_t(values.size() / 3), 12));
        std::memcpy(a.mData, values.data(), values.size() * 4);
        return mesh->AddOrReplaceStream(usage, 0, kTypeVector3, kDomainPosition, a);
    };
    // Both streams have one entry per vertex in the same order, so delta i belongs to position i.
    const int32_t p = add(kUsagePosition, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    const int32_t d = add(kUsagePositionDelta, {0, 0, 2, 0, 0, 2, 0, 0, 2});
    MeshPart part;
    part.mVertexCount = 3;
    // The part finds its data only through these references; a stream left out here would be in
    // the mesh but not in the part.
    part.mStreamRefs.push_back({uint16_t(p), MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({uint16_t(d), MeshStreamRef::kNoSlot});
    EXPECT_TRUE(part.mIndices.Allocate(3, 2));
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(part.mIndices.mData, indices, sizeof indices);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    return mesh;
}

// MorphLoad is a plain function without a context argument, so it reaches the factory through this
// shared pointer. It is returned by reference because SetUp fills it and TearDown sets it back to
// null.
cMeshListDrawImpl*& MorphFactory()
{
    static cMeshListDrawImpl* factory = nullptr;
    return factory;
}

constexpr uint32_t kWeighedMesh = 42; // the loader's mesh whose drawable records its weights

// Every list of own morph weights the drawables of kWeighedMesh were given.
std::vector<std::vector<float>>& GivenWeights()
{
    // The list lives as long as the process and carries over from test to test, so a test that
    // counts entries has to clear it first.
    static std::vector<std::vector<float>> given;
    return given;
}

// A drawable without meshes or triangles that only keeps the weights it is handed. It copies each
// list, so the entries stay readable after the caller's array is gone. A call with count 0 is kept
// too, as an empty entry, and the tests tell it apart from a list of zeros.
class cWeightRecorder final : public Zo::tCounted<ICustomDrawable, int32_t>
{
public:
    void Draw(cModelInstance&, MeshDrawContext&, void*) override {}
    void SetMaterials(std::vector<Materials::cMaterial*>*) override {}
    bool CollectMeshes(std::vector<cMeshData*>&) override { return false; }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*&) override { return false; }
    bool SetOwnMorphWeights(const float* weights, uint32_t count) override
    {
        GivenWeights().emplace_back(weights, weights + count);
        return true;
    }
};

class cWeightRecorderFactory final : public ICustomDrawableFactory
{
public:
    ICustomDrawable* CreateDrawable() override { return new cWeightRecorder; }
};

// The morphing mesh for kMorphMesh, the recording one for kWeighedMesh, bare instances for other
// even ids.
bool MorphLoad(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    // Static because the instances are given its address and live on after this call.
    static cWeightRecorderFactory recorders;
    // The instance exists only after this call succeeds, so the drawables are attached afterwards.
    // Going through the recording loader also keeps the list of load calls complete.
    if (!RecordingLoad(instance, group, out, flags))
        return false;
    if (instance == kMorphMesh)
        out->SetCustomDrawable(MorphFactory(), true);
    if (instance == kWeighedMesh)
        out->SetCustomDrawable(&recorders, false);
    return true;
}

// Gives each test a world whose loader knows the two special meshes, and a creature factory on
// that world. The tests drive channels through the factory's models, the world's handles or the
// editor, and look at the outcome as vertex positions or as recorded weights.
class ModelDeformChannelsTest : public Fixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so that MorphLoad replaces any loaders it puts in place.
        Fixture::SetUp();
        cMeshData* mesh = MorphTriangle();
        // The draw object keeps its own reference to the mesh, which is why the local one can be
        // released on the next line.
        MorphFactory() = new cMeshListDrawImpl({mesh});
        mesh->Release();
        // The loaders must be in place before the first CreateModel, or mesh 40 would come without
        // its morph target.
        SetModelInstanceLoaders({&MorphLoad, nullptr});
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        mFactory = new cCreatureModelFactory(*mWorld);
        mFactory->AddRef();
    }
    void TearDown() override
    {
        // The creature factory refers to the world, so it goes before the base tears the world
        // down. The draw factory goes last, because mesh instances of the world may point at it
        // until then.
        mFactory->Release();
        Fixture::TearDown();
        delete MorphFactory();
        MorphFactory() = nullptr;
    }
    // A description read from property text, as the data folder's model descriptions are.
    void DescribeAs(uint32_t instance, const std::string& text)
    {
        // The reader adds the text's properties to the very list that Describe made for this id,
        // so nothing has to be registered afterwards. The text must be read before a model of the
        // id is created.
        cPropertyList* list = Describe(instance);
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &mProperties);
        reader.ReadText(text, *parser, *list);
        parser->Release();
    }
    // z of the first vertex of the model's first posed mesh.
    float FirstZ(ModelHandle handle)
    {
        // Asking for the posed meshes also applies channel changes still waiting and finishes a
        // load in flight, so callers need no Update before this. It does change what the mesh
        // shows, and a test that counts applied weights must allow for that.
        std::vector<cMeshData*> meshes;
        EXPECT_TRUE(mWorld->GetPosedMeshes(handle, meshes));
        // With no mesh the result stays NAN, which equals no number, so the caller's comparison
        // fails instead of passing by chance on 0.
        float z = NAN;
        if (!meshes.empty()) {
            const RefCountedArray& p = meshes[0]->FindStreamArray(kUsagePosition, 0, kTypeVector3);
            float xyz[3];
            // Copied out while the mesh is still held, since the array belongs to it.
            std::memcpy(xyz, p.At(0), sizeof xyz);
            z = xyz[2];
        }
        // The list comes with a reference to each mesh for the caller.
        for (cMeshData* mesh : meshes)
            mesh->Release();
        return z;
    }

    cModelWorld* mWorld = nullptr;
    cCreatureModelFactory* mFactory = nullptr;
};

// 0x28 is 40, kMorphMesh. The ranges are read in pairs: (-0.5, 1) for the first id, (3, 2) for the
// second and nothing for the third. The segments are pairs of points, so the two vectors serve the
// first channel only. The order of the ids sets the channel indices 0, 1 and 2 used by the tests.
const char* const kThreeChannels = "prop key 0x00F9EFBB 0x12340000!0x00000028\n"
                                   "prop uint32s deformChannelIds 0x68945B85 7 9\n"
                                   "prop floats deformChannelRanges -0.5 1 3 2\n"
                                   "prop vector3s deformChannelSegments (0, 0, 0) (0, 0.5, 0)\n";

TEST_F(ModelDeformChannelsTest, TheDescriptionsChannelsAreTheModelsDeformIdsWithTheirRanges)
{
    DescribeAs(200, kThreeChannels);
    IFactoryModel* model = mFactory->CreateModel(200, kModels, 2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(mFactory->GetSubmeshCount(model), 1) << "a model without animation pieces is one sub-mesh";
    std::vector<uint32_t> ids;
    EXPECT_EQ(mFactory->GetDeformIds(model, 0, ids), 3);
    EXPECT_EQ(ids, (std::vector<uint32_t>{kHeadWidth, 7, 9}));
    // Sub-mesh 1 is one past the only sub-mesh. The list still holds three ids from the call
    // before, so the query has to empty it as well as return 0.
    EXPECT_EQ(mFactory->GetDeformIds(model, 1, ids), 0);
    EXPECT_TRUE(ids.empty());
    // The first range as written; the second is upside down and the third missing: (0, 1).
    const struct
    {
        uint32_t id;
        bool known;
        float low, high;
    } cases[] = {{kHeadWidth, true, -0.5f, 1.0f}, {7, true, 0, 1}, {9, true, 0, 1}, {8, false, 0, 0}};
    // Id 8 belongs to no channel: the query answers false, and its range is not compared.
    for (const auto& c : cases) {
        float range[2] = {0, 0};
        EXPECT_EQ(mFactory->GetDeformRange(model, c.id, range), c.known) << c.id;
        if (c.known) {
            EXPECT_EQ(range[0], c.low) << c.id;
            EXPECT_EQ(range[1], c.high) << c.id;
        }
    }
    // The channel records are reached by handle, so a second model of the same description is made
    // directly in the world for them.
    const ModelHandle handle = mWorld->CreateModel(200, kModels, 0);
    const std::vector<ModelMorphChannel>* channels = mWorld->GetMorphChannels(handle);
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->size(), 3u);
    // Element 1 is the y of the segment's end point (0, 0.5, 0).
    EXPECT_EQ((*channels)[0].end[1], 0.5f) << "the first channel's handle segment";
    EXPECT_EQ((*channels)[1].end[1], 0.0f) << "no segment given";
    mWorld->DestroyModel(handle, false);
    model->Release();
}

TEST_F(ModelDeformChannelsTest, AModelWithoutChannelsHasNoDeformIdsAndTooManyAreCut)
{
    SetLodKeys(Describe(201), {{0, 2}});
    std::string many = "prop uint32s deformChannelIds";
    // Forty ids, 1 to 40, against a limit of 32: the first 32 are kept in order, so the last one
    // left is 32, and the surplus does not make CreateModel fail.
    for (int i = 1; i <= 40; ++i)
        many += " " + std::to_string(i);
    DescribeAs(202, many + "\n");
    std::vector<uint32_t> ids;
    IFactoryModel* plain = mFactory->CreateModel(201, kModels, 2);
    IFactoryModel* crowded = mFactory->CreateModel(202, kModels, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(crowded, nullptr);
    // Both queries share the list, so this one must leave it in a state the next can fill from the
    // start.
    EXPECT_EQ(mFactory->GetDeformIds(plain, 0, ids), 0);
    EXPECT_EQ(mFactory->GetDeformIds(crowded, 0, ids), cModelWorld::kMaxDeformChannels);
    ASSERT_EQ(ids.size(), 32u);
    EXPECT_EQ(ids.back(), 32u);
    plain->Release();
    crowded->Release();
}

TEST_F(ModelDeformChannelsTest, ADeformOfTheModelWeighsItsMorphTargetOnTheMesh)
{
    DescribeAs(200, kThreeChannels);
    IFactoryModel* model = mFactory->CreateModel(200, kModels, 2);
    ASSERT_NE(model, nullptr);
    std::vector<ModelHandle> handles;
    // The filter's defaults let the factory's model through, and it is the only one so far. The
    // second model is made further down for this reason: with two in the world the single handle
    // would be ambiguous.
    ASSERT_TRUE(mWorld->GetModels(handles, ModelFilter{}));
    ASSERT_EQ(handles.size(), 1u);
    const ModelHandle handle = handles[0]; // the factory's model
    EXPECT_EQ(FirstZ(handle), 0.0f) << "an unset channel leaves its target out";
    // The target moves z by 2 at weight 1; the channel's weight is its value, held within
    // (-0.5, 1), times its blend weight.
    const struct
    {
        float value, weight, z;
    } cases[] = {{0.75f, 0.5f, 0.75f}, {1.0f, 1.0f, 2.0f}, {3.0f, 1.0f, 2.0f}, {-2.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 0.0f}};
    // Traced for the table: 0.75 x 0.5 = 0.375, times 2 gives 0.75. The value 3 is held at 1 and
    // gives 2; -2 is held at -0.5 and gives -1. Holding comes before the blend weight, so the
    // weight scales the held value.
    for (const auto& c : cases) {
        model->SetDeform(0, kHeadWidth, 3, c.value, c.weight);
        EXPECT_FLOAT_EQ(FirstZ(handle), c.z) << c.value << " x " << c.weight;
    }
    const ModelHandle other = mWorld->CreateModel(200, kModels, 0);
    // Only the value changes; the blend weight of 1 from the last case stays, so z is 0.5 x 1 x 2
    // = 1.
    EXPECT_TRUE(mWorld->SetMorphChannelValue(handle, kHeadWidth, 0.5f));
    EXPECT_FLOAT_EQ(FirstZ(handle), 1.0f);
    EXPECT_FLOAT_EQ(FirstZ(other), 0.0f) << "another model of the description keeps its own weights";
    // A refused call must leave the channel as it was, which the z of 1 after both refusals shows.
    EXPECT_FALSE(mWorld->SetMorphChannel(handle, 8, 3, 1.0f, 1.0f)) << "no such channel";
    EXPECT_FALSE(mWorld->SetMorphChannel(handle, kHeadWidth, 3, NAN, 1.0f)) << "not a number";
    EXPECT_FLOAT_EQ(FirstZ(handle), 1.0f);
    // This call takes the channel's index, not its id: index 0 is the head width.
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 0));
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.0f);
    mWorld->DestroyModel(other, false);
    model->Release();
}

// The z of every vertex of the model's collision geometry in the world, made afresh or into the
// record a caller keeps.
std::vector<float> CollisionZs(cModelWorld& world, ModelHandle handle, WorldCollisionRecord*& record)
{
    std::vector<float> zs;
    // A null record is made by the call and one passed in is filled again. Either way the caller
    // owns it and gives it back with FreeCollisionGeometry.
    EXPECT_TRUE(world.GetWorldCollisionGeometry(handle, &record));
    // EXPECT does not stop the function, so the loop has to cope with a record that is still null.
    // Positions are packed three floats to a vertex, which puts z at 3 * i + 2.
    for (int32_t i = 0; record && i < record->positionCount; ++i)
        zs.push_back(record->positions[3 * i + 2]);
    return zs;
}

TEST_F(ModelDeformChannelsTest, ACollisionQueryRightAfterAChannelChangeSeesTheMorphedShape)
{
    DescribeAs(200, kThreeChannels);
    const ModelHandle handle = mWorld->CreateModel(200, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    // Settles the model in its unmorphed shape first, so the later queries must notice the change
    // and cannot simply be the first to build the geometry.
    mWorld->Update(0.0f, 0.0f);
    WorldCollisionRecord* record = nullptr;
    EXPECT_EQ(CollisionZs(*mWorld, handle, record), (std::vector<float>{0, 0, 0})) << "no channel set";
    // The target moves z by 2 at weight 1: a value of 0.5 weighs it by 0.5, 0.25 by 0.25; no
    // update or draw comes between the change and the query.
    EXPECT_TRUE(mWorld->SetMorphChannelValue(handle, kHeadWidth, 0.5f));
    EXPECT_EQ(CollisionZs(*mWorld, handle, record), (std::vector<float>{1, 1, 1})) << "the record kept";
    // Takes the pointer's address, so the next query starts without a record and has to build one.
    cModelWorld::FreeCollisionGeometry(&record);
    EXPECT_TRUE(mWorld->SetMorphChannelValue(handle, kHeadWidth, 0.25f));
    EXPECT_EQ(CollisionZs(*mWorld, handle, record), (std::vector<float>{0.5f, 0.5f, 0.5f})) << "a new record";
    cModelWorld::FreeCollisionGeometry(&record);
    // The model's own collision geometry (the local tree's records, 16 bytes each, x y z first).
    EXPECT_TRUE(mWorld->SetMorphChannelValue(handle, kHeadWidth, 1.0f));
    CollisionGeometry geometry;
    mWorld->GetCollisionGeometry(handle, geometry);
    ASSERT_EQ(geometry.vertexCount, 3);
    for (int32_t i = 0; i < geometry.vertexCount; ++i) {
        float xyz[3];
        // Steps by the stride given, since a record is wider than the 12 bytes read from it.
        std::memcpy(xyz, static_cast<const uint8_t*>(geometry.vertices) + size_t(i) * geometry.vertexStride, 12);
        EXPECT_EQ(xyz[2], 2.0f) << "vertex " << i;
    }
    // Released only after the vertices are read, as the holder is what keeps them. It can be null.
    if (geometry.holder)
        geometry.holder->Release();
    mWorld->DestroyModel(handle, false);
}

TEST_F(ModelDeformChannelsTest, ATriangleAskedForRightAfterAChannelChangeHasTheMorphedCorners)
{
    DescribeAs(200, kThreeChannels);
    const ModelHandle handle = mWorld->CreateModel(200, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    mWorld->Update(0.0f, 0.0f);
    // The target moves z by 2 at weight 1; the corners keep x and y.
    for (const auto& [value, z] : {std::pair{0.5f, 1.0f}, std::pair{-0.25f, -0.5f}, std::pair{1.0f, 2.0f}}) {
        EXPECT_TRUE(mWorld->SetMorphChannelValue(handle, kHeadWidth, value));
        float a[3], b[3], c[3];
        ASSERT_TRUE(mWorld->GetTriangleCorners(handle, 0, a, b, c));
        EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{0, 0, z})) << value;
        EXPECT_EQ(std::vector<float>(b, b + 3), (std::vector<float>{1, 0, z})) << value;
        EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 1, z})) << value;
    }
    mWorld->DestroyModel(handle, false);
}

TEST_F(ModelDeformChannelsTest, AChannelSetBeforeTheMeshLoadsWeighsItOnceLoaded)
{
    // Must come before CreateModel, or the mesh would be loaded by the time the channel is set.
    SetAsync(true);
    DescribeAs(200, kThreeChannels);
    const ModelHandle handle = mWorld->CreateModel(200, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    ASSERT_EQ(mWorld->GetModel(handle)->state & kModelLoaded, 0u) << "still loading";
    // The channels come from the description and exist before any mesh does, so the call succeeds
    // now. The weight is kept and applied after the load: 0.25 x 2 = 0.5.
    EXPECT_TRUE(mWorld->SetMorphChannel(handle, kHeadWidth, 3, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.5f); // the query finishes the load
    mWorld->DestroyModel(handle, false);
}

TEST_F(ModelDeformChannelsTest, TheChannelChangesOfAFrameReachTheMeshOnceAtTheWorldsUpdate)
{
    // 0x2A is 42, kWeighedMesh, so this test sees the weight lists themselves instead of vertices.
    // The single range serves the head width; channels 7 and 9 fall back to (0, 1).
    DescribeAs(203, "prop key 0x00F9EFBB 0x12340000!0x0000002A\n"
                    "prop uint32s deformChannelIds 0x68945B85 7 9\n"
                    "prop floats deformChannelRanges -0.5 1\n");
    const ModelHandle handle = mWorld->CreateModel(203, kModels, 0);
    // This model is changed and then destroyed before the update. Its waiting change must go with
    // it, or the update would give a second list or touch a model that is gone.
    const ModelHandle gone = mWorld->CreateModel(203, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    ASSERT_NE(gone, kNoModel);
    mWorld->Update(0.0f, 0.0f);
    // Drops whatever loading and the first update gave, so the counts below start from 0.
    GivenWeights().clear();
    // A frame's changes, as a creature's update drives its channels one by one.
    EXPECT_TRUE(mWorld->SetMorphChannel(handle, kHeadWidth, 3, 0.75f, 0.5f));
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 1, 2.0f));
    EXPECT_TRUE(mWorld->SetMorphChannelBlendAt(handle, 1, 0.25f));
    // Replaces the 0.75 set earlier in the frame while the blend weight of 0.5 stays. Only the
    // last value may reach the mesh.
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 0, -1.0f));
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(gone, 0, 1.0f));
    mWorld->DestroyModel(gone, false);
    EXPECT_TRUE(GivenWeights().empty()) << "nothing reaches the mesh before the frame's update";
    mWorld->Update(0.0f, 0.0f);
    // Head width -1 held at -0.5, times 0.5; channel 7 at 2 held at 1, times 0.25; 9 unset.
    ASSERT_EQ(GivenWeights().size(), 1u) << "one list of weights for the frame";
    EXPECT_EQ(GivenWeights()[0], (std::vector<float>{-0.25f, 0.25f, 0.0f}));
    // Applying the weights clears the model's waiting change, so this update has nothing to hand
    // over.
    mWorld->Update(0.0f, 0.0f);
    EXPECT_EQ(GivenWeights().size(), 1u) << "a frame without changes gives none";
    // Changes after the update reach the mesh when its posed meshes are asked for.
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 0));
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 1));
    std::vector<cMeshData*> meshes;
    // Called for its effect on the weights. The recording drawable offers no meshes, so the result
    // is not checked and the list may be empty.
    mWorld->GetPosedMeshes(handle, meshes);
    for (cMeshData* mesh : meshes)
        mesh->Release();
    ASSERT_EQ(GivenWeights().size(), 2u);
    EXPECT_TRUE(GivenWeights()[1].empty()) << "every channel unset: the material's weights again";
    // The query above has already applied the resets, and the update must not apply them again.
    mWorld->Update(0.0f, 0.0f);
    EXPECT_EQ(GivenWeights().size(), 2u) << "applied once";
    mWorld->DestroyModel(handle, false);
}

TEST_F(ModelDeformChannelsTest, AChangeThatLeavesTheTargetsWeightGivesTheMeshNoNewWeights)
{
    DescribeAs(203, "prop key 0x00F9EFBB 0x12340000!0x0000002A\n"
                    "prop uint32s deformChannelIds 0x68945B85 7 9\n"
                    "prop floats deformChannelRanges -0.5 1\n");
    const ModelHandle handle = mWorld->CreateModel(203, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    mWorld->Update(0.0f, 0.0f);
    GivenWeights().clear();
    // Sets the state the following changes are compared with: a weight of -0.25 for channel 0 and
    // none for the others.
    EXPECT_TRUE(mWorld->SetMorphChannel(handle, kHeadWidth, 3, -1.0f, 0.5f));
    mWorld->Update(0.0f, 0.0f);
    // -1 held at -0.5, times 0.5.
    ASSERT_EQ(GivenWeights().size(), 1u);
    EXPECT_EQ(GivenWeights()[0], (std::vector<float>{-0.25f, 0.0f, 0.0f}));
    // The same value again, another held at the same end, a blend weight and a mode as they were.
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 0, -1.0f));
    // -3 is held at -0.5 just as -1 was, so the product with 0.5 is again -0.25. The comparison
    // has to be made on the resulting weights, not on the raw values.
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 0, -3.0f));
    EXPECT_TRUE(mWorld->SetMorphChannelBlendAt(handle, 0, 0.5f));
    // Mode and value both differ from what was stored, yet the weight comes out as -0.25 once
    // more.
    EXPECT_TRUE(mWorld->SetMorphChannelModeAt(handle, 0, 2, -0.5f));
    mWorld->Update(0.0f, 0.0f);
    EXPECT_EQ(GivenWeights().size(), 1u) << "the weights stand as they were";
    // Another channel set at 0 weighs its target by 0 as it was; a reset of one never set.
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 1, 0.0f));
    // Channel 2 was never set, so resetting it changes nothing.
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 2));
    mWorld->Update(0.0f, 0.0f);
    EXPECT_EQ(GivenWeights().size(), 1u);
    // Channel 1 counts as set although its weight is 0, so both it and channel 0 must be reset
    // before the list becomes empty.
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 0));
    EXPECT_TRUE(mWorld->ResetMorphChannelAt(handle, 1));
    mWorld->Update(0.0f, 0.0f);
    ASSERT_EQ(GivenWeights().size(), 2u) << "one list for the frame";
    EXPECT_TRUE(GivenWeights()[1].empty()) << "every channel unset: the material's weights again";
    // With none set, a channel set at 0 is a change: its weights stand over the material's.
    EXPECT_TRUE(mWorld->SetMorphChannelValueAt(handle, 2, 0.0f));
    mWorld->Update(0.0f, 0.0f);
    ASSERT_EQ(GivenWeights().size(), 3u);
    // Three zeros are not the same as an empty list: zeros hold the targets at 0, while an empty
    // list hands them back to the material.
    EXPECT_EQ(GivenWeights()[2], (std::vector<float>{0.0f, 0.0f, 0.0f}));
    mWorld->DestroyModel(handle, false);
}

TEST_F(ModelDeformChannelsTest, TheEditorsInstanceReadsAndSetsTheChannelsByIndex)
{
    DescribeAs(200, kThreeChannels);
    // The editor's world wraps the fixture's, so a change made through an instance shows in the
    // model behind its handle.
    auto* editor = new cEditorModelWorld(mWorld);
    editor->AddRef();
    EditorInstance* instance = editor->CreateInstance(200, kModels, 2);
    ASSERT_NE(instance, nullptr);
    const ModelHandle handle = editor->GetModelOf(instance);
    EXPECT_EQ(editor->GetChannelCount(instance), 3);
    // The id 9 is third in the description, hence index 2.
    EXPECT_EQ(editor->FindChannelIndex(instance, 9), 2);
    float low = 0, high = 0;
    EXPECT_TRUE(editor->GetChannelRange(instance, 0, low, high));
    EXPECT_EQ(low, -0.5f);
    EXPECT_EQ(high, 1.0f);
    // Index 3 is one past the last of the three channels.
    EXPECT_FALSE(editor->GetChannelRange(instance, 3, low, high));
    EditorDeformChannel records[4];
    // Returns the number of records written: three with room for four. With room for two it stops
    // at two, so that result does not tell how many channels there are.
    ASSERT_EQ(editor->GetDeformChannels(instance, records, 4), 3);
    EXPECT_EQ(records[0].mChannelId, kHeadWidth);
    EXPECT_EQ(records[0].mEnd[1], 0.5f);
    EXPECT_EQ(editor->GetDeformChannels(instance, records, 2), 2) << "at most the room given";
    // As the editor's parts set a handle's channel: mode 3 at 0, then the value in range.
    editor->SetChannelMode(instance, 0, 3, 0.0f);
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.0f);
    // The middle of the range is (-0.5 + 1) / 2 = 0.25, which moves z to 0.5.
    editor->SetChannelValue(instance, 0, 0.25f, 0.0f); // halfway through (-0.5, 1)
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.5f);
    // The value stays at 0.25, so z is 0.25 x 0.5 x 2 = 0.25.
    editor->SetChannelBlend(instance, 0, 0.5f);
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.25f);
    // Sets the value by channel id and keeps the blend weight of 0.5: 1 x 0.5 x 2 = 1. With the
    // weight put back to 1, z would be 2.
    EXPECT_TRUE(editor->SetDeformChannel(instance, kHeadWidth, 1.0f));
    EXPECT_FLOAT_EQ(FirstZ(handle), 1.0f);
    EXPECT_FALSE(editor->SetDeformChannel(instance, 8, 1.0f));
    editor->ResetChannel(instance, 0);
    EXPECT_FLOAT_EQ(FirstZ(handle), 0.0f);
    // The instance is given back while the editor's world that made it still exists.
    editor->FreeInstance(instance);
    editor->Release();
}

} // namespace
