/*
 * Checks how the model renderer keeps its records of placed models: creation, loading, transforms,
 * material overrides, name lookups, release and visibility collection, all without drawing. The
 * fixture installs its own job manager and a resource manager backed by a small table of assets,
 * and the renderer under test loads its models from that table. Tests create models by instance
 * id, then compare the model's fields, the renderer's lists and the reference counts with values
 * worked out by hand. A load can also be left pending, in which case it finishes only when the
 * test runs the queued job.
 */
#include "graphics/renderers/models/ModelRenderer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"
#include "app/kernel/PropertyValues.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/ResourceManager.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/world/Frustum.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/tests/AnimationTestSupport.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// The size is in bytes, so three floats or a resource key pass 12.
ZoVariant Typed(uint16_t type, const void* data, uint32_t size)
{
    ZoVariant value;
    value.Assign(type, 0, data, size, 1);
    return value;
}

// The caller owns the one reference taken here. A failed read is recorded as a test failure, but
// the asset is still returned, so the calling test carries on with it.
cGameModelAsset* ReadSample(const char* name)
{
    std::ifstream file(std::string(QM_GAME_MODEL_DATA "/") + name, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    EXPECT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *asset, {})) << name;
    return asset;
}

// Game models by instance: got at once, or (pending) through a request whose job runs when
// the test says.
class Resources : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Logged before the lookup, so refused keys are recorded too.
        mAsked.push_back(key);
        const auto it = mAssets.find(key.mInstance);
        // Only the instance picks the asset. Type and group are ignored here, so a test that cares
        // about them has to look at the recorded key.
        if (it == mAssets.end())
            return false;
        // The caller gets a reference of its own; the one held by the table stays until TearDown.
        it->second->AddRef();
        *object = it->second;
        return true;
    }
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object, void*, void*,
                          IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        mAskedAsync.push_back(key);
        const auto it = mAssets.find(key.mInstance);
        if (it == mAssets.end())
            return false;
        // Unless a test sets mPending, the asynchronous call is answered at once: the object is
        // filled in and the request is left untouched.
        if (!mPending) {
            it->second->AddRef();
            *object = it->second;
            return true;
        }
        cJob* job = nullptr;
        EXPECT_TRUE(mJobs->CreateJob(&job));
        // Runs only when the test drives the job manager. The job's result takes its own reference
        // on the asset and gives it back through the release callback, so the table's reference is
        // not consumed.
        job->mFunction = [](cJob* self, void* data) {
            auto* result = static_cast<IResourceObject*>(data);
            result->AddRef();
            self->SetResultWith(result, [](void* p) { static_cast<IResourceObject*>(p)->Release(); });
            return true;
        };
        // Cast to the interface before it becomes a void pointer, because the job function casts
        // it back to that same type. Storing the derived pointer directly could give a wrong
        // address if the base does not sit at its start.
        job->mUserData = static_cast<IResourceObject*>(it->second);
        // The same value that SetUp passes to CreateThread for mMain, the thread on which RunJobs
        // runs the work.
        job->mClassMask = 1;
        *request = new cAsyncRequest(job);
        job->Submit();
        // Drops the reference that CreateJob handed out; from here the caller follows the load
        // through the request.
        job->Release();
        return true;
    }
    // Keyed by instance id. Each entry owns one reference, which TearDown releases.
    std::map<uint32_t, cGameModelAsset*> mAssets;
    std::vector<Zo::ResourceKey> mAsked, mAskedAsync;
    // Must be set before a pending load is asked for, since that path creates its job here.
    cJobManager* mJobs = nullptr;
    bool mPending = false;
};

