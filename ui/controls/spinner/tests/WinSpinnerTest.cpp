#include "ui/controls/spinner/SpinnerDrawable.h"
#include "ui/controls/spinner/WinSpinner.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextureFakes.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

using cTexture = Testing::cStaticTexture;

struct Change
{
    uint32_t mId;
    int32_t mOld;
    int32_t mNew;
    bool operator==(const Change&) const = default;
};

// A vertical spinner of 20 x 40 at the origin with the standard drawable and no images: the
// increment button is the upper half, the decrement button the lower.
class WinSpinnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgSpinnerValue)
                mChanges.push_back({m.GetUInt(0), m.GetInt(1), m.GetInt(2)});
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
        mpSpinner = NewAllocated<WinSpinner>("test", nullptr);
        mpSpinner->AddRef();
        mpSpinner->SetControlID(5);
        mpLook = NewAllocated<SpinnerDrawable>("test", nullptr);
        mpLook->AddRef();
        mpSpinner->SetSpinnerDrawable(mpLook);
        mpSpinner->SetArea({0, 0, 20, 40});
        ASSERT_TRUE(mpRoot->AddChild(mpSpinner));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpSpinner->Release();
        mpLook->Release();
        mpRoot->Release();
    }
    void Mouse(uint32_t type, float x, float y, uint32_t held)
    {
        WinMessage m = MakeMessage(type);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    void Press(float x, float y, uint32_t held = kHeldPrimary)
    {
        Mouse(kMsgMouseMove, x, y, 0);
        Mouse(kMsgMouseDown, x, y, held);
    }
    void Wait(uint64_t ms)
    {
        mTime.mClock.AdvanceMilliseconds(ms);
        mManager.ProcessMessages();
    }

    Testing::VirtualTime mTime;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinSpinner* mpSpinner = nullptr;
    SpinnerDrawable* mpLook = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<Change> mChanges;
};

TEST_F(WinSpinnerTest, ValuesAreStoredClampedAndOnlyChangesNotify)
{
    struct Case
    {
        int32_t mMinimum, mMaximum, mSet, mStored;
    };
    for (const Case& c : {Case{0, 256, 300, 256}, Case{0, 256, -4, 0}, Case{10, 5, 7, 10}, Case{10, 5, 2, 10},
                          Case{-5, 5, 3, 3}})
    {
        WinSpinner spinner;
        spinner.AddRef();
        spinner.SetMaximum(c.mMaximum, false);
        spinner.SetMinimum(c.mMinimum, false);
        spinner.SetValue(c.mSet, false);
        EXPECT_EQ(spinner.GetValue(), c.mStored) << c.mMinimum << " " << c.mMaximum << " " << c.mSet;
    }
    mpSpinner->SetValue(0, true);
    EXPECT_TRUE(mChanges.empty()) << "the current value";
    mpSpinner->SetValue(20, true);
    mpSpinner->SetMinimum(30, true);
    mpSpinner->SetMinimum(25, true);
    EXPECT_EQ(mChanges, (std::vector<Change>{{5, 0, 20}, {5, 20, 30}})) << "one notification for the raised minimum";
    EXPECT_EQ(mpSpinner->GetValue(), 30);
}

TEST_F(WinSpinnerTest, ButtonsStepAndRepeatEveryIntervalWhileHeldOverThem)
{
    ASSERT_EQ(mpSpinner->GetPartRect(1), (WinRect{0, 0, 20, 20}));
    ASSERT_EQ(mpSpinner->GetPartRect(2), (WinRect{0, 20, 20, 40}));
    mpSpinner->SetStep(3);
    Press(10, 5);
    EXPECT_EQ(mpSpinner->GetValue(), 3);
    Wait(100);
    EXPECT_EQ(mpSpinner->GetValue(), 3) << "not before more than the interval";
    Wait(1);
    EXPECT_EQ(mpSpinner->GetValue(), 6);
    Mouse(kMsgMouseMove, 100, 100, kHeldPrimary);
    Wait(101);
    EXPECT_EQ(mpSpinner->GetValue(), 6) << "paused off the button";
    Mouse(kMsgMouseMove, 10, 5, kHeldPrimary);
    Wait(101);
    EXPECT_EQ(mpSpinner->GetValue(), 9);
    Mouse(kMsgMouseUp, 10, 5, 0);
    EXPECT_FALSE(mpSpinner->IsRepeating());
    Press(10, 30);
    Mouse(kMsgMouseUp, 10, 30, 0);
    EXPECT_EQ(mpSpinner->GetValue(), 6);
    EXPECT_EQ(mChanges.size(), 4u);
}

TEST_F(WinSpinnerTest, AButtonAtItsBoundDrawsDisabledAndDoesNothing)
{
    mpSpinner->SetMaximum(4, false);
    mpSpinner->SetValue(4, false);
    EXPECT_EQ(mpSpinner->PartState(1), 0x81u);
    EXPECT_EQ(mpSpinner->PartState(2), 0x80u);
    Press(10, 5);
    Mouse(kMsgMouseUp, 10, 5, 0);
    EXPECT_EQ(mpSpinner->GetValue(), 4);
    mpSpinner->SetValue(0, false);
    EXPECT_EQ(mpSpinner->PartState(2), 0x81u);
    Press(10, 30);
    EXPECT_EQ(mpSpinner->GetValue(), 0);
    EXPECT_EQ(mpSpinner->PartState(1), 0x80u);
    EXPECT_TRUE(mChanges.empty());
}

