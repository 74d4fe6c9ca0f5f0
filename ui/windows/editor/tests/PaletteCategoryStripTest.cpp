/*
 * Runs a category strip against a fake palette of four categories and checks its button stacking,
 * selection, content fading, page lifetime and reference counts. The fixture puts the strip in a
 * 100 x 200 host window, and Init makes one page per category through the palette, which keeps the
 * pages so the tests can inspect them after the strip has let go. Clicks travel through the window
 * manager as button messages and change the selection at once, while movement and fading advance
 * only when a test calls Update.
 */
#include "ui/windows/editor/PaletteCategoryStrip.h"

#include "editor/ui/IPaletteView.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "ui/windows/editor/tests/SizedTextures.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using OV::Editor::cPaletteCategoryStrip;
using EditorWidgetsTest::cFakeTexture;
using EditorWidgetsTest::cFakeTextureManager;

// Records what the strip does to a page. The count starts at 1 for the reference handed out by
// CreateCategoryPage, and Release never deletes, so a test can still read mRefs once it has
// reached 0.
class cPage final : public IPaletteCategoryPage
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Init(const sPaletteCategoryView& category, IWindow* content, uint32_t option) override
    {
        mId = category.mId;
        mpContent = content;
        mOption = option;
    }
    void Show(bool shown) override { mShown = shown; }
    void Update(float percent) override { mLastPercent = percent; }
    void Shutdown() override { mShutDown = true; }

    int32_t mRefs = 1;
    uint32_t mId = 0;
    IWindow* mpContent = nullptr;
    uint32_t mOption = 0;
    bool mShown = false;
    // Negative until the first Update, so a page that was never updated differs from one updated
    // with 0.
    float mLastPercent = -1;
    bool mShutDown = false;
};

class cPalette final : public IPaletteView
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t GetCategoryCount() const override { return 4; }
    sPaletteCategoryView GetCategory(int32_t index) const override
    {
        // The index is built into the id, so a page can be matched with its category: index 2
        // gives 0xCA7E0002.
        return {u"Category", true, {}, 0xCA7E0000u + uint32_t(index)};
    }
    int32_t GetCurrentPage() const override { return 0; }
    int32_t GetPageCount() const override { return 1; }
    void TurnPage(int32_t) override {}
    IPaletteCategoryPage* CreateCategoryPage() override
    {
        // Pages are held by pointer because the strip keeps the addresses it is given, and growing
        // the vector would move pages stored by value.
        mPages.push_back(std::make_unique<cPage>());
        return mPages.back().get();
    }
    int32_t mRefs = 1;
    std::vector<std::unique_ptr<cPage>> mPages;
};

class PaletteCategoryStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Category buttons 100 x 20, indicators 10 x 10.
        mTextures.mTextures[cPaletteCategoryStrip::kButtonImages[0]] = std::make_unique<cFakeTexture>(100, 20);
        mTextures.mTextures[cPaletteCategoryStrip::kIndicatorImages[0][0]] = std::make_unique<cFakeTexture>(10, 10);
        // Has to come before the strip's Init, since the button and indicator sizes the tests
        // expect are those of these images.
        OV::UI::SetUITextureManager(&mTextures);
        mpHost = CreateUIWindow(mEnv.mpMain);
        mpHost->SetArea({0, 0, 100, 200});
        mpStrip = NewAllocated<cPaletteCategoryStrip>("test", nullptr);
        mpStrip->AddRef();
        mpStrip->Init(mpHost, &mPalette, 7);
    }
    // Also runs after the test that has already shut the strip down, so a second Shutdown has to
    // be harmless. The Release gives back the reference taken in SetUp.
    void TearDown() override
    {
        mpStrip->Shutdown();
        mpStrip->Release();
        OV::UI::SetUITextureManager(nullptr);
    }
    // The command is the category's index, sent as if its button had reported the click to the
    // host window.
    void Click(uint32_t command)
    {
        WinMessage m = MakeMessage(kMsgButtonClick, mpHost, mpStrip->GetButton(int32_t(command)));
        m.SetUInt(0, command).SetUInt(1, 0);
        mEnv.mManager.SendMessage(m, false);
    }
    std::vector<float> ButtonTops() const
    {
        std::vector<float> tops;
        for (int32_t i = 0; i < 4; ++i)
            tops.push_back(mpStrip->GetButton(i)->GetArea().mTop);
        return tops;
    }

    cFakeTextureManager mTextures; // outlives the windows that show its images
    // Declared before the environment, so it is destroyed after it; members go in reverse order.
    cPalette mPalette;
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    IWindow* mpHost = nullptr;
    cPaletteCategoryStrip* mpStrip = nullptr;
};

} // namespace