// Holds the services and two assets: instance 0x10 has a level model, instance 0x20 has none. The
// renderer is made last and deleted first, so the managers and assets outlive every model it
// holds.
class ModelRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mMain = mJobs.CreateThread(1, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mResources.mJobs = &mJobs;
        // The previous managers are kept so that TearDown can put them back for tests that run
        // later in the same process.
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mBox = ReadSample("shared_a.bmdl");
        mResources.mAssets[0x10] = mBox;
        mBare = new cGameModelAsset; // no level model
        mBare->AddRef();
        mResources.mAssets[0x20] = mBare;
        mRenderer = new ModelRenderer(nullptr);
    }
    void TearDown() override
    {
        // Goes before the assets are released and the managers swapped back, because its models
        // still hold references on those assets.
        delete mRenderer;
        for (auto& [id, asset] : mResources.mAssets)
            asset->Release();
        SetResourceManager(mPreviousResources);
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
    }
    // Finishes a pending load at the point the test chooses. A failed assertion in here leaves
    // only this helper, and the calling test goes on.
    void RunJobs()
    {
        const uint64_t past = 0;
        ASSERT_TRUE(mJobs.RunJobs(mMain, &past, true));
    }
    // The key carries the same instance and group that a test then passes to CreateModel, which is
    // how the renderer finds the list. The returned pointer is borrowed.
    cPropertyList* AddList(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList; // the fake property manager holds it
        list->SetResourceKey({instance, 0, group});
        mProperties.Add(list);
        return list;
    }
    static void SetVector3(cPropertyList* list, uint32_t id, float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        list->SetProperty(id, Typed(kVariantTypeVector3, v, 12));
    }
    // The custom parameter floats of a material info.
    static const float* Custom(const cMaterialInfo* info)
    {
        // A negative index means the info has no custom parameter entry, and the caller gets null.
        const int32_t at = info->FindData(GameModelReader::kShaderDataCustomParams);
        return at < 0 ? nullptr : static_cast<const float*>(info->GetEntries()[size_t(at)]->mPayload);
    }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    Resources mResources;
    ResourceManager* mPreviousResources = nullptr;
    KernelTest::FakePropertyManager mProperties;
    cGameModelAsset* mBox = nullptr;
    cGameModelAsset* mBare = nullptr;
    ModelRenderer* mRenderer = nullptr;
};

