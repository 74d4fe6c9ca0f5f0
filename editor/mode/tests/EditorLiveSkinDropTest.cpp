// A part let go over the creature's skinned body, where the ray passes between the parts' own
// models and meets only the body's skin: the mode's live skins are the save services' live
// baked set, and the placing and moving operations take the part there to the body part that
// owns the skin under the hit.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/EditorToolOperations.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

namespace editormodetest {
namespace {

class cLiveStore final : public cEditorResourceStore
{
};

struct LiveSkinDrop : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        tree.mModel->SetBoundsWidth(10.0f);
        tree.mModel->SetBoundsFloor(-2.0f);
        tree.mModel->SetBoundsCeiling(4.0f);
        // Two body segments up the z axis, each with its own skin.
        lower = Add({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagBody}, 1.0f);
        upper = Add({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagBody}, 3.0f);
        dropped = Add({}, 0.0f);
        const float away[3] = {5.0f, -8.0f, 0.5f};
        dropped->SetPosition(away);
    }
    void TearDown() override
    {
        mode->SetSaveServices(nullptr);
        store.ReleaseLiveBakeSet();
        tree.mModel->ClearRigblocks();
        EditorModeFixture::TearDown();
    }
    cEditorRigblock* Add(std::initializer_list<int> bits, float z)
    {
        cEditorRigblock* part = tree.Make(bits);
        const float at[3] = {0.0f, 0.0f, z};
        part->SetPosition(at);
        tree.mModel->AddRigblock(part);
        return part;
    }
    // The live set bound to the model, one of its skins (the main one unless told) the body's
    // front: the square x in [-1, 1], z in [0, 4] of the plane y = -0.5, facing -y, in two
    // triangles.
    void BuildLiveSkin(int32_t skin = 1)
    {
        store.MakeLiveBakeSet();
        store.StartBake(EditorBakeSet::kLive, tree.mModel, &world);
        cOVEditorSkinPart* main = store.GetBakeSet(EditorBakeSet::kLive)->GetSkin(skin);
        ASSERT_NE(main, nullptr);
        auto* mesh = new Skinner::cSkinMesh;
        mesh->AddRef(); // the creature skin holds it
        mesh->mPositions = {{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, -0.5f, 4}, {-1, -0.5f, 4}};
        mesh->mNormals = {{0, -1, 0}};
        mesh->mCornerPosition = {0, 1, 2, 0, 2, 3};
        mesh->mCornerNormal = {0, 0, 0, 0, 0, 0};
        main->CreatureSkin().mSkinMesh = mesh;
        main->AdoptSkinMesh();
        tEditorVector<cEditorRigblock*> body;
        body.push_back(lower);
        body.push_back(upper);
        main->SetParts(body);
        mode->SetSaveServices(&store);
    }

    PartTestTree tree;
    FakeEditorModelWorld world;
    cLiveStore store;
    cEditorRigblock* lower = nullptr;
    cEditorRigblock* upper = nullptr;
    cEditorRigblock* dropped = nullptr;
};

// The pointer ray straight into the body from in front, at x 0.2 and height 1.1: it meets the
// skin at (0.2, -0.5, 1.1), 9.5 along, nearer the lower segment (height 1) than the upper (3).
constexpr float kOrigin[3] = {0.2f, -10.0f, 1.1f};
constexpr float kDirection[3] = {0.0f, 1.0f, 0.0f};

TEST_F(LiveSkinDrop, APartLetGoOverTheBodyAttachesToTheSegmentUnderTheSkinHit)
{
    BuildLiveSkin();
    IPartSkins* skins = mode->GetLiveSkins();
    ASSERT_EQ(skins, static_cast<IPartSkins*>(store.GetBakeSet(EditorBakeSet::kLive)));
    cEditorToolOperations operations([this] { return mode->GetLiveSkins(); });

    float surface[3] = {0, 0, 0};
    EXPECT_EQ(operations.PickSurfaceUnderRay(dropped, kOrigin, kDirection, nullptr, {}, surface), lower);
    EXPECT_NEAR(surface[0], 0.2f, 1e-5f);
    EXPECT_NEAR(surface[1], -0.5f, 1e-5f);
    EXPECT_NEAR(surface[2], 1.1f, 1e-5f);

    float point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    ASSERT_TRUE(operations.PlaceRigblockOnSurface(dropped, {}, kOrigin, kDirection, nullptr, point, normal));
    EXPECT_EQ(dropped->GetParent(), lower);
    EXPECT_NEAR(dropped->mPosition[0], 0.2f, 1e-5f);
    EXPECT_NEAR(dropped->mPosition[1], -0.5f, 1e-5f);
    EXPECT_NEAR(dropped->mPosition[2], 1.1f, 1e-5f);
    EXPECT_NEAR(normal[1], -1.0f, 1e-5f);
}

