#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

#include "graphics/core/text/TextDrawer.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST(EffectsTextLabelTest, ScreenAndWorldPlacementsFollowTheirAlignment)
{
    const struct
    {
        uint32_t space, alignment;
        float nx, ny, offsetX, offsetY, x, y;
    } cases[] = {
        {0, 0, 0, 0, 10, 20, 790 - 30, 580},     // mirrored to the far edges
        {0, 2 | 2 << 2, 0, 0, 10, 20, 10, 20 - 8}, // the near edges
        {1, 0, 0, 0, 0, 0, 400, 300 - 8},          // the screen centre
        {0, 1 | 1 << 2, 0, 0, 10, 20, 400 + 10 - 15, 300 - 20 - 4},
    };
    for (const auto& test : cases) {
        cEffectsTextLabel label;
        label.mSpace = test.space;
        label.mAlignment = test.alignment;
        label.mWidth = 30;
        label.mHeight = 8;
        label.Place(test.nx, test.ny, 800, 600, 1.0f, test.offsetX, test.offsetY);
        EXPECT_EQ(label.mX, test.x) << test.alignment;
        EXPECT_EQ(label.mY, test.y) << test.alignment;
    }
}

TEST_F(EffectsRendererTest, AReleasedLabelHidesAndItsHandleIsReused)
{
    int32_t first = -1, second = -1;
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"12", cEffectsTextLabel::kNoFont, 0.0f, 0, 0, first));
    EXPECT_EQ(mRenderer->GetTextLabels()[0].mSize, 0.0f); // size 0 keeps the drawer's size
    mRenderer->SetTextLabelVisible(first, true);
    mRenderer->ReleaseTextLabel(first);
    EXPECT_FALSE(mRenderer->GetTextLabels()[0].mVisible);
    EXPECT_TRUE(mRenderer->GetTextLabels()[0].mText.empty());
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"34", 0x99, 14.0f, 1, 0, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(mRenderer->GetTextLabels()[0].FontId(), 0x99u);
}

TEST_F(EffectsRendererTest, AWorldLabelAtTheViewCentreSitsAtTheBackBuffersCentre)
{
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"7", cEffectsTextLabel::kNoFont, 12.0f, 1, 0, handle));
    // The camera looks along its row 1: a point ahead on y projects to the centre.
    const float ahead[3] = {0.0f, 10.0f, 0.0f};
    mRenderer->SetTextLabelPlacement(handle, ahead, 1.0f, 0.5f, 0.25f, 1.0f, 0.75f, 0.0f, 0.0f);
    const cEffectsTextLabel& label = mRenderer->GetTextLabels()[size_t(handle)];
    EXPECT_NEAR(label.mX, 320.0f, 1e-3f); // the headless back buffer is 640 x 480
    EXPECT_NEAR(label.mY, 240.0f, 1e-3f);
    EXPECT_EQ(label.mColor[1], 0.25f);
    EXPECT_EQ(label.mAlpha, 0.75f);
}

// The label pass takes the viewer's camera and a pixel camera only while some label shows: a
// frame without one (none made, or all hidden or released) leaves the driver's camera alone.
TEST_F(EffectsRendererTest, TheLabelPassLeavesTheCameraAloneWhileNoLabelShows)
{
    cTextDrawer drawer(nullptr);
    mRenderer->SetTextDrawer(&drawer);
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    const auto passTakesTheCamera = [&] {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                driver.camera.view.m[i][j] = 7.0f;
        driver.changed &= ~tz::graphics::kChangedCamera;
        mRenderer->Draw(kPassLabels, 0, &mViewer);
        return driver.camera.view.m[0][1] != 7.0f || (driver.changed & tz::graphics::kChangedCamera) != 0;
    };
    EXPECT_FALSE(passTakesTheCamera()); // no label
    int32_t hidden = -1, shown = -1;
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"12", cEffectsTextLabel::kNoFont, 0.0f, 0, 0, hidden));
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"34", cEffectsTextLabel::kNoFont, 0.0f, 0, 0, shown));
    mRenderer->SetTextLabelVisible(shown, true);
    mRenderer->ReleaseTextLabel(shown);
    EXPECT_FALSE(passTakesTheCamera()); // one hidden, one released
    mRenderer->SetTextLabelVisible(hidden, true);
    EXPECT_TRUE(passTakesTheCamera());
    mRenderer->SetTextDrawer(nullptr);
}

} // namespace