TEST_F(ModelRecordsTest, ARotationArgumentWinsOverTheRotationProperty)
{
    cPropertyList* list = AddList(0x10, 0x5);
    SetVector3(list, ModelRenderer::kPropRotation, 0, 0, 90);
    SetVector3(list, ModelRenderer::kPropOffset, 1, 2, 3);
    Matrix3 identity;
    cModel* given = mRenderer->CreateModel(0x10, 0x5, nullptr, &identity, nullptr, 0, 0, nullptr);
    ASSERT_NE(given, nullptr);
    // Tells the two sources apart: the identity has 1 here, while the list's 90 degree turn would
    // give cos 90 = 0.
    EXPECT_EQ(given->mTransform.mRotation.m[0], 1.0f);
    EXPECT_EQ(given->mQuaternion[3], 1.0f);
    EXPECT_EQ(given->mTransform.mPosition[2], 3.0f); // the offset still comes from the list
    EXPECT_EQ(given->mMatrixClass, 3);
    cModel* fromList = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_NE(fromList, nullptr);
    // 90 degrees about z: local x turns to +y; the quaternion (0, 0, sin 45, cos 45).
    EXPECT_NEAR(fromList->mTransform.mRotation.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(fromList->mQuaternion[2], std::sqrt(0.5f), 1e-6f);
    // Element 4 starts the second row of the world matrix, the image of local y, which the turn
    // takes to -x.
    EXPECT_NEAR(fromList->mWorld[4], -1.0f, 1e-6f);
}

TEST_F(ModelRecordsTest, TheKeyPropertyNamesTheResourceThatLoads)
{
    // No asset is registered under 0x99, so creation can succeed only if the key in the list
    // replaces the one passed in.
    cPropertyList* list = AddList(0x99, 0x5);
    const Zo::ResourceKey key{0x10, 0x72047DE2, 0x6};
    list->SetProperty(ModelRenderer::kPropResourceKey, Typed(kVariantTypeKey, &key, 12));
    cModel* m = mRenderer->CreateModel(0x99, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mResource, mBox);
    EXPECT_TRUE(m->mFlags & ModelRenderer::kFlagKeyFromProperties);
    ASSERT_FALSE(mResources.mAsked.empty());
    EXPECT_EQ(mResources.mAsked[0].mInstance, 0x10u);
    // The list's key has group 6 and the call has group 5, so this shows that the whole key was
    // taken and not just the instance.
    EXPECT_EQ(mResources.mAsked[0].mGroup, 0x6u);
}

TEST_F(ModelRecordsTest, ARefusedGetGivesNullAndKeepsNothing)
{
    // Instance 0x77 has properties but no asset, so both the direct and the asynchronous get are
    // refused after a list exists to be picked up.
    cPropertyList* list = AddList(0x77, 0x5);
    const int32_t before = list->GetRefCount();
    EXPECT_EQ(mRenderer->CreateModel(0x77, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(mRenderer->CreateModel(0x77, 0x5, nullptr, nullptr, nullptr, ModelRenderer::kCreateAsync, 0, nullptr),
              nullptr);
    EXPECT_EQ(list->GetRefCount(), before);
    EXPECT_EQ(mRenderer->GetModelCount(), 0);
    EXPECT_EQ(mRenderer->GetFirstModel(), nullptr);
    // A refused model must not leave a leaf in the tree, or later queries would return a slot with
    // no model.
    EXPECT_EQ(mRenderer->GetSphereTree()->GetUsedCount(), 0u);
}

TEST_F(ModelRecordsTest, APendingLoadAnswersZeroUntilItsJobRuns)
{
    mResources.mPending = true;
    cModel* m = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, ModelRenderer::kCreateAsync, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // UpdateLoad answers 0 while the load is pending, 1 once the level model is there, and -1 when
    // the resource has none.
    EXPECT_EQ(mRenderer->UpdateLoad(m), 0);
    const float tint[4] = {1, 2, 3, 4};
    EXPECT_FALSE(mRenderer->SetMaterialParam(m, 1, tint, 4));
    RunJobs();
    EXPECT_EQ(mRenderer->UpdateLoad(m), 1);
    EXPECT_EQ(m->mResource, mBox);
    EXPECT_EQ(m->mRequest, nullptr);
    // Loaded: the level model's box (centre (0, 1, 2), half extents (1, 2, 3)) is the bounds.
    EXPECT_EQ(m->mBoundsMin[1], -1.0f);
    // Per axis the bounds are centre plus or minus half extent: 1 - 2 = -1 for the lowest y and 2
    // + 3 = 5 for the highest z.
    EXPECT_EQ(m->mBoundsMax[2], 5.0f);
    EXPECT_NEAR(m->mWorldSphere[3], std::sqrt(14.0f), 1e-5f); // half the diagonal of 2 x 4 x 6
}

TEST_F(ModelRecordsTest, AnEqualTransformWithoutForceLeavesTheTreeUntouched)
{
    const float offset[3] = {5, 0, 0};
    cModel* m = mRenderer->CreateModel(0x10, 0x5, offset, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // The sphere's centre is the box centre (0, 1, 2) moved by the offset (5, 0, 0), which gives
    // (5, 1, 2).
    EXPECT_NEAR(m->mWorldSphere[0], 5.0f, 1e-6f);
    EXPECT_NEAR(m->mWorldSphere[1], 1.0f, 1e-6f);
    m->mWorldSphere[0] = -99.0f; // marks whether the sphere is worked out again
    Transform same = m->mTransform;
    mRenderer->SetModelTransform(m, same, false);
    // The planted value survives, so the equal transform was dropped before any bounds work.
    EXPECT_EQ(m->mWorldSphere[0], -99.0f);
    same.mPosition[0] = 6.0f;
    mRenderer->SetModelTransform(m, same, false);
    EXPECT_NEAR(m->mWorldSphere[0], 6.0f, 1e-6f);
    // The leaf has to move with the sphere, since visibility queries search the tree and not the
    // model records.
    EXPECT_EQ(m->mLeaf->mCentre[0], 6.0f);
}

TEST_F(ModelRecordsTest, AModelWithoutBoundsOrLevelModelKeepsItsSphereAtItsOffset)
{
    const float offset[3] = {1, 2, 3};
    const float scale = 2.0f;
    cModel* m = mRenderer->CreateModel(0x20, 0x5, offset, nullptr, &scale, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    // The asset itself loads, so creation succeeds; what is absent is the level model inside it.
    EXPECT_EQ(mRenderer->UpdateLoad(m), -1);
    EXPECT_EQ(m->mWorldSphere[0], 1.0f);
    EXPECT_EQ(m->mWorldSphere[2], 3.0f);
    EXPECT_EQ(m->mWorldSphere[3], 1.0f); // 0.5 times the scale
    EXPECT_EQ(m->mMatrixClass, 2);
}

TEST_F(ModelRecordsTest, AParameterOverrideGivesOnlyThatModelPrivateValues)
{
    cModel* a = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    cModel* b = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_TRUE(a && b);
    const LevelModel* level = mBox->mModel;
    // The model's material declares parameter 7 at float 8 with nine floats; its custom floats
    // are all 0. Two values are given: only floats 8 and 9 change.
    const float values[2] = {8, 9};
    EXPECT_TRUE(mRenderer->SetMaterialParam(a, 7, values, 2));
    EXPECT_TRUE(a->mFlags & ModelRenderer::kFlagPrivateMaterials);
    // The model now points at its own copy of the material info instead of the one shared through
    // the asset.
    ASSERT_NE(a->mInfos[0], &level->mMaterials[0].mInfo);
    const float* own = Custom(a->mInfos[0]);
    ASSERT_NE(own, nullptr);
    // Floats 7 and 10 border the written pair. They show that the write starts at the declared
    // offset and stops after the two given values, although the parameter spans nine.
    EXPECT_EQ(own[7], 0.0f);
    EXPECT_EQ(own[8], 8.0f);
    EXPECT_EQ(own[9], 9.0f);
    EXPECT_EQ(own[10], 0.0f);
    EXPECT_EQ(b->mInfos[0], &level->mMaterials[0].mInfo);
    // The shared value is still 0, so the override did not write through to the asset.
    EXPECT_EQ(Custom(b->mInfos[0])[8], 0.0f);
    EXPECT_FALSE(b->mFlags & ModelRenderer::kFlagPrivateMaterials);
    EXPECT_FALSE(mRenderer->SetMaterialParam(b, 0xB2905466, values, 2)); // declared by no material
}

TEST_F(ModelRecordsTest, VisibilityTimeAndFlags)
{
    cModel* m = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(mRenderer->IsModelVisible(m));
    mRenderer->AddModelTime(m, 1.5f);
    // Showing a model that is already visible keeps its time; hiding it sets the time back to 0.
    mRenderer->SetModelVisible(m, true);
    EXPECT_EQ(m->mTime, 1.5f);
    mRenderer->SetModelVisible(m, false);
    EXPECT_EQ(m->mTime, 0.0f);
    EXPECT_FALSE(mRenderer->IsModelVisible(m));
    mRenderer->SetModelHighlighted(m, true);
    mRenderer->SetModelPass8(m, true);
    // Two separate bits, 0x400 and 0x8, one from each of the two calls above.
    EXPECT_EQ(m->mFlags & 0x408u, 0x408u);
    cModel* hidden = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, ModelRenderer::kCreateHidden, 0,
                                            nullptr);
    EXPECT_FALSE(mRenderer->IsModelVisible(hidden));
}

TEST_F(ModelRecordsTest, AnAnimationOfAnotherResourceIsRefused)
{
    AnimModelDesc desc;
    desc.nodes = {AnimNode(-1)};
    desc.clips = {{"c", 1, 30, {}}};
    // A second asset with its own reference, so the animation built on it belongs to a resource
    // other than the model's.
    cGameModelAsset* other = MakeAnimatedAsset(desc);
    auto* foreign = new Animation(other);
    foreign->AddRef();
    cModel* m = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_FALSE(mRenderer->AttachAnimation(m, foreign));
    EXPECT_EQ(m->mAnimation, nullptr);
    auto* own = new Animation(mBox);
    own->AddRef();
    EXPECT_TRUE(mRenderer->AttachAnimation(m, own));
    // One reference is the test's and one is the model's, so the release below leaves the attached
    // animation alive.
    EXPECT_EQ(own->GetRefCount(), 2);
    own->Release();
    foreign->Release();
    other->Release();
}

TEST_F(ModelRecordsTest, ReleasedModelsWaitForTheFlushAndLeaveTheNameLookups)
{
    // Names are compared as hashes that ignore case, so "crate" and "CRATE" both match. The hash
    // sits on the shared level model, which gives it to a and b alike, while bare has no level
    // model to carry it.
    mBox->mModel->mValue = Zo::StdC::FNV1HashString8NoCase("Crate");
    cModel* a = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    cModel* bare = mRenderer->CreateModel(0x20, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    cModel* b = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_TRUE(a && b && bare);
    EXPECT_EQ(mRenderer->FindModelByName("crate"), b); // newest first
    // The search goes on from b towards older models and passes over bare.
    EXPECT_EQ(mRenderer->FindNextModelByName(b), a);
    EXPECT_EQ(mRenderer->FindNextModelByName(a), nullptr);
    mRenderer->ReleaseModel(b);
    EXPECT_EQ(mRenderer->FindModelByName("CRATE"), a);
    EXPECT_EQ(mRenderer->GetFirstReleasedModel(), b);
    // Releasing only moves the model to the released list; it still counts until the flush.
    EXPECT_EQ(mRenderer->GetModelCount(), 3);
    mRenderer->FlushReleasedModels();
    EXPECT_EQ(mRenderer->GetFirstReleasedModel(), nullptr);
    EXPECT_EQ(mRenderer->GetModelCount(), 2);
    EXPECT_EQ(mRenderer->GetFirstModel(), bare);
    // Taken only so that the Release below can report the count without changing it.
    mBox->AddRef();
    EXPECT_EQ(mBox->Release(), 2); // the test's and a's
}

// A frustum that is the box lo .. hi.
cFrustum BoxFrustum(float lo, float hi)
{
    cFrustum f;
    // The normals point outwards, so a point is inside when every plane gives a value of at most
    // 0. With lo = -10 this plane gives -x - 10: -10 at x = 0, but 10 at x = -20.
    f.SetPlane(0, -1, 0, 0, lo);
    f.SetPlane(1, 1, 0, 0, -hi);
    f.SetPlane(2, 0, -1, 0, lo);
    f.SetPlane(3, 0, 1, 0, -hi);
    f.SetPlane(4, 0, 0, -1, lo);
    f.SetPlane(5, 0, 0, 1, -hi);
    return f;
}

TEST_F(ModelRecordsTest, FewItemsQueueInReverseTreeOrderManyNearestFirst)
{
    std::vector<cModel*> made;
    // Made out of depth order, so neither creation order nor its reverse can pass for nearest
    // first.
    for (float y : {50.0f, 10.0f, 30.0f}) {
        const float offset[3] = {0, y, 0};
        made.push_back(mRenderer->CreateModel(0x10, 0x5, offset, nullptr, nullptr, 0, 0, nullptr));
    }
    const cFrustum view = BoxFrustum(-1000, 1000);
    // The plane (0, 1, 0, 0) measures depth along +y. No occluders are given, and the pass is 0.
    ModelRenderer::VisibilityQuery query{&view, {0, 1, 0, 0}, nullptr, 0, 0};
    cModel* order[ModelRenderer::kMostVisible];
    ASSERT_EQ(mRenderer->CollectVisible(query, order), 3u);
    // The tree's own order, reversed.
    Gameplay::SphereTreePlane planes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        const cFrustum::PlaneRecord& p = view.GetPlane(i);
        planes[i] = {{p.a, p.b, p.c}, p.d};
    }
    uint32_t ids[8];
    ASSERT_EQ(mRenderer->GetSphereTree()->QueryVolume(planes, ids, 8, 2), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], mRenderer->ModelOfSlot(ids[2 - i])) << i;

    mBox->mModel->mTotalItemCount = 400; // 1,200 items in view: nearest first
    ASSERT_EQ(mRenderer->CollectVisible(query, order), 3u);
    // Offsets along y of 10, 30 and 50, which are the second, third and first models made.
    EXPECT_EQ(order[0], made[1]);
    EXPECT_EQ(order[1], made[2]);
    EXPECT_EQ(order[2], made[0]);
}

TEST_F(ModelRecordsTest, HiddenPassEightAndOccludedModelsAreLeftOut)
{
    const float at[3] = {0, 0, 0}, away[3] = {100, 0, 0};
    cModel* plain = mRenderer->CreateModel(0x10, 0x5, at, nullptr, nullptr, 0, 0, nullptr);
    cModel* hidden = mRenderer->CreateModel(0x10, 0x5, away, nullptr, nullptr, 0, 0, nullptr);
    // Hidden here is a different state from being created hidden: SetShowHidden brings this model
    // back but not the invisible one.
    mRenderer->SetModelHidden(hidden, true);
    cModel* invisible = mRenderer->CreateModel(0x10, 0x5, away, nullptr, nullptr, ModelRenderer::kCreateHidden, 0,
                                               nullptr);
    mRenderer->CreateModel(0x20, 0x5, away, nullptr, nullptr, 0, 0, nullptr); // no level model
    ASSERT_TRUE(plain && hidden && invisible);
    // Wide enough to hold the models at x = 100, so any that are left out are dropped for their
    // state and not by the view.
    const cFrustum view = BoxFrustum(-1000, 1000);
    cModel* order[ModelRenderer::kMostVisible];
    ModelRenderer::VisibilityQuery query{&view, {0, 1, 0, 0}, nullptr, 0, 0};
    ASSERT_EQ(mRenderer->CollectVisible(query, order), 1u);
    EXPECT_EQ(order[0], plain);
    mRenderer->SetShowHidden(true);
    // The plain and the hidden model; the invisible one and the one without a level model stay
    // out.
    EXPECT_EQ(mRenderer->CollectVisible(query, order), 2u);
    query.pass = 8; // only pass-8 models, hidden or not
    EXPECT_EQ(mRenderer->CollectVisible(query, order), 0u);
    mRenderer->SetModelPass8(hidden, true);
    mRenderer->SetShowHidden(false);
    // In pass 8 the hidden state does not count, even with hidden models switched off again.
    ASSERT_EQ(mRenderer->CollectVisible(query, order), 1u);
    EXPECT_EQ(order[0], hidden);
    // An occlusion frustum around the first model's box (centre (0, 1, 2), half extents 1, 2, 3).
    const cFrustum behind = BoxFrustum(-10, 10);
    query = {&view, {0, 1, 0, 0}, &behind, 1, 0};
    // The model's box spans -1 to 1, -1 to 3 and -1 to 5, all within -10 to 10, so it is fully
    // occluded.
    EXPECT_EQ(mRenderer->CollectVisible(query, order), 0u);
    const cFrustum small = BoxFrustum(-1, 1);
    query.occluders = &small;
    // The smaller box stops at 1 while the model reaches y = 3 and z = 5. Partial cover is not
    // enough to drop it.
    EXPECT_EQ(mRenderer->CollectVisible(query, order), 1u);
}

TEST_F(ModelRecordsTest, DrawnModelsIterateAndTheFlushClearsThem)
{
    cModel* a = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    cModel* b = mRenderer->CreateModel(0x10, 0x5, nullptr, nullptr, nullptr, 0, 0, nullptr);
    // Set after both models exist, so the lookup has to read the name through the level model at
    // search time.
    mBox->mModel->mValue = Zo::StdC::FNV1HashString8NoCase("Crate");
    ModelDrawLists::List& lists = mRenderer->CurrentLists();
    // The list is filled by hand in place of a render. Model a is entered twice because iteration
    // reports entries, not distinct models.
    lists.drawn[0] = a;
    lists.drawn[1] = b;
    lists.drawn[2] = a;
    lists.drawnCount = 3;
    int32_t index = -1;
    EXPECT_EQ(mRenderer->GetFirstDrawnModel(index), a);
    EXPECT_EQ(mRenderer->GetNextDrawnModel(index), b);
    EXPECT_EQ(mRenderer->GetNextDrawnModel(index), a);
    EXPECT_EQ(mRenderer->GetNextDrawnModel(index), nullptr);
    EXPECT_EQ(mRenderer->FindDrawnModelByName("crate", index), a);
    // The index is the cursor: a find leaves it on the matching entry, and the next find starts
    // after it.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(mRenderer->FindNextDrawnModelByName(index), b);
    EXPECT_EQ(mRenderer->FindNextDrawnModelByName(index), a);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(mRenderer->FindNextDrawnModelByName(index), nullptr);
    // The secondary set is its own.
    mRenderer->UseSecondaryLists();
    EXPECT_EQ(mRenderer->GetFirstDrawnModel(index), nullptr);
    // Without the switch back, the last check would look at the secondary list, which is empty
    // anyway.
    mRenderer->UsePrimaryLists();
    mRenderer->ReleaseModel(b);
    mRenderer->FlushReleasedModels();
    // The flush empties the whole drawn list, including the entries of a, which is still alive, so
    // no pointer to the freed b can be reached through it.
    EXPECT_EQ(mRenderer->GetFirstDrawnModel(index), nullptr);
}

} // namespace