TEST_F(WinSpinnerTest, OnlyThePrimaryButtonAlonePresses)
{
    Press(10, 5, kHeldPrimary | 0x1);
    EXPECT_EQ(mpSpinner->GetValue(), 0);
    EXPECT_EQ(mpSpinner->GetPressedPart(), kNoValuePart);
    EXPECT_FALSE(mpSpinner->HasCapture(1));
}

TEST_F(WinSpinnerTest, APressOnTheValueAreaCapturesAndNeverSteps)
{
    // Horizontal with 8 x 6 images: buttons of 2 x 6 at both ends, the value area 10 x 10.
    cTexture texture;
    Image arrows{&texture, 8, 6, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    arrows.AddRef();
    mpLook->SetImage(1, &arrows);
    mpLook->SetImage(2, &arrows);
    mpSpinner->SetOrientation(kValueHorizontal);
    mpSpinner->SetArea({0, 0, 40, 10});
    mManager.ProcessMessages();
    EXPECT_EQ(mpSpinner->GetPartRect(1), (WinRect{38, 2, 40, 8}));
    EXPECT_EQ(mpSpinner->GetPartRect(2), (WinRect{0, 2, 2, 8}));
    EXPECT_EQ(mpSpinner->GetPartRect(0), (WinRect{0, 0, 10, 10}));
    Press(5, 5);
    EXPECT_EQ(mpSpinner->GetPressedPart(), 0);
    EXPECT_TRUE(mpSpinner->HasCapture(1));
    Wait(1000);
    EXPECT_EQ(mpSpinner->GetValue(), 0);
    Mouse(kMsgMouseUp, 5, 5, 0);
    EXPECT_FALSE(mpSpinner->HasCapture(1));
    mpLook->SetImage(1, nullptr);
    mpLook->SetImage(2, nullptr);
}

TEST_F(WinSpinnerTest, PreferredSizesAreAtLeastFourteen)
{
    cTexture texture;
    Image arrows{&texture, 8, 6, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    arrows.AddRef();
    mpLook->SetImage(1, &arrows);
    mpLook->SetImage(2, &arrows);
    mpSpinner->SetSpinnerDrawable(mpLook);
    float size[2] = {-1, -1};
    WinMessage m = MakeMessage(kMsgPreferredSize, mpSpinner);
    m.SetPointer(3, size);
    ASSERT_TRUE(mpSpinner->HandleMessage(m));
    // Cells of 2 x 6 stacked: 2 x 12, both raised to 14.
    EXPECT_EQ(size[0], 14.0f);
    EXPECT_EQ(size[1], 14.0f);
    mpLook->SetImage(1, nullptr);
    mpLook->SetImage(2, nullptr);
}

TEST_F(WinSpinnerTest, TheValueWindowShowsTheValueOnlyWithADrawable)
{
    Window* value = Window::Create(nullptr);
    mpSpinner->SetMinimum(-100, false);
    mpSpinner->SetValueWindow(value);
    mpSpinner->SetValue(-42, false);
    mManager.ProcessMessages();
    EXPECT_EQ(value->GetCaption(), u"-42");
    mpSpinner->SetSpinnerDrawable(nullptr);
    mpSpinner->SetValue(7, false);
    mManager.ProcessMessages();
    EXPECT_EQ(value->GetCaption(), u"-42") << "no layout without a drawable";
    EXPECT_TRUE(mpSpinner->NeedsLayout());
    mpSpinner->SetValueWindow(nullptr);
}

TEST(SpinnerDrawableTest, ArrowsPointAlongTheSpinnerAndGreyWhenDisabled)
{
    ASSERT_TRUE(Startup(nullptr));
    SpinnerDrawable look;
    look.AddRef();
    struct Case
    {
        uint32_t mState, mPart;
        uint32_t mColor;
        WinPoint mApex; // the corner the arrow points at
    };
    // 14 x 14: the inset is 4; disabled and pressed arrows move one pixel right and down.
    const float d = 14.0f * 2.0f / 7.0f;
    for (const Case& c : {Case{0x80, 1, 0xFF000000u, {7, d}}, Case{0x80, 2, 0xFF000000u, {7, 14 - d}},
                          Case{0x0, 1, 0xFF000000u, {14 - d, 7}}, Case{0x81, 1, 0xFFC0C0C0u, {8, d + 1}},
                          Case{0x3, 2, 0xFF000000u, {d + 1, 8}}})
    {
        DrawContext2D dc;
        look.PaintInto(dc, {0, 0, 14, 14}, DrawState{c.mState, c.mPart, 0, 0xFFFFFFFFu});
        const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
        ASSERT_GE(v.size(), 4u);
        const std::vector<Vertex2D> arrow(v.end() - 4, v.end());
        EXPECT_EQ(arrow[0].mColor, c.mColor) << c.mState;
        bool apex = false;
        for (const Vertex2D& p : arrow)
            apex = apex || (p.mX == c.mApex.mX && p.mY == c.mApex.mY);
        EXPECT_TRUE(apex) << c.mState << " part " << c.mPart;
    }
    DrawContext2D dc;
    look.PaintInto(dc, {0, 0, 14, 14}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    EXPECT_TRUE(Testing::TakeRecorded(dc).mCommands.empty()) << "the value area is not drawn";
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
