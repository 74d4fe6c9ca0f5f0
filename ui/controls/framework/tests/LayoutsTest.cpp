/*
 * Checks two kinds of layout, first as plain rectangle arithmetic against a fixed parent and then
 * inside a window's own area handling. ApplyLayout turns a stored area into a real one and
 * RemoveLayout turns it back, both in place, so the table tests run one after the other and expect
 * the starting numbers again. The fixture puts a layout on a child window, where SetArea takes the
 * forward path and MoveTo also needs the way back.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {
namespace {

template <typename T>
T* Make()
{
    T* layout = NewAllocated<T>("test", nullptr);
    layout->AddRef();
    return layout;
}

constexpr WinRect kParent{0.0f, 0.0f, 200.0f, 100.0f};

TEST(LayoutsTest, SimpleAnchorsMoveTheAnchoredEdgesAndUndoExactly)
{
    struct Case
    {
        uint8_t mAnchors;
        WinRect mArea, mWant;
    };
    // The bits are 1 top, 2 bottom, 4 left and 8 right. A right bit adds the parent's width to the
    // right edge, and the left edge follows only when the left bit is clear. So 12 gives -20 + 200
    // = 180 with the left still at 10, while 8 alone gives -50 + 200 = 150 and -10 + 200 = 190.
    // Top and bottom work the same way with the height.
    const Case cases[] = {
        {5, {10, 10, 60, 40}, {10, 10, 60, 40}},    // top and left: nothing changes
        {12, {10, 10, -20, 40}, {10, 10, 180, 40}}, // left and right: the right edge only
        {8, {-50, 10, -10, 40}, {150, 10, 190, 40}}, // right only: both
        {3, {10, 10, 60, -10}, {10, 10, 60, 90}},   // top and bottom
        {2, {10, -30, 60, -10}, {10, 70, 60, 90}},  // bottom only
        {0, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    SimpleLayout* layout = Make<SimpleLayout>();
    EXPECT_EQ(layout->GetParameters(), 5);
    for (const Case& c : cases)
    {
        layout->SetParameters(c.mAnchors);
        WinRect area = c.mArea;
        layout->ApplyLayout(kParent, area);
        EXPECT_EQ(area, c.mWant) << int(c.mAnchors);
        // The undo depends on the same parent and parameters as the ApplyLayout above, so neither
        // may change between the two calls.
        EXPECT_TRUE(layout->RemoveLayout(kParent, area));
        EXPECT_EQ(area, c.mArea) << int(c.mAnchors);
    }
    layout->Release();
}

TEST(LayoutsTest, ProportionsAddFractionsOfTheParentAndUndoExactly)
{
    struct Case
    {
        float mProportions[4];
        WinRect mArea, mWant;
    };
    // The fractions are in the order left, top, right, bottom. In the centred case both side edges
    // gain 0.5 * 200 = 100, so -50 and 50 become 50 and 150.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 200, 100}},
        {{0.5f, 0, 0.5f, 0}, {-50, 0, 50, 20}, {50, 0, 150, 20}}, // centred, 100 wide
        {{0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0}, {50, 50, 150, 100}},
    };
    ProportionalLayout* layout = Make<ProportionalLayout>();
    for (const Case& c : cases)
    {
        layout->SetParameters(c.mProportions);
        WinRect area = c.mArea;
        layout->ApplyLayout(kParent, area);
        EXPECT_EQ(area, c.mWant);
        EXPECT_TRUE(layout->RemoveLayout(kParent, area));
        EXPECT_EQ(area, c.mArea);
    }
    layout->Release();
}

TEST(LayoutsTest, ViewsAndMask)
{
    SimpleLayout* layout = Make<SimpleLayout>();
    auto* view = static_cast<ILayout*>(layout->AsInterface(kIID_Layout));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetProcedure(), static_cast<IWinProc*>(layout));
    EXPECT_EQ(layout->GetEventMask(), 0x108u);
    EXPECT_EQ(layout->GetPriority(), 0);
    EXPECT_NE(layout->AsInterface(kIID_ISerializable), nullptr);
    ClassValueRef ref;
    layout->GetClassDescriptor(ref);
    EXPECT_EQ(ref.mClassId, kCID_SimpleLayout);
    ASSERT_EQ(ref.mpType->mPropertyCount, 1u);
    EXPECT_EQ(ref.mpType->mpProperties[0].mId, kPropLayoutParameters);
    EXPECT_EQ(ref.mpType->mpProperties[0].TypeCode(), kTypeUInt8);
    ProportionalLayout* proportional = Make<ProportionalLayout>();
    proportional->GetClassDescriptor(ref);
    EXPECT_EQ(ref.mpType->mpProperties[0].mId, kPropLayoutParameters);
    EXPECT_EQ(ref.mpType->mpProperties[0].TypeCode(), kTypeFloat);
    EXPECT_EQ(ref.mpType->mpProperties[0].mCount, 4u);
    proportional->Release();
    layout->Release();
}

// A 200 x 100 root with one child placed by its layouts.
class LayoutPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size is only posted here, so the queue has to run before the root becomes the main
        // window and is measured against it.
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        ASSERT_TRUE(mpRoot->AddChild(mpChild));
    }
    ~LayoutPassTest() override
    {
        // Shutdown comes while the fixture still holds its references, so neither window can go
        // away under the manager.
        mManager.Shutdown();
        mpChild->Release();
        mpRoot->Release();
    }
    static Window* MakeWindow()
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        return window;
    }

    WindowManager mManager;
    Window* mpRoot = MakeWindow();
    Window* mpChild = MakeWindow();
};

TEST_F(LayoutPassTest, TheRealAreaFollowsTheLayoutAndMovesBackThroughIt)
{
    SimpleLayout* layout = Make<SimpleLayout>();
    layout->SetParameters(kAnchorRight);
    mpChild->AddWinProc(layout);
    mpChild->SetArea({-50.0f, 10.0f, -10.0f, 40.0f});
    EXPECT_EQ(mpChild->GetRealArea(), (WinRect{150.0f, 10.0f, 190.0f, 40.0f}));
    // MoveTo takes real coordinates and stores what the layout would turn into them: 100 - 200 =
    // -100 on the left and 140 - 200 = -60 on the right. The 40 x 30 size is kept.
    mpChild->MoveTo(100.0f, 20.0f);
    EXPECT_EQ(mpChild->GetArea(), (WinRect{-100.0f, 20.0f, -60.0f, 50.0f}));
    EXPECT_EQ(mpChild->GetRealArea(), (WinRect{100.0f, 20.0f, 140.0f, 50.0f}));
    mpChild->RemoveWinProc(layout);
    layout->Release();
}

TEST_F(LayoutPassTest, InvertedSizesAreHeldAtZeroAndEdgesFloored)
{
    ProportionalLayout* layout = Make<ProportionalLayout>();
    mpChild->AddWinProc(layout);
    mpChild->SetArea({10.0f, 30.0f, 5.0f, 20.0f});
    // The right edge 5 lies left of 10 and the bottom 20 above 30, so each is pulled to its
    // opposite edge.
    EXPECT_EQ(mpChild->GetRealArea(), (WinRect{10.0f, 30.0f, 10.0f, 30.0f}));
    mpChild->SetArea({10.7f, -0.5f, 50.2f, 60.9f});
    // Edges are floored, not truncated: -0.5 becomes -1, where truncation would give 0.
    EXPECT_EQ(mpChild->GetRealArea(), (WinRect{10.0f, -1.0f, 50.0f, 60.0f}));
    mpChild->RemoveWinProc(layout);
    layout->Release();
}

} // namespace
} // namespace Zo::AxlWin
