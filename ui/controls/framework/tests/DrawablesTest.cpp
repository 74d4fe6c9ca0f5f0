/*
 * Checks shadow parameters, the image and standard drawables, mask hit tests and the creation of
 * these classes through a registry. Drawables paint into a context whose recording is read back as
 * quads or vertices, so placement, shadow passes and image choice show up as plain numbers. The
 * shadow quality is shared state outside the drawables: it is set by a call of its own and takes
 * effect at the next paint.
 */
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/testing/RenderableReader.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

namespace Zo::AxlWin {
namespace {

using Testing::Bounds;
using Testing::Quads;
using Testing::TakeRecorded;

// Reports constant reference counts and never 0, so images can hold and release it while it stays
// a plain member of the fixture.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

// The images and drawables are members, not heap objects, so each gets one reference in SetUp that
// is never released. References taken and dropped by the tests then cannot bring a count down to
// 0.
class DrawablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        for (Image* image : {&mImageA, &mImageB})
            image->AddRef();
        mImage.AddRef();
        mStd.AddRef();
    }
    void TearDown() override
    {
        // The quality level would otherwise carry over into the next test, so it is put back to 3,
        // the level at which shadows are drawn as authored.
        SetShadowQuality(3, 0);
        Shutdown();
    }

    cTexture mTexture;
    Image mImageA{&mTexture, 20, 10, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    Image mImageB{&mTexture, 20, 10, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    DrawContext2D mDc;
    ImageDrawable mImage;
    StdDrawable mStd;
};

TEST(ShadowParamsTest, LevelsSetRadiiAndStrengths)
{
    ShadowParams p;
    EXPECT_EQ(p.mAlphaBias, 0.0003f) << "strength 2 by default";
    EXPECT_EQ(p.mAlphaScale, 0.5f);
    p.SetSpreadLevel(4);
    EXPECT_EQ(p.mRadiusX, 4.0f);
    EXPECT_EQ(p.mRadiusY, 4.0f);
    p.SetSpreadLevel(12);
    EXPECT_EQ(p.mSpreadLevel, 12u);
    EXPECT_EQ(p.mRadiusX, 4.0f) << "out of range only stores";
    p.SetStrengthLevel(9);
    EXPECT_EQ(p.mAlphaScale, 3.15f);
    EXPECT_EQ(p.mAlphaBias, 0.0f);
    // Level 0 is outside the accepted range here: the scale set by level 9 stays.
    p.SetStrengthLevel(0);
    EXPECT_EQ(p.mAlphaScale, 3.15f);
    // MixColor per channel: 0x10 + (0x90 - 0x10) * 0.5 = 0x50; 0xFF -> 0x00 at 0.25: 191.25.
    EXPECT_EQ(MixColor(0xFF10FF00u, 0x00900000u, 0.25f), 0xBF30BF00u);
    // Past the ends each channel stops at 0 or 255: 0x80 + 0x7F x 1.5 = 318, 0x80 - 0x80 x 1.5 < 0.
    EXPECT_EQ(MixColor(0x80808080u, 0xFFFFFFFFu, 1.5f), 0xFFFFFFFFu);
    EXPECT_EQ(MixColor(0x80808080u, 0x00000000u, 1.5f), 0x00000000u);
    EXPECT_EQ(MixColor(0x10203040u, 0xFFFFFFFFu, -0.5f), 0x00000000u);
}

TEST(ShadowParamsTest, QualityLevelsAdjustTheAuthoredShadow)
{
    ShadowParams authored;
    authored.SetSpreadLevel(1);
    authored.mOffsetX = 2.0f;
    ShadowParams out;
    // Level 3 passes the authored shadow through. Level 2 halves the radius and raises the
    // strength, level 1 replaces the blur with a hard offset of (1, 1), and level 0 leaves no
    // shadow at all. A negative level acts as 0.
    struct Case
    {
        int32_t level;
        float radius, offsetX, offsetY;
        uint32_t strength;
    } const cases[] = {
        {3, 1.0f, 2.0f, 0.0f, 2},
        {2, 1.0f, 2.0f, 0.0f, 4}, // floor(0.5) = 0, but at least 1 for an authored radius above 0
        {1, 0.0f, 1.0f, 1.0f, 3},
        {0, 0.0f, 0.0f, 0.0f, 2},
        {-5, 0.0f, 0.0f, 0.0f, 2},
    };
    for (const Case& c : cases)
    {
        SetShadowQuality(c.level, 0);
        // The same output object serves every case, so each checked field has to be written each
        // time; the strength, for one, must fall from 3 back to 2.
        ApplyShadowQuality(out, authored, 0);
        EXPECT_EQ(out.mRadiusX, c.radius) << c.level;
        EXPECT_EQ(out.mOffsetX, c.offsetX) << c.level;
        EXPECT_EQ(out.mOffsetY, c.offsetY) << c.level;
        EXPECT_EQ(out.mStrengthLevel, c.strength) << c.level;
    }
    // A level above the range is held at 3.
    SetShadowQuality(9, 0);
    EXPECT_EQ(GetShadowQuality(0), 3u);
    EXPECT_EQ(GetShadowQuality(1), 3u);
}

TEST_F(DrawablesTest, AnImageDrawableWithoutImagePaintsNothingAndHasNoSize)
{
    mImage.PaintInto(mDc, {0, 0, 50, 50});
    EXPECT_TRUE(TakeRecorded(mDc).mCommands.empty());
    float size[2] = {-1, -1};
    EXPECT_FALSE(mImage.GetDimensions(size, 0, 0));
    mImage.SetImage(&mImageA);
    EXPECT_TRUE(mImage.GetDimensions(size, 0, 0));
    EXPECT_EQ(size[0], 20.0f);
    EXPECT_EQ(size[1], 10.0f);
    // One reference from SetUp and one held by the drawable, which drops it when the image is
    // replaced by null.
    EXPECT_EQ(mImageA.RefCount(), 2);
    mImage.SetImage(nullptr);
    EXPECT_EQ(mImageA.RefCount(), 1);
}

TEST_F(DrawablesTest, ImageAlignmentPlacesTheScaledImageInTheArea)
{
    mImage.SetImage(&mImageA);
    // These flags switch on both alignments; without them the scale and alignment values have no
    // effect, as the end of the test shows.
    mImage.SetFlags(0x3);
    mImage.SetScale(2.0f); // 40 x 20
    // 2 places the image at the far edge (100 - 40 = 60, 100 - 20 = 80), 3 in the centre (60 / 2 =
    // 30, 80 / 2 = 40) and 1 at the near edge.
    struct Case
    {
        uint32_t h, v;
        WinRect want;
    } const cases[] = {
        {2, 2, {60, 80, 100, 100}},
        {1, 1, {0, 0, 40, 20}},
        {7, 7, {0, 0, 40, 20}}, // as 1
        {3, 3, {30, 40, 70, 60}},
    };
    for (const Case& c : cases)
    {
        mImage.SetHorizontalAlignment(c.h);
        mImage.SetVerticalAlignment(c.v);
        mImage.PaintInto(mDc, {0, 0, 100, 100});
        const auto q = Quads(TakeRecorded(mDc).AllVertices());
        ASSERT_EQ(q.size(), 1u) << c.h;
        EXPECT_EQ(q[0].mRect, c.want) << c.h;
    }
    // Without the alignment flags the image is stretched over the area.
    mImage.SetFlags(0);
    mImage.PaintInto(mDc, {0, 0, 100, 100});
    EXPECT_EQ(Quads(TakeRecorded(mDc).AllVertices())[0].mRect, (WinRect{0, 0, 100, 100}));
}

TEST_F(DrawablesTest, ShadowPassesFollowTheQualityLevel)
{
    mImage.SetImage(&mImageA);
    mImage.Shadow().mOffsetX = 3.0f;
    mImage.Shadow().mOffsetY = 2.0f;
    SetShadowQuality(0, 0);
    mImage.PaintInto(mDc, {0, 0, 20, 10});
    auto q = Quads(TakeRecorded(mDc).AllVertices());
    ASSERT_EQ(q.size(), 1u) << "quality 0: the picture only";
    SetShadowQuality(3, 0);
    mImage.PaintInto(mDc, {0, 0, 20, 10});
    const auto r = TakeRecorded(mDc);
    q = Quads(r.AllVertices());
    ASSERT_EQ(q.size(), 2u) << "one hard pass at the offset, then the picture";
    EXPECT_EQ(q[0].mRect, (WinRect{3, 2, 23, 12}));
    EXPECT_EQ(q[1].mRect, (WinRect{0, 0, 20, 10}));
    // Vertex 4 is the first of the second quad: the picture itself stays white, untouched by the
    // shadow.
    EXPECT_EQ(r.AllVertices()[4].mColor, 0xFFFFFFFFu);
    // Radius 1 at quality 3: 3 x 3 passes, less the centre when the offset is 0.
    mImage.Shadow().mOffsetX = mImage.Shadow().mOffsetY = 0.0f;
    mImage.Shadow().SetSpreadLevel(1);
    mImage.PaintInto(mDc, {0, 0, 20, 10});
    EXPECT_EQ(Quads(TakeRecorded(mDc).AllVertices()).size(), 9u);
}

TEST_F(DrawablesTest, StdDrawableSelectsTheImageOfTheState)
{
    // Only slots 0 and 4 are filled, the plain looks for unchecked and checked (0x8). Other looks
    // then have to fall back within their own half: 2 to slot 0, and 2 with 0x8 to slot 4.
    mStd.SetImage(0, &mImageA);
    mStd.SetImage(4, &mImageB);
    EXPECT_EQ(mStd.SelectImage(2 | 0x8), &mImageB) << "checked highlighted falls back to checked";
    EXPECT_EQ(mStd.SelectImage(2), &mImageA);
    EXPECT_EQ(mStd.SelectImage(0x8), &mImageB);
    EXPECT_EQ(mStd.SelectImage(1), &mImageA);
    EXPECT_EQ(mStd.SelectImage(5 | 0x8), &mImageA) << "looks 4 to 7 draw image 0";
    // Slot 8 is past the last one, so the call stores nothing.
    mStd.SetImage(8, &mImageB);
    EXPECT_EQ(mStd.GetImage(8), nullptr);
    mStd.PaintInto(mDc, {0, 0, 30, 30}, DrawState{2 | 0x8, 0, 0, 0});
    const auto r = TakeRecorded(mDc);
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mpTexture, &mImageB);
}

TEST_F(DrawablesTest, WithoutImagesTheBevelPanelIsDrawnInTheFillColour)
{
    mStd.PaintInto(mDc, {0, 0, 30, 30}, DrawState{0, 0, 0xFF808080u, 0});
    auto v = TakeRecorded(mDc).AllVertices();
    // Five quads of four vertices: a lighter edge colour comes first, and the plain fill colour
    // last.
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v[0].mColor, 0xFFCCCCCCu);
    EXPECT_EQ(v[19].mColor, 0xFF808080u);
    mStd.SetFocusRingWidth(4.0f);
    // State 0x10 asks for the focus ring. It lies outside the area, so with a width of 4 the
    // bounds grow from (0, 0, 30, 30) to (-4, -4, 34, 34).
    mStd.PaintInto(mDc, {0, 0, 30, 30}, DrawState{0x10, 0, 0xFF808080u, 0});
    v = TakeRecorded(mDc).AllVertices();
    ASSERT_EQ(v.size(), 20u + 32u) << "and the focus ring";
    EXPECT_EQ(Bounds(v), (WinRect{-4, -4, 34, 34}));
}

