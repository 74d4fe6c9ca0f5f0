/*
 * Checks the slider through a real window manager and the drawable by its recorded drawing. The
 * fixture puts one slider under a root window whose recorder collects the three slider messages,
 * and Mouse feeds input through the manager's queue. Tests then compare values, part rectangles
 * and notes with numbers worked out from a thumb of 20 and a travel of 80. Since setters defer the
 * layout, a test must process messages or call UpdateLayout before it reads a rectangle.
 */
#include "ui/controls/slider/SliderDrawable.h"
#include "ui/controls/slider/WinSlider.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextureFakes.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

using cTexture = Testing::cStaticTexture;

struct Note
{
    uint32_t mType;
    uint32_t mId;
    int32_t mP1;
    int32_t mP2;
    // Lets a whole sequence of notes be compared in one expectation, order included.
    bool operator==(const Note&) const = default;
};

// A horizontal slider of 100 x 20 at the origin, range 0 ... 256, with the standard drawable
// and no images: every part 20 x 20, so the thumb travels 80 along a track of 100.
class WinSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        // The test holds its own references to the root, slider and drawable, which TearDown gives
        // back.
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mRecorder.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgSliderValue || m.mType == kMsgSliderPressBegan || m.mType == kMsgSliderPressEnded)
                mNotes.push_back({m.mType, m.GetUInt(0), m.GetInt(1), m.GetInt(2)});
            return false;
        };
        // Listening at the root shows that the notifications travel up from the child.
        mpRoot->AddWinProc(&mRecorder);
        mpSlider = NewAllocated<WinSlider>("test", nullptr);
        mpSlider->AddRef();
        mpSlider->SetControlID(8);
        mpSlider->SetOrientation(kValueHorizontal);
        mpLook = NewAllocated<SliderDrawable>("test", nullptr);
        mpLook->AddRef();
        mpSlider->SetSliderDrawable(mpLook);
        mpSlider->SetArea({0, 0, 100, 20});
        ASSERT_TRUE(mpRoot->AddChild(mpSlider));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        // The manager shuts down while the test's references still keep the windows alive.
        mManager.Shutdown();
        mpSlider->Release();
        mpLook->Release();
        mpRoot->Release();
    }
    void Mouse(uint32_t type, float x, float y, uint32_t held)
    {
        WinMessage m = MakeMessage(type);
        // The held mask describes the buttons after the event, so a release of the primary button
        // passes 0.
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }

    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinSlider* mpSlider = nullptr;
    SliderDrawable* mpLook = nullptr;
    Testing::cRecordingWinProc mRecorder{0, 0xFFFFFFFFu};
    std::vector<Note> mNotes;
};

TEST_F(WinSliderTest, ATrackClickJumpsTheThumbAndThePressIsReported)
{
    // At value 0 the thumb covers 0 to 20, so x = 50 falls on the track.
    Mouse(kMsgMouseMove, 50, 10, 0);
    Mouse(kMsgMouseDown, 50, 10, kHeldPrimary);
    // 50 less half the thumb is 40 of 80: half of 256.
    EXPECT_EQ(mpSlider->GetValue(), 128);
    Mouse(kMsgMouseUp, 50, 10, 0);
    EXPECT_EQ(mNotes, (std::vector<Note>{{kMsgSliderPressBegan, 8, 0, 0},
                                         {kMsgSliderValue, 8, 0, 128},
                                         {kMsgSliderPressEnded, 8, 0, 128}}));
    // The click changed the value after its own layout had run; this pass moves the thumb to 0.5 *
    // 80 = 40.
    mManager.ProcessMessages();
    EXPECT_EQ(mpSlider->GetPartRect(1), (WinRect{40, 0, 60, 20}));
}

