/*
 * Checks how the decal manager turns requests into decals of the renderer beneath it. A request's
 * reference is resolved either to a registered material or to a texture, the placement and spin
 * become the decal's world matrix, and the returned record is the handle for later updates and
 * removal. Tests compare the manager's records with the renderer's decals and counts, since the
 * two must agree until the manager is shut down. The same pool is also driven through the layer
 * interface used by effects.
 */
#include "graphics/renderers/scene/DecalManager.h"

#include "SceneFixture.h"

#include "graphics/renderers/scene/DecalRenderer.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kMaterial = 0x300;
constexpr uint32_t kDiffuse = 0x71;
constexpr uint32_t kNormal = 0x72;

class DecalManagerTest : public SceneFixture
{
protected:
    // The manager takes a plain pointer to the renderer, so the renderer is made first. The test
    // holds its own reference to the manager. Only the two textures are made here; a test that
    // wants the material registers it itself.
    void SetUp() override
    {
        SceneFixture::SetUp();
        mRenderer = std::make_unique<DecalRenderer>();
        mManager = new DecalManager(mRenderer.get());
        mManager->AddRef();
        MakeTexture(kDiffuse);
        MakeTexture(kNormal);
    }
    // The manager is released while the renderer it points to still exists; the reverse order
    // would leave it with a dangling pointer.
    void TearDown() override
    {
        mManager->Release();
        mRenderer.reset();
        SceneFixture::TearDown();
    }
    // An all-ones normal means that no normal texture is wanted, which differs from naming one
    // that does not exist: the first succeeds, the second fails. Position (1, 2, 3), scale 2 and
    // layer 3 are fixed so that tests can look for them in the decal.
    DecalPlacement* Add(uint64_t reference, uint64_t normal = ~uint64_t(0), float spin = 0.0f)
    {
        DecalRequest request;
        request.reference = reference;
        request.normal = normal;
        request.layer = 3;
        Transform placement;
        const float p[3] = {1, 2, 3};
        placement.SetPosition(p);
        placement.SetScale(2.0f);
        return mManager->AddDecal(request, placement, spin);
    }

    std::unique_ptr<DecalRenderer> mRenderer;
    DecalManager* mManager = nullptr;
};

TEST_F(DecalManagerTest, TheTwoHundredAndFiftySeventhDecalWaitsForARemoval)
{
    std::vector<DecalPlacement*> placed;
    for (uint32_t i = 0; i < DecalManager::kMostDecals; ++i)
        placed.push_back(Add(kDiffuse));
    for (DecalPlacement* p : placed)
        ASSERT_NE(p, nullptr);
    // With the pool full the request gives null. Removing one record also takes its decal out of
    // the renderer, and the freed place serves the next request.
    EXPECT_EQ(Add(kDiffuse), nullptr);
    mManager->RemoveDecal(placed[7]);
    EXPECT_EQ(mRenderer->GetDecalCount(), DecalManager::kMostDecals - 1);
    EXPECT_NE(Add(kDiffuse), nullptr);
}

TEST_F(DecalManagerTest, AQuarterSpinTurnsTheDecalAboutZ)
{
    // Spin is counted in whole turns, so 0.25 is 90 degrees: cosine 0 and sine 1, each times the
    // scale 2, give the first row (0, 2, 0) and the second (-2, 0, 0).
    DecalPlacement* p = Add(kDiffuse, ~uint64_t(0), 0.25f);
    ASSERT_NE(p, nullptr);
    const float* m = p->decal->mWorld;
    // Rows: x turned to y, y turned to -x, both times the scale 2; the position stays.
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1], 2.0f, 1e-5f);
    EXPECT_NEAR(m[4], -2.0f, 1e-5f);
    EXPECT_NEAR(m[5], 0.0f, 1e-5f);
    EXPECT_NEAR(m[10], 2.0f, 1e-5f);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(p->decal->mLayer, 3);
    EXPECT_EQ(p->spare0, 0.5625f);
}

TEST_F(DecalManagerTest, AKnownMaterialIgnoresTheNormalReference)
{
    RegisterMaterialEntry(kMaterial);
    // The same normal reference makes a textured decal fail, so success here shows that it is not
    // looked up once the main reference has matched a material.
    DecalPlacement* p = Add(kMaterial, 0x9999); // no such texture
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->decal->mMaterialId, kMaterial);
    EXPECT_TRUE(p->decal->mFlags & DecalRenderer::kFlagModelMaterial);
    EXPECT_EQ(p->decal->mNormal, nullptr);
}

