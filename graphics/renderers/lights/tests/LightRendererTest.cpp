/*
 * Checks the bookkeeping of LightRenderer without drawing a light: names and lookup, bounds and
 * index entries, shadow flags, volume meshes and the filling of a light from level data or
 * property lists. Each test starts with a fresh renderer, changes lights through its setters and
 * reads the results straight from the light's fields. The property-list tests build on the same
 * fixture: they register a list under a key and have the renderer make a light from that key.
 * Expected numbers are worked out by hand, so a change to a default or a formula shows up here as
 * a changed value.
 */
#include "graphics/renderers/lights/LightRenderer.h"

#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "data/descriptors/tables/LevelLights.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using Light = LightRenderer::Light;

class LightRendererTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        // The renderer is made only after the base fixture is up, and TearDown deletes it before
        // the base goes down, so it lives wholly inside the graphics set-up.
        mRenderer = new LightRenderer(nullptr);
    }
    void TearDown() override
    {
        delete mRenderer;
        GraphicsWorldFixture::TearDown();
    }
    static float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

    LightRenderer* mRenderer = nullptr;
};

TEST_F(LightRendererTest, NamesAreKeptToThirtyOneCharactersAndAMissingNameIsUnnamed)
{
    // A null name gives the placeholder text with an id of 0, not the hash of the placeholder.
    Light* unnamed = mRenderer->CreateLight(LightRenderer::kPoint, nullptr);
    EXPECT_STREQ(unnamed->mName, "<unnamed>");
    EXPECT_EQ(unnamed->mNameId, 0u);
    const std::string longName(40, 'q');
    Light* named = mRenderer->CreateLight(LightRenderer::kPoint, longName.c_str());
    EXPECT_EQ(std::string(named->mName), std::string(31, 'q'));
    // The id is the hash of the shortened name, not of the 40 characters passed in. The hash
    // ignores case, which is why the lookup with 31 capital Q's finds the same light.
    EXPECT_EQ(named->mNameId, Zo::StdC::FNV1HashString8NoCase(std::string(31, 'q').c_str()));
    EXPECT_EQ(mRenderer->FindLightByName(std::string(31, 'Q').c_str()), named);
    // The twin has another type but the same shortened name, so names need not be unique and
    // lookup by name does not tell types apart. A caller that wants every match goes on with
    // FindNextLightByName, which steps to the older light.
    Light* twin = mRenderer->CreateLight(LightRenderer::kSpot, longName.c_str());
    EXPECT_EQ(mRenderer->FindLightByName(longName.substr(0, 31).c_str()), twin); // newest first
    EXPECT_EQ(mRenderer->FindNextLightByName(twin), named);
    // A new light is disabled and carries the defaults the shaders read.
    EXPECT_FALSE(LightRenderer::IsLightEnabled(named));
    EXPECT_EQ(named->mTypeValue, 1.0f);
    EXPECT_EQ(named->mShadowBias, -0.01f);
    EXPECT_EQ(named->mTarget[2], 1.0f);
}