TEST_F(LiveSkinDrop, APartMovedOverTheBodyIsOverTheSegmentOwningTheSkinThere)
{
    // The parts' own models are not met (they are in no model world here); the skin is, and
    // the moved part goes to the lower segment at the skin hit.
    BuildLiveSkin();
    cEditorToolOperations operations([this] { return mode->GetLiveSkins(); });
    float hit[3] = {0, 0, 0};
    EXPECT_EQ(operations.FindPartUnderRay(kOrigin, kDirection, dropped, {}, hit), lower);
    EXPECT_NEAR(hit[0], 0.2f, 1e-5f);
    EXPECT_NEAR(hit[1], -0.5f, 1e-5f);
    EXPECT_NEAR(hit[2], 1.1f, 1e-5f);
    // Higher up, at 2.8, the upper segment (3) is nearer the hit than the lower (1).
    const float high[3] = {-0.3f, -10.0f, 2.8f};
    EXPECT_EQ(operations.FindPartUnderRay(high, kDirection, dropped, {}, hit), upper);
    EXPECT_NEAR(hit[2], 2.8f, 1e-5f);
    // A segment among the parts to leave out is not hit through its skin.
    EXPECT_EQ(operations.FindPartUnderRay(kOrigin, kDirection, dropped, {lower}, hit), nullptr);
    // Beside the body (x 1.5) the ray misses the skin.
    const float beside[3] = {1.5f, -10.0f, 1.1f};
    EXPECT_EQ(operations.FindPartUnderRay(beside, kDirection, dropped, {}, hit), nullptr);
}

// The dragged part's tags give the skin it may land on: the surface tag the pieces skin, the
// skin tag the main skin, any other tag none. The segments take parts of that tag.
void TagForSurface(cEditorRigblock* dropped, std::initializer_list<cEditorRigblock*> segments, uint32_t tag)
{
    BlockPattern pattern;
    pattern.mWords[0] = tag;
    dropped->mRelationLists[6].push_back(pattern);
    for (cEditorRigblock* segment : segments)
        segment->mMatchKey[0] = tag;
}

TEST_F(LiveSkinDrop, APartMovedOverTheBodyMeetsOnlyTheSkinOfItsSurfaceKind)
{
    constexpr uint32_t kSurfaceTag = 0x6189D2DEu, kOtherTag = 0x1234u;
    struct Case
    {
        uint32_t tag;
        int32_t skin; // where the body's skin is built
        bool hitsLower;
    };
    const Case cases[] = {
        {kOtherTag, 1, false},  // a part that lands on no skin passes over the bare main skin
        {kSurfaceTag, 0, true}, // a pieces-skin part meets the pieces skin
        {kSurfaceTag, 1, false}, // and not the main skin
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skin);
        mode->SetSaveServices(nullptr);
        store.ReleaseLiveBakeSet();
        dropped->mRelationLists[6].clear();
        TagForSurface(dropped, {lower, upper}, c.tag);
        BuildLiveSkin(c.skin);
        cEditorToolOperations operations([this] { return mode->GetLiveSkins(); });
        float hit[3] = {0, 0, 0};
        EXPECT_EQ(operations.FindPartUnderRay(kOrigin, kDirection, dropped, {}, hit), c.hitsLower ? lower : nullptr);
        // The surface query agrees with the part query.
        float surface[3] = {0, 0, 0};
        EXPECT_EQ(operations.PickSurfaceUnderRay(dropped, kOrigin, kDirection, nullptr, {}, surface),
                  c.hitsLower ? lower : nullptr);
        if (c.hitsLower)
        {
            EXPECT_NEAR(hit[0], 0.2f, 1e-5f);
            EXPECT_NEAR(hit[1], -0.5f, 1e-5f);
            EXPECT_NEAR(hit[2], 1.1f, 1e-5f);
        }
    }
}

TEST_F(LiveSkinDrop, WithoutALiveSetTheDropFindsNoSurface)
{
    // Save services without a live set, and none at all: no skins, the ray meets nothing.
    mode->SetSaveServices(&store);
    EXPECT_EQ(mode->GetLiveSkins(), nullptr);
    mode->SetSaveServices(nullptr);
    EXPECT_EQ(mode->GetLiveSkins(), nullptr);
    cEditorToolOperations operations([this] { return mode->GetLiveSkins(); });
    float point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    EXPECT_FALSE(operations.PlaceRigblockOnSurface(dropped, {}, kOrigin, kDirection, nullptr, point, normal));
    EXPECT_EQ(dropped->GetParent(), nullptr);
    EXPECT_EQ(operations.FindPartUnderRay(kOrigin, kDirection, dropped, {}, point), nullptr);
}

TEST_F(LiveSkinDrop, ALiveSetNotYetBoundAnswersNoHit)
{
    // Made but not bound to a model: no skins to cast against, and no crash.
    store.MakeLiveBakeSet();
    mode->SetSaveServices(&store);
    IPartSkins* skins = mode->GetLiveSkins();
    ASSERT_NE(skins, nullptr);
    float hit[3] = {0, 0, 0}, normal[3] = {0, 0, 0}, distance = 0;
    for (int32_t kind : {0, 1})
    {
        EXPECT_FALSE(skins->PickSkins(kind, kOrigin, kDirection, hit, normal, distance)) << kind;
        EXPECT_EQ(skins->FindPartInSkins(kind, hit), nullptr) << kind;
    }
}

} // namespace
} // namespace editormodetest
