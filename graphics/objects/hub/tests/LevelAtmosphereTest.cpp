// The level's atmosphere: the blocks from the global control, the blend of one local volume
// and the hub's publishing. Expected values of the camera table come from
// tests/support/atmosphere_reference.py; the others are worked by hand.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/objects/hub/GameRendererAdapters.h"
#include "graphics/objects/hub/LevelAtmosphere.h"

#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace LevelAtmosphere;

namespace {

// Clears the whole field before copying, so the bytes after the text are zero. At most 63
// characters are copied, so a longer text is cut and the last byte stays the terminator.
void Name(char (&field)[64], const char* text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

// The reference's G and V.
OV::cGraphicsData Global()
{
    // Value-initialised, so whatever is not set below is zero or false. The tests use that: a
    // blend from an unset global field starts at 0.
    OV::cGraphicsData g{};
    // Length 3, so the unit direction the table expects without a volume is (1/3, 2/3, 2/3).
    g.mShadow_dir = {1, 2, 2};
    g.mShadow_transparency = 0.5f;
    g.mShadow_zbias = 0.01f;
    // Used as an exponent on 0.3, 0.59 and 0.11, each power then divided by 16: 0.3 squared is
    // 0.09, giving 0.005625.
    g.mBloom = 2.0f;
    // The toon block holds 0.2 x min and then 1 / (0.2 x (max - min)) for corner, adjacent and
    // centre. Corner: 0.2 x 0.1 = 0.02 and 1 / (0.2 x 0.5) = 10. The adjacent pair has no band at
    // all, which gives the cap of 1000000.
    g.mToonCornerMin = 0.1f, g.mToonAdjacentMin = 0.2f, g.mToonCenterMin = 0.5f;
    g.mToonCornerMax = 0.6f, g.mToonAdjacentMax = 0.2f, g.mToonCenterMax = 1.0f;
    g.mFog_color = {0.2f, 0.4f, 0.6f};
    g.mFog_density = 0.1f;
    // Brought to unit length and multiplied by the rate: (3, 4) / 5 x 2 = (1.2, 1.6), the last two
    // fog values of the unblended row.
    g.mFog_dir = {3, 4};
    g.mFog_rate = 2.0f;
    g.mFog_strip_length = 1;
    g.mPlayer_diffuse = g.mCreature_diffuse = g.mFlora_diffuse = g.mMineral_diffuse = 1.0f;
    g.mPlayer_emissive_level = g.mCreature_emissive_level = g.mFlora_emissive_level = g.mMineral_emissive_level = 0.5f;
    g.mGlobal = true;
    return g;
}

// The local control differs from the global one in each value the table checks for blending. The
// shadow bias of 0.5 and the emissive levels of 9 differ too, so that blending them by mistake
// would show, although the shadow and levels flags are on.
OV::cGraphicsData Volume()
{
    OV::cGraphicsData v{};
    v.mRadius = 10.0f;
    v.mInner_radius = 0.5f;
    v.mShadow_dir = {0, 0, -5};
    v.mShadow_transparency = 1.0f;
    v.mShadow_zbias = 0.5f;
    v.mBloom = -1.0f;
    v.mFog_color = {1, 0, 0};
    v.mFog_density = 0.5f;
    v.mFog_dir = {0, 1};
    v.mFog_rate = 4.0f;
    v.mFog_strip_length = 3;
    v.mPlayer_diffuse = 2, v.mCreature_diffuse = 3, v.mFlora_diffuse = 4, v.mMineral_diffuse = 5;
    v.mPlayer_emissive_level = v.mCreature_emissive_level = v.mFlora_emissive_level = v.mMineral_emissive_level = 9;
    v.mShadow_blend = v.mBloom_blend = v.mFog_blend = v.mLevels_blend = true;
    return v;
}

// Compares as many floats as the list holds, so actual must have at least that many and anything
// after them goes unchecked. The allowed error is the tolerance plus a hundred-thousandth of the
// expected value, which lets one call cover both 10 and 1000000.
void ExpectNear(const float* actual, std::initializer_list<double> expected, double tolerance, const char* what)
{
    int32_t i = 0;
    for (double e : expected)
    {
        EXPECT_NEAR(actual[i], e, tolerance + std::fabs(e) * 1e-5) << what << " " << i;
        ++i;
    }
}

TEST(LevelAtmosphere, CameraTableFollowsTheReferenceModel)
{
    struct cCase
    {
        OV::cOVVector3 camera;
        // Empty when the camera is in no volume; the row then expects the plain global values.
        std::optional<double> weight;
        std::initializer_list<double> shadow, bloom, fog, diffuse;
    };
    const cCase cases[] = {
        {{10, 0, 0}, 1.0, {0, 0, -1}, {4.55625e-05, 0.00263628335, 1.10722563e-07}, {1, 0, 0, 0.5, 3, 0, 4}, {2, 3, 4, 5}},
        {{16, 0, 0}, 0.799840032, {0.0667199893, 0.133439979, -0.666400053},
         {0.00116234253, 0.00646333526, 0.000151459536},
         {0.839872026, 0.0800639872, 0.120095981, 0.419936013, 2.59968006, 0.240191962, 3.51961606},
         {1.79984003, 2.59968006, 3.3995201, 4.19936013}},
        {{19, 0, 0}, 0.199960008, {0.266679997, 0.533359994, 0.333399986},
         {0.00450933563, 0.0179330213, 0.000605052384},
         {0.359968006, 0.320015997, 0.480023995, 0.179984003, 1.39992002, 0.96004799, 2.07990401},
         {1.19996001, 1.39992002, 1.59988002, 1.79984003}},
        // On the boundary: outside.
        {{20, 0, 0}, std::nullopt, {0.333333333, 0.666666666, 0.666666666}, {0.005625, 0.02175625, 0.00075625},
         {0.2, 0.4, 0.6, 0.1, 1, 1.2, 1.6}, {1, 1, 1, 1}},
        {{10, 0, 8}, 0.399920016, {0.200026661, 0.400053322, 0.00013330653},
         {0.00339367127, 0.0141097926, 0.000453854768},
         {0.519936013, 0.240031994, 0.36004799, 0.259968006, 1.79984003, 0.720095981, 2.55980803},
         {1.39992002, 1.79984003, 2.19976005, 2.59968006}},
    };
    const OV::cGraphicsData g = Global();
    const OV::cGraphicsData v = Volume();
    // Keeps a pointer to the control, so v has to outlive the volume.
    const cVolume volume{{10, 0, 0}, &v};
    for (const cCase& c : cases)
    {
        // A new frame for each row, because Blend changes in place what Fill has written; a reused
        // frame would rely on Fill resetting everything.
        cFrame frame;
        Fill(g, frame);
        const int32_t found = FindBlendVolume(&volume, 1, c.camera);
        // Has to be an ASSERT: the weight is dereferenced below whenever a volume is found, and an
        // empty optional must not be.
        ASSERT_EQ(found == 0, c.weight.has_value()) << c.camera.x;
        if (found == 0)
        {
            // The weight is (radius - distance) / (radius x (1 - inner radius) + 0.001), at most
            // 1. For the camera at x 16 the distance is 6, so 4 / 5.001 = 0.79984; at the centre
            // 10 / 5.001 is clamped to 1.
            const float w = VolumeWeight(volume, c.camera);
            EXPECT_NEAR(w, *c.weight, 1e-5) << c.camera.x;
            // The blend is linear on the finished block values, not on the control's inputs. At
            // weight 0.79984 the first bloom value goes from 0.005625 towards 0.0000455625 and
            // lands on 0.00116234, which no blended exponent would give. The shadow direction is
            // likewise not brought back to unit length.
            Blend(v, w, frame);
        }
        const cBlocks& b = frame.mBlocks;
        ExpectNear(b.mShadow.mDirection, c.shadow, 1e-6, "shadow");
        ExpectNear(b.mBloom, c.bloom, 1e-9, "bloom");
        EXPECT_EQ(b.mBloom[3], 0.0f);
        // Gathered in the order of the table's fog column: colour, density, strip length,
        // direction.
        const float fog[7] = {b.mFog.mColour[0], b.mFog.mColour[1], b.mFog.mColour[2], b.mFog.mDensity,
                              b.mFog.mStripLength, b.mFog.mDirection[0], b.mFog.mDirection[1]};
        ExpectNear(fog, c.fog, 1e-6, "fog");
        ExpectNear(b.mLevels[0], c.diffuse, 1e-6, "diffuse");
        // What no flag blends stays the global value.
        EXPECT_FLOAT_EQ(b.mShadow.mZBias, 0.01f);
        ExpectNear(b.mLevels[3], {8, 8, 8, 8}, 0, "emissive");
        ExpectNear(b.mToon, {0.02, 0.04, 0.1, 0, 10, 1000000, 10, 0}, 1e-6, "toon");
        // The strip flag follows the global strip length (1) alone.
        EXPECT_EQ(b.mFog.mFlags, 0);
    }
}

TEST(LevelAtmosphere, BloomToonAndStripEdges)
{
    float bloom[4];
    // A bloom of -1 acts as exponent 6: 0.3 to the sixth is 0.000729.
    ComputeBloomWeights(bloom, -1.0f);
    ExpectNear(bloom, {0.000729 / 16, 0.042180533641 / 16, 0.000001771561 / 16, 0}, 1e-10, "exponent 6");
    ComputeBloomWeights(bloom, 1.0f);
    ExpectNear(bloom, {0.3 / 16, 0.59 / 16, 0.11 / 16, 0}, 1e-9, "exponent 1");
    OV::cGraphicsData g = Global();
    // Equal ends make the corner band zero, while the centre band below is tiny but not zero; both
    // must end at the cap instead of dividing by almost nothing.
    g.mToonCornerMin = g.mToonCornerMax = 0.4f;
    g.mToonCenterMax = g.mToonCenterMin + 4.0f / 65536.0f; // 0.2 x band below 2^-16: capped
    for (int32_t strip : {1, 2})
    {
        g.mFog_strip_length = strip;
        cFrame frame;
        Fill(g, frame);
        EXPECT_EQ(frame.mBlocks.mToon[4], 1000000.0f);
        EXPECT_EQ(frame.mBlocks.mToon[6], 1000000.0f);
        // A strip length of 1 leaves the flag off and 2 sets it; the length itself is stored in
        // both cases.
        EXPECT_EQ(frame.mBlocks.mFog.mFlags, strip == 2 ? kFogStrips : 0) << strip;
        EXPECT_EQ(frame.mBlocks.mFog.mStripLength, float(strip));
    }
}

TEST(LevelAtmosphere, OnlyTheFirstContainingVolumeIsFoundAndFullCoresWeighOne)
{
    OV::cGraphicsData a = Volume(), b = Volume();
    a.mRadius = 5.0f;
    b.mRadius = 50.0f;
    b.mInner_radius = 1.0f;
    // The last two share a centre, so a camera near the origin is inside both. List order decides,
    // not size: the radius 50 volume wins because it comes first.
    const cVolume volumes[] = {{{100, 0, 0}, &a}, {{0, 0, 0}, &b}, {{0, 0, 0}, &a}};
    EXPECT_EQ(FindBlendVolume(volumes, 3, {1, 0, 0}), 1);
    EXPECT_EQ(FindBlendVolume(volumes, 3, {100, 0, 0}), 0);
    EXPECT_EQ(FindBlendVolume(volumes, 3, {0, 200, 0}), -1);
    // inner_radius 1: (radius - d) / 0.001, clamped to 1 almost everywhere.
    EXPECT_NEAR(VolumeWeight(volumes[1], {49.9996f, 0, 0}), 0.4, 0.02);
    // (50 - 40) / 0.001 is 10000 before the clamp, so exact equality with 1 is right here.
    EXPECT_EQ(VolumeWeight(volumes[1], {40, 0, 0}), 1.0f);
}

TEST(LevelAtmosphere, ShadowBlendKeepsTheGlobalBiasAndWaterAnglesAreRadians)
{
    const OV::cGraphicsData g = Global();
    OV::cGraphicsData v = Volume();
    v.mShadow_view_far = 300.0f;
    v.mWater2.mWater_blend = true;
    // Degrees in the control. The global angle is 0, so half weight gives 45 degrees, and
    // LayerParams turns that into radians.
    v.mWater2.mWater_angle = 90.0f;
    v.mWater2.mWater_angle_vari = 180.0f;
    // A name has no halfway value: at weight 0.5 the frame carries the volume's brush whole.
    Name(v.mWater2.mWater_brush, "ripples");
    cFrame frame;
    Fill(g, frame);
    Blend(v, 0.5f, frame);
    // A blended bias would be 0.255, halfway between 0.01 and 0.5.
    EXPECT_FLOAT_EQ(frame.mBlocks.mShadow.mZBias, 0.01f);
    EXPECT_FLOAT_EQ(frame.mBlocks.mShadow.mView[6], 150.0f);
    EXPECT_FLOAT_EQ(frame.mBlocks.mShadow.mTransparency, 0.75f);
    const cWaterLayerParams p = LayerParams(frame.mWater[2]);
    EXPECT_NEAR(p.mAngle, 45.0 * M_PI / 180.0, 1e-6);
    EXPECT_NEAR(p.mAngleVariation, 90.0 * M_PI / 180.0, 1e-6);
    EXPECT_EQ(FieldName(frame.mWater[2].mWater_brush), "ripples");
    EXPECT_TRUE(frame.mBlendsFog);
    EXPECT_TRUE(frame.mBlendFogTexture.empty());
}

TEST(LevelAtmosphere, AFullTextureFieldIsReadWithinItsSize)
{
    OV::cGraphicsData g = Global();
    // Fills every byte and leaves no terminator, so a reader that looks for one would run past the
    // field.
    std::memset(g.mFog_texture, 'a', sizeof g.mFog_texture);
    cFrame frame;
    Fill(g, frame);
    EXPECT_EQ(frame.mFogTexture.size(), 64u);
}

class AtmosphereHubTest : public HubTest::HubFixture
{
};

TEST_F(AtmosphereHubTest, WithoutAGlobalControlTheBlocksAreNoneAndBloomStays)
{
    MakeHub();
    // Only its address matters: the checks compare pointers to see whether an entry was cleared or
    // left alone. It is static because the shader data table keeps the pointer.
    static const uint8_t marker[92] = {};
    for (uint32_t id : {kShadowId, kWindId, kCloudId, kFogId, kLevelsId, kHdrId, kToonId, kBloomId, kDesaturationId})
        SetShaderData(id, marker, true);
    mHub->UpdateAtmosphereAt(nullptr);
    for (uint32_t id : {kShadowId, kWindId, kCloudId, kFogId, kLevelsId, kHdrId, kToonId})
        EXPECT_EQ(GetShaderData(id), nullptr) << id;
    EXPECT_EQ(GetShaderData(kBloomId), marker);
    EXPECT_EQ(GetShaderData(kDesaturationId), marker);
    // These two entries still hold the marker. The table outlives the test, so they are cleared
    // for the tests that follow.
    SetShaderData(kBloomId, nullptr, true);
    SetShaderData(kDesaturationId, nullptr, true);
}

} // namespace

namespace {

TEST_F(AtmosphereHubTest, TheNearFrustumEndsAt200WhenTheViewReachesPastIt)
{
    MakeHub();
    tz::graphics::Driver().backBuffer.width = 640;
    tz::graphics::Driver().backBuffer.height = 480;
    cViewer viewer;
    ASSERT_TRUE(viewer.Initialize(false));
    viewer.SetNearClip(1.0f);
    // The far plane's distance from the eye: 1000 for the view, 200 for the near frustum; a view
    // that ends before 200 keeps its far clip in both.
    for (auto [far, nearFar] : {std::pair{1000.0f, 200.0f}, std::pair{150.0f, 150.0f}})
    {
        viewer.SetFarClip(far);
        mHub->UpdateCullFrustaFrom(viewer);
        EXPECT_NEAR(std::fabs(mHub->GetViewPlanes()[5][3]), far, far * 1e-3f) << far;
        EXPECT_NEAR(std::fabs(mHub->GetNearPlanes()[5][3]), nearFar, nearFar * 1e-3f) << far;
        // Shortening the near frustum to 200 must not leave the viewer itself with a changed far
        // clip.
        EXPECT_EQ(viewer.GetFarClip(), far);
        // The side planes agree.
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(mHub->GetViewPlanes()[0][k], mHub->GetNearPlanes()[0][k], 1e-4f) << far;
    }
    viewer.Shutdown();
}

TEST_F(AtmosphereHubTest, TheCreaturesDepthPlaneIsTheViewersDepthRecord)
{
    MakeHub();
    tz::graphics::Driver().backBuffer.width = 640;
    tz::graphics::Driver().backBuffer.height = 480;
    // Rows: right, forward, up, eye. Looking along (0.6, 0.8, 0) from (1, 2, 3), a point's
    // distance in front of the eye is 0.6 x + 0.8 y - 2.2; the point (37, 50, 3) is 60 ahead.
    Matrix4 camera;
    const float rows[16] = {0.8f, -0.6f, 0, 0, 0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::copy(rows, rows + 16, camera.m);
    struct Case
    {
        bool parallel;
        float plane[4];
        float ahead; // the depth of the point 60 in front of the eye
    };
    // Near 10, far 110. Perspective: the depth before the divide, f / (f - n) x (distance - n),
    // 1.1 x (0.6 x + 0.8 y - 2.2) - 11. Parallel: (distance - n) / (f - n), times f - n.
    const Case cases[] = {
        {false, {0.66f, 0.88f, 0.0f, -13.42f}, 55.0f},
        {true, {0.6f, 0.8f, 0.0f, -12.2f}, 50.0f},
    };
    for (const Case& c : cases)
    {
        cViewer viewer;
        ASSERT_TRUE(viewer.Initialize(c.parallel));
        viewer.SetNearClip(10.0f);
        viewer.SetFarClip(110.0f);
        viewer.SetCameraMatrix(camera);
        mHub->RefreshDepthPlaneFrom(viewer);
        // Taken once and read again after the second refresh, so the later check relies on this
        // pointer showing the hub's current record.
        const float* plane = mHub->GetDepthPlane();
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(plane[k], c.plane[k], 1e-4f) << c.parallel << " " << k;
        EXPECT_NEAR(plane[0] * 37 + plane[1] * 50 + plane[2] * 3 + plane[3], c.ahead, 1e-3f) << c.parallel;
        EXPECT_NEAR(mHub->GetDepthParameters().mFar, 110.0f, 1e-6f);
        // (far - near) / far, the inverse of the 1.1 used in the perspective plane.
        EXPECT_NEAR(mHub->GetDepthParameters().mFarScale, 100.0f / 110.0f, 1e-6f);
        // A viewer without a direction leaves the record as it was.
        const float flat[16] = {0.8f, -0.6f, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};
        Matrix4 singular;
        std::copy(flat, flat + 16, singular.m);
        viewer.SetCameraMatrix(singular);
        // The eye and the far clip both change along with the zero forward row, so even a partial
        // update of the record would show below.
        viewer.SetFarClip(500.0f);
        mHub->RefreshDepthPlaneFrom(viewer);
        EXPECT_NEAR(plane[3], c.plane[3], 1e-4f) << c.parallel;
        EXPECT_NEAR(mHub->GetDepthParameters().mFar, 110.0f, 1e-6f);
        viewer.Shutdown();
    }
}

} // namespace

namespace {

TEST(AtmosphereAdapters, TheRealRenderersTakeTheLayersTheCloudTextureAndTheMarkers)
{
    cWaterRendererAdapter water;
    cWaterLayerParams p;
    p.mWaveSpeed = 3.0f;
    p.mAngle = 0.5f;
    p.mSize[0] = 12.0f;
    p.mFrequency = 2.0f;
    water.SetLayerParams(2, p);
    const WaterSimLayer& layer = water.Renderer().GetLayer(2);
    // The layer stores the speed squared, 3 x 3; the other values pass through unchanged.
    EXPECT_EQ(layer.waveSpeedSquared, 9.0f);
    EXPECT_EQ(layer.angle, 0.5f);
    EXPECT_EQ(layer.size[0], 12.0f);
    EXPECT_EQ(layer.frequency, 2.0f);
    cLightRendererAdapter lights;
    lights.SetCloudShadowTexture("clouds");
    EXPECT_STREQ(lights.Renderer().GetGlobalLightTexture(), "clouds");
    EXPECT_EQ(lights.Renderer().GetGlobalLightTextureId(), HubTest::NameId("clouds"));
    // Null takes the texture away, and the name then reads as an empty string, not as null.
    lights.SetCloudShadowTexture(nullptr);
    EXPECT_STREQ(lights.Renderer().GetGlobalLightTexture(), "");
    // The minimap takes markers only while it shows.
    cMiniMapRendererAdapter minimap;
    const float at[3] = {1, 2, 0}, facing[3] = {0, 1, 0};
    minimap.SetShown(true);
    minimap.AddMarker(at, facing, 0xFF00FF00u, 0, 1, 2);
    // A marker without a facing is accepted and counted like the other.
    minimap.AddMarker(at, nullptr, 0xFF0000FFu, 2, -1, 4);
    EXPECT_EQ(minimap.Renderer().GetMarkerCount(), 2u);
    // Cleared before hiding, so that a count of 0 at the end shows the last marker was refused and
    // not merely removed.
    minimap.ClearMarkers();
    minimap.SetShown(false);
    minimap.AddMarker(at, nullptr, 0xFF0000FFu, 2, -1, 4);
    EXPECT_EQ(minimap.Renderer().GetMarkerCount(), 0u);
}

} // namespace
