/*
 * Exercises cModelInstance through its two sources of geometry: an object arena assembled from raw
 * records, and a custom drawable that hands over meshes. The arena tests pass a resolver to
 * InitFromObjectResource and check the bounds, materials, KD-tree and markers taken from the
 * arena's table. The drawable tests must call UpdatePosedBounds before overlap, segment or
 * collision queries, because that call builds the tree they run on. The remaining tests cover
 * material infos, animation state, posed meshes and textures. Reference and use counts are handled
 * by hand, so several tests depend on the order in which objects are released.
 */
#include "InstanceTestSupport.h"

#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/materials/Material.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace instance_test;

// Gives back a reference instead of deleting, so an instance that something else still holds
// outlives the pointer.
struct InstanceDeleter
{
    void operator()(cModelInstance* instance) const { instance->Release(); }
};
using InstancePtr = std::unique_ptr<cModelInstance, InstanceDeleter>;

InstancePtr NewInstance()
{
    auto* instance = new cModelInstance;
    // Takes the reference that InstanceDeleter later releases; without it the Release in the
    // deleter would have no matching AddRef.
    instance->AddRef();
    return InstancePtr(instance);
}

// A mesh link with no geometry and a material word.
struct MeshLink
{
    uint32_t geometrySlot = 0;
    uint32_t unused = 0;
    uint32_t materialWord = 0;
};

// Goes into an arena as raw bytes with sizeof, so the member order and the four floats per corner
// are part of the record's layout. The bounds checks read the first three floats of a corner.
struct Box
{
    float min[4];
    float max[4];
};

// The ASSERT in SetUp keeps a test body from running when the arena core did not start. Each test
// gets a new fixture object, so mResolved starts empty.
class ModelInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(EnsureArenaCoreStarted()); }
    // The callable records its arguments and returns a made-up address that encodes the word: 0x42
    // gives 0x142. That pointer is good for comparison and must not be dereferenced. The lambda
    // captures this, so it must not outlive the fixture.
    ArenaMaterialResolver Resolver()
    {
        return [this](uint32_t word, uint32_t keyWord) {
            mResolved.push_back({word, keyWord});
            return reinterpret_cast<Materials::cMaterial*>(uintptr_t(0x100 + word));
        };
    }
    std::vector<std::array<uint32_t, 2>> mResolved;
};

TEST_F(ModelInstanceTest, AFreshInstanceHasTheUnitBoundsAndNoPose)
{
    InstancePtr instance = NewInstance();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(instance->boundsMin[k], -1.0f);
        EXPECT_EQ(instance->boundsMax[k], 1.0f);
        // The empty posed box is inverted, minimum above maximum, so merging the first point into
        // it by min and max yields exactly that point.
        EXPECT_EQ(instance->posedMin[k], FLT_MAX);
        EXPECT_EQ(instance->posedMax[k], -FLT_MAX);
    }
    EXPECT_EQ(instance->radius, 1.0f);
    EXPECT_EQ(instance->lastPoseCounter, -1);
    EXPECT_EQ(instance->transform.mScale, 1.0f);
}

