/*
 * Tests how models become draw lists: which items are queued for a pass, how they are sorted into
 * buckets, and when equal items merge into an instanced batch. Scene builds and owns the models,
 * resources and materials, and Lists runs QueueItems and then SortAndBatch over them. The tests
 * read the resulting counts, order and instance records, so no device is involved.
 */
#include "graphics/renderers/models/ModelDrawLists.h"

#include "graphics/core/materials/Material.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/resources/GameModelAsset.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace ModelDrawLists;

// Hand-made level models: every item a unit box (-1 .. 1) unless moved.
class Scene
{
public:
    // Runs before the members are destroyed, so the assets are let go while the level models they
    // point at still exist.
    ~Scene()
    {
        for (cGameModelAsset* asset : mAssets) {
            asset->mModel = nullptr; // the level models are the scene's
            asset->Release();
        }
    }
    // The flags decide the bucket and some pass rules, while passes lists the compiled passes that
    // are enabled; a material can have one without the other.
    LevelModelMaterial* Material(uint32_t flags, std::initializer_list<uint32_t> passes)
    {
        auto& compiled = mCompiled.emplace_back();
        for (uint32_t p : passes)
            compiled.mPasses[p].mEnabled = 1;
        auto& m = mMaterials.emplace_back();
        m.mFlags = flags;
        m.mMaterial = &compiled;
        return &m;
    }
    // A resource whose groups hold the items of the given materials.
    cGameModelAsset* Resource(const std::vector<std::vector<LevelModelMaterial*>>& groups, float half = 1.0f)
    {
        auto& level = mLevels.emplace_back();
        auto& groupArray = mGroups.emplace_back(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            auto& items = mItems.emplace_back(groups[g].size());
            for (size_t i = 0; i < groups[g].size(); ++i) {
                for (int c = 0; c < 3; ++c) {
                    items[i].mBoxMin[c] = -half;
                    items[i].mBoxMax[c] = half;
                }
                items[i].mMaterial = groups[g][i];
                items[i].mIndexCount = 3;
            }
            groupArray[g].mItemCount = uint32_t(items.size());
            groupArray[g].mItems = items.data();
        }
        level.mGroupCount = uint32_t(groupArray.size());
        level.mGroups = groupArray.data();
        auto* asset = new cGameModelAsset;
        asset->AddRef();
        asset->mModel = &level;
        mAssets.push_back(asset);
        return asset;
    }
    cModel* Model(cGameModelAsset* resource, float x = 0, uint32_t flags = ModelRenderer::kFlagVisible)
    {
        auto& m = mModels.emplace_back();
        m = cModel{};
        m.mResource = resource;
        m.mFlags = flags;
        m.mTransform.mPosition[0] = x;
        // Identity rotation; a zeroed quaternion would not be a rotation at all.
        m.mQuaternion[3] = 1.0f;
        return &m;
    }
    // The view sphere has radius 1e6 about the origin, so culling drops none of the models placed
    // here.
    static View Everywhere(uint32_t pass = 0) { return {pass, nullptr, {0, 0, 0, 1e6f}, nullptr, 0}; }

    // Deques, because adding at the end leaves earlier elements where they are: assets, groups,
    // items and models keep raw pointers into these containers while a test adds more.
    std::deque<Materials::cMaterial> mCompiled;
    std::deque<LevelModelMaterial> mMaterials;
    std::deque<LevelModel> mLevels;
    std::deque<std::vector<LevelModelGroup>> mGroups;
    std::deque<std::vector<LevelModelItem>> mItems;
    std::deque<cModel> mModels;
    std::vector<cGameModelAsset*> mAssets;
};

struct Lists
{
    Lists() : list(std::make_unique<List>()) { list->Clear(); }
    // Queues and sorts for the same pass. A null record array stands for an instance buffer that
    // could not be locked. The list is cleared in the constructor and not here, so a second Run
    // would add to the first.
    void Run(const std::vector<cModel*>& models, const View& view, bool lockFails = false)
    {
        QueueItems(*list, models.data(), uint32_t(models.size()), view);
        SortAndBatch(*list, view.pass, lockFails ? nullptr : records, kMostInstances);
    }
    // Entries that went into a batch have their item set to null, so the ones left over are drawn
    // singly.
    int Singles() const
    {
        int n = 0;
        for (int32_t i = 0; i < list->itemCount; ++i)
            n += list->items[i].item != nullptr;
        return n;
    }
    std::unique_ptr<List> list;
    InstanceRecord records[kMostInstances] = {};
};