TEST_F(WinSliderTest, DraggingPastTheEndsKeepsTheBounds)
{
    // Puts the thumb at 40 to 60, so the press at 45 lands on it. Without the processing the old
    // rectangle would be hit and the press would count as a track click.
    mpSlider->SetValue(128, false);
    mManager.ProcessMessages();
    Mouse(kMsgMouseMove, 45, 10, 0);
    Mouse(kMsgMouseDown, 45, 10, kHeldPrimary);
    ASSERT_EQ(mpSlider->GetPressedPart(), 1);
    EXPECT_EQ(mpSlider->GetValue(), 128) << "a press on the thumb does not move it";
    // 500 - 10 is cut to the travel of 80, which is the maximum.
    Mouse(kMsgMouseMove, 500, 10, kHeldPrimary);
    EXPECT_EQ(mpSlider->GetValue(), 256);
    Mouse(kMsgMouseMove, 30, 10, kHeldPrimary);
    // 30 - 10 = 20 of 80: 64.
    EXPECT_EQ(mpSlider->GetValue(), 64);
    Mouse(kMsgMouseMove, -300, 10, kHeldPrimary);
    EXPECT_EQ(mpSlider->GetValue(), 0);
    Mouse(kMsgMouseUp, -300, 10, 0);
    // The end message spans the whole drag, from 128 at the press to 0, not the last step from 64.
    EXPECT_EQ(mNotes.back(), (Note{kMsgSliderPressEnded, 8, 128, 0}));
    mNotes.clear();
    Mouse(kMsgMouseDown, 10, 10, kHeldPrimary);
    Mouse(kMsgMouseUp, 10, 10, 0);
    EXPECT_EQ(mNotes.back(), (Note{kMsgSliderPressEnded, 8, 0, 0})) << "also when nothing changed";
}

TEST_F(WinSliderTest, AVerticalSliderHasItsMaximumAtTheTop)
{
    mpSlider->SetOrientation(kValueVertical);
    mpSlider->SetArea({0, 0, 20, 100});
    mManager.ProcessMessages();
    // y = 10 is the thumb's centre at the top, position 0, so 256 - 0. At 90 the position is 80
    // and the result 256 - 256 = 0.
    EXPECT_EQ(mpSlider->ValueFromPoint(10, 10), 256);
    EXPECT_EQ(mpSlider->ValueFromPoint(10, 90), 0);
    EXPECT_EQ(mpSlider->ValueFromPoint(10, 30), 192) << "20 of 80 from the top";
    mpSlider->SetValue(256, false);
    mpSlider->UpdateLayout();
    EXPECT_EQ(mpSlider->GetPartRect(1), (WinRect{0, 0, 20, 20}));
}

TEST_F(WinSliderTest, ALayoutClampsAStoredValueSilently)
{
    ClassValueRef fields;
    mpSlider->GetClassDescriptor(fields);
    // Writes past the setters, so nothing clamps the 500 until a limit changes.
    static_cast<WinSliderFields*>(fields.mpAddress)->mValue = 500;
    // Clamps the stored 500 to 300; the next call brings it down to 200.
    mpSlider->SetMaximum(300, false);
    mpSlider->SetMaximum(200, false);
    EXPECT_EQ(mpSlider->GetValue(), 200);
    static_cast<WinSliderFields*>(fields.mpAddress)->mValue = -7;
    // The changed height brings about a new layout, which lifts -7 to the minimum of 0 without a
    // note.
    mpSlider->SetArea({0, 0, 100, 21});
    mManager.ProcessMessages();
    EXPECT_EQ(mpSlider->GetValue(), 0);
    EXPECT_TRUE(mNotes.empty());
}

TEST_F(WinSliderTest, OtherButtonsAndStrayReleasesAreIgnored)
{
    Mouse(kMsgMouseDown, 50, 10, kHeldPrimary | kHeldSecondary);
    EXPECT_EQ(mpSlider->GetValue(), 0);
    EXPECT_EQ(mpSlider->GetPressedPart(), kNoValuePart);
    // Sent straight to the slider so that the handler's own return value can be checked.
    WinMessage up = MakeMessage(kMsgMouseUp, mpSlider);
    up.SetFloat(0, 50).SetFloat(1, 10);
    EXPECT_FALSE(mpSlider->HandleMessage(up)) << "no part is pressed";
    EXPECT_TRUE(mNotes.empty());
}

