// The hint manager's window: the "Hint" layout measured at start-up, the text split around the
// icon, the styles, the icon's proportions, the frame around it all, the fades and the pulse of
// the target window.

#include "editor/ui/HintManager.h"

#include "editor/ui/HintRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeWindows.h"

#include <array>

using namespace EditorUITest;

namespace {

using Area = std::array<float, 4>;

// Areas run left, top, right, bottom, so a width is element 2 minus element 0. Returning an array
// lets EXPECT_EQ compare the four values rather than addresses.
Area AreaOf(const FakeWindow* window) { return {window->mArea[0], window->mArea[1], window->mArea[2], window->mArea[3]}; }
void Place(FakeWindow* window, Area area) { std::copy(area.begin(), area.end(), window->mArea); }
bool Visible(const FakeWindow* window) { return (window->mFlags & 1) != 0; }

// Builds a fake layout from round numbers so that expected areas can be worked out by hand. The
// layouts and the properties are members, so they outlive the manager, which TearDown releases
// before they are destroyed.
class HintWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousProperties = GetPropertyManager();
        // Swapped in before the manager exists, so that hint 0x1, made below, is already listed
        // when Init runs.
        SetPropertyManager(&mProperties);
        FakeLayout& layout = mLayouts.mLayout;
        mRoot = layout.Add(HintManager::kRootWindow);
        for (const uint32_t id : {HintManager::kFirstTextWindow, HintManager::kSecondTextWindow,
                                  HintManager::kFirstAltTextWindow, HintManager::kSecondAltTextWindow})
        {
            FakeWindow* text = layout.Add(id);
            // Caption widths are 7 times the length, so "Drag the" is 56 wide. The rectangles
            // start with no width, which leaves the caption as the only source of one.
            text->mCharWidth = 7.0f;
            text->mFlags = 1;
            Place(text, {0, 50, 0, 66});
        }
        // Replaces the loop's left edge of 0: the normal first text starts at 100, the x from
        // which the tests below count.
        Place(Window(HintManager::kFirstTextWindow), {100, 50, 100, 66}); // line height 16
        mIcon = layout.Add(HintManager::kIconWindow);
        mIcon->mHasDrawable = true;
        Place(mIcon, {300, 40, 340, 80});
        mFrame = layout.Add(HintManager::kFrameWindow);
        Place(mFrame, {0, 40, 0, 80}); // frame height 40
        layout.Add(HintManager::kAltDecorationWindow);
        mProperties.Make(0x1, kHintGroup);
        mManager = new HintManager;
        mManager->AddRef();
        // The rectangles above have to be set before this call, which measures them. FindHint
        // comes after it, and the tests use its result without a null check.
        mManager->Init(&mLayouts);
        mHint = mManager->FindHint(0x1);
    }
    void TearDown() override
    {
        // Shutdown runs while the test's property manager is still installed; the earlier one goes
        // back only after the manager is released.
        mManager->Shutdown();
        mManager->Release();
        SetPropertyManager(mPreviousProperties);
    }
    FakeWindow* Window(uint32_t id) { return mLayouts.mLayout.mWindows.at(id).get(); }
    // Sets the flag along with the text. Tests that skip this show an empty first text, whose
    // right edge stays at 100.
    void SetText(const char16_t* text)
    {
        mHint->mText.SetText(text, true);
        mHint->mbHasText = true;
    }
    // The returned window belongs to mLayouts: a second call with the same id destroys it and
    // leaves the old pointer dangling. Call this before ShowHint so that the hint already names
    // its target.
    FakeWindow* AddTarget(uint32_t id, Area area)
    {
        auto& target = mLayouts.mMainWindows[id];
        target = std::make_unique<FakeWindow>();
        Place(target.get(), area);
        target->mStartShade = 0xFF336699;
        mHint->mTargetWindowId = id;
        return target.get();
    }

    IPropertyManager* mPreviousProperties = nullptr;
    ListingPropertyManager mProperties;
    FakeLayouts mLayouts;
    FakeWindow* mRoot = nullptr;
    FakeWindow* mIcon = nullptr;
    FakeWindow* mFrame = nullptr;
    HintManager* mManager = nullptr;
    HintRecord* mHint = nullptr;
};

TEST_F(HintWindowTest, RegistersOnTheRootAndShowsOnlyWhileAHintIsCurrent)
{
    ASSERT_EQ(mRoot->mProcedures.size(), 1u);
    EXPECT_EQ(mRoot->mProcedures[0], mManager->GetWindowProcedure());
    mManager->ShowHint(true, mHint);
    EXPECT_TRUE(mLayouts.mLayout.mVisible);
    EXPECT_EQ(mRoot->mFronts, 1);
    EXPECT_EQ(mManager->GetCurrentHint(), mHint);
    mManager->ShowHint(false, nullptr);
    EXPECT_FALSE(mLayouts.mLayout.mVisible);
    EXPECT_EQ(mManager->GetCurrentHint(), nullptr);
}