TEST(ModelDrawLists, TwoPlainModelsOfOneItemMakeOneBatchAndAHighlightedOneDrawsAlone)
{
    Scene s;
    cGameModelAsset* r = s.Resource({{s.Material(2, {0})}});
    cModel* a = s.Model(r, 1);
    cModel* b = s.Model(r, 2);
    // Same resource as the other two, so the highlight flag alone keeps it out of the batch.
    cModel* lit = s.Model(r, 3, ModelRenderer::kFlagVisible | ModelRenderer::kFlagHighlighted);
    b->mTransform.mScale = 2.0f;
    b->mQuaternion[2] = 0.5f;
    Lists l;
    l.Run({a, b, lit}, Scene::Everywhere());
    ASSERT_EQ(l.list->batchCount, 1);
    EXPECT_EQ(l.list->batches[0].count, 2);
    // Material flags of 2 put the items in bucket 2.
    EXPECT_EQ(l.list->batchesInBucket[2], 1);
    EXPECT_EQ(l.list->batchStart[2], 0);
    EXPECT_EQ(l.Singles(), 1);
    for (int32_t i = 0; i < l.list->itemCount; ++i)
        if (l.list->items[i].item) {
            EXPECT_EQ(l.list->items[i].model, lit);
        }
    // The records: offset and scale, then the quaternion, of each instance.
    const InstanceRecord& first = l.records[l.list->batches[0].first];
    const InstanceRecord& second = l.records[l.list->batches[0].first + 1];
    // The order within a batch is not fixed, so the x offset (1 for a, 2 for b) tells which record
    // is which.
    const bool aFirst = first.offsetScale[0] == 1.0f;
    const InstanceRecord& ofB = aFirst ? second : first;
    EXPECT_EQ(ofB.offsetScale[0], 2.0f);
    EXPECT_EQ(ofB.offsetScale[3], 2.0f);
    EXPECT_EQ(ofB.rotation[2], 0.5f);
    EXPECT_EQ(ofB.rotation[3], 1.0f);
}

TEST(ModelDrawLists, ALoneCandidateBeforeAnotherItemMakesNoBatch)
{
    Scene s;
    cGameModelAsset* one = s.Resource({{s.Material(0, {0})}});
    cGameModelAsset* other = s.Resource({{s.Material(0, {0})}});
    Lists l;
    // The two items are alike but belong to different resources, so each forms a run of one, too
    // short for a batch.
    l.Run({s.Model(one), s.Model(other)}, Scene::Everywhere());
    EXPECT_EQ(l.list->batchCount, 0);
    EXPECT_EQ(l.Singles(), 2);
}

TEST(ModelDrawLists, AnimatedModelsAndAFailedLockAreNeverBatched)
{
    Scene s;
    cGameModelAsset* r = s.Resource({{s.Material(0, {0})}});
    // It has no data at all; a model that merely has an animation attached is already kept out of
    // batches.
    Animation anim(nullptr);
    cModel* a = s.Model(r);
    cModel* b = s.Model(r);
    a->mAnimation = b->mAnimation = &anim;
    Lists animated;
    animated.Run({a, b}, Scene::Everywhere());
    EXPECT_EQ(animated.list->batchCount, 0);
    EXPECT_EQ(animated.Singles(), 2);
    a->mAnimation = b->mAnimation = nullptr;
    Lists unlocked;
    // With the animation gone these two would batch as in the first test, so the missing records
    // alone must keep them single.
    unlocked.Run({a, b}, Scene::Everywhere(), true);
    EXPECT_EQ(unlocked.list->batchCount, 0);
    EXPECT_EQ(unlocked.Singles(), 2);
}

TEST(ModelDrawLists, PassOneQueuesPassZeroMaterialsButDrawsOnlyItsOwn)
{
    Scene s;
    LevelModelMaterial* zero = s.Material(0, {0});
    LevelModelMaterial* one = s.Material(1, {1});
    LevelModelMaterial* eight = s.Material(0x100, {8});
    LevelModelMaterial* eightUnflagged = s.Material(0, {8});
    Lists l;
    l.Run({s.Model(s.Resource({{zero, one, eight, eightUnflagged}}))}, Scene::Everywhere(1));
    // The two queued are zero and one. Since zero is queued without drawing in pass 1, code
    // walking the list has to ask DrawsInPass as well.
    EXPECT_EQ(l.list->itemCount, 2);
    EXPECT_FALSE(DrawsInPass(*zero, 1));
    EXPECT_TRUE(DrawsInPass(*one, 1));
    // Pass 8 needs both the enabled pass and flag 0x100: eightUnflagged has just the pass, and
    // zero has neither.
    EXPECT_TRUE(QueuesInPass(*eight, 8));
    EXPECT_FALSE(QueuesInPass(*eightUnflagged, 8));
    EXPECT_FALSE(QueuesInPass(*zero, 8));
}