TEST_F(WinSliderTest, NoRoomToMovePicksTheMinimum)
{
    // The value rises from 0 to 50 with the minimum, and equal limits then give a fraction of 0.
    mpSlider->SetMinimum(50, false);
    mpSlider->SetMaximum(50, false);
    mpSlider->UpdateLayout();
    EXPECT_EQ(mpSlider->GetPartRect(1).mLeft, 0.0f) << "an empty range puts the thumb at the track's start";
    EXPECT_EQ(mpSlider->ValueFromPoint(70, 10), 50);
    // A thumb of 30 on a track of 20.
    mpSlider->SetMaximum(100, false);
    cTexture texture;
    // A quarter of 120 makes the thumb 30 wide. On a track of 20 that leaves a length of -10, so
    // the minimum is returned before any division.
    Image thumb{&texture, 120, 20, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    // The image lives on the stack; this reference keeps its count above zero when the drawable
    // lets go of it.
    thumb.AddRef();
    mpLook->SetImage(1, &thumb);
    mpSlider->SetArea({0, 0, 20, 20});
    mpSlider->UpdateLayout();
    EXPECT_EQ(mpSlider->ValueFromPoint(15, 10), 50);
    // The drawable outlives this scope, so it must drop the pointer before the image is gone.
    mpLook->SetImage(1, nullptr);
}

TEST_F(WinSliderTest, AHoveredPartKeepsItsHighlightWhenDisabled)
{
    Mouse(kMsgMouseMove, 10, 10, 0);
    ASSERT_EQ(mpSlider->GetHoverPart(), 1);
    EXPECT_EQ(mpSlider->PartState(1), 2u);
    mpSlider->SetFlags(kWinEnabled, false);
    // Delivered directly to the disabled slider, so the hover part is worked out again before the
    // states are read.
    WinMessage move = MakeMessage(kMsgMouseMove, mpSlider);
    move.SetFloat(0, 10).SetFloat(1, 10);
    mpSlider->HandleMessage(move);
    ASSERT_EQ(mpSlider->GetHoverPart(), 1);
    // Disabled 1 combined with the hover bit 2; nothing is pressed here.
    EXPECT_EQ(mpSlider->PartState(1), 3u);
    EXPECT_EQ(mpSlider->PartState(2), 1u);
    mpSlider->SetOrientation(kValueVertical);
    EXPECT_EQ(mpSlider->PartState(2), 0x81u);
}

TEST(SliderDrawableTest, TheGrooveIsAThirdOfTheCrossSize)
{
    ASSERT_TRUE(Startup(nullptr));
    SliderDrawable look;
    look.AddRef();
    DrawContext2D dc;
    // A height of 30 gives a groove of 10 centred at 10 to 20; the upright case below swaps the
    // axes through 0x80.
    look.PaintInto(dc, {0, 0, 100, 30}, DrawState{0, 2, 0, 0xFFFFFFFFu});
    EXPECT_EQ(Testing::Bounds(Testing::TakeRecorded(dc).AllVertices()), (WinRect{0, 10, 100, 20}));
    look.PaintInto(dc, {0, 0, 30, 100}, DrawState{0x80, 2, 0, 0xFFFFFFFFu});
    EXPECT_EQ(Testing::Bounds(Testing::TakeRecorded(dc).AllVertices()), (WinRect{10, 0, 20, 100}));
    // Part 0 draws nothing. The empty result also relies on the earlier TakeRecorded calls having
    // emptied the context.
    look.PaintInto(dc, {0, 0, 30, 100}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    EXPECT_TRUE(Testing::TakeRecorded(dc).mCommands.empty());
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