// The radius is the length of a vector holding, per axis, the larger of max and -min. For box a
// alone that is 2, 3 and 2, giving sqrt(17). With no box in the table the bounds stay at the unit
// box and the radius becomes sqrt(3), not the 1 of a fresh instance.
TEST_F(ModelInstanceTest, ArenaBoxesMakeTheBoundsAndTheRadius)
{
    MeshLink link{0, 0, 0x42};
    Box a{{-2, 0, 1, 0}, {1, 3, 2, 0}};
    Box b{{0, -1, -4, 0}, {5, 1, 0, 0}};
    struct Case
    {
        std::vector<ArenaObject> objects;
        float min[3], max[3], radius;
    } cases[] = {
        {{{0x2001A, &link, sizeof link}}, {-1, -1, -1}, {1, 1, 1}, std::sqrt(3.0f)},
        {{{0x80005, &a, sizeof a}, {0x2001A, &link, sizeof link}}, {-2, 0, 1}, {1, 3, 2}, std::sqrt(4.0f + 9 + 4)},
        // Union (-2,-1,-4)..(5,3,2); per axis the larger of max and -min: 5, 3, 4.
        {{{0x80005, &a, sizeof a}, {0x2001A, &link, sizeof link}, {0x80005, &b, sizeof b}},
         {-2, -1, -4}, {5, 3, 2}, std::sqrt(50.0f)},
    };
    for (const Case& c : cases) {
        cObjectArenaResource* arena = MakeArena(c.objects);
        // Has to come before the init call: the first key word, 0x77, is what the resolver
        // receives as its second argument.
        arena->SetResourceKey({0x77, 0x2F4E681B, 0x40000001});
        InstancePtr instance = NewInstance();
        // The fixture is shared by the loop's cases, so the record of an earlier case would
        // otherwise add to this one's.
        mResolved.clear();
        ASSERT_TRUE(instance->InitFromObjectResource(arena, Resolver()));
        ASSERT_EQ(instance->meshes.size(), 1u);
        EXPECT_EQ(instance->materials[0], reinterpret_cast<Materials::cMaterial*>(uintptr_t(0x142)));
        EXPECT_EQ(mResolved, (std::vector<std::array<uint32_t, 2>>{{0x42, 0x77}}));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(instance->boundsMin[k], c.min[k]) << k;
            EXPECT_EQ(instance->boundsMax[k], c.max[k]) << k;
        }
        EXPECT_FLOAT_EQ(instance->radius, c.radius);
        EXPECT_EQ(instance->GetModel(), arena);
        arena->Release();
    }
}

// A box alone is not enough: the init reports failure and leaves the mesh list empty.
TEST_F(ModelInstanceTest, AnArenaWithoutAMeshLinkIsRefused)
{
    Box a{{0, 0, 0, 0}, {1, 1, 1, 0}};
    cObjectArenaResource* arena = MakeArena({{0x80005, &a, sizeof a}});
    InstancePtr instance = NewInstance();
    EXPECT_FALSE(instance->InitFromObjectResource(arena, Resolver()));
    EXPECT_TRUE(instance->meshes.empty());
    arena->Release();
}

TEST_F(ModelInstanceTest, TheLastKDTreeOfTheTableIsAttached)
{
    ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
    tz::collision::KDTreeMeshEntry first, second;
    ASSERT_NE(OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &first), nullptr);
    ASSERT_NE(OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &second), nullptr);
    MeshLink link;
    // The two trees stand on either side of the mesh link, so the result depends on table order
    // among trees and not on their being next to each other.
    cObjectArenaResource* arena = MakeArena({{0x80003, first.mesh, first.descriptor.kinds[0].size},
                                             {0x2001A, &link, sizeof link},
                                             {0x80003, second.mesh, second.descriptor.kinds[0].size}});
    {
        // The inner block ends the instance before the arena is released and the trees are
        // destroyed. GetTree returns the very pointer second.mesh, so the tree memory has to
        // outlive the instance.
        InstancePtr instance = NewInstance();
        ASSERT_TRUE(instance->InitFromObjectResource(arena, Resolver()));
        ASSERT_NE(instance->GetKDTree(), nullptr);
        EXPECT_EQ(instance->GetKDTree()->GetTree(), second.mesh);
        EXPECT_EQ(instance->GetKDTree()->GetOwner(), static_cast<IResourceObject*>(arena));
        // An arena instance has only the trees of its table.
        instance->EnsureKDTree();
        EXPECT_EQ(instance->GetKDTree()->GetTree(), second.mesh);
    }
    arena->Release();
    tz::collision::DestroyKDTreeMesh(&first);
    tz::collision::DestroyKDTreeMesh(&second);
    mesh->Release();
}

// An instance whose drawable supplies the meshes.
struct DrawnInstance
{
    explicit DrawnInstance(cMeshData* mesh)
    {
        factory.mMeshes = {mesh};
        instance->SetCustomDrawable(&factory, false);
    }
    // Declared before the instance, so it is built first and destroyed last; the instance, which
    // is given its address, is gone by then.
    DrawableFactory factory;
    InstancePtr instance = NewInstance();
};

