/*
 * Checks the morph drawing on one small triangle whose z is twice its weight, so that a single
 * float tells which weights were blended last. The fixture puts a weight record into a material
 * state, and tests change the weight array behind it between draws. DrawOnce tells streamed from
 * cached draws by the device calls they cause. Further tests cover the queries, the model factory,
 * material infos chosen by key and an instance's own weights.
 */
#include "graphics/mesh/upload/tests/StreamTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceCache.h"
#include "editor/parts/tests/support/FakeCreaturePartRecords.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"

#include <cmath>

namespace {

using namespace stream_test;

constexpr uint32_t kMorphMaterial = 100;

// One triangle at (0,0,0) (1,0,0) (0,1,0) with one dense target moving every vertex by
// (0, 0, 2).
cMeshData* MorphSource(bool withIds = true)
{
    cMeshData* mesh = cMeshData::Create();
    // Takes the data as 32-bit words plus an item size, so float and integer streams share one
    // helper: nine words at 12 bytes an item make 3 items.
    auto add = [&](int32_t usage, int32_t type, int32_t domain, const std::vector<uint32_t>& words, uint32_t size) {
        RefCountedArray a;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(a.Allocate(int64_t(words.size() * 4 / size), size));
        std::memcpy(a.mData, words.data(), words.size() * 4);
        return mesh->AddOrReplaceStream(usage, 0, type, domain, a);
    };
    auto bits = [](std::vector<float> f) {
        std::vector<uint32_t> w(f.size());
        std::memcpy(w.data(), f.data(), 4 * f.size());
        return w;
    };
    const int32_t p = add(kUsagePosition, kTypeVector3, kDomainPosition, bits({0, 0, 0, 1, 0, 0, 0, 1, 0}), 12);
    const int32_t d = add(kUsagePositionDelta, kTypeVector3, kDomainPosition, bits({0, 0, 2, 0, 0, 2, 0, 0, 2}), 12);
    // Without this stream the mesh names no material and so finds no weights.
    if (withIds)
        add(kUsageMaterialId, kTypeInt32, kDomainSubset, {kMorphMaterial}, 4);
    MeshPart part;
    part.mVertexCount = 3;
    part.mStreamRefs.push_back({uint16_t(p), MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({uint16_t(d), MeshStreamRef::kNoSlot});
    EXPECT_TRUE(part.mIndices.Allocate(3, 2));
    const uint16_t idx[3] = {0, 1, 2};
    std::memcpy(part.mIndices.mData, idx, 6);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    return mesh;
}

// The z of the morphed mesh's first position.
float FirstZ(const cMeshData* mesh)
{
    // Bound by reference, so the mesh must stay alive while the position is read.
    const RefCountedArray& p = mesh->FindStreamArray(kUsagePosition, 0, kTypeVector3);
    float xyz[3];
    std::memcpy(xyz, p.At(0), 12);
    return xyz[2];
}

class MorphDrawTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        RegisterEngineShaderData();
        // The record points at mWeights with a count of 1, so a test moves the morph by writing
        // mWeights[0]. The other three values lie outside the count and are ignored.
        mWeightsRecord = {1, mWeights};
        mState = mBlocks.Make(2, {{512, &mWeightsRecord, sizeof mWeightsRecord}});
        mManager.Material(kMorphMaterial, mState);
        mManager.Material(0x9F84A565, mBlocks.Make(1));
        mInstance = new cModelInstance;
        mInstance->AddRef();
        // The property list is shared between tests, so the switch is set explicitly in case an
        // earlier test left it off.
        AppPropertyList().SetBool(kPropMorphDrawing, true);
    }
    void TearDown() override
    {
        // The instance goes before the scene ends and the base fixture is taken down, the reverse
        // of the set-up.
        mInstance->Release();
        mDevice->EndScene();
        GraphicsWorldFixture::TearDown();
    }
    void SetWeightCount(uint32_t count)
    {
        mWeightsRecord.count = count;
        mState->SetShaderData(512, &mWeightsRecord, sizeof mWeightsRecord);
    }
    // 'S' streamed, 'C' drawn from the cache, '-' nothing drawn.
    char DrawOnce(cMorphDrawImpl& drawable)
    {
        // The call counts keep growing, so each draw is judged by the difference it makes.
        // Streamed geometry goes out through DrawPrimitive and cached geometry through
        // DrawIndexedPrimitive.
        const size_t streamed = compat::d3d9::CountCalls("DrawPrimitive");
        const size_t cached = compat::d3d9::CountCalls("DrawIndexedPrimitive");
        MeshDrawContext context;
        drawable.Dispatch(*mInstance, context, nullptr);
        const bool s = compat::d3d9::CountCalls("DrawPrimitive") > streamed;
        const bool c = compat::d3d9::CountCalls("DrawIndexedPrimitive") > cached;
        // A question mark means both kinds were seen in one draw, which matches none of the
        // expected letters.
        return s && !c ? 'S' : c && !s ? 'C' : !s && !c ? '-' : '?';
    }

    Blocks mBlocks;
    Manager mManager;
    float mWeights[4] = {0.5f, 0, 0, 0};
    ShaderScalarArray mWeightsRecord{};
    tz::graphics::RenderStateBlock* mState = nullptr;
    cModelInstance* mInstance = nullptr;
};

cMorphDrawImpl* Drawable(cMeshData* mesh)
{
    auto* drawable = new cMorphDrawImpl({mesh});
    drawable->AddRef();
    // The drawable took its own reference in the constructor, so the test's is given up here and
    // the mesh goes away with the drawable.
    mesh->Release();
    return drawable;
}

TEST(MorphWeights, ChangesBeyondTheToleranceReblend)
{
    const float tolerance = std::ldexp(1.0f, -20);
    // Floats just above 0.5 are 2^-24 apart, so 0.5 + 2^-20 is exact and this is the very next
    // value. The two cases built on them sit directly on either side of the strict comparison.
    const float justOver = std::nextafter(0.5f + tolerance, 1.0f);
    struct Case
    {
        const char* name;
        std::vector<float> stored;
        std::vector<float> weights; // empty: none
        bool changed;
        float z; // the morphed first vertex's z after the call (2 x the weight)
    };
    const Case cases[] = {
        {"first weights", {}, {0.5f}, true, 1.0f},
        {"exactly 2^-20", {0.5f}, {0.5f + tolerance}, false, 0.0f},
        {"more than 2^-20", {0.5f}, {justOver}, true, 2 * justOver},
        {"weights removed after non-zero", {0.5f}, {}, true, 0.0f},
        {"weights removed after zeros", {0.0f, 0.0f}, {}, false, 0.0f},
        {"extra stored zero", {0.5f, 0.0f}, {0.5f}, false, 0.0f},
        {"extra stored non-zero", {0.5f, 0.25f}, {0.5f}, true, 1.0f},
    };
    for (const Case& c : cases) {
        cMeshData* source = MorphSource(false);
        cMeshData* morphed = cMeshData::Create();
        // Starts from the base shape whatever the stored weights say. An unchanged case therefore
        // reads z 0 even with 0.5 stored, which proves that no blend ran.
        MorphMesh(0, nullptr, *source, *morphed);
        std::vector<float> stored = c.stored;
        EXPECT_EQ(UpdateMeshMorph(c.weights.empty() ? nullptr : c.weights.data(), uint32_t(c.weights.size()), stored,
                                  *source, *morphed),
                  c.changed)
            << c.name;
        EXPECT_FLOAT_EQ(FirstZ(morphed), c.z) << c.name;
        // The length has to follow the new count in unchanged cases too: {0.5, 0} against {0.5}
        // shrinks to one value.
        EXPECT_EQ(stored.size(), c.weights.size()) << c.name;
        // Values are compared after a blend alone, because an unchanged call keeps the old ones:
        // 0.5 stays stored when 0.5 + 2^-20 is passed.
        if (c.changed) {
            EXPECT_EQ(stored, c.weights) << c.name;
        }
        morphed->Release();
        source->Release();
    }
}

TEST_F(MorphDrawTest, StableWeightsStreamTenDrawsThenCache)
{
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    std::string seen;
    for (int i = 0; i < 13; ++i)
        seen += DrawOnce(*drawable);
    // The change draw, 10 unchanged streamed draws, the build on the 11th, then the cache.
    EXPECT_EQ(seen, "SSSSSSSSSSSCC");
    // The build leaves the counter at 11, and the thirteenth draw does not raise it further.
    EXPECT_EQ(drawable->UnchangedDraws(0), 11);
    EXPECT_FALSE(drawable->Cache(0).Empty());
    // Weight 0.5 times the delta of 2 gives z 1.
    EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 1.0f);