// Three unselected buttons of 20 in a height of 200 start at 200 - 60 = 140. Selecting category 1
// moves only button 1, up to 20 below button 0; buttons 2 and 3 stay at 160 and 180.
TEST_F(PaletteCategoryStrip, ButtonsStackAroundTheSelectedCategory)
{
    EXPECT_FLOAT_EQ(mpStrip->GetButtonHeight(), 20.0f);
    // Category 0 selected: 0 at the top, the other three at the bottom.
    EXPECT_EQ(ButtonTops(), (std::vector<float>{0, 140, 160, 180}));
    ASSERT_EQ(mPalette.mPages.size(), 4u);
    EXPECT_EQ(mPalette.mPages[2]->mId, 0xCA7E0002u);
    EXPECT_EQ(mPalette.mPages[2]->mOption, 7u);
    EXPECT_EQ(mPalette.mPages[2]->mpContent, mpStrip->GetContentArea(2));
    EXPECT_TRUE(mpStrip->GetButton(0)->GetState() & kButtonChecked);
    // A 10 x 10 indicator in a 100 x 20 button sits at the right edge, 100 - 10 = 90, and centred
    // in height, (20 - 10) / 2 = 5.
    const WinRect indicator = mpStrip->GetIndicator(1)->GetArea();
    EXPECT_FLOAT_EQ(indicator.mLeft, 90.0f);
    EXPECT_FLOAT_EQ(indicator.mTop, 5.0f);

    Click(1);
    EXPECT_EQ(mpStrip->GetSelected(), 1);
    EXPECT_EQ(mpStrip->GetSelectedPage(), mPalette.mPages[1].get());
    EXPECT_FALSE(mpStrip->GetButton(0)->GetState() & kButtonChecked);
    EXPECT_TRUE(mpStrip->GetButton(1)->GetState() & kButtonChecked);
    // The click has already changed the checked states, but an update of zero must not move any
    // button.
    mpStrip->Update(0);
    EXPECT_EQ(ButtonTops(), (std::vector<float>{0, 140, 160, 180}));
    mpStrip->Update(100);
    EXPECT_EQ(ButtonTops(), (std::vector<float>{0, 20, 160, 180}));
    // Updates reach the page of a category that is neither opening nor closing as well.
    EXPECT_FLOAT_EQ(mPalette.mPages[3]->mLastPercent, 100.0f);
}

TEST_F(PaletteCategoryStrip, FadingAreasHalveTheirDistanceAndTheSelectedOneIsOpaque)
{
    Click(1);
    mpStrip->Update(100);
    // Byte alphas: 255 halves to 127.5, kept as 127.
    EXPECT_NEAR(GetWindowAlpha(mpStrip->GetContentArea(0)), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(GetWindowAlpha(mpStrip->GetContentArea(1)), 1.0f);
    mpStrip->Update(100);
    EXPECT_NEAR(GetWindowAlpha(mpStrip->GetContentArea(0)), 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(GetWindowAlpha(mpStrip->GetContentArea(1)), 1.0f);
    // A page stays shown while its area is still fading; it is hidden only once the area is nearly
    // transparent.
    EXPECT_TRUE(mPalette.mPages[0]->mShown);
    // Makes ten halvings in all. 255 / 1024 is less than one step of a byte alpha, so nothing
    // visible remains.
    for (int i = 0; i < 8; ++i)
        mpStrip->Update(100);
    EXPECT_LT(GetWindowAlpha(mpStrip->GetContentArea(0)), 0.01f);
    EXPECT_FALSE(mPalette.mPages[0]->mShown);
    EXPECT_TRUE(mPalette.mPages[1]->mShown);
    // The open area is centred in the gap between its button (20 to 40) and the next (160).
    const WinRect open = mpStrip->GetContentArea(1)->GetArea();
    EXPECT_FLOAT_EQ((open.mTop + open.mBottom) * 0.5f, 100.0f);
}

// Each page's single reference has to be given back, and the palette's count has to return to the
// 1 it started with.
TEST_F(PaletteCategoryStrip, ShutdownReleasesThePages)
{
    mpStrip->Shutdown();
    for (const auto& page : mPalette.mPages) {
        EXPECT_TRUE(page->mShutDown);
        EXPECT_EQ(page->mRefs, 0);
    }
    EXPECT_EQ(mPalette.mRefs, 1);
    EXPECT_EQ(mpStrip->GetSelectedPage(), nullptr);
}

TEST_F(PaletteCategoryStrip, TheBusHandlerTakesEveryMessageAndCountsOnTheStrip)
{
    Zo::Messaging::IHandler* bus = mpStrip->GetBusHandler();
    EXPECT_TRUE(bus->HandleMessage(cPaletteCategoryStrip::kMsgCategorySelected, nullptr));
    EXPECT_TRUE(bus->HandleMessage(0x12345678u, nullptr));
    // The fixture and the host window hold one reference each.
    EXPECT_EQ(bus->AddRef(), 3);
    EXPECT_EQ(mpStrip->Release(), 2);
    EXPECT_EQ(mpStrip->AddRef(), 3);
    EXPECT_EQ(bus->Release(), 2);
}