TEST_F(HintWindowTest, SplitsTheTextAroundTheIcon)
{
    // The marker itself is dropped but the space after it is kept, so the second part has nine
    // characters, 63 units.
    SetText(u"Drag the<hinticon> to a leg");
    mHint->mIconKey = {5, kHintIconType, 0};
    mHint->mTextColour = 0xFF112233;
    mManager->ShowHint(true, mHint);
    FakeWindow* first = Window(HintManager::kFirstTextWindow);
    FakeWindow* second = Window(HintManager::kSecondTextWindow);
    EXPECT_EQ(first->mCaption, u"Drag the");
    EXPECT_EQ(AreaOf(first), (Area{100, 50, 156, 66}));
    EXPECT_EQ(first->mShadeColours.back(), 0xFF112233u);
    EXPECT_TRUE(Visible(mIcon));
    // A gap of 3 lies on each side of the icon: 156 + 3 = 159 and 199 + 3 = 202. Vertically it
    // centres on 58, the middle of the text line from 50 to 66, so its top is 58 - 20 = 38 and not
    // the 40 it was placed at.
    EXPECT_EQ(AreaOf(mIcon), (Area{159, 38, 199, 78}));
    EXPECT_TRUE(Visible(second));
    EXPECT_EQ(second->mCaption, u" to a leg");
    EXPECT_EQ(AreaOf(second), (Area{202, 50, 265, 66}));
    EXPECT_EQ(AreaOf(mFrame), (Area{262, 40, 537, 80}));
    // Normal style.
    EXPECT_FALSE(Visible(Window(HintManager::kFirstAltTextWindow)));
    EXPECT_FALSE(Visible(Window(HintManager::kSecondAltTextWindow)));
    EXPECT_FALSE(Visible(Window(HintManager::kAltDecorationWindow)));
}

TEST_F(HintWindowTest, TextsInsideTheFrameGetTheSameFrameEveryTime)
{
    // The texts and the icon lie inside the frame, so moving the frame moves them.
    for (const uint32_t id : {HintManager::kFirstTextWindow, HintManager::kSecondTextWindow, HintManager::kIconWindow})
        Window(id)->mpInside = mFrame;
    SetText(u"Drag the<hinticon> to a leg");
    mHint->mIconKey = {5, kHintIconType, 0};
    // As in SplitsTheTextAroundTheIcon (the frame starts at 0): first text 100 to 156, icon to
    // 199, second text from 202 to 265, frame 265 + 10 = 275 wide, centred on the 800 wide
    // screen at floor((800 - 275) / 2) = 262; each text then lies 262 further right.
    for (int shown = 0; shown < 3; ++shown)
    {
        // Repeated showings catch drift: if the 262 offset of the moved frame were taken into the
        // next measurement, the second pass would give a wider frame.
        mManager->ShowHint(true, mHint);
        EXPECT_EQ(AreaOf(mFrame), (Area{262, 40, 537, 80})) << "showing " << shown;
        float area[4];
        // AreaOf would give the window's own rectangle, which starts at 202; the screen area also
        // takes in the position of the frame around it.
        Window(HintManager::kSecondTextWindow)->GetScreenArea(area);
        EXPECT_EQ(area[0], 262.0f + 202.0f) << "showing " << shown;
        mManager->ShowHint(false, nullptr);
    }
}

TEST_F(HintWindowTest, WithoutTheMarkerTheSecondTextHides)
{
    SetText(u"Paint it");
    mHint->mIconKey = {5, kHintIconType, 0};
    mManager->ShowHint(true, mHint);
    EXPECT_EQ(Window(HintManager::kFirstTextWindow)->mCaption, u"Paint it");
    EXPECT_EQ(AreaOf(mIcon), (Area{159, 38, 199, 78}));
    EXPECT_FALSE(Visible(Window(HintManager::kSecondTextWindow)));
    // The gap after the icon counts even with no second text: 199 + 3 = 202.
    EXPECT_EQ(AreaOf(mFrame)[2] - AreaOf(mFrame)[0], 212.0f); // 202 + 10
}

TEST_F(HintWindowTest, AFirstPartWiderThanTheScreenTakesTwoLines)
{
    SetText(std::u16string(115, u'w').c_str()); // 805 units, wider than 800 - 20
    mManager->ShowHint(true, mHint);
    // The width stops at 800 - 20 = 780, so the right edge is 880, and two lines of 16 put the
    // bottom at 50 + 32 = 82.
    EXPECT_EQ(AreaOf(Window(HintManager::kFirstTextWindow)), (Area{100, 50, 880, 82}));
    EXPECT_FALSE(Visible(mIcon));
    // The frame is 880 + 10 = 890 wide, more than the screen, so centring gives (800 - 890) / 2 =
    // -45 and it runs off both sides. The extra line moves its bottom from 80 to 96.
    EXPECT_EQ(AreaOf(mFrame), (Area{-45, 40, 845, 96}));
}