    // A change streams again and drops the entry.
    mWeights[0] = 0.25f;
    // One draw is enough to leave the cache; the drop does not wait for the new weight to settle.
    EXPECT_EQ(DrawOnce(*drawable), 'S');
    EXPECT_TRUE(drawable->Cache(0).Empty());
    EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 0.5f);
    drawable->Release();
}

TEST_F(MorphDrawTest, AlternatingWeightsNeverCache)
{
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    // Twice the eleven streamed draws that stable weights need would already have cached. Here
    // each draw differs from the one before by 0.25, so the counter returns to 0 every time.
    for (int i = 0; i < 24; ++i) {
        mWeights[0] = i % 2 ? 0.25f : 0.5f;
        EXPECT_EQ(DrawOnce(*drawable), 'S') << i;
    }
    EXPECT_TRUE(drawable->Cache(0).Empty());
    drawable->Release();
}

TEST_F(MorphDrawTest, MeshesWithoutWeightsShowTheirBaseAndStillCache)
{
    // No material id, and an unknown material (its state carries no weights).
    cMeshData* unknown = MorphSource();
    const uint32_t other = 777;
    // Overwrites the id in place, so the mesh names 777, for which the fixture registers no
    // material.
    std::memcpy(unknown->mStreams[size_t(unknown->FindStream(kUsageMaterialId))].mData.mData, &other, 4);
    for (cMeshData* mesh : {MorphSource(false), unknown}) {
        cMorphDrawImpl* drawable = Drawable(mesh);
        std::string seen;
        for (int i = 0; i < 12; ++i)
            seen += DrawOnce(*drawable);
        // One streamed draw fewer than with weights: the constructor has already blended the base
        // shape, so the first draw counts as unchanged. Draws one to ten stream and the eleventh
        // builds.
        EXPECT_EQ(seen, "SSSSSSSSSSCC");
        EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 0.0f);
        drawable->Release();
    }
}