TEST_F(LightRendererTest, MovingASpotTargetMovesItsDistanceBoundsAndIndexEntry)
{
    Light* spot = mRenderer->CreateLight(LightRenderer::kSpot, "spot");
    const float position[3] = {1, 2, 3}, target[3] = {4, 6, 3};
    mRenderer->SetLightPosition(spot, position);
    mRenderer->SetLightTarget(spot, target);
    // The offset from position to target is (3, 4, 0), whose length is 5.
    EXPECT_FLOAT_EQ(spot->mDistance, 5.0f);
    // The length (4) exceeds the radius (1): it bounds the spot.
    mRenderer->SetLightLength(spot, 4.0f);
    EXPECT_EQ(spot->mBoundsRadius, 4.0f);
    EXPECT_EQ(spot->mBoundsCentre[0], 1.0f);
    // The tree is flushed before the entry is read, so that the checks below see it after the
    // moves above.
    mRenderer->GetSphereTree()->Flush();
    const Gameplay::SphereTreeNode* entry = mRenderer->GetIndexEntry(spot);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mRadius, 4.0f);
    EXPECT_EQ(entry->mCentre[1], 2.0f);
    EXPECT_EQ(entry->mMask, LightRenderer::kTreeBitSpot);
    // The bounds take the larger of length and radius: 4 against 1 gave 4, and now 6 against 4
    // gives 6. The target distance of 5 plays no part in either result.
    mRenderer->SetLightRadius(spot, 6.0f);
    EXPECT_EQ(spot->mBoundsRadius, 6.0f);

    // A parallel light's direction is normalised into its position and nothing else moves.
    Light* sun = mRenderer->CreateLight(LightRenderer::kParallel, "sun");
    // A parallel light has no place in the scene, so it gets no entry in the sphere tree and
    // callers must expect null here.
    EXPECT_EQ(mRenderer->GetIndexEntry(sun), nullptr);
    const Light before = *sun;
    const float direction[3] = {0, 3, 4};
    // (0, 3, 4) has length 5, so the stored direction is (0, 0.6, 0.8). It shares the mPosition
    // field with the positions of the other types.
    LightRenderer::SetLightDirection(sun, direction);
    EXPECT_NEAR(sun->mPosition[1], 0.6f, 1e-6f);
    EXPECT_NEAR(sun->mPosition[2], 0.8f, 1e-6f);
    EXPECT_EQ(std::memcmp(sun->mBoundsCentre, before.mBoundsCentre, sizeof before.mBoundsCentre), 0);
    EXPECT_EQ(sun->mBoundsRadius, before.mBoundsRadius);
    EXPECT_EQ(sun->mDistance, 0.5f);
}

TEST_F(LightRendererTest, ALineIsBoundedBetweenItsEndsWhateverItsRadius)
{
    Light* line = mRenderer->CreateLight(LightRenderer::kLine, "line");
    // The radius is set far above the line's half length to show that it does not widen the
    // bounds. The ends are 10 apart, so the sphere sits at their midpoint (3, 4, 0) with radius 5.
    mRenderer->SetLightRadius(line, 50.0f);
    const float a[3] = {0, 0, 0}, b[3] = {6, 8, 0};
    mRenderer->SetLightPosition(line, a);
    mRenderer->SetLightTarget(line, b);
    EXPECT_EQ(line->mBoundsCentre[0], 3.0f);
    EXPECT_EQ(line->mBoundsCentre[1], 4.0f);
    EXPECT_EQ(line->mBoundsRadius, 5.0f);
}

TEST_F(LightRendererTest, DestroyingAGlobalParallelLightEmptiesItsSlot)
{
    Light* sun = mRenderer->CreateLight(LightRenderer::kParallel, "sun");
    mRenderer->SetGlobalLight(1, sun);
    // Destroying the light must also clear the global slot that names it, or the slot would keep a
    // pointer to a dead light. The renderer's own list ends up empty as well.
    mRenderer->DestroyLight(sun);
    EXPECT_EQ(mRenderer->GetGlobalLight(1), nullptr);
    EXPECT_EQ(mRenderer->GetFirstLight(), nullptr);
}

TEST_F(LightRendererTest, ShadowFlagsOnlyTakeOnTheTypesThatCastThem)
{
    struct Case
    {
        int32_t type;
        // The flags expected after both setters were called with true. A setter leaves the flag
        // clear on a type that does not support it, so callers may call it on any light.
        bool casts, kind2;
    };
    for (const Case& c : {Case{LightRenderer::kParallel, true, true}, Case{LightRenderer::kPoint, false, false},
                          Case{LightRenderer::kSpot, true, false}, Case{LightRenderer::kLine, false, false}}) {
        Light* light = mRenderer->CreateLight(c.type, "x");
        LightRenderer::SetLightCastsShadows(light, true);
        LightRenderer::SetLightShadowKind2(light, true);
        EXPECT_EQ((light->mFlags & LightRenderer::kFlagCastsShadows) != 0, c.casts) << c.type;
        EXPECT_EQ((light->mFlags & LightRenderer::kFlagShadowKind2) != 0, c.kind2) << c.type;
    }
}