TEST_F(HintWindowTest, LoadsThePictureOnlyForAKeyWithAnInstance)
{
    auto* picture = reinterpret_cast<cTexture*>(&mLayouts); // only compared
    mLayouts.mImage = picture;
    // The first field is the instance. With 0 there the icon window still shows, but no image is
    // requested or set.
    mHint->mIconKey = {0, kHintIconType, 0x77};
    mManager->ShowHint(true, mHint);
    EXPECT_TRUE(Visible(mIcon));
    EXPECT_TRUE(mLayouts.mImageLoads.empty());
    EXPECT_TRUE(mIcon->mImages.empty());
    mManager->ShowHint(false, nullptr);
    mHint->mIconKey = {5, kHintIconType, 0x77};
    mManager->ShowHint(true, mHint);
    ASSERT_EQ(mLayouts.mImageLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mImageLoads[0], (Zo::ResourceKey{5, kHintIconType, 0x77}));
    EXPECT_EQ(mIcon->mImages, (std::vector<cTexture*>{picture}));
}

// The fade colour goes to the normal windows even while this style hides them; the alternate text
// keeps the single colour it got when shown.
TEST_F(HintWindowTest, TheAlternateStyleStillFadesTheNormalWindows)
{
    mHint->mbAlternateLayout = true;
    mManager->ShowHint(true, mHint);
    EXPECT_TRUE(Visible(Window(HintManager::kFirstAltTextWindow)));
    EXPECT_TRUE(Visible(Window(HintManager::kAltDecorationWindow)));
    EXPECT_FALSE(Visible(Window(HintManager::kFirstTextWindow)));
    EXPECT_FALSE(Visible(Window(HintManager::kSecondTextWindow)));
    struct Case
    {
        int32_t mState;
        float mTimer;
        uint32_t mColour;
    };
    // Fade alphas round to nearest: 0.5 * 255 = 127.5 gives 0x80, and the quarter left at 1.5 of
    // an expired fade, 63.75, gives 0x40. A dismissed fade at 0 and a showing hint are fully
    // opaque.
    for (const Case& c : {Case{kHintFadingIn, 0.5f, 0x80FFFFFF}, Case{kHintFadingOutExpired, 1.5f, 0x40FFFFFF},
                          Case{kHintFadingOutDismissed, 0.0f, 0xFFFFFFFF}, Case{kHintShowing, 0.3f, 0xFFFFFFFF}})
    {
        mHint->mState = c.mState;
        mHint->mTimer = c.mTimer;
        mManager->UpdateHintVisuals(mHint, 0.0f);
        for (const uint32_t id : {HintManager::kFirstTextWindow, HintManager::kSecondTextWindow, HintManager::kIconWindow})
            EXPECT_EQ(Window(id)->mShadeColours.back(), c.mColour) << c.mState;
        EXPECT_TRUE(Window(HintManager::kFirstAltTextWindow)->mShadeColours.size() == 1u); // the text colour only
    }
}

TEST_F(HintWindowTest, TheIconTakesTheTargetsProportions)
{
    // The icon keeps its width of 40 and takes its height from the target: 40 * 100 / 200 = 20.
    AddTarget(0xAB, {10, 10, 210, 110}); // 200 x 100
    mHint->mIconKey = {5, kHintIconType, 0};
    mManager->ShowHint(true, mHint);
    // 3 after the empty first text (right edge 100); 20 high around the rectangle's centre 60.
    EXPECT_EQ(AreaOf(mIcon), (Area{103, 50, 143, 70}));
}

TEST_F(HintWindowTest, ATargetOfNoWidthLeavesTheIconItsRectangle)
{
    // No width means no usable ratio, so the icon stays 40 by 40 and centres on the text line's
    // 58, giving 38 to 78.
    AddTarget(0xAB, {10, 10, 10, 110});
    mHint->mIconKey = {5, kHintIconType, 0};
    mManager->ShowHint(true, mHint);
    EXPECT_EQ(AreaOf(mIcon), (Area{103, 38, 143, 78}));
}

TEST_F(HintWindowTest, TheTargetPulsesAndGetsItsColourBack)
{
    FakeWindow* target = AddTarget(0xAB, {10, 10, 210, 110});
    mManager->ShowHint(true, mHint);
    // The phase advances 10 for each unit of time, hence sin 1 after 0.1. The alpha is cut to 234,
    // 0xEA, not rounded as the fades are, and the colour part turns white.
    mManager->UpdateHintVisuals(mHint, 0.1f); // (sin 1 + 1) * 0.5 * 255 = 234.8
    EXPECT_EQ(target->GetShadeColor(), 0xEAFFFFFFu);
    // A step of zero leaves the phase where it was, so the colour must not change.
    mManager->UpdateHintVisuals(mHint, 0.0f);
    EXPECT_EQ(target->GetShadeColor(), 0xEAFFFFFFu);
    mManager->ShowHint(false, nullptr);
    EXPECT_EQ(target->GetShadeColor(), 0xFF336699u);
    mManager->UpdateHintVisuals(nullptr, 0.1f); // no hint current: no target
    EXPECT_EQ(target->GetShadeColor(), 0xFF336699u);
}

} // namespace