TEST_F(MorphDrawTest, QueriesBetweenDrawsReblendAndDropTheEntry)
{
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    // Eleven streamed draws and the build on the twelfth, so an entry exists for the query to
    // drop.
    for (int i = 0; i < 12; ++i)
        DrawOnce(*drawable);
    ASSERT_FALSE(drawable->Cache(0).Empty());
    mWeights[0] = 1.5f;
    float box[6], radius;
    // The query, not a draw, is the first to notice the new weight.
    ASSERT_TRUE(drawable->GetBounds(box, &radius));
    // The target moves the whole triangle, so the lowest and the highest z are both 1.5 x 2 = 3.
    EXPECT_FLOAT_EQ(box[2], 3.0f);
    EXPECT_FLOAT_EQ(box[5], 3.0f);
    // The farthest vertices, such as (1, 0, 3), lie at the square root of 1 + 9.
    EXPECT_FLOAT_EQ(radius, std::sqrt(10.0f));
    EXPECT_TRUE(drawable->Cache(0).Empty());
    EXPECT_EQ(drawable->UnchangedDraws(0), 0);
    // The query has used the change up, so this draw sees equal weights; it streams because the
    // query reset the counter.
    EXPECT_EQ(DrawOnce(*drawable), 'S');

    mWeights[0] = 0.5f;
    std::vector<cMeshData*> meshes;
    ASSERT_TRUE(drawable->CollectMeshes(meshes));
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_FLOAT_EQ(FirstZ(meshes[0]), 1.0f);
    // CollectMeshes added a reference for the caller, which is returned here.
    meshes[0]->Release();
    drawable->Release();
}

TEST_F(MorphDrawTest, SwitchedOffNothingDrawsButQueriesFollow)
{
    AppPropertyList().SetBool(kPropMorphDrawing, false);
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    // With the switch off, the draw leaves before it compares weights, so the first blend is left
    // to the query below.
    EXPECT_EQ(DrawOnce(*drawable), '-');
    mWeights[0] = 1.0f;
    std::vector<cMeshData*> meshes;
    ASSERT_TRUE(drawable->CollectMeshes(meshes));
    EXPECT_FLOAT_EQ(FirstZ(meshes[0]), 2.0f);
    meshes[0]->Release();

    ITrianglePrimitiveSource* ref = nullptr;
    ASSERT_TRUE(drawable->FillTriangleInfo(0, ref));
    // Changed after the handle was taken, to show that positioning blends again: z becomes 0.5,
    // not the 2 seen above.
    mWeights[0] = 0.25f;
    MeshPrimitiveIterator it;
    ASSERT_TRUE(ref->PositionPrimitive(it, 0));
    EXPECT_EQ(it.mMesh, drawable->Morphed()[0]);
    EXPECT_EQ(it.mPrimitiveClass, 3);
    EXPECT_FLOAT_EQ(FirstZ(it.mMesh), 0.5f);
    // The handle also holds the drawable, so both releases are needed before the drawable can go.
    ref->Release();
    AppPropertyList().SetBool(kPropMorphDrawing, true);
    drawable->Release();
}

