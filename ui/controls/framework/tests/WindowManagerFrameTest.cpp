/*
 * Runs a WindowManager against recording fakes and checks what is painted and drawn and in which
 * order, then how it treats queued messages, updates, cursors, hooks, callbacks, modal windows and
 * transforms. A frame is Update, which paints changed windows into display lists, followed by
 * Draw, which hands the lists to a render state. The fakes' logs keep growing from frame to frame,
 * so a test either clears them or counts past the older entries. Windows made here carry a
 * reference of the test's own, which it has to give back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/DrawFakes.h"
#include "ui/controls/framework/testing/WindowFakes.h"

namespace Zo::AxlWin {
namespace {

using namespace Testing;

// The caller gets one reference and must Release it. A parent holds another one, so a window stays
// valid for the test after it has left the tree.
Window* Make()
{
    Window* window = Window::Create(nullptr);
    window->AddRef();
    return window;
}

// A 200 x 100 screen; a root that paints nothing, a (back) and b (front) that fill their
// areas; every window painted through one recording draw context and drawn by the
// render-services object.
class WindowManagerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set for the whole process and not for one manager, so TearDown has to take it out again.
        SetRenderServices(&mServices);
        mManager.SetDrawContext(&mDraw);
        // This only queues the size; ProcessMessages makes it take effect before the main window
        // is set.
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpA->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
        mpB->SetArea({100.0f, 50.0f, 150.0f, 90.0f});
        mpA->SetFillColor(0xFF0000FFu);
        mpB->SetFillColor(0xFF00FF00u);
        // The order of adding is the drawing order: a goes in first and lies behind b.
        ASSERT_TRUE(mpRoot->AddChild(mpA));
        ASSERT_TRUE(mpRoot->AddChild(mpB));
        for (Window* window : {mpRoot, mpA, mpB})
        {
            // Priority 0 and a mask for Paint messages. The loop order fixes the indices used by
            // Paints(): 0 is the root, 1 is a, 2 is b.
            auto* proc = new cRecordingWinProc(0, kMaskPaint);
            mPaints.push_back(proc);
            window->AddWinProc(proc);
        }
    }
    void TearDown() override
    {
        // Shutdown comes first so that the manager lets go of the tree before the windows are
        // released. The procedures are deleted by hand after that, since the windows refer to them
        // until then.
        mManager.Shutdown();
        for (Window* window : {mpA, mpB, mpRoot})
            window->Release();
        for (cRecordingWinProc* proc : mPaints)
            delete proc;
        SetRenderServices(nullptr);
    }

    // Update has to run first: Draw shows the lists that the latest Update left for it.
    void Frame()
    {
        mManager.Update();
        mManager.Draw({0.0f, 0.0f, 200.0f, 100.0f});
    }
    // How many Paint messages each window (root, a, b) got so far.
    std::vector<size_t> Paints() const
    {
        std::vector<size_t> counts;
        for (const cRecordingWinProc* proc : mPaints)
            counts.push_back(size_t(std::count(proc->mTypes.begin(), proc->mTypes.end(), kMsgPaint)));
        return counts;
    }
    // The index counts recordings since the vector was last empty: after a first frame a has 0 and
    // b has 1, and the next repaint of either window gets 2.
    Zo::COM::IRefCount* Renderable(size_t index) const { return mDraw.mRenderables.at(index).get(); }
    // The context keeps the recorded objects, so the flag can be read after the display list has
    // let its renderable go.
    bool Destroyed(size_t index) const { return mDraw.mRenderables.at(index)->mbDestroyed; }

    cColourRecordingRenderState mServices;
    cRecordingDrawContext mDraw;
    std::vector<cRecordingWinProc*> mPaints;
    Window* mpRoot = Make();
    Window* mpA = Make();
    Window* mpB = Make();
    // Declared last and therefore destroyed first, while the services and the draw context it was
    // given still exist.
    WindowManager mManager;
};

TEST_F(WindowManagerFrameTest, AFullRebuildDrawsBackToFrontThroughTheRenderState)
{
    Frame();
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 1, 1}));
    ASSERT_EQ(mDraw.mRenderables.size(), 2u) << "the root drew nothing and keeps no list";
    // a was painted before b (the ring runs back to front).
    EXPECT_EQ(mServices.mDrawn, (std::vector<Zo::COM::IRefCount*>{Renderable(0), Renderable(1)}));
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"begin", "draw", "draw", "end"}));
    ASSERT_EQ(mDraw.mFills.size(), 2u);
    // A window fills in its own coordinates: a spans (10, 10)-(60, 40) on its parent, which is 50
    // x 30 from its own origin.
    EXPECT_EQ(mDraw.mFills[0], (WinRect{0.0f, 0.0f, 50.0f, 30.0f}));
    EXPECT_EQ(mDraw.mbClip, false) << "the draw context's clip is switched off for painting";

    // A frame without changes paints nothing and draws the same lists.
    Frame();
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 1, 1}));
    // Two entries from the first frame and two from this one; index 2 is the first draw of the
    // second frame.
    EXPECT_EQ(mServices.mDrawn.size(), 4u);
    EXPECT_EQ(mServices.mDrawn[2], Renderable(0));
}

TEST_F(WindowManagerFrameTest, AnInvalidatedWindowAloneIsRepaintedInItsPlace)
{
    Frame();
    // A new fill colour is enough to invalidate the window; no redraw is asked for here.
    mpA->SetFillColor(0xFFFF0000u);
    Frame();
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 2, 1}));
    ASSERT_EQ(mDraw.mRenderables.size(), 3u);
    EXPECT_TRUE(Destroyed(0)) << "a's first renderable went with its old list";
    EXPECT_FALSE(Destroyed(1));
    // Skips the two entries of the first frame.
    const std::vector<Zo::COM::IRefCount*> second(mServices.mDrawn.begin() + 2, mServices.mDrawn.end());
    // The new list of a was recorded last but takes the place of the old one, so a is still drawn
    // behind b.
    EXPECT_EQ(second, (std::vector<Zo::COM::IRefCount*>{Renderable(2), Renderable(1)}));
}

TEST_F(WindowManagerFrameTest, TwoUpdatesBeforeOneDrawHandOverTheNewestLists)
{
    struct Case
    {
        const char* mName;
        bool mFullSecond;
    };
    // Both rounds share one fixture, so each ends by emptying the manager's lists and the
    // recordings; otherwise the indices of the second round would be shifted.
    for (const Case c : {Case{"partial after full", false}, Case{"full after full", true}})
    {
        mManager.Update(); // full: a's and b's first lists wait for Draw
        // Flips the three lower bytes and leaves the top one, so the colour differs from the
        // current one in both rounds: 0xFF00FF00 becomes 0xFFFF00FF and then goes back.
        mpB->SetFillColor(mpB->GetFillColor() ^ 0x00FFFFFFu);
        if (c.mFullSecond)
            mManager.RequestFullRebuild();
        mManager.Update(); // b repainted; a's list (in the full case a new one) keeps a's
        mServices.mDrawn.clear();
        mManager.Draw({0.0f, 0.0f, 200.0f, 100.0f});
        // Recordings 0 and 1 are the first a and b, 2 is the repainted b. A fourth would mean that
        // the full rebuild had painted a again without need.
        ASSERT_EQ(mDraw.mRenderables.size(), 3u) << c.mName;
        EXPECT_EQ(mServices.mDrawn, (std::vector<Zo::COM::IRefCount*>{Renderable(0), Renderable(2)})) << c.mName;
        // This list was replaced before any Draw saw it and must still be let go.
        EXPECT_TRUE(Destroyed(1)) << c.mName;
        EXPECT_FALSE(Destroyed(0)) << c.mName;
        // Without a main window, one more Update and Draw must release what the previous frame was
        // showing.
        mManager.SetMainWindow(nullptr, false);
        mManager.Update();
        mManager.Draw({0.0f, 0.0f, 200.0f, 100.0f});
        for (const auto& renderable : mDraw.mRenderables)
            EXPECT_TRUE(renderable->mbDestroyed) << c.mName;
        // Setting the main window again makes the first Update of the next round a full one.
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mDraw.mRenderables.clear();
    }
}

TEST_F(WindowManagerFrameTest, ShadeChangesRefreshTheListsWithoutRepainting)
{
    Frame();
    // The root's shade reaches b as well, which has none of its own, so both lists need a new
    // colour.
    mpRoot->SetShadeColor(0x80808080u);
    mpA->SetShadeColor(0x80FFFFFFu);
    mServices.mColours.clear();
    Frame();
    // The counts stay at 1 because the shade is given to the render state with the list and is not
    // part of what was painted.
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 1, 1}));
    // a: 0x80FFFFFF by 0x80808080 channel by channel, (t + (t >> 8)) >> 8 with t = a * b + 1:
    // 0x80 * 0x80 -> 0x40, 0xFF * 0x80 -> 0x80; b: 0xFFFFFFFF by 0x80808080 -> 0x80808080.
    EXPECT_EQ(mServices.mColours, (std::vector<uint32_t>{0x40808080u, 0x80808080u}));
}

TEST_F(WindowManagerFrameTest, ClippingAncestorsCutTheScreenClipRectangle)
{
    Window* child = Make();
    // On the screen the child spans (50, 30)-(100, 70). It does not clip itself, so its clip
    // rectangle is the whole box of a and not the overlap of the two.
    child->SetArea({40.0f, 20.0f, 90.0f, 60.0f}); // reaches past a's right and bottom edges
    child->SetFillColor(0xFFFFFFFFu);
    mpA->SetFlags(kWinClips, true);
    ASSERT_TRUE(mpA->AddChild(child));
    Frame();
    // One clip rectangle for each list drawn, in drawing order: a, its child, b.
    ASSERT_EQ(mServices.mClips.size(), 3u);
    // a's own list: a clips itself to (10, 10)-(60, 40); the child is cut to the same box.
    EXPECT_EQ(mServices.mClips[0], (WinRect{10.0f, 10.0f, 60.0f, 40.0f}));
    EXPECT_EQ(mServices.mClips[1], (WinRect{10.0f, 10.0f, 60.0f, 40.0f}));
    // b is unclipped: the viewport bounds it.
    EXPECT_EQ(mServices.mClips[2], (WinRect{0.0f, 0.0f, 200.0f, 100.0f}));
    // The test's own reference keeps child valid through DestroyChild, so the Release after it is
    // the last use.
    mpA->DestroyChild(child);
    child->Release();
}

TEST_F(WindowManagerFrameTest, AHiddenWindowLosesItsListAndComesBackRepainted)
{
    Frame();
    mpA->SetFlags(kWinVisible, false);
    mServices.mDrawn.clear();
    Frame();
    // The list of b is drawn again as it was; hiding a does not repaint its sibling.
    EXPECT_EQ(mServices.mDrawn, (std::vector<Zo::COM::IRefCount*>{Renderable(1)}));
    EXPECT_TRUE(Destroyed(0));
    mpA->SetFlags(kWinVisible, true);
    mServices.mDrawn.clear();
    Frame();
    // The list of a was dropped while it was hidden, so coming back costs one Paint for a and none
    // for the others.
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 2, 1}));
    ASSERT_EQ(mServices.mDrawn.size(), 2u);
    // The new recording has index 2 but is drawn first: a returns to its place behind b.
    EXPECT_EQ(mServices.mDrawn[0], Renderable(2));
}

TEST_F(WindowManagerFrameTest, ARenderHookDrawsItsWindowAndSubtreeAndTheTintIsPutBack)
{
    Window* child = Make();
    child->SetArea({0.0f, 0.0f, 5.0f, 5.0f});
    child->SetFillColor(0xFFFFFFFFu);
    ASSERT_TRUE(mpA->AddChild(child));
    cRecordingRenderHook hook;
    // Makes the manager call the hook twice in a frame: once to ask and once with the lists.
    hook.mbOwnsDrawing = true;
    mpA->SetRenderHook(&hook);
    Frame();
    ASSERT_EQ(hook.mCalls.size(), 2u);
    EXPECT_EQ(hook.mCalls[0].mFlag, 1u) << "a hook that owns drawing is asked first";
    EXPECT_EQ(hook.mCalls[1].mFlag, 0u);
    // The same value turns up in mReleased once the manager has shut down.
    EXPECT_EQ(hook.mCalls[1].mData, 1u);
    // The child has no hook of its own; its list goes along with that of a and never reaches the
    // render state.
    EXPECT_EQ(hook.mCalls[1].mOwners, (std::vector<void*>{mpA, child}));
    // Only b is drawn by the render state, with its own shade: the hook's tint is gone.
    ASSERT_EQ(mServices.mDrawn.size(), 1u);
    EXPECT_EQ(mServices.mColours[0], 0xFFFFFFFFu);
    mpA->DestroyChild(child);
    child->Release();
    mpA->SetRenderHook(nullptr);
    // Shut down here and not just in TearDown, because the hook is a local: its data must be
    // released while it still exists. TearDown then calls Shutdown a second time.
    mManager.Shutdown();
    EXPECT_EQ(hook.mReleased, (std::vector<uint32_t>{1u}));
    // Back to a single count, so neither the window nor the manager still holds the hook.
    EXPECT_EQ(hook.mCount, 1);
}

TEST_F(WindowManagerFrameTest, ARepaintedGrandchildStaysInItsHooksBranch)
{
    // a (hook) > plain child without a list > grandchild that paints.
    Window* child = Make();
    Window* grandchild = Make();
    child->SetArea({0.0f, 0.0f, 20.0f, 20.0f});
    grandchild->SetArea({0.0f, 0.0f, 5.0f, 5.0f});
    grandchild->SetFillColor(0xFFFFFFFFu);
    ASSERT_TRUE(child->AddChild(grandchild));
    ASSERT_TRUE(mpA->AddChild(child));
    cRecordingRenderHook hook;
    mpA->SetRenderHook(&hook);
    Frame();
    // This hook does not own drawing, so it is not asked first and gets one call a frame.
    ASSERT_EQ(hook.mCalls.size(), 1u);
    // The child has no fill and so no list; it is missing from the owners although it links a to
    // the grandchild.
    EXPECT_EQ(hook.mCalls[0].mOwners, (std::vector<void*>{mpA, grandchild}));
    grandchild->SetFillColor(0xFF000000u);
    Frame();
    ASSERT_EQ(hook.mCalls.size(), 2u);
    // The repainted list has to find its hook two levels up, past a parent without a list.
    // Otherwise the render state would draw it, and the count below would be 3.
    EXPECT_EQ(hook.mCalls[1].mOwners, (std::vector<void*>{mpA, grandchild}));
    EXPECT_EQ(mServices.mDrawn.size(), 2u) << "b alone, once per frame";
    mpA->DestroyChild(child);
    child->Release();
    grandchild->Release();
    mpA->SetRenderHook(nullptr);
    // The hook is a local and must be let go before the test body ends.
    mManager.Shutdown();
}

TEST_F(WindowManagerFrameTest, WindowsWithTheirOwnRenderStateSwitchStates)
{
    cColourRecordingRenderState own;
    // Now a is drawn by its own state and b by the services; each of the two gets a complete begin
    // and end around its single draw.
    mpA->SetRenderState(&own);
    Frame();
    EXPECT_EQ(own.mLog, (std::vector<std::string>{"begin", "draw", "end"}));
    EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"begin", "draw", "end"}));
    EXPECT_EQ(mServices.mDrawn[0], Renderable(1));
    // The state is a local and a outlives it, so the window must forget it here.
    mpA->SetRenderState(nullptr);
}

TEST_F(WindowManagerFrameTest, ARemovedWindowsListGoesAtTheNextFrame)
{
    Frame();
    // This reference covers the time outside the tree and is given back once the root has a again.
    mpA->AddRef();
    mpRoot->RemoveChild(mpA);
    mServices.mDrawn.clear();
    Frame();
    EXPECT_EQ(mServices.mDrawn, (std::vector<Zo::COM::IRefCount*>{Renderable(1)}));
    EXPECT_TRUE(Destroyed(0));
    // Dropped by the frame that ran without a; the window must not keep a pointer to the old list.
    EXPECT_EQ(mpA->GetDisplayList(), nullptr);
    ASSERT_TRUE(mpRoot->AddChild(mpA));
    mpA->Release();
}

TEST_F(WindowManagerFrameTest, QueuedRedrawsRepaintOnceEachInQueueOrderAndTheQueueEmptiesAfterwards)
{
    Frame();
    std::vector<Window*> painted;
    // The lambdas take i by value, since they run long after the loop, and answer false so that
    // the Paint does not count as handled.
    for (size_t i = 0; i < 3; ++i)
        mPaints[i]->mOnMessage = [&painted, i, this](WinMessage& message) {
            if (message.mType == kMsgPaint)
                painted.push_back(i == 0 ? mpRoot : i == 1 ? mpA : mpB);
            return false;
        };
    // b, a, b again (no second entry), a cancelled and queued again (now after b).
    mManager.QueueRedraw(*mpA);
    mManager.QueueRedraw(*mpB);
    mManager.QueueRedraw(*mpB);
    mManager.CancelRedraw(*mpA);
    mManager.QueueRedraw(*mpA);
    Frame();
    // The queue went from a to a, b, ignored the second b, shrank to b and ended as b, a.
    // Cancelling gives up the place, so queuing again puts a at the end.
    EXPECT_EQ(painted, (std::vector<Window*>{mpB, mpA}));
    // Nothing is left queued; a window repainted once can be queued again.
    painted.clear();
    Frame();
    EXPECT_TRUE(painted.empty());
    mManager.QueueRedraw(*mpA);
    Frame();
    EXPECT_EQ(painted, (std::vector<Window*>{mpA}));
    // A cancelled redraw alone repaints nothing.
    painted.clear();
    mManager.QueueRedraw(*mpB);
    mManager.CancelRedraw(*mpB);
    Frame();
    EXPECT_TRUE(painted.empty());
    // Including the first frame: a was painted 1 + 1 + 1 times and b 1 + 1 times.
    EXPECT_EQ(Paints(), (std::vector<size_t>{1, 3, 2}));
}

TEST_F(WindowManagerFrameTest, AWindowLeavingWithARedrawAndATransformQueuedIsQueuedAfreshOnReturn)
{
    Frame();
    // a leaves with a redraw queued (its fill) and its list queued for a new shade (the
    // transform pass a screen mapping runs).
    mpA->SetFillColor(0xFFFF0000u);
    mpA->SetShadeColor(0x80FFFFFFu);
    float out[2];
    // Called for the pass it sets off; the mapped point is not read.
    mpA->LocalToScreen(0.0f, 0.0f, out);
    mpA->AddRef();
    mpRoot->RemoveChild(mpA);
    // A frame while a is outside the tree: neither queue may still reach it, nor may a go on
    // believing that it is queued.
    Frame();
    ASSERT_TRUE(mpRoot->AddChild(mpA));
    mpA->Release();
    Frame();
    // Taken after the frame that brought a back, so whatever that frame painted is not counted
    // below.
    const std::vector<size_t> before = Paints();
    // Back in the tree, both queues take it again: one repaint, then a new shade alone.
    mpA->SetFillColor(0xFF0000FFu);
    Frame();
    EXPECT_EQ(Paints(), (std::vector<size_t>{before[0], before[1] + 1, before[2]}));
    mpA->SetShadeColor(0x40FFFFFFu);
    // Mapping a point runs the transform pass again, this time with the new shade waiting.
    mpA->LocalToScreen(0.0f, 0.0f, out);
    mServices.mColours.clear();
    Frame();
    EXPECT_EQ(Paints(), (std::vector<size_t>{before[0], before[1] + 1, before[2]}));
    // b is drawn first now (a joined again in front of it); a's shade is 0x40FFFFFF.
    EXPECT_EQ(mServices.mColours, (std::vector<uint32_t>{0xFFFFFFFFu, 0x40FFFFFFu}));
}

TEST(WindowManagerQueueTest, ALeavingWindowTakesItsPostedMessagesAlongAndLeavesTheOthers)
{
    WindowManager manager;
    manager.PostScreenSize(200.0f, 100.0f);
    manager.ProcessMessages();
    Window* root = Make();
    Window* a = Make();
    Window* b = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    // Both procedures are locals and the windows point to them, so they are removed before the
    // test ends.
    cRecordingWinProc logA(0, kMaskCustom), logB(0, kMaskCustom);
    a->AddWinProc(&logA);
    b->AddWinProc(&logB);
    constexpr uint32_t kPing = 0x7E570001u;
    // Counts the pings alone, as the mask may let other messages into the log.
    const auto pings = [&](const cRecordingWinProc& log) { return std::count(log.mTypes.begin(), log.mTypes.end(), kPing); };
    // One batch delivered, then a second one: only the second is still queued when a leaves.
    manager.PostMessage(MakeMessage(kPing, a, a));
    manager.ProcessMessages();
    manager.PostScreenSize(200.0f, 100.0f); // names no window
    manager.PostMessage(MakeMessage(kPing, b, b));
    manager.PostMessage(MakeMessage(kPing, a, a));
    manager.PostMessage(MakeMessage(kPing, nullptr, a));
    manager.PostMessage(MakeMessage(kPing, a, b));
    // Leaving drops the messages that name a in either place, also the one that names b beside it.
    // Since a is back before the queue is processed, the loss comes from the leaving itself and
    // not from a being absent at delivery.
    root->RemoveChild(a);
    ASSERT_TRUE(root->AddChild(a));
    manager.ProcessMessages();
    EXPECT_EQ(pings(logA), 1) << "only the message delivered before a left";
    // The b-to-b message and the screen size stood among the dropped ones and must survive the
    // removal.
    EXPECT_EQ(pings(logB), 1);
    // A message posted after the return is delivered as usual; nothing about the earlier leaving
    // sticks to the window.
    manager.PostMessage(MakeMessage(kPing, a, a));
    manager.ProcessMessages();
    EXPECT_EQ(pings(logA), 2);
    // A lone message naming it, behind one naming no window, goes too.
    manager.PostScreenSize(200.0f, 100.0f);
    manager.PostMessage(MakeMessage(kPing, a, a));
    root->RemoveChild(a);
    ASSERT_TRUE(root->AddChild(a));
    manager.ProcessMessages();
    EXPECT_EQ(pings(logA), 2);
    a->RemoveWinProc(&logA);
    b->RemoveWinProc(&logB);
    manager.Shutdown();
    for (Window* w : {a, b, root})
        w->Release();
}

TEST(WindowManagerDrawTest, WithoutRenderServicesNothingIsDrawnAndNothingBreaks)
{
    SetRenderServices(nullptr);
    // Declared before the manager so that it outlives it.
    cRecordingDrawContext draw;
    WindowManager manager;
    manager.SetDrawContext(&draw);
    manager.PostScreenSize(100.0f, 100.0f);
    manager.ProcessMessages();
    Window* root = Make();
    root->SetFillColor(0xFF123456u);
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    manager.Update();
    manager.Draw({0.0f, 0.0f, 100.0f, 100.0f});
    // The root's paint was recorded (with no render state to draw it) and is let go at the end.
    ASSERT_EQ(draw.mRenderables.size(), 1u);
    // The list keeps its renderable although no render state has drawn it; only Shutdown lets it
    // go.
    EXPECT_FALSE(draw.mRenderables[0]->mbDestroyed);
    manager.Shutdown();
    EXPECT_TRUE(draw.mRenderables[0]->mbDestroyed);
    root->Release();
}

TEST(WindowManagerTextLayoutTest, WindowsReachTheInstalledTextLayout)
{
    WindowManager manager;
    Window* root = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    EXPECT_EQ(root->GetManagerTextLayout(), nullptr);
    // Serves as an address to compare and nothing else; the test reads nothing through the cast
    // pointer.
    int stand_in = 0;
    auto* layout = reinterpret_cast<ZoText::Typesetter*>(&stand_in);
    manager.SetTextLayout(layout);
    EXPECT_EQ(manager.GetTextLayout(), layout);
    // The root was attached before the layout was set and still finds it.
    EXPECT_EQ(root->GetManagerTextLayout(), layout);
    manager.Shutdown();
    EXPECT_EQ(root->GetManagerTextLayout(), nullptr) << "no longer attached";
    root->Release();
}

// ---- per-frame messages, cursor, hooks ----------------------------------------------------

// Counts the Update messages its own handler gets.
class cUpdateCounter final : public Window
{
public:
    static cUpdateCounter* Make()
    {
        auto* window = NewAllocated<cUpdateCounter>("AxlWin/TestWindow", nullptr);
        window->AddRef();
        return window;
    }
    bool HandleMessage(WinMessage& message) override
    {
        // Counted before the base handler runs, so an Update is counted even if the window leaves
        // the list while handling it.
        if (message.mType == kMsgUpdate)
            ++mUpdates;
        return Window::HandleMessage(message);
    }
    int mUpdates = 0;
};

TEST(WindowManagerUpdateTest, UpdateMessagesReachTheUpdateListAndSurviveRemoval)
{
    WindowManager manager;
    Window* root = Make();
    cUpdateCounter* flagged = cUpdateCounter::Make();
    cUpdateCounter* leaving = cUpdateCounter::Make();
    cUpdateCounter* last = cUpdateCounter::Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    for (Window* window : {static_cast<Window*>(flagged), static_cast<Window*>(leaving), static_cast<Window*>(last)})
        ASSERT_TRUE(root->AddChild(window));
    // The flag alone puts a window on the update list; no procedure is needed.
    flagged->SetFlags(kWinUpdates, true);
    // leaving and last are in the list through a procedure asking for Updates; leaving's
    // takes itself away during its own Update.
    cRecordingWinProc leaver(0, kMaskUpdate);
    leaver.mOnMessage = [&](WinMessage& message) {
        // Takes away the one reason for the window to be on the list while the manager is walking
        // that list.
        if (message.mType == kMsgUpdate)
            leaving->RemoveWinProc(&leaver);
        return false;
    };
    cRecordingWinProc asks(0, kMaskUpdate);
    leaving->AddWinProc(&leaver);
    last->AddWinProc(&asks);

    // One call to ProcessMessages sends one Update to each window on the list, even with nothing
    // posted.
    manager.ProcessMessages();
    EXPECT_EQ(flagged->mUpdates, 1);
    EXPECT_EQ(leaving->mUpdates, 1);
    EXPECT_EQ(last->mUpdates, 1) << "the walk goes on past the window that left";
    manager.ProcessMessages();
    EXPECT_EQ(flagged->mUpdates, 2);
    EXPECT_EQ(leaving->mUpdates, 1);
    EXPECT_EQ(last->mUpdates, 2);
    // The two ways off the list: clearing the flag, and removing the procedure that asked for
    // Updates.
    flagged->SetFlags(kWinUpdates, false);
    last->RemoveWinProc(&asks);
    manager.ProcessMessages();
    EXPECT_EQ(flagged->mUpdates, 2);
    EXPECT_EQ(last->mUpdates, 2);
    manager.Shutdown();
    for (Window* window : {static_cast<Window*>(flagged), static_cast<Window*>(leaving), static_cast<Window*>(last), root})
        window->Release();
}

// Writes its number into a shared log at each Update message and then runs a step if given.
class cUpdateLog final : public Window
{
public:
    static cUpdateLog* Make(std::vector<int>& log, int number)
    {
        auto* window = NewAllocated<cUpdateLog>("AxlWin/TestWindow", nullptr, log, number);
        window->AddRef();
        return window;
    }
    // Keeps a reference to the log, so the vector has to outlive the window.
    cUpdateLog(std::vector<int>& log, int number) : mLog(log), mNumber(number) {}
    bool HandleMessage(WinMessage& message) override
    {
        if (message.mType == kMsgUpdate)
        {
            // Logged before the step runs, so what the step changes in the list shows in the
            // entries after this one.
            mLog.push_back(mNumber);
            if (mOnUpdate)
                mOnUpdate();
        }
        return Window::HandleMessage(message);
    }
    std::vector<int>& mLog;
    int mNumber;
    std::function<void()> mOnUpdate;
};

// The Update messages go in the order the windows joined the list; one that leaves and joins
// again goes last; one that joins during the walk is reached in it, one that leaves later in
// the list is not.
TEST(WindowManagerUpdateTest, UpdatesGoInJoiningOrderThroughLeavesAndReturns)
{
    WindowManager manager;
    Window* root = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    std::vector<int> log;
    std::vector<cUpdateLog*> w;
    for (int i = 0; i < 6; ++i)
    {
        w.push_back(cUpdateLog::Make(log, i));
        ASSERT_TRUE(root->AddChild(w.back()));
        w.back()->SetFlags(kWinUpdates, true);
    }
    // Returns a copy of the log for one walk, which the next call's clearing does not touch.
    const auto walk = [&] {
        log.clear();
        manager.ProcessMessages();
        return log;
    };
    EXPECT_EQ(walk(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    w[1]->SetFlags(kWinUpdates, false);
    w[3]->SetFlags(kWinUpdates, false);
    w[1]->SetFlags(kWinUpdates, true);
    // Windows 1 and 3 left, and 1 joined again behind 5. Its old place between 0 and 2 is not
    // kept.
    EXPECT_EQ(walk(), (std::vector<int>{0, 2, 4, 5, 1}));
    w[2]->mOnUpdate = [&] {
        w[4]->SetFlags(kWinUpdates, false);
        w[3]->SetFlags(kWinUpdates, true);
        w[2]->mOnUpdate = nullptr;
    };
    // While 2 handles its Update, 4 is still ahead in the list and leaves unreached, and 3 joins
    // at the end and is reached in the same walk.
    EXPECT_EQ(walk(), (std::vector<int>{0, 2, 5, 1, 3}));
    // The order made during the previous walk stays.
    EXPECT_EQ(walk(), (std::vector<int>{0, 2, 5, 1, 3}));
    // Leaving the tree takes a window off the update list too, although its flag is still set.
    root->RemoveChild(w[5]);
    for (int i : {0, 1})
        w[size_t(i)]->SetFlags(kWinUpdates, false);
    EXPECT_EQ(walk(), (std::vector<int>{2, 3}));
    w[0]->SetFlags(kWinUpdates, true);
    EXPECT_EQ(walk(), (std::vector<int>{2, 3, 0}));
    manager.Shutdown();
    for (Window* window : w)
        window->Release();
    root->Release();
}

TEST(WindowManagerCursorTest, TheHoveredChainsCursorReachesTheSink)
{
    WindowManager manager;
    manager.PostScreenSize(100.0f, 100.0f);
    manager.ProcessMessages();
    Window* root = Make();
    Window* child = Make();
    // The child is given no id, so the lookup has to go up from the hovered window to the root.
    root->SetCursorID(5);
    child->SetArea({0.0f, 0.0f, 50.0f, 50.0f});
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(child));
    cRecordingCursorSink sink;
    manager.SetCursorSink(&sink);
    EXPECT_TRUE(sink.mCursors.empty()) << "no cursor id is current yet";

    // The point (10, 10) lies inside the child, which covers (0, 0)-(50, 50), so the child is the
    // hovered window.
    WinMessage move = MakeMessage(kMsgMouseMove);
    move.SetFloat(0, 10.0f).SetFloat(1, 10.0f);
    manager.PostInput(move);
    manager.ProcessMessages();
    EXPECT_EQ(sink.mCursors, (std::vector<uint32_t>{5})) << "the child inherits its parent's id";
    // A change on the hovered window reaches the sink at once, without processing messages.
    child->SetCursorID(9);
    EXPECT_EQ(sink.mCursors, (std::vector<uint32_t>{5, 9}));
    root->SetCursorID(6);
    EXPECT_EQ(sink.mCursors.size(), 2u) << "the child's own id still wins";

    cRecordingCursorSink other;
    // A new sink is told the current id straight away, and the old one is released: its count is
    // back at 1.
    manager.SetCursorSink(&other);
    EXPECT_EQ(other.mCursors, (std::vector<uint32_t>{9}));
    EXPECT_EQ(sink.mCount, 1);
    // Positions are rounded to the nearest integer and not cut off: 2.5 becomes 3 and -1.4 becomes
    // -1.
    manager.SetMousePosition(2.5f, -1.4f);
    EXPECT_EQ(other.mPositions, (std::vector<std::vector<int32_t>>{{3, -1}}));
    manager.Shutdown();
    EXPECT_EQ(other.mCount, 1);
    child->Release();
    root->Release();
}

TEST(WindowManagerHookTest, TheHookHearsEachDeliveryModeAndItsOutcome)
{
    WindowManager manager;
    Window* root = Make();
    Window* child = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(child));
    cRecordingWinProc handler(0, kMaskCustom);
    // Handles one message type and sits on the root, so a message for the child is handled only if
    // it travels up to the parent. The type after it stays unhandled.
    handler.mOnMessage = [](WinMessage& message) { return message.mType == kMsgFirstFree; };
    root->AddWinProc(&handler);
    cRecordingMessageHook hook;
    manager.SetMessageHook(&hook);
    using E = cRecordingMessageHook::Event;
    // Returns the events since the last call and forgets them, so details such as mpWindow have to
    // be checked first.
    auto events = [&] {
        std::vector<uint32_t> out;
        for (const E& e : hook.mEvents)
            out.push_back(e.mEvent);
        hook.mEvents.clear();
        return out;
    };

    manager.SendMessage(MakeMessage(kMsgFirstFree, child), true);
    ASSERT_EQ(hook.mEvents.size(), 2u);
    EXPECT_EQ(hook.mEvents[1].mpWindow, static_cast<IWindow*>(root)) << "the window that handled it";
    // The event lists of this test end in 4 where the handler took the message and in 5 where
    // nothing did.
    EXPECT_EQ(events(), (std::vector<uint32_t>{0, 4}));
    WinMessage custom = MakeMessage(kMsgFirstFree + 1, child);
    manager.DeliverMessage(custom);
    EXPECT_EQ(events(), (std::vector<uint32_t>{2, 5}));
    WinMessage note = MakeMessage(kMsgFirstFree);
    EXPECT_TRUE(child->SendNotification(note));
    // A notification is reported as such and then once more as the send it turns into, with a
    // single outcome for both.
    EXPECT_EQ(events(), (std::vector<uint32_t>{3, 0, 4}));
    // The message was made without a source; SendNotification fills in the window that sent it.
    EXPECT_EQ(note.mpSource, static_cast<IWindow*>(child));
    manager.PostMessage(MakeMessage(kMsgFirstFree + 1, child));
    manager.ProcessMessages();
    EXPECT_EQ(events(), (std::vector<uint32_t>{1, 5}));
    manager.Shutdown();
    EXPECT_EQ(hook.mCount, 1);
    child->Release();
    root->Release();
}

// The log is static because the callback is a plain function that carries no state. Nothing clears
// it, so the counts hold as long as a single test uses it.
struct CallbackLog
{
    static void Run(IClassObject* object, WindowManager* manager)
    {
        sObjects.push_back(object);
        sManagers.push_back(manager);
    }
    static inline std::vector<IClassObject*> sObjects;
    static inline std::vector<WindowManager*> sManagers;
};

TEST(WindowManagerCallbackTest, ACallbackRunsOnceWithItsObjectWhichIsThenReleased)
{
    WindowManager manager;
    Window* object = Make();
    manager.PostCallback(&CallbackLog::Run, static_cast<IWindow*>(object));
    // The object may be null; the callback still runs and is passed the null.
    manager.PostCallback(&CallbackLog::Run, nullptr);
    EXPECT_TRUE(CallbackLog::sObjects.empty()) << "runs when the queue is processed";
    manager.ProcessMessages();
    EXPECT_EQ(CallbackLog::sObjects, (std::vector<IClassObject*>{static_cast<IWindow*>(object), nullptr}));
    EXPECT_EQ(CallbackLog::sManagers, (std::vector<WindowManager*>{&manager, &manager}));
    // Still ours: the callback's reference is gone, and a second object posted but never
    // processed is released by Shutdown.
    Window* pending = Make();
    // A second reference for the test, so that the window survives the first Release, whose answer
    // is checked.
    pending->AddRef();
    manager.PostCallback(&CallbackLog::Run, static_cast<IWindow*>(pending));
    manager.Shutdown();
    // The test had two references and gives one back. An answer of 1 shows that Shutdown gave up
    // the queue's reference, while the unchanged log shows that the callback never ran.
    EXPECT_EQ(pending->Release(), 1);
    EXPECT_EQ(CallbackLog::sObjects.size(), 2u);
    pending->Release();
    object->Release();
}

class cModalLog final : public IModalCallback
{
public:
    // The first number tells the two calls apart: 1 for begin, 2 for end. Begin has no result and
    // logs 0.
    void OnModalBegin(Window* window) override { mLog.push_back({1, window, 0}); }
    void OnModalEnd(Window* window, int32_t result) override { mLog.push_back({2, window, result}); }
    struct Entry
    {
        int mWhat;
        Window* mpWindow;
        int32_t mResult;
        // Lets EXPECT_EQ compare whole vectors of entries.
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> mLog;
};

TEST(WindowManagerModalTest, RunModalPushesAndPopsWithResultZero)
{
    WindowManager manager;
    Window* root = Make();
    Window* dialog = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(dialog));
    cModalLog log;
    EXPECT_TRUE(manager.RunModal(dialog, &log));
    // Both calls have been made by the time RunModal returns.
    EXPECT_EQ(log.mLog, (std::vector<cModalLog::Entry>{{1, dialog, 0}, {2, dialog, 0}}));
    EXPECT_FALSE(manager.IsModal(dialog));
    // The flag stays set after the window has stopped being modal.
    EXPECT_TRUE(dialog->GetFlags() & kWinAlwaysOnTop);
    EXPECT_FALSE(manager.RunModal(nullptr, &log));

    EXPECT_EQ(manager.GetFocusMask(dialog), 1u) << "the modal window took the keyboard";
    // The second argument sets or clears the given bits, and the answer is the new value: 0x5 is
    // set, then clearing 0x1 leaves 0x4.
    EXPECT_EQ(manager.SetOptions(0x5, true), 0x5u);
    EXPECT_EQ(manager.SetOptions(0x1, false), 0x4u);
    // One common bit is enough: 0x4 is set and 0x2 is not.
    EXPECT_TRUE(manager.HasOption(0x6));
    EXPECT_FALSE(manager.HasOption(0x1));
    EXPECT_EQ(manager.GetTextLayout(), nullptr) << "no text engine installed";
    manager.Shutdown();
    dialog->Release();
    root->Release();
}

} // namespace
} // namespace Zo::AxlWin

namespace Zo::AxlWin {
namespace {

using namespace Testing;

TEST(WindowManagerAreaTest, LayoutAndEffectProceduresShapeTheRealAreaAndTheTransform)
{
    WindowManager manager;
    manager.PostScreenSize(200.0f, 100.0f);
    manager.ProcessMessages();
    Window* root = Make();
    Window* child = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    // Layout: widens the computed area by 0.75, which the manager then rounds down.
    cRecordingWinProc layout(0, kMaskLayout);
    // Slot 3 points to the rectangle being computed, and the procedure changes it in place. Its
    // answer is not needed.
    layout.mOnMessage = [](WinMessage& message) {
        if (message.mType == kMsgComputeArea)
            message.Get<WinRect>(3)->mRight += 10.75f;
        return false;
    };
    // Effect: doubles the window about its centre.
    cRecordingWinProc effect(0, kMaskTransform);
    effect.mOnMessage = [](WinMessage& message) {
        if (message.mType == kMsgApplyTransform)
        {
            const float none[3] = {0.0f, 0.0f, 0.0f};
            const float two[3] = {2.0f, 2.0f, 1.0f};
            // The translation is zero because the procedure works about the window's centre; the
            // manager adds the centre itself.
            message.Get<WinTransform>(3)->SetScaleTranslation(none, two);
        }
        return false;
    };
    child->AddWinProc(&layout);
    child->AddWinProc(&effect);
    ASSERT_TRUE(root->AddChild(child));
    child->SetArea({10.0f, 20.0f, 30.5f, 40.0f});
    // 30.5 + 10.75 = 41.25, rounded down.
    EXPECT_EQ(child->GetRealArea(), (WinRect{10.0f, 20.0f, 41.0f, 40.0f}));
    manager.Update();
    // Centre (25.5, 30), half size (15.5, 10): local (0, 0) lands at 25.5 - 31, 30 - 20.
    float screen[2];
    child->LocalToScreen(0.0f, 0.0f, screen);
    EXPECT_FLOAT_EQ(screen[0], -5.5f);
    EXPECT_FLOAT_EQ(screen[1], 10.0f);
    float local[2];
    ASSERT_TRUE(child->ScreenToLocalChecked(-5.5f, 10.0f, local));
    EXPECT_NEAR(local[0], 0.0f, 1e-5f);
    EXPECT_NEAR(local[1], 0.0f, 1e-5f);
    // The stored world transform must agree with LocalToScreen, so the same corner is sent through
    // it.
    const WinTransform& world = child->GetWorldTransform();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float mapped[3];
    world.TransformPoint(mapped, origin);
    EXPECT_FLOAT_EQ(mapped[0], -5.5f);
    EXPECT_FLOAT_EQ(mapped[1], 10.0f);
    manager.Shutdown();
    child->Release();
    root->Release();
}

TEST(WindowManagerAreaTest, TheTransformPassFollowsEffectsAreasAndSetEffectsOnShownAndHiddenWindows)
{
    WindowManager manager;
    manager.PostScreenSize(200.0f, 100.0f);
    manager.ProcessMessages();
    Window* root = Make();
    Window* child = Make();
    ASSERT_TRUE(manager.SetMainWindow(root, false));
    // Scales the window about its centre by the factor of the moment.
    float factor = 2.0f;
    cRecordingWinProc effect(0, kMaskTransform);
    effect.mOnMessage = [&factor](WinMessage& message) {
        if (message.mType == kMsgApplyTransform)
        {
            const float none[3] = {0.0f, 0.0f, 0.0f};
            const float scale[3] = {factor, factor, 1.0f};
            message.Get<WinTransform>(3)->SetScaleTranslation(none, scale);
        }
        return false;
    };
    child->AddWinProc(&effect);
    ASSERT_TRUE(root->AddChild(child));
    child->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
    // Where the pass sends local (0, 0): (0 - half size) x factor + centre, through the world
    // transform and back through the screen-to-local one.
    const auto expectOrigin = [&](float x, float y, const char* what) {
        // Names the step in any failure message, since the same checks run for each call.
        SCOPED_TRACE(what);
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        float mapped[3];
        child->GetWorldTransform().TransformPoint(mapped, origin);
        EXPECT_FLOAT_EQ(mapped[0], x);
        EXPECT_FLOAT_EQ(mapped[1], y);
        const float screen[3] = {x, y, 0.0f};
        child->GetScreenToLocal().TransformPoint(mapped, screen);
        EXPECT_NEAR(mapped[0], 0.0f, 1e-4f);
        EXPECT_NEAR(mapped[1], 0.0f, 1e-4f);
    };
    manager.Update();
    expectOrigin(35.0f - 50.0f, 25.0f - 30.0f, "centre (35, 25), half size (25, 15), twice");
    // Asked again for the same effect: nothing moves.
    child->InvalidateTransform();
    manager.Update();
    expectOrigin(-15.0f, -5.0f, "the same effect again");
    // Moved with the same effect: the new centre (135, 25).
    child->SetArea({110.0f, 10.0f, 160.0f, 40.0f});
    manager.Update();
    expectOrigin(135.0f - 50.0f, -5.0f, "moved");
    // Hidden, with a new factor of 3.
    child->SetFlags(kWinVisible, false);
    factor = 3.0f;
    // The manager cannot see the new factor; this call is what makes it ask for the effect again.
    child->InvalidateTransform();
    // A hidden window is not drawn but its transform must still follow: (0 - 25) * 3 + 135 = 60
    // and (0 - 15) * 3 + 25 = -20.
    manager.Update();
    expectOrigin(135.0f - 75.0f, 25.0f - 45.0f, "hidden, three times");
    // An effect set directly (twice), then the procedure giving the same again: the pass
    // brings the world transform to it.
    WinTransform twice;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const float two[3] = {2.0f, 2.0f, 1.0f};
    twice.SetScaleTranslation(none, two);
    child->SetEffectTransform(twice);
    factor = 2.0f;
    child->InvalidateTransform();
    // The stored effect already equals the procedure's answer here. A pass that stopped at equal
    // effects could leave the world transform at three times, with the origin at (60, -20).
    manager.Update();
    expectOrigin(85.0f, -5.0f, "set directly, then given again");
    manager.Shutdown();
    child->RemoveWinProc(&effect);
    child->Release();
    root->Release();
}

TEST(WindowPropertyGettersTest, ChildrenAndProceduresAreListedInOrderWithReferences)
{
    Window* root = Make();
    Window* a = Make();
    Window* b = Make();
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    cRecordingWinProc high(5, 0), low(1, 0);
    // Added before the one with the higher priority, so the order found below comes from the
    // priorities and not from the order of adding.
    root->AddWinProc(&low);
    root->AddWinProc(&high);
    ClassValueRef object;
    root->GetClassDescriptor(object);
    const TypeRecord& record = Window::Record();
    // Falls back to the first property if the id is not found, so it needs a record with at least
    // one property.
    auto find = [&](uint32_t id) -> const PropertyDescriptor& {
        for (uint32_t i = 0; i < record.mPropertyCount; ++i)
            if (record.mpProperties[i].mId == id)
                return record.mpProperties[i];
        return record.mpProperties[0];
    };
    const PropertyDescriptor& children = find(kPropWinChildren);
    ValueRef out;
    // The getter allocates an array of object pointers and takes a reference on each object. The
    // caller has to release the objects first and then free the array.
    ASSERT_TRUE(children.mpAccessor->mpGetter(out, object, children, nullptr));
    ASSERT_EQ(out.mCount, 2u);
    auto* objects = static_cast<IClassObject**>(out.mpAddress);
    EXPECT_EQ(objects[0], static_cast<IWindow*>(b)) << "front first";
    EXPECT_EQ(objects[1], static_cast<IWindow*>(a));
    // Two references remain after each release: the test's own and the parent's.
    for (uint32_t i = 0; i < out.mCount; ++i)
        EXPECT_EQ(objects[i]->Release(), 2);
    Free(out.mpAddress);

    const PropertyDescriptor& procedures = find(kPropWinProcedures);
    ASSERT_TRUE(procedures.mpAccessor->mpGetter(out, object, procedures, nullptr));
    ASSERT_EQ(out.mCount, 2u);
    objects = static_cast<IClassObject**>(out.mpAddress);
    EXPECT_EQ(objects[0], static_cast<IClassObject*>(&high));
    EXPECT_EQ(objects[1], static_cast<IClassObject*>(&low));
    // The procedures are locals; releasing them just balances the references the getter took.
    for (uint32_t i = 0; i < out.mCount; ++i)
        objects[i]->Release();
    Free(out.mpAddress);
    root->Dispose();
    for (Window* window : {a, b, root})
        window->Release();
}

} // namespace
} // namespace Zo::AxlWin
