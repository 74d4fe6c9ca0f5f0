// The game's standard state drawable: state selection, own descriptions, soft-edge copies.

#include "ui/windows/render/UIStdDrawable.h"
#include "ui/windows/render/UIWindowImages.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace OV::UI;
using Zo::AxlWin::Image;

namespace {

// Checks a drawable that keeps a default description plus optional descriptions per state slot,
// and the helpers that put images on a window through such a drawable. The fixture gives its tests
// a fresh drawable and three 16 x 8 images, holding one reference on each from SetUp to TearDown.
// Tests set images on slots, then either look up the description for a set of state flags or paint
// into a draw context and read back the vertices and commands it built. The last test needs no
// fixture: it checks the level tables behind the soft-edge numbers used in the painting test.
class UIStdDrawableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reference taken here keeps the drawable alive while a window also holds it, and
        // after that window lets it go.
        mpDrawable = cOVUIStdDrawable::Create();
        mpDrawable->AddRef();
        for (Image*& image : mImages) {
            image = Zo::AxlWin::NewAllocated<Image>("test/Image", nullptr, nullptr, 16, 8, 0.0f, 0.0f, 1.0f, 1.0f, 0u);
            image->AddRef();
        }
    }
    void TearDown() override
    {
        mpDrawable->Release();
        for (Image* image : mImages)
            image->Release();
    }
    // The alpha byte of each image drawn (four vertices a quad) by one paint.
    std::vector<uint32_t> PaintAlphas(uint32_t flags)
    {
        Zo::AxlWin::DrawContext2D dc;
        mpDrawable->PaintInto(dc, {10.0f, 10.0f, 42.0f, 26.0f}, {flags, 0, 0xFF808080u, 0xFFFFFFFFu});
        std::vector<uint32_t> alphas;
        const Zo::AxlWin::Renderable2DBuilder& b = dc.Builder();
        // Steps one quad at a time and reads its first vertex, so the result has one entry per
        // quad in drawing order. The bound i + 3 leaves out an incomplete last quad.
        for (uint32_t i = 0; i + 3 < b.VertexCount(); i += 4)
            alphas.push_back(b.Vertices()[i].mColor >> 24);
        // Comes after the last read, because b still refers to this builder.
        dc.Builder().Clear();
        return alphas;
    }

    cOVUIStdDrawable* mpDrawable = nullptr;
    Image* mImages[3] = {};
};

TEST_F(UIStdDrawableTest, StateFlagsSelectTheirSlotOrTheDefault)
{
    ASSERT_TRUE(mpDrawable->SetStateImage(6, mImages[0]));
    ASSERT_TRUE(mpDrawable->SetStateImage(2, mImages[1]));
    // 8 | 2 has both filled slots to choose from: flag 8 outranks flag 2 and leads to slot 6.
    EXPECT_EQ(mpDrawable->GetStateInfo(8 | 2), mpDrawable->GetSlot(6));
    EXPECT_EQ(mpDrawable->GetStateInfo(2), mpDrawable->GetSlot(2));
    EXPECT_EQ(mpDrawable->GetStateInfo(4 | 2), &mpDrawable->GetDefault()) << "flag 4 is always the default";
    EXPECT_EQ(mpDrawable->GetStateInfo(1), &mpDrawable->GetDefault()) << "an empty slot shows the default";
    // 9 is no slot of the drawable, although SetWindowImage accepts it as a state.
    EXPECT_FALSE(mpDrawable->SetStateImage(9, mImages[0]));
}