TEST(ModelDrawLists, ItemsThatOverlapTheViewSphereAreKept)
{
    // Frustum sphere radius 1 at the origin, item radius sqrt 3 at distance 2.5:
    // 1 + 3 < 2.5^2 <= (1 + 1.732)^2.
    Scene s;
    cGameModelAsset* r = s.Resource({{s.Material(0, {0})}});
    View view{0, nullptr, {0, 0, 0, 1}, nullptr, 0};
    Lists near;
    near.Run({s.Model(r, 2.5f)}, view);
    EXPECT_EQ(near.list->itemCount, 1);
    Lists far;
    // 2.8 squared is 7.84, more than (1 + 1.732) squared, about 7.46, so the spheres no longer
    // touch.
    far.Run({s.Model(r, 2.8f)}, view);
    EXPECT_EQ(far.list->itemCount, 0);
}

TEST(ModelDrawLists, BucketsAboveFourCountInBucketFourAndSortFirst)
{
    Scene s;
    LevelModelMaterial* high = s.Material(9, {0});
    LevelModelMaterial* low = s.Material(1, {0});
    Lists l;
    l.Run({s.Model(s.Resource({{high, low}}))}, Scene::Everywhere());
    EXPECT_EQ(BucketOf(*high), 4u);
    EXPECT_EQ(l.list->itemsInBucket[4], 1);
    // Buckets are laid out in rising order: the item with flags 1 takes place 0, so bucket 4
    // starts at 1.
    EXPECT_EQ(l.list->itemStart[4], 1);
    EXPECT_EQ(l.list->items[0].item->mMaterial, low);
    EXPECT_EQ(l.list->items[1].item->mMaterial, high);
}

TEST(ModelDrawLists, AModelIsListedOncePerGroupThatQueued)
{
    Scene s;
    LevelModelMaterial* m = s.Material(0, {0});
    LevelModelMaterial* off = s.Material(0, {3});
    // The first group queues two items and the second one, three in all, but a group adds the
    // model once. The third group is enabled for pass 3 alone, queues nothing in pass 0 and adds
    // no entry.
    cModel* twice = s.Model(s.Resource({{m, m}, {m}, {off}}));
    Lists l;
    l.Run({twice}, Scene::Everywhere());
    EXPECT_EQ(l.list->itemCount, 3);
    ASSERT_EQ(l.list->drawnCount, 2);
    EXPECT_EQ(l.list->drawn[0], twice);
    EXPECT_EQ(l.list->drawn[1], twice);
}

TEST(ModelDrawLists, At250StencilQuadMaterialsTheValuesRunOut)
{
    Scene s;
    std::vector<LevelModelMaterial*> materials;
    for (int i = 0; i < 251; ++i)
        materials.push_back(s.Material(kStencilQuadMaterial, {0}));
    Lists l;
    l.Run({s.Model(s.Resource({materials}))}, Scene::Everywhere());
    // Values are handed out in order from 5, so material i gets 5 + i. Number 249 takes 254, the
    // last one, and the 251st material is left with 0.
    EXPECT_EQ(materials[0]->mStencil, 5u);
    EXPECT_EQ(materials[249]->mStencil, 254u);
    EXPECT_EQ(materials[250]->mStencil, 0u);
}

TEST(ModelDrawLists, QueueingStopsAt1024Items)
{
    Scene s;
    LevelModelMaterial* m = s.Material(0, {0});
    // Two models of 600 items ask for 1200. The second gets 424 in before the list is full, and it
    // still counts as drawn because its group queued something.
    cGameModelAsset* r = s.Resource({std::vector<LevelModelMaterial*>(600, m)});
    Lists l;
    l.Run({s.Model(r), s.Model(r)}, Scene::Everywhere());
    EXPECT_EQ(l.list->itemCount, 1024);
    EXPECT_EQ(l.list->drawnCount, 2);
}

} // namespace