TEST_F(DecalManagerTest, AReferenceThatIsNeitherMaterialNorTextureFails)
{
    EXPECT_EQ(Add(0x9999, kNormal), nullptr);
    EXPECT_EQ(Add(kDiffuse, 0x9999), nullptr) << "a normal reference that is not there";
    EXPECT_EQ(Add(~uint64_t(0), kNormal), nullptr);
    // The failed requests left nothing behind in the renderer, including the one whose diffuse
    // texture was found before its normal was missed.
    EXPECT_EQ(mRenderer->GetDecalCount(), 0u);
    DecalPlacement* p = Add(kDiffuse, kNormal);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->decal->mNormalId, kNormal);
}

TEST_F(DecalManagerTest, UpdateCarriesPlacementSpinAndColourToTheDecal)
{
    DecalPlacement* p = Add(kDiffuse);
    ASSERT_NE(p, nullptr);
    const float q[3] = {5, 6, 7};
    p->placement.SetPosition(q);
    p->colour[0] = 0.25f;
    // The record's fields are edited directly and handed on by this call. The single record colour
    // goes to both colours of the decal.
    mManager->UpdateDecal(p);
    EXPECT_EQ(p->decal->mWorld[12], 5.0f);
    EXPECT_EQ(p->decal->mColour0[0], 0.25f);
    EXPECT_EQ(p->decal->mColour1[0], 0.25f);
}

TEST_F(DecalManagerTest, AfterShutdownHeldRecordsAreLeftAloneAndASecondRemoveDoesNothing)
{
    DecalPlacement* a = Add(kDiffuse);
    DecalPlacement* b = Add(kDiffuse);
    DecalPlacement* c = Add(kDiffuse);
    ASSERT_TRUE(a && b && c);
    // The pointer stays readable after removal, and the manager can tell a record in use from one
    // that is not. That makes the second removal harmless: the count stays 2 and b and c remain in
    // use.
    mManager->RemoveDecal(a);
    EXPECT_EQ(mManager->GetDecalCount(), 2u);
    mManager->RemoveDecal(a); // a record no longer in use: the live ones keep their places
    EXPECT_EQ(mManager->GetDecalCount(), 2u);
    EXPECT_TRUE(mManager->InUse(b));
    EXPECT_TRUE(mManager->InUse(c));
    EXPECT_EQ(mRenderer->GetDecalCount(), 2u);

    // Shutdown empties the manager's own count but leaves the renderer's two decals. Later updates
    // and removals through held records do nothing, new requests give null, and Update() may still
    // be called.
    mManager->Shutdown();
    EXPECT_EQ(mManager->GetDecalCount(), 0u);
    mManager->UpdateDecal(b);
    mManager->RemoveDecal(c);
    EXPECT_EQ(mRenderer->GetDecalCount(), 2u) << "the renderer is not told";
    EXPECT_EQ(Add(kDiffuse), nullptr);
    mManager->Update();
}

} // namespace

namespace {

// The effects' decal layer: records made, recoloured, hidden and removed through the pool.
TEST_F(DecalManagerTest, LayerRecordsAreDecalsOfThePool)
{
    DecalLayerRequest request;
    request.mType = 2;
    request.mKey = kDiffuse;
    Transform placement;
    // The calls go through the interface, as a caller that knows only IDecalManager would make
    // them.
    IDecalManager* layer = mManager;
    DecalLayerRecord* record = layer->CreateRecord(request, placement, 0.25f);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSpin, 0.25f);
    EXPECT_EQ(mRenderer->GetDecalCount(), 1u);
    record->mColour[1] = 0.5f;
    record->mAlpha = 0.75f;
    layer->SubmitRecord(record);
    layer->RemoveRecord(record);
    EXPECT_EQ(mRenderer->GetDecalCount(), 0u);
    layer->RemoveRecord(record); // already gone: ignored
    // A record on the stack that never came from the pool. Submitting or removing it must be
    // ignored, not treated as a pool entry.
    DecalLayerRecord stranger;
    layer->SubmitRecord(&stranger);
    layer->RemoveRecord(&stranger);
    // The all-ones key names no decal, so creation fails just as it does for a request with that
    // reference.
    request.mKey = ~uint64_t(0);
    EXPECT_EQ(layer->CreateRecord(request, placement, 0.0f), nullptr);
}

} // namespace