// The vertices are (0,0,0), (1,0,0) and (0,2,3). Posed x runs from -2 to 2 instead of 0 to 1,
// while y and z keep the triangle's own ranges. The output array holds the three minimums, then
// the three maximums.
TEST_F(ModelInstanceTest, PosedBoundsAreBuiltOncePerPose)
{
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 2, 3}, {0, 1, 2}, {{0, 3}});
    DrawnInstance drawn(mesh);
    cModelInstance& instance = *drawn.instance;
    // The posed box grows by the farthest distance from the z axis (2) on x.
    const float expected[6] = {-2, 0, 0, 2, 2, 3};
    float box[6];
    ASSERT_TRUE(instance.UpdatePosedBounds(box));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(box[k], expected[k]) << k;
    cModelKDTree* tree = instance.GetKDTree();
    ASSERT_NE(tree, nullptr);
    // A tree built by the instance has no owner, unlike one from an arena table, whose owner is
    // the arena.
    EXPECT_EQ(tree->GetOwner(), nullptr);
    ASSERT_NE(instance.GetOwnTriangles(), nullptr);
    // The instance bounds become the triangles' bounds.
    EXPECT_EQ(instance.boundsMin[0], 0.0f);
    EXPECT_EQ(instance.boundsMax[1], 2.0f);
    // These bounds are not widened on x as the posed box is: the radius comes from the maximums 1,
    // 2 and 3.
    EXPECT_FLOAT_EQ(instance.radius, std::sqrt(1.0f + 4 + 9));

    // Overwrites the earlier result, so the second call must write the box again even though it
    // keeps the tree.
    std::fill(box, box + 6, 99.0f);
    EXPECT_TRUE(instance.UpdatePosedBounds(box));
    EXPECT_EQ(instance.GetKDTree(), tree) << "no pose change, no rebuild";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(box[k], expected[k]) << k;
    mesh->Release();
}