TEST_F(LightRendererTest, TheSphereVolumeIsTheWeldedLevelOneSphereSeenFromInside)
{
    LightRenderer::Mesh sphere;
    LightRenderer::BuildPointVolume(sphere);
    // A level-1 geodesic sphere has 42 distinct vertices; every one at 1.05.
    EXPECT_EQ(sphere.VertexCount(), 42u);
    // A level-1 sphere splits each of the icosahedron's 20 faces into 4, giving 80 triangles and
    // 240 indices. Its 12 corners and 30 edge midpoints make the 42 vertices, so shared corners
    // must be welded.
    ASSERT_EQ(sphere.mIndices.size(), 240u);
    for (uint32_t i = 0; i < sphere.VertexCount(); ++i)
        EXPECT_NEAR(Length3(&sphere.mVertices[3 * i]), 1.05f, 1e-5f) << i;
    // Reversed winding: each face's normal points at the centre.
    for (size_t t = 0; t < 80; ++t) {
        const float* a = &sphere.mVertices[3 * sphere.mIndices[3 * t]];
        const float* b = &sphere.mVertices[3 * sphere.mIndices[3 * t + 1]];
        const float* c = &sphere.mVertices[3 * sphere.mIndices[3 * t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // The sum of the three corners is three times the face's centre, and only the sign of the
        // dot product matters. Negative means that the normal points back towards the origin.
        EXPECT_LT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0f) << t;
    }
    EXPECT_EQ(mRenderer->GetVolume(LightRenderer::kPoint).mIndexCount, 240u);
    EXPECT_EQ(mRenderer->GetVolume(LightRenderer::kPoint).mVertexCount, 42u);
}

TEST_F(LightRendererTest, TheConeAndCylinderHaveTheirVerticesAndIndices)
{
    LightRenderer::Mesh cone, cylinder, quad;
    LightRenderer::BuildSpotVolume(cone);
    LightRenderer::BuildLineVolume(cylinder);
    LightRenderer::BuildScreenQuad(quad);
    // 34 is four rings of 8 plus the apex and the base centre. 192 indices are 64 triangles: 8 at
    // the apex, 16 in each of the three bands between rings and 8 in the base.
    EXPECT_EQ(cone.VertexCount(), 34u);
    EXPECT_EQ(cone.mIndices.size(), 192u);
    // 130 is 64 pairs around the side plus two cap centres. 768 indices are 256 triangles: 128 for
    // the side and 64 for each cap.
    EXPECT_EQ(cylinder.VertexCount(), 130u);
    EXPECT_EQ(cylinder.mIndices.size(), 768u);
    EXPECT_EQ(quad.mIndices, (std::vector<uint16_t>{0, 2, 3, 0, 3, 1}));
    // Ring 2, vertex 3 of the cone: 0.5 * 1.05 * (cos 135°, sin 135°) at z -0.5 (worked out
    // in Python); the apex and the base centre close it.
    EXPECT_NEAR(cone.mVertices[3 * 11], -0.3712311f, 1e-6f);
    EXPECT_NEAR(cone.mVertices[3 * 11 + 1], 0.3712311f, 1e-6f);
    EXPECT_EQ(cone.mVertices[3 * 11 + 2], -0.5f);
    EXPECT_EQ(cone.mVertices[3 * 33 + 2], -1.0f);
    // Cylinder vertex pair 5 at 5π/32: 1.05 * (0.8819213, 0.4713967).
    EXPECT_NEAR(cylinder.mVertices[3 * 10], 0.9260173f, 1e-6f);
    EXPECT_NEAR(cylinder.mVertices[3 * 11 + 1], 0.4949666f, 1e-6f);
    EXPECT_EQ(cylinder.mVertices[3 * 11 + 2], -1.0f);
    // Every index is a vertex and every vertex is used.
    for (const LightRenderer::Mesh* m : {&cone, &cylinder}) {
        // The set is sorted and holds no duplicates. When its size equals the vertex count and its
        // largest member is the count less one, it must hold exactly 0 to count - 1.
        std::set<uint16_t> used(m->mIndices.begin(), m->mIndices.end());
        EXPECT_EQ(used.size(), m->VertexCount());
        EXPECT_EQ(*used.rbegin(), m->VertexCount() - 1);
    }
    EXPECT_EQ(mRenderer->GetVolume(LightRenderer::kSpot).mIndexCount, 192u);
    EXPECT_EQ(mRenderer->GetVolume(LightRenderer::kLine).mVertexCount, 130u);
}

TEST_F(LightRendererTest, TheDepthBoundsOptionFollowsTheAdapter)
{
    EXPECT_NE(mRenderer->GetOptions() & LightRenderer::kOptionDepthBounds, 0u);
    // An adapter without the code: the option stays clear.
    compat::d3d9::GetConfig().adapters[0].surfaceFormats.erase(D3DFMT_NVDB);
    // Created after the format was erased, so this interface reports an adapter without it. The
    // renderer looks at the driver's current interface while it is constructed, hence the swap
    // around that one line.
    IDirect3D9* plain = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3D9* saved = tz::graphics::Driver().d3d;
    tz::graphics::Driver().d3d = plain;
    LightRenderer other(nullptr);
    // Put back before the temporary interface is released, so the driver is not left pointing at
    // it. The configuration is reset afterwards so that the erased format does not carry over into
    // later tests.
    tz::graphics::Driver().d3d = saved;
    plain->Release();
    compat::d3d9::ResetConfig();
    EXPECT_EQ(other.GetOptions() & LightRenderer::kOptionDepthBounds, 0u);
}

TEST_F(LightRendererTest, LevelDescriptionsFillTheLight)
{
    OV::cSpotLightData data{};
    data.mDiffuse_color = {0.5f, 0.25f, 1};
    data.mDiffuse_lamp_power = 2;
    data.mSpecular_lamp_power = 3;
    data.mInner_radius = 0.5f;
    data.mRadius = 4;
    data.mFalloff = 0.25f;
    data.mLength = 8;
    data.mShadow_bias = -0.5f;
    data.mGoboKey.mInstance = 0x1234;
    data.mEnable = true;
    data.mShadow_caster = true;
    data.mShow_frustum = true;
    Light* spot = mRenderer->CreateSpotLight("lamp", data);
    // The level data gives the inner radius as a fraction: 0.5 of the radius 4 is 2. The bounds
    // radius below is the length 8, being larger than the radius.
    EXPECT_EQ(spot->mInnerRadius, 2.0f);
    EXPECT_EQ(spot->mSpotFalloff, 2.0f);
    EXPECT_EQ(spot->mBoundsRadius, 8.0f);
    EXPECT_EQ(spot->mGobo, 0x1234u);
    // Compared as a whole rather than bit by bit, so a flag that the description did not ask for
    // would fail here too.
    EXPECT_EQ(spot->mFlags, LightRenderer::kFlagEnabled | LightRenderer::kFlagCastsShadows | LightRenderer::kFlagShowFrustum);
    EXPECT_EQ(spot->mShadowBias, -0.5f);
}

// ---- Lights from property lists -----------------------------------------------------------

class LightPropertiesTest : public LightRendererTest
{
protected:
    // Registers a list under the key that Make builds from the same instance number. The type is
    // stored as the case-insensitive hash of its name, and a null type leaves the property out
    // altogether.
    cPropertyList* List(uint32_t instance, const char* type)
    {
        auto* list = new cPropertyList;
        list->SetResourceKey({instance, 0, 0x100});
        if (type)
            list->SetProperty(LightRenderer::kPropType, ZoVariant(Zo::StdC::FNV1HashString8NoCase(type)));
        mManager.Add(list);
        return list;
    }
    static void SetVector(cPropertyList* list, uint32_t id, float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        ZoVariant value;
        value.Assign(kVariantTypeVector3, 0, v, sizeof v, 1);
        list->SetProperty(id, value);
    }
    Light* Make(uint32_t instance) { return mRenderer->CreateLightFromProperties({instance, 0, 0x100}); }

    KernelTest::FakePropertyManager mManager;
};

TEST_F(LightPropertiesTest, AListWithoutAKnownTypeMakesNoLight)
{
    EXPECT_EQ(Make(1), nullptr); // no list
    List(2, "Lantern");
    EXPECT_EQ(Make(2), nullptr);
    List(3, nullptr);
    EXPECT_EQ(Make(3), nullptr);
    // The failed attempts must leave nothing behind in the renderer's list of lights.
    EXPECT_EQ(mRenderer->GetFirstLight(), nullptr);
}

TEST_F(LightPropertiesTest, APointWithoutARadiusScalesItsVolumeByItsOwnRadius)
{
    cPropertyList* list = List(4, "Point");
    SetVector(list, LightRenderer::kPropPosition, 1, 2, 3);
    list->SetProperty(LightRenderer::kPropEnabled, ZoVariant(true));
    Light* point = Make(4);
    ASSERT_NE(point, nullptr);
    // A light made from a list without a name gets this placeholder, which differs from the one
    // CreateLight uses for a null name.
    EXPECT_STREQ(point->mName, "<none>");
    EXPECT_TRUE(LightRenderer::IsLightEnabled(point));
    // Rows of four with the position in the last row. The diagonal is the light's default radius
    // of 1, and the second list shows it becoming 3 when a radius is given.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(point->mVolume[i], expected[i]) << i;
    EXPECT_EQ(point->mPropertyList, list);

    cPropertyList* wide = List(5, "Point");
    wide->SetProperty(LightRenderer::kPropRadius, ZoVariant(3.0f));
    EXPECT_EQ(Make(5)->mVolume[10], 3.0f);
}

TEST_F(LightPropertiesTest, ASpotVolumeHasUnitAxesScaledByItsRadius)
{
    cPropertyList* list = List(6, "Spot");
    list->SetProperty(LightRenderer::kPropName, ZoVariant().SetText("lamp"));
    SetVector(list, LightRenderer::kPropPosition, 0, 0, 0);
    SetVector(list, LightRenderer::kPropTarget, 1, 2, 3);
    list->SetProperty(LightRenderer::kPropRadius, ZoVariant(2.0f));
    list->SetProperty(LightRenderer::kPropCastsShadows, ZoVariant(true));
    Light* spot = Make(6);
    ASSERT_NE(spot, nullptr);
    EXPECT_STREQ(spot->mName, "lamp");
    EXPECT_NE(spot->mFlags & LightRenderer::kFlagCastsShadows, 0u);
    // The list gives no length, so the length is taken from the target: (1, 2, 3) is √14 away, the
    // same as the distance.
    EXPECT_NEAR(spot->mLength, std::sqrt(14.0f), 1e-5f);
    EXPECT_NEAR(spot->mDistance, std::sqrt(14.0f), 1e-5f);
    // Axis X (d.y² and d.z² exceed d.x²): u = X × n and v = n × u, both unit (Python):
    // rows 2v = (1.9272482, -0.2964997, -0.4447496), 2u = (0, -1.6641006, 1.1094004).
    const float row0[3] = {1.9272482f, -0.2964997f, -0.4447496f}, row1[3] = {0, -1.6641006f, 1.1094004f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(spot->mVolume[i], row0[i], 1e-5f) << i;
        EXPECT_NEAR(spot->mVolume[4 + i], row1[i], 1e-5f) << i;
    }
    // The third row is the direction negated but not normalised, (-1, -2, -3). The cone's base
    // centre lies at z -1, so this row carries it onto the target, while the radius scales only
    // the first two rows.
    EXPECT_EQ(spot->mVolume[8], -1.0f);
    EXPECT_EQ(spot->mVolume[10], -3.0f);
    EXPECT_EQ(spot->mVolume[15], 1.0f);
    EXPECT_NEAR(Length3(spot->mVolume), 2.0f, 1e-5f);
    EXPECT_NEAR(Length3(spot->mVolume + 4), 2.0f, 1e-5f);
}

TEST_F(LightPropertiesTest, CastsShadowsIsReadOnlyForParallelAndSpotLights)
{
    cPropertyList* list = List(7, "Line");
    list->SetProperty(LightRenderer::kPropCastsShadows, ZoVariant(true));
    EXPECT_EQ(Make(7)->mFlags & LightRenderer::kFlagCastsShadows, 0u);
    cPropertyList* sun = List(8, "Parallel");
    sun->SetProperty(LightRenderer::kPropShadowKind2, ZoVariant(true));
    SetVector(sun, LightRenderer::kPropDirection, 0, 0, -2);
    SetVector(sun, LightRenderer::kPropFillColor, 0.5f, 0.5f, 0);
    // A value of another type leaves the field as it was.
    sun->SetProperty(LightRenderer::kPropFillDiffusePower, ZoVariant(int32_t(7)));
    Light* parallel = Make(8);
    // The second shadow flag is taken although the list never sets the casts-shadows property, so
    // the two are read independently.
    EXPECT_NE(parallel->mFlags & LightRenderer::kFlagShadowKind2, 0u);
    EXPECT_NEAR(parallel->mPosition[2], -1.0f, 1e-6f);
    EXPECT_EQ(parallel->mFillColor[0], 0.5f);
    // The integer 7 is not converted to a float; the field keeps its default of 0.
    EXPECT_EQ(parallel->mFillDiffusePower, 0.0f);
}

} // namespace