TEST_F(UIStdDrawableTest, AnImageOnSlot3GivesItItsOwnDescription)
{
    // Must precede the first image on slot 3: the slot copies the default's values when it is
    // made.
    mpDrawable->GetDefault().Fields().mColor = 0xFF112233u;
    ASSERT_EQ(mpDrawable->GetSlot(3), nullptr);
    ASSERT_TRUE(mpDrawable->SetStateImage(3, mImages[0]));
    cOVUIStdDrawableImageInfo* own = mpDrawable->GetSlot(3);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &mpDrawable->GetDefault());
    EXPECT_EQ(own->Fields().mpImage, mImages[0]);
    EXPECT_EQ(own->Fields().mColor, 0xFF112233u) << "made from the default's values";
    EXPECT_EQ(mpDrawable->GetDefault().Fields().mpImage, nullptr) << "the default stays without image";

    // An overlay on the default state: slot 0's missing images come from it.
    ASSERT_TRUE(mpDrawable->SetStateOverlayImage(kDefaultStateSlot, mImages[2]));
    // This form of GetStateInfo writes the merged result into a description the caller owns, so
    // neither slot 3 nor the default has to hold both images. The overlay reached the default only
    // after slot 3 was made.
    cOVUIStdDrawableImageInfo* filled = cOVUIStdDrawableImageInfo::Create();
    filled->AddRef();
    mpDrawable->GetStateInfo(3, filled);
    EXPECT_EQ(filled->Fields().mpImage, mImages[0]);
    EXPECT_EQ(filled->Fields().mpOverlay, mImages[2]);
    filled->Release();
    int32_t width = 0, height = 0;
    EXPECT_TRUE(mpDrawable->GetImageSize(3, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
}

TEST_F(UIStdDrawableTest, SoftEdgesDrawTheirCopiesAroundTheImage)
{
    ASSERT_TRUE(mpDrawable->SetStateImage(0, mImages[0]));
    // Slot 0 has a description only once it has been given an image; an empty slot answers null.
    UIStdDrawableImageFields& f = mpDrawable->GetSlot(0)->Fields();
    f.mEffectAWhere = kEffectFirstImage;
    f.mEffectBWhere = 0; // none
    // Radius level 0, offset (0, 0): the effect adds nothing.
    EXPECT_EQ(PaintAlphas(0), (std::vector<uint32_t>{255}));

    // Radius level 1, strength level 2 (base 0.0003, strength 0.5): eight copies around the
    // centre; alpha = 0.5 / (sqrt 2 + 1) * (1 - d2 / 3) + 0.0003, so 35 at the sides (d2 1)
    // and 18 at the corners (d2 2), then the image itself.
    f.mEffectA.SetRadiusLevel(1);
    std::vector<uint32_t> alphas = PaintAlphas(0);
    // Stops the test on a wrong count, since back() and pop_back() need a non-empty vector.
    ASSERT_EQ(alphas.size(), 9u);
    EXPECT_EQ(alphas.back(), 255u);
    alphas.pop_back();
    // Only the image's place, last and so on top, is checked; the order of the eight copies is
    // left open. The side value is 0.2071 * 2/3 + 0.0003 = 0.1384, times 255 = 35.3, which rounds
    // to 35.
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas, (std::vector<uint32_t>{18, 18, 18, 18, 35, 35, 35, 35}));

    // Level 0 with an offset: one hard shadow of alpha strength + base (0.5003 -> 128).
    f.mEffectA.SetRadiusLevel(0);
    f.mEffectA.mRadius[0] = f.mEffectA.mRadius[1] = 0.0f;
    // The offset is what makes the shadow appear: at level 0 with offset (0, 0) the first paint
    // gave the image alone.
    f.mEffectA.mOffset[0] = 2.0f;
    f.mEffectA.mOffset[1] = 3.0f;
    EXPECT_EQ(PaintAlphas(0), (std::vector<uint32_t>{128, 255}));
}

TEST_F(UIStdDrawableTest, WithoutImagesTheDefaultFrameShows)
{
    Zo::AxlWin::DrawContext2D dc;
    mpDrawable->PaintInto(dc, {0.0f, 0.0f, 20.0f, 10.0f}, {0, 0, 0xFF808080u, 0xFFFFFFFFu});
    // Without this check the loop below would pass on an empty builder.
    EXPECT_GT(dc.Builder().VertexCount(), 0u);
    for (uint32_t i = 0; i < dc.Builder().CommandCount(); ++i)
        EXPECT_EQ(dc.Builder().Commands()[i].mpTexture, nullptr) << "a frame, no image";
    dc.Builder().Clear();
}