TEST_F(ModelInstanceTest, OverlapTestsRunAgainstTheKDTree)
{
    // Two triangles far apart share the tree's one leaf.
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 10, 0, 11, 10, 0, 10, 11, 0}, {0, 1, 2, 3, 4, 5},
                                   {{0, 6}});
    DrawnInstance drawn(mesh);
    cModelInstance& instance = *drawn.instance;
    const Transform identity;
    const float between[3] = {5, 5, 0};
    EXPECT_FALSE(instance.OverlapsPoint(between, 1, identity, true)) << "no tree yet";
    // A null box is accepted when just the tree is wanted. The queries below need this call first.
    ASSERT_TRUE(instance.UpdatePosedBounds(nullptr));

    // With true, reaching the leaf is enough: (5, 5, 0) lies inside the leaf's span of 0 to 11 on
    // x and y. With false the triangles are tested singly, and the gap between them gives no hit.
    EXPECT_TRUE(instance.OverlapsPoint(between, 1, identity, true)) << "any candidate";
    EXPECT_FALSE(instance.OverlapsPoint(between, 1, identity, false));
    // The point is exactly 0.5 above A's plane and the radius is 0.5, so touching counts as
    // overlap.
    const float nearA[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(instance.OverlapsPoint(nearA, 0.5f, identity, false));
    const float box[6] = {10.5f, 10.5f, -1, 12, 12, 1};
    EXPECT_TRUE(instance.OverlapsBox(box, identity, false));

    // With a scale the query goes into model space: (1, 1, 0) / 2 lies on A's box.
    Transform doubled;
    doubled.SetScale(2);
    const float scaledA[3] = {1, 1, 0};
    EXPECT_TRUE(instance.OverlapsPoint(scaledA, 0.2f, doubled, false));
    const float scaledGap[3] = {3, 3, 0}; // (1.5, 1.5) radius 0.1: outside both boxes
    EXPECT_FALSE(instance.OverlapsPoint(scaledGap, 0.2f, doubled, false));

    // Segments: through A at its half, in world space and through the scale.
    const float s[3] = {0.25f, 0.25f, 1}, e[3] = {0.25f, 0.25f, -1};
    // A value outside 0 to 1, so the check below passes only if the call wrote t.
    float t = -1;
    EXPECT_TRUE(instance.IntersectSegment(s, e, identity, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Halved by the scale, this is the earlier segment from (0.25, 0.25, 1) to (0.25, 0.25, -1). A
    // uniform scale keeps the fraction along a segment, so t is again 0.5.
    const float s2[3] = {0.5f, 0.5f, 2}, e2[3] = {0.5f, 0.5f, -2};
    t = -1;
    EXPECT_TRUE(instance.IntersectSegment(s2, e2, doubled, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The detailed form: the hit on the second triangle (source 1), back in world space.
    const float s3[3] = {21, 21, 2}, e3[3] = {21, 21, -2};
    float point[3], normal[3];
    int32_t triangle = -2, position = -2;
    ASSERT_TRUE(instance.IntersectSegmentDetailed(s3, e3, doubled, &t, point, normal, &triangle, &position));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(point[0], 21.0f);
    EXPECT_FLOAT_EQ(point[1], 21.0f);
    EXPECT_NEAR(point[2], 0.0f, 1e-6f);
    EXPECT_EQ(std::vector<float>(normal, normal + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(triangle, 1);
    ASSERT_GE(position, 0);
    // The two indices differ in meaning: triangle numbers the source triangles, position indexes
    // the tree's own array. The record at position carries the source number as its id.
    EXPECT_EQ(int32_t(instance.GetKDTree()->GetTree()->Triangles()[position].id), 1);
    const float miss[3] = {5, 5, 1}, missEnd[3] = {5, 5, -1};
    EXPECT_FALSE(instance.IntersectSegment(miss, missEnd, identity, &t));
    mesh->Release();
}

TEST_F(ModelInstanceTest, MaterialInfosBySizeAndByKey)
{
    InstancePtr instance = NewInstance();
    auto* info = new cMaterialInfo;
    info->AddRef();
    instance->SetMaterialInfo(5, info);
    EXPECT_EQ(instance->GetMaterialInfo(5), nullptr) << "no materials, nothing stored";

    Materials::cMaterial a, b;
    instance->materials = {&a, &b};
    instance->SetMaterialInfo(5, info);
    // Key 5 is beyond the two materials, so the list by index is sized to two nulls and the info
    // is stored by key.
    EXPECT_EQ(instance->materialInfos, (std::vector<cMaterialInfo*>{nullptr, nullptr}));
    EXPECT_EQ(instance->GetMaterialInfo(5), info);
    EXPECT_EQ(instance->GetMaterialInfo(4), nullptr);
    // Key 2 equals the material count and so is already past the last index, 1. It lands ahead of
    // 5 in the keyed list although it was set later.
    instance->SetMaterialInfo(2, info);
    ASSERT_EQ(instance->materialInfoByKey.size(), 2u);
    EXPECT_EQ(instance->materialInfoByKey[0].first, 2u);
    // The materials are stack objects declared after the instance, so they would be destroyed
    // before it. Emptying the list and resetting the instance here avoids leaving it with dangling
    // pointers.
    instance->materials.clear();
    instance.reset();
    // Zero shows that the instance gave back its references for both keys and the test held the
    // last one.
    EXPECT_EQ(info->Release(), 0);
}

TEST_F(ModelInstanceTest, AnAnimationStateMakesTheNextPosedBoundsRebuild)
{
    InstancePtr instance = NewInstance();
    auto* state = new cModelAnimationState;
    instance->SetAnimationState(state);
    EXPECT_EQ(instance->lastPoseCounter, -1);
    EXPECT_EQ(uint64_t(instance->lastPoseCounter), ~uint64_t(0));
    state->poseCounter = 5;
    instance->SetAnimationState(state);
    // Setting a state puts the stored counter one below the state's, 5 giving 4, so the two differ
    // at the next update and force a rebuild.
    EXPECT_EQ(instance->lastPoseCounter, 4);
    // The test never takes a reference, so the one counted is the instance's; setting the same
    // state again does not add another.
    EXPECT_EQ(state->GetRefCount(), 1);
}

TEST_F(ModelInstanceTest, APaletteLargerThanTheBufferLeavesTheMeshesUnposed)
{
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
    DrawnInstance drawn(mesh);
    auto* state = new cModelAnimationState;
    state->AddPart(new FakePlayer(255), nullptr);
    state->AddPiece({0, 255, 0, 0, 0, 0});
    state->AddPiece({-1, 45, 255, 0, 0, 0}); // 300 entries in all
    drawn.instance->SetAnimationState(state);
    std::vector<cMeshData*> out;
    // False means that no posing took place, yet the output still receives the mesh, with a
    // reference that the caller must release.
    EXPECT_FALSE(drawn.instance->GetPosedMeshes(Transform(), out));
    ASSERT_EQ(out.size(), 1u);
    const float* p = reinterpret_cast<const float*>(out[0]->mStreams[0].mData.mData);
    EXPECT_EQ(p[3], 1.0f);
    for (cMeshData* m : out)
        m->Release();
    mesh->Release();
}

TEST_F(ModelInstanceTest, ACustomDrawableGetsTheMaterialsAndMayHideTheMeshes)
{
    InstancePtr instance = NewInstance();
    DrawableFactory factory;
    instance->SetCustomDrawable(&factory, true);
    ASSERT_EQ(instance->GetCustomDrawable(), factory.mLast);
    // The drawable gets the address of the instance's own vector, not a copy, so it sees later
    // changes to the materials.
    EXPECT_EQ(factory.mLast->mMaterials, &instance->materials);
    EXPECT_EQ(instance->flags & cModelInstance::kFlagHideMeshes, cModelInstance::kFlagHideMeshes);
    // A null factory removes the drawable and clears the hide flag even though true is passed;
    // otherwise the instance would have nothing to draw in place of its meshes.
    instance->SetCustomDrawable(nullptr, true);
    EXPECT_EQ(instance->GetCustomDrawable(), nullptr);
    EXPECT_EQ(instance->flags & cModelInstance::kFlagHideMeshes, 0);
}

// Markers need both an animation state and its marker flag. Key 7 occurs twice and the earlier
// record wins, so its value is 9, not 10. The nine rotation floats hold the axis between the two
// points, a perpendicular, and their cross product. For key 8 the points differ by (0, 0, 2),
// which normalizes to (0, 0, 1).
TEST_F(ModelInstanceTest, MarkersTakeTheFirstRecordOfAKeyAndAFrameFromTheirPoints)
{
    ArenaRecordA same{7, 0, {1, 2, 3}, {1, 2, 3}, 9, 0xFFFFFFFFu};
    ArenaRecordA again{7, 0, {5, 5, 5}, {6, 6, 6}, 10, 0xFFFFFFFFu};
    ArenaRecordA up{8, 0, {0, 0, 0}, {0, 0, 2}, 11, 0xFFFFFFFFu};
    MeshLink link;
    cObjectArenaResource* arena = MakeArena({{0x2001A, &link, sizeof link}, {kArenaRecordATypeId, &same, sizeof same},
                                             {kArenaRecordATypeId, &again, sizeof again},
                                             {kArenaRecordATypeId, &up, sizeof up}});
    InstancePtr instance = NewInstance();
    ASSERT_TRUE(instance->InitFromObjectResource(arena, Resolver()));
    ModelMarker markers[4];
    EXPECT_EQ(instance->CollectMarkers(markers, 4), 0) << "no animation state";
    auto* state = new cModelAnimationState;
    instance->SetAnimationState(state);
    EXPECT_EQ(instance->CollectMarkers(markers, 4), 0) << "no marker flag";
    state->flags |= cModelAnimationState::kFlagMarkers;
    ASSERT_EQ(instance->CollectMarkers(markers, 4), 2);
    EXPECT_EQ(markers[0].key, 7);
    EXPECT_EQ(markers[0].value, 9u);
    // Coincident points: the axis (1, 0, 0), its perpendicular (0, -1, 0), their cross (0, 0, -1).
    EXPECT_EQ(std::vector<float>(markers[0].transform.mRotation.m, markers[0].transform.mRotation.m + 9),
              (std::vector<float>{1, 0, 0, 0, -1, 0, 0, 0, -1}));
    EXPECT_EQ(markers[0].transform.mPosition[2], 3.0f);
    EXPECT_EQ(markers[0].transform.mFlags & 6, 6);
    EXPECT_EQ(markers[0].transform.mChangeCount, 2);
    EXPECT_EQ(markers[1].key, 8);
    // (0, 0, 1), its perpendicular (-1, 0, 0), their cross (0, -1, 0).
    EXPECT_EQ(std::vector<float>(markers[1].transform.mRotation.m, markers[1].transform.mRotation.m + 9),
              (std::vector<float>{0, 0, 1, -1, 0, 0, 0, -1, 0}));
    // The second argument caps the result: two markers exist, but just one fits.
    EXPECT_EQ(instance->CollectMarkers(markers, 1), 1);
    EXPECT_EQ(instance->GetObjectSource(), arena);
    instance.reset();
    arena->Release();
}

TEST_F(ModelInstanceTest, CollisionGeometryIsTheTreesRecords)
{
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2, 1, 3, 2}, {{0, 6}});
    DrawnInstance drawn(mesh);
    CollisionGeometry geometry;
    // Before a tree exists the call fails and leaves the holder null, so there is nothing to
    // release.
    EXPECT_FALSE(drawn.instance->GetCollisionGeometry(geometry));
    EXPECT_EQ(geometry.holder, nullptr);
    ASSERT_TRUE(drawn.instance->UpdatePosedBounds(nullptr));
    ASSERT_TRUE(drawn.instance->GetCollisionGeometry(geometry));
    EXPECT_EQ(geometry.vertexStride, 16u);
    EXPECT_EQ(geometry.triangleCount, 2u);
    EXPECT_EQ(geometry.vertexCount, 4);
    ASSERT_EQ(geometry.holder, drawn.instance->GetKDTree());
    // One reference is the instance's and the other came with the geometry, so the caller must
    // release the holder.
    EXPECT_EQ(geometry.holder->GetRefCount(), 2);
    geometry.holder->Release();
    mesh->Release();
}

struct TestTexture final : cTexture
{
    // The starting use stands for the test's own hold, so balanced AddUse and DropUse calls do not
    // bring a stack texture to zero.
    TestTexture() { mUseCount = 1; }
};

TEST_F(ModelInstanceTest, TexturesOfTheMaterialInfosPassTheFilterWithAUseEach)
{
    TestTexture kept, filtered;
    auto* info = new cMaterialInfo;
    info->AddRef();
    auto* set = new cMITextureSetData;
    set->mSet.mCount = 2;
    set->mSet.mSlots[0].mTexture = &kept;
    set->mSet.mSlots[1].mTexture = &filtered;
    kept.AddUse();
    filtered.AddUse();
    info->AddData(set);
    static const cTexture* sRefused;
    // Assigned on each run, because a static's initializer runs once and would keep an old stack
    // address if the test were repeated. Being static, it can be read by the lambda without a
    // capture.
    sRefused = &filtered;
    InstancePtr instance = NewInstance();
    instance->materialInfos = {nullptr, info};
    // A second reference, for the list filled directly above; the test's own is released at the
    // end.
    info->AddRef();
    std::vector<cTexture*> out;
    instance->CollectTextures(out, [](const cTexture* t) { return t != sRefused; });
    EXPECT_EQ(out, (std::vector<cTexture*>{&kept}));
    EXPECT_EQ(kept.GetUseCount(), 3);
    EXPECT_EQ(filtered.GetUseCount(), 2);
    out.clear();
    // A null filter accepts both textures and adds a use to each. Together with the filtered call
    // that makes two uses for kept and one for filtered, which the DropUse calls below return.
    instance->CollectTextures(out, nullptr);
    EXPECT_EQ(out.size(), 2u);
    kept.DropUse();
    kept.DropUse();
    filtered.DropUse();
    instance.reset();
    info->Release();
}

} // namespace