TEST_F(MorphDrawTest, APrimitivePastTheLastGivesNoReference)
{
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    EXPECT_EQ(drawable->CountPrimitives(), 1);
    // A recognisable non-null address that is never followed. It tells an untouched output from
    // one that was set to null.
    ITrianglePrimitiveSource* const sentinel = reinterpret_cast<ITrianglePrimitiveSource*>(uintptr_t(0x10));
    ITrianglePrimitiveSource* out = sentinel;
    // The mesh has one triangle, so 0 is the sole valid index; 1 and -1 test both sides of it.
    EXPECT_FALSE(drawable->FillTriangleInfo(1, out));
    EXPECT_FALSE(drawable->FillTriangleInfo(-1, out));
    EXPECT_EQ(out, sentinel);
    drawable->Release();
}

TEST_F(MorphDrawTest, AMorphableModelGivesEachInstanceItsOwnMorphedCopies)
{
    ASSERT_NE(CreateResourceCache(nullptr), nullptr);
    auto* arena = new cObjectArenaResource;
    arena->AddRef();
    arena->SetResourceKey({0x77, 0x2F4E681B, 0x40000002});
    auto* list = new cMeshListResource;
    list->AddRef();
    list->mMeshes.push_back(MorphSource());
    // The list shares the arena's first and last key values, with kMeshListType between them. The
    // arena itself is given no meshes, so the one counted below comes from this list.
    list->SetResourceKey({0x77, kMeshListType, 0x40000002});
    ASSERT_TRUE(RegisterWithKey(list->GetResourceKey(), list));

    // Has to exist before the model is made, because the child record is added only when the slot
    // for creature part records is filled.
    FakeCreaturePartRecords records;
    MorphableModelCounts counts;
    cGameModel* model = MakeMorphableModel(arena, &counts);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(counts.mMeshes, 1u);
    EXPECT_EQ(counts.mTargets, 1u) << "the mesh's one position-change stream";
    EXPECT_TRUE(model->mGeometries.empty());
    ASSERT_NE(model->mDrawableFactory, nullptr);
    // Bounds of the base shape: (0, 0, 0) to (1, 1, 0), radius 1.
    EXPECT_EQ(std::vector<float>(model->mBoundsMin, model->mBoundsMin + 3), (std::vector<float>{0, 0, 0}));
    // The box is measured on the sources, so the material's weight of 0.5 does not show: the top z
    // is 0, not 1.
    EXPECT_EQ(std::vector<float>(model->mBoundsMax, model->mBoundsMax + 3), (std::vector<float>{1, 1, 0}));
    EXPECT_FLOAT_EQ(model->mScale, 1.0f);
    ASSERT_EQ(records.mCalls.size(), 1u);
    EXPECT_FALSE(records.mCalls[0].attachment);
    EXPECT_EQ(records.mCalls[0].resource, arena);
    EXPECT_EQ(records.mCalls[0].transform.mFlags, 0);
    EXPECT_EQ(records.mCalls[0].transform.mScale, 1.0f);
    ASSERT_EQ(model->mAttachments.size(), 1u);

    // Two instances, two drawables with copies of their own.
    auto* a = new cModelInstance;
    auto* b = new cModelInstance;
    a->AddRef();
    b->AddRef();
    a->InitFromModel(model);
    b->InitFromModel(model);
    auto* da = static_cast<cMorphDrawImpl*>(a->GetCustomDrawable());
    auto* db = static_cast<cMorphDrawImpl*>(b->GetCustomDrawable());
    ASSERT_NE(da, nullptr);
    ASSERT_NE(db, nullptr);
    // Separate copies let two instances of one model hold different shapes at the same time.
    EXPECT_NE(da->Morphed()[0], db->Morphed()[0]);
    // Each instance lists the morph material after its model's own (none).
    ASSERT_EQ(a->materials.size(), 1u);
    EXPECT_EQ(a->materials[0], mManager.mManager.GetMaterial(kMorphMaterial));
    std::vector<cMeshData*> meshes;
    ASSERT_TRUE(a->CollectSourceMeshes(meshes));
    // The instance hands the query on to its drawable, which blends before it answers.
    EXPECT_FLOAT_EQ(FirstZ(meshes[0]), 1.0f); // weight 0.5
    for (cMeshData* m : meshes)
        m->Release();
    a->Release();
    b->Release();
    model->Release();
    list->Release();
    arena->Release();
    // Shut down last, after the test has returned its references to the list and the arena.
    ShutdownResourceCache(nullptr);
}