TEST_F(DrawablesTest, HitTestsMapIntoTheMaskByDrawMode)
{
    uint32_t value = 7;
    EXPECT_TRUE(mStd.GetAttribute(kAttrDrawableHitTests, value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(mStd.GetAttribute(1234, value));
    const int32_t inside[2] = {5, 5};
    EXPECT_TRUE(mStd.HitTest({0, 0, 10, 10}, inside, {})) << "no mask";
    // The right edge is exclusive: x = 10 is already outside an area from 0 to 10.
    const int32_t outside[2] = {10, 5};
    EXPECT_FALSE(mStd.HitTest({0, 0, 10, 10}, outside, {}));

    // A 30 x 1 mask solid only at x 0 .. 4 and 25 .. 29; borders of a third (10 pixels).
    HitMaskResource mask;
    mask.AddRef();
    // The entries are the positions where solid and clear change over: solid from 0, clear from 5,
    // solid again from 25 to the end.
    std::vector<uint32_t> list{0, 5, 25};
    const int32_t size[2] = {30, 1};
    mask.SetData(size, list);
    mStd.SetHitMask(&mask);
    EXPECT_TRUE(mStd.GetAttribute(kAttrDrawableHitTests, value));
    EXPECT_EQ(value, 1u);
    mStd.SetDrawMode(2);
    // An area of 12, narrower than both borders: near = 10, far = 12 - 10 = 2, both become 6.
    // Left of 6 maps 1:1; 6 is past neither; right of 6 maps to x - 6 + 20.
    const struct
    {
        int32_t x;
        bool hit;
    } cases[] = {{0, true}, {4, true}, {5, false}, {7, false} /* 21 */, {11, true} /* 25 */};
    for (const auto& c : cases)
    {
        const int32_t p[2] = {c.x, 0};
        EXPECT_EQ(mStd.HitTest({0, 0, 12, 1}, p, {}), c.hit) << c.x;
    }
    // Stretched: x * 30 / 60.
    mStd.SetDrawMode(1);
    // 52 * 30 / 60 = 26 falls into the solid run at the right end.
    const int32_t stretched[2] = {52, 0};
    EXPECT_TRUE(mStd.HitTest({0, 0, 60, 1}, stretched, {})) << "26";
    const int32_t tiled[2] = {33, 0};
    mStd.SetDrawMode(3);
    EXPECT_TRUE(mStd.HitTest({0, 0, 90, 1}, tiled, {})) << "33 mod 30 = 3";
    // The drawable outlives this local mask, so it must let go of its reference before the mask
    // goes out of scope.
    mStd.SetHitMask(nullptr);
    EXPECT_EQ(mask.RefCount(), 1);
}

TEST(DrawableClassesTest, RegisterCoreClassesMakesImagesAndDrawablesByIdAndName)
{
    Zo::ClassFactoryRegistry registry;
    // The registry in use is shared by the process. A local one takes its place for the test, and
    // the earlier one is put back before the local one is destroyed.
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    const struct
    {
        uint32_t classId, view;
        const char* name;
    } cases[] = {{kCID_Image, kIID_Image, "Image"},
                 {kCID_ImageDrawable, kIID_IDrawable, "ImageDrawable"},
                 {kCID_StdDrawable, kIID_IStdDrawable, "StdDrawable"}};
    for (const auto& c : cases)
    {
        auto* object = static_cast<IClassObject*>(registry.CreateInterfaceById(c.classId, kIID_RefCounted, nullptr));
        ASSERT_NE(object, nullptr) << c.name;
        object->AddRef();
        EXPECT_NE(object->AsInterface(c.view), nullptr) << c.name;
        object->Release();
        uint32_t id = 0;
        // The lookup by name must lead to the same class as the lookup by id, so the id it reports
        // is compared as well.
        EXPECT_NE(registry.FindFactoryByName(c.name, &id), nullptr);
        EXPECT_EQ(id, c.classId);
    }
    Zo::SetClassFactoryRegistry(before);
}

TEST_F(DrawablesTest, FactoriesMakeTheDrawablesWithTheirViews)
{
    // Asking for an interface the object lacks gives null, which is how a caller holding only the
    // base pointer tells a standard drawable from an image drawable.
    IClassObject* object = static_cast<IDrawable*>(&mStd);
    EXPECT_EQ(object->AsInterface(kIID_IStdDrawable), &mStd);
    EXPECT_NE(object->AsInterface(kIID_ISerializable), nullptr);
    EXPECT_EQ(object->AsInterface(kIID_IImageDrawable), nullptr);
    EXPECT_EQ(StdDrawable::Record().mClassId, kCID_StdDrawable);
    EXPECT_EQ(ImageDrawable::Record().mClassId, kCID_ImageDrawable);
}

} // namespace
} // namespace Zo::AxlWin