TEST_F(UIStdDrawableTest, WindowImagesGoThroughTheWindowsDrawable)
{
    Zo::AxlWin::Window* bare = Zo::AxlWin::Window::Create(nullptr);
    Zo::AxlWin::Window* framed = Zo::AxlWin::Window::Create(nullptr);
    bare->AddRef();
    framed->AddRef();
    // State 9 on a window without drawable: an image drawable.
    ASSERT_TRUE(SetWindowImage(bare, mImages[0], 9));
    ASSERT_NE(bare->GetDrawable(), nullptr);
    // The cast relies on AsInterface having been asked for the matching interface id.
    auto* single = static_cast<Zo::AxlWin::ImageDrawable*>(bare->GetDrawable()->AsInterface(Zo::AxlWin::kIID_IImageDrawable));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetImage(), mImages[0]);
    // A state of 0-7 on a bare window makes a standard drawable; state 9 then means 0.
    ASSERT_TRUE(SetWindowImage(framed, mImages[1], 5));
    auto* standard = static_cast<Zo::AxlWin::StdDrawable*>(framed->GetDrawable()->AsInterface(Zo::AxlWin::kIID_IStdDrawable));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetImage(5), mImages[1]);
    // The same state 9 that gave the bare window an image drawable now fills slot 0, because this
    // window already has a standard drawable.
    ASSERT_TRUE(SetWindowImage(framed, mImages[2], 9));
    EXPECT_EQ(standard->GetImage(0), mImages[2]);
    EXPECT_FALSE(SetWindowImage(nullptr, mImages[0], 0));
    EXPECT_FALSE(SetWindowStdDrawableImage(framed, mImages[0], 0)) << "not the game's drawable";
    // Replaces the drawable that standard points into, so standard is not used from here on.
    framed->SetDrawable(mpDrawable);
    EXPECT_TRUE(SetWindowStdDrawableImage(framed, mImages[0], 1));
    EXPECT_EQ(mpDrawable->GetSlot(1)->Fields().mpImage, mImages[0]);
    framed->SetDrawable(nullptr);
    bare->Release();
    framed->Release();
}

TEST(UISoftEdgeTest, LevelsSetRadiiAndStrengths)
{
    struct Case
    {
        uint32_t mLevel;
        float mRadius, mBase, mStrength;
    };
    // Level 9 departs from the 0.25 a level seen at 1 and 4 (9 * 0.25 would be 2.25, not 3.15),
    // and level 10 gives zeros just as level 0 does.
    for (const Case& c : {Case{1, 1.0f, 0.0004f, 0.25f}, Case{4, 4.0f, 0.0001f, 1.0f}, Case{9, 9.0f, 0.0f, 3.15f},
                          Case{10, 0.0f, 0.0f, 0.0f}, Case{0, 0.0f, 0.0f, 0.0f}}) {
        UISoftEdge edge;
        edge.SetRadiusLevel(c.mLevel);
        edge.SetStrengthLevel(c.mLevel);
        // Exact float comparison: the levels must yield the very values of these literals, so a
        // formula that rounds differently would fail.
        EXPECT_EQ(edge.mRadius[0], c.mRadius) << c.mLevel;
        EXPECT_EQ(edge.mRadius[1], c.mRadius) << c.mLevel;
        EXPECT_EQ(edge.mBase, c.mBase) << c.mLevel;
        EXPECT_EQ(edge.mStrength, c.mStrength) << c.mLevel;
        // The level is stored as given, even 10, whose radius is zero.
        EXPECT_EQ(edge.mRadiusLevel, c.mLevel);
    }
}

} // namespace