// The material-select value each geometry draw sees (0 when unset).
std::vector<uint32_t> gSelectSeen;
// Installed as the pipeline's prepare step, so it runs during a geometry's draw, while the shader
// data scope of that draw is still open. Reading the value after Dispatch returns would be too
// late.
int RecordSelect(tz::graphics::Geometry*)
{
    const auto* value = static_cast<const uint32_t*>(GetShaderData(kShaderDataMaterialSelect));
    gSelectSeen.push_back(value ? *value : 0);
    return 1;
}

cMaterialInfo* SelectInfo(uint32_t value)
{
    auto* info = new cMaterialInfo;
    info->AddRef();
    info->AddData(new cMIDataBlock(kShaderDataMaterialSelect, 4, &value));
    return info;
}

TEST_F(MorphDrawTest, OnlyAnExactKeyGivesTheCachedDrawItsInfo)
{
    const uint32_t key = 0x1234;
    // Replaces the fixture's material under the same id, with the same weight record plus a
    // material key, so the drawing follows the usual rhythm.
    mManager.Material(kMorphMaterial, mBlocks.Make(2, {{512, &mWeightsRecord, sizeof mWeightsRecord},
                                                         {527, &key, sizeof key}}));
    tz::graphics::Pipeline pipeline{};
    pipeline.prepare = RecordSelect;
    tz::graphics::link::SetCurrentPipeline(&pipeline);
    struct Case
    {
        std::vector<uint32_t> keys;
        uint32_t seen;
    };
    // The first case surrounds the key without containing it: the search stops at 0x1235, the
    // equality test rejects it and the select value stays unset. The keys are listed in rising
    // order because the search needs a sorted map.
    for (const Case& c : {Case{{0x1233, 0x1235}, 0}, Case{{0x1234}, 0x1234}}) {
        auto* instance = new cModelInstance;
        instance->AddRef();
        instance->materialInfos.push_back(nullptr); // the key map is used when infos exist
        for (uint32_t k : c.keys)
            instance->materialInfoByKey.push_back({k, SelectInfo(k)});
        cMorphDrawImpl* drawable = Drawable(MorphSource());
        // The change draw and ten unchanged ones, all streamed, so that the next draw goes through
        // the cache entry.
        for (int i = 0; i < 11; ++i) {
            MeshDrawContext context;
            drawable->Dispatch(*instance, context, nullptr);
        }
        // Discards what the streamed draws recorded, leaving the cached draw to be judged alone.
        gSelectSeen.clear();
        MeshDrawContext context;
        drawable->Dispatch(*instance, context, nullptr); // the build draw
        EXPECT_EQ(gSelectSeen, std::vector<uint32_t>{c.seen});
        drawable->Release();
        instance->Release();
    }
    // The pipeline is a local object, so it has to be detached before the test returns.
    tz::graphics::link::SetCurrentPipeline(nullptr);
}

} // namespace

TEST_F(MorphDrawTest, AnInstancesOwnWeightsStandOverTheMaterialsUntilCleared)
{
    // The material weighs the target 0.5 (z 1); the instance's own 0.25 gives z 0.5.
    cMorphDrawImpl* drawable = Drawable(MorphSource());
    // Blends the material's weight first, so that the own weight below has to replace a stored
    // value instead of filling an empty list.
    drawable->UpdateMorphs();
    EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 1.0f);
    const float own = 0.25f;
    EXPECT_TRUE(drawable->SetOwnMorphWeights(&own, 1));
    EXPECT_EQ(DrawOnce(*drawable), 'S') << "the new weights are streamed at once";
    EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 0.5f);
    // Clearing blends nothing by itself. The update after it compares the material's 0.5 with the
    // stored 0.25 and blends back to z 1.
    EXPECT_TRUE(drawable->SetOwnMorphWeights(nullptr, 0));
    drawable->UpdateMorphs();
    EXPECT_FLOAT_EQ(FirstZ(drawable->Morphed()[0]), 1.0f);
    drawable->Release();
}
