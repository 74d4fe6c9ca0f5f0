/*
 * Checks the window tree and the window's procedure list on real Window objects: child order,
 * parent links, reference counts, inherited state, hit testing, focus, message delivery and
 * coordinate mapping. A new window has no references, so a test takes one at once, mostly through
 * Held, and can still inspect the window after its parent has let it go. Fake hosts and procedures
 * note the redraws, rebuilds, focus changes and messages that reach them. They live on the test's
 * stack while windows point at them, so they must outlive the windows or be detached first, which
 * fixes the order of declarations in several tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/testing/WindowFakes.h"

namespace Zo::AxlWin {
namespace {

using Testing::cRecordingWindowHost;
using Testing::cRecordingWinProc;

// A window held by the test for its whole life.
struct Held
{
    // Create hands back a window with a count of zero; this AddRef makes the test an owner, so a
    // parent that releases the window does not destroy it. Copying a Held would copy the pointer
    // without a new reference, so arrays and vectors of Held are built at full size and never
    // grown.
    Held() : mpWindow(Window::Create(nullptr)) { mpWindow->AddRef(); }
    ~Held() { mpWindow->Release(); }
    Window* operator->() const { return mpWindow; }
    Window* Get() const { return mpWindow; }
    Window* mpWindow;
};

// Takes a snapshot of the child list, front first. The pointers carry no references, so the
// windows must be held elsewhere.
std::vector<Window*> Children(const Window& window)
{
    // begin() and end() come from two separate calls, which pair up only while GetChildren returns
    // the same list both times.
    return {window.GetChildren().begin(), window.GetChildren().end()};
}

TEST(WindowTest, ChildrenKeepTheAlwaysOnTopGroupInFront)
{
    Held parent, topA, topT, b, c;
    // The flags are set before the windows join, so AddChild alone decides the places.
    topA->SetFlags(kWinAlwaysOnTop, true);
    topT->SetFlags(kWinAlwaysOnTop, true);
    ASSERT_TRUE(parent->AddChild(topA.Get()));
    ASSERT_TRUE(parent->AddChild(b.Get()));
    ASSERT_TRUE(parent->AddChild(topT.Get()));
    ASSERT_TRUE(parent->AddChild(c.Get()));
    // An ordinary child joins at the front of its own group, an always-on-top child at the end of
    // its group: A, then A | b, then A T | b, then A T | c b.
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{topA.Get(), topT.Get(), c.Get(), b.Get()}));

    // For an ordinary child the front is the first place behind the always-on-top group, not the
    // head of the list.
    parent->BringToFront(b.Get());
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{topA.Get(), topT.Get(), b.Get(), c.Get()}));
    parent->BringToFront(topT.Get());
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{topT.Get(), topA.Get(), b.Get(), c.Get()}));
    // The back is likewise the end of the child's own group: topT goes behind topA but stays ahead
    // of b and c.
    parent->SendToBack(topT.Get());
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{topA.Get(), topT.Get(), b.Get(), c.Get()}));
    parent->SendToBack(b.Get());
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{topA.Get(), topT.Get(), c.Get(), b.Get()}));

    // A window that is not a child, and null, are ignored.
    Held stranger;
    parent->BringToFront(stranger.Get());
    parent->SendToBack(nullptr);
    EXPECT_EQ(Children(*parent.Get()).size(), 4u);
    EXPECT_EQ(b->GetParent(), parent.Get());
    EXPECT_FALSE(parent->AddChild(b.Get())) << "a child that already has a parent";
}

// Removing, moving and re-adding children keep the list's order and each child's iterator;
// destroying them all disposes them front to back.
TEST(WindowTest, ChildrenLeaveAndMoveInOrderAndAllGoFrontToBack)
{
    // A plain pointer instead of Held, because the parent is released by hand at the end, after
    // its children are gone.
    Window* parent = Window::Create(nullptr);
    parent->AddRef();
    Held kids[6];
    kids[0]->SetFlags(kWinAlwaysOnTop, true);
    kids[3]->SetFlags(kWinAlwaysOnTop, true);
    for (Held& kid : kids)
        ASSERT_TRUE(parent->AddChild(kid.Get()));
    // Each joins before the first ordinary child: 0 3 | 5 4 2 1.
    const auto k = [&](int i) { return kids[i].Get(); };
    EXPECT_EQ(Children(*parent), (std::vector<Window*>{k(0), k(3), k(5), k(4), k(2), k(1)}));
    parent->RemoveChild(k(4));
    parent->RemoveChild(k(0));
    EXPECT_EQ(Children(*parent), (std::vector<Window*>{k(3), k(5), k(2), k(1)}));
    EXPECT_EQ(k(4)->GetParent(), nullptr);
    // A window that is not a child yields the end iterator, so callers have to compare with
    // ChildrenEnd() before they dereference.
    EXPECT_EQ(parent->ChildIterator(k(4)), parent->ChildrenEnd());
    parent->SendToBack(k(5));
    parent->BringToFront(k(1));
    ASSERT_TRUE(parent->AddChild(k(0)));
    ASSERT_TRUE(parent->AddChild(k(4)));
    // 3 | 5 2 1, then 3 | 2 1 5, 3 | 1 2 5, 3 0 | 1 2 5 and 3 0 | 4 1 2 5.
    EXPECT_EQ(Children(*parent), (std::vector<Window*>{k(3), k(0), k(4), k(1), k(2), k(5)}));
    for (int i = 0; i < 6; ++i)
    {
        // Lists that splice nodes and lists that rebuild them would both pass the order check
        // above; this one looks up each child by itself and must land on that very child.
        ASSERT_NE(parent->ChildIterator(k(i)), parent->ChildrenEnd()) << i;
        EXPECT_EQ(*parent->ChildIterator(k(i)), k(i)) << i;
    }

    std::vector<Window*> disposed;
    // Sized once and never grown: the windows store the addresses of these elements, and a
    // reallocation would leave them dangling.
    std::vector<cRecordingWinProc> procedures(6, cRecordingWinProc(0, kMaskInput));
    for (int i = 0; i < 6; ++i)
    {
        // The test still holds the children, so their destructors do not run in
        // DestroyAllChildren. The removal message to a child's procedure serves as the sign that
        // the child was disposed. The index is captured by value, since i changes with the loop.
        procedures[size_t(i)].mOnMessage = [&disposed, &k, i](WinMessage& message) {
            if (message.mType == kMsgWinProcRemoved)
                disposed.push_back(k(i));
            return false;
        };
        k(i)->AddWinProc(&procedures[size_t(i)]);
    }
    parent->DestroyAllChildren();
    EXPECT_EQ(disposed, (std::vector<Window*>{k(3), k(0), k(4), k(1), k(2), k(5)}));
    EXPECT_TRUE(Children(*parent).empty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(k(i)->GetParent(), nullptr) << i;
    parent->Release();
}

// A host that takes the child away itself while it is being detached.
class cRemovingHost final : public IWindowHost
{
public:
    void QueueRedraw(Window&) override {}
    void CancelRedraw(Window&) override {}
    void RequestFullRebuild() override {}
    Window* GetFocus(uint32_t) override { return nullptr; }
    bool SetFocus(uint32_t, Window*) override { return true; }
    // Calls RemoveChild from inside the removal that led here, so by the time the outer
    // RemoveChild goes on, the child has already left the list and lost its parent. The outer call
    // must notice this and not drop the parent's reference again.
    void DetachSubtree(Window& window) override
    {
        // The nested RemoveChild can detach the same window and come back here; the flag ends that
        // recursion. A window without a parent has nothing to be removed from.
        if (mbInside || !window.GetParent())
            return;
        mbInside = true;
        window.GetParent()->RemoveChild(&window);
        mbInside = false;
    }
    bool mbInside = false;
};

// The parent's reference to a child goes once, however its removal is reached.
TEST(WindowTest, AChildTakenAwayWhileItIsDetachedIsReleasedOnce)
{
    // Declared before the windows so that it is destroyed after them.
    cRemovingHost host;
    Held parent, child, sibling;
    parent->SetHostTree(&host);
    ASSERT_TRUE(parent->AddChild(child.Get()));
    ASSERT_TRUE(parent->AddChild(sibling.Get()));
    child->AddRef(); // kept alive here even if the parent's reference went twice
    parent->RemoveChild(child.Get());
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{sibling.Get()}));
    // Held, the parent and the extra AddRef make 3; one release by the parent leaves 2, and this
    // AddRef answers 3. Had the parent's reference gone twice, the answer would be 2.
    EXPECT_EQ(child->AddRef(), 3) << "the test's two references and this one";
    // Two releases undo this AddRef and the extra one above, leaving the reference that Held gives
    // back.
    child->Release();
    child->Release();
    parent->SetHostTree(nullptr);
}

TEST(WindowTest, AddChildRefusesCycles)
{
    Held root, mid, leaf;
    ASSERT_TRUE(root->AddChild(mid.Get()));
    ASSERT_TRUE(mid->AddChild(leaf.Get()));
    // The root has no parent, so the rule against a child that already has one cannot be what
    // refuses it; AddChild has to look up the ancestors of the new parent.
    EXPECT_FALSE(leaf->AddChild(root.Get())) << "the root below its own leaf";
    EXPECT_FALSE(mid->AddChild(mid.Get()));
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(Children(*leaf.Get()).size(), 0u);
}

TEST(WindowTest, AJoiningChildTakesItsParentsHiddenAndClippedStateAndADuplicateIsRefused)
{
    // parent: hidden (not visible) and clipping; other: visible, not clipping.
    Held parent, other, first, second, grandchild;
    parent->SetFlags(kWinVisible, false);
    parent->SetFlags(kWinClips, true);
    // The grandchild joins first, so the state must reach a whole subtree when second is added,
    // not just the window that joins.
    ASSERT_TRUE(second->AddChild(grandchild.Get()));
    ASSERT_TRUE(parent->AddChild(first.Get()));
    ASSERT_TRUE(parent->AddChild(second.Get()));
    for (Window* w : {first.Get(), second.Get(), grandchild.Get()})
        EXPECT_EQ(w->GetStateBits() & (kStateHidden | kStateClipped), kStateHidden | kStateClipped);
    // The two state bits describe what comes from the ancestors. The parent's own hidden and
    // clipping flags therefore leave its own bits at 0.
    EXPECT_EQ(parent->GetStateBits() & (kStateHidden | kStateClipped), 0u);

    // The same child again, from its parent or from another, is refused and nothing moves.
    EXPECT_FALSE(parent->AddChild(first.Get()));
    EXPECT_FALSE(other->AddChild(first.Get()));
    // The newest ordinary child stands first. The refused calls did not bring first to the front
    // either.
    EXPECT_EQ(Children(*parent.Get()), (std::vector<Window*>{second.Get(), first.Get()}));
    EXPECT_TRUE(Children(*other.Get()).empty());

    // Moved to the visible, unclipped window, the child and its subtree lose both bits, and
    // the sibling left behind keeps them.
    parent->RemoveChild(second.Get());
    ASSERT_TRUE(other->AddChild(second.Get()));
    EXPECT_EQ(second->GetStateBits() & (kStateHidden | kStateClipped), 0u);
    EXPECT_EQ(grandchild->GetStateBits() & (kStateHidden | kStateClipped), 0u);
    EXPECT_EQ(first->GetStateBits() & (kStateHidden | kStateClipped), kStateHidden | kStateClipped);

    // Showing the parent passes the change on to the children it holds.
    parent->SetFlags(kWinVisible, true);
    // Only the hidden bit goes; the parent still clips, so the clipped bit stays.
    EXPECT_EQ(first->GetStateBits() & (kStateHidden | kStateClipped), kStateClipped);
}

TEST(WindowTest, TreesDeeperThanTheLimitAreRefused)
{
    // Built downwards: the root and 255 levels below it fit, a 257th level does not.
    std::vector<Held> chain(kMaxWindowDepth + 1);
    for (int32_t i = 1; i < kMaxWindowDepth; ++i)
        ASSERT_TRUE(chain[size_t(i - 1)]->AddChild(chain[size_t(i)].Get())) << i;
    EXPECT_FALSE(chain[size_t(kMaxWindowDepth - 1)]->AddChild(chain.back().Get()));
    EXPECT_EQ(chain.back()->GetParent(), nullptr);
    // Built upwards: a subtree of two levels does not fit below level 255.
    Held top, below;
    ASSERT_TRUE(top->AddChild(below.Get()));
    // The height of the joining subtree counts: level 255 plus two levels makes 257, one over the
    // limit, while level 254 plus two makes exactly 256 and is accepted on the next line.
    EXPECT_FALSE(chain[size_t(kMaxWindowDepth - 2)]->AddChild(top.Get()));
    EXPECT_TRUE(chain[size_t(kMaxWindowDepth - 3)]->AddChild(top.Get()));
}

TEST(WindowTest, HitTestRightEdgeIsExclusiveOnlyWhenClipped)
{
    struct Case
    {
        float mX, mY;
        bool mUnclipped, mClipped;
    };
    // Points on the right edge (100, 25) and the bottom edge (50, 50) hit the unclipped window and
    // miss the clipped one. Half a unit inside hits in both modes, half a unit outside misses in
    // both, and the top left corner belongs to the window either way.
    const Case cases[] = {
        {0.0f, 0.0f, true, true},      {100.0f, 25.0f, true, false}, {50.0f, 50.0f, true, false},
        {99.5f, 49.5f, true, true},    {100.5f, 25.0f, false, false}, {-0.5f, 10.0f, false, false},
    };
    Held window;
    // The area is 100 wide and 50 high. HitTest takes points relative to the window's corner, so
    // the corner at (10, 20) does not enter the cases.
    window->SetArea({10.0f, 20.0f, 110.0f, 70.0f});
    for (const Case& c : cases)
    {
        // Cleared again on each pass, because the pass before left the flag set.
        window->SetFlags(kWinClips, false);
        EXPECT_EQ(window->HitTest(c.mX, c.mY), c.mUnclipped) << c.mX << ", " << c.mY;
        window->SetFlags(kWinClips, true);
        EXPECT_EQ(window->HitTest(c.mX, c.mY), c.mClipped) << c.mX << ", " << c.mY;
    }
}

TEST(WindowTest, AClippingAncestorCutsTheChildsHitArea)
{
    Held parent, child;
    parent->SetArea({0.0f, 0.0f, 100.0f, 50.0f});
    parent->SetFlags(kWinClips, true);
    child->SetArea({80.0f, 0.0f, 120.0f, 50.0f});
    ASSERT_TRUE(parent->AddChild(child.Get()));
    EXPECT_TRUE(child->GetStateBits() & kStateClipped);

    // The child's corner lies at (80, 0) of the parent: the parent's area in the child's
    // coordinates is (-80, 0, 20, 50); the hit test cuts it to the child's own (0, 0, 40, 50).
    WinRect clip;
    // GetClipRect answers in the child's coordinates and does not cut the result to the child,
    // hence the negative left edge.
    ASSERT_TRUE(child->GetClipRect(clip));
    EXPECT_EQ(clip, (WinRect{-80.0f, 0.0f, 20.0f, 50.0f}));
    EXPECT_TRUE(child->HitTest(10.0f, 25.0f));
    // The parent's right edge, 100, is 20 in the child's coordinates. Clipping makes that edge
    // exclusive, so x = 20 already misses although the child is 40 wide.
    EXPECT_FALSE(child->HitTest(20.0f, 25.0f));
    EXPECT_FALSE(child->HitTest(30.0f, 25.0f));

    parent->SetFlags(kWinClips, false);
    EXPECT_FALSE(child->GetStateBits() & kStateClipped);
    EXPECT_TRUE(child->HitTest(30.0f, 25.0f));
}

TEST(WindowTest, HidingTheFocusWindowMovesFocusToTheNearestAcceptableAncestor)
{
    // Stays attached until the windows are destroyed, so it has to be declared before them.
    cRecordingWindowHost host;
    Held root, mid, leaf, below;
    // Set on the root alone; the windows that join below are served by the same host, as the
    // hiding of leaf shows.
    root->SetHost(&host);
    ASSERT_TRUE(root->AddChild(mid.Get()));
    ASSERT_TRUE(mid->AddChild(leaf.Get()));
    ASSERT_TRUE(leaf->AddChild(below.Get()));
    mid->SetFlags(kWinEnabled, false);
    host.mFocus[0] = below.Get(); // keyboard focus, inside the window hidden below
    host.mFocus[1] = leaf.Get();  // index 1 asks only for visible
    host.mFocus[2] = root.Get();
    // Building the tree may ask for rebuilds too, so only the difference is checked.
    const int rebuilds = host.mRebuilds;

    leaf->SetFlags(kWinVisible, false);
    // Index 0 needs a window that is both visible and enabled. The search climbs from below past
    // the hidden leaf and the disabled mid to the root. Index 1 stops at mid, and index 2 stays
    // put because the root lies outside the hidden subtree.
    EXPECT_EQ(host.mFocus[0], root.Get()) << "mid is visible but disabled";
    EXPECT_EQ(host.mFocus[1], mid.Get());
    EXPECT_EQ(host.mFocus[2], root.Get());
    EXPECT_TRUE(below->GetStateBits() & kStateHidden);
    EXPECT_EQ(host.mRebuilds, rebuilds + 1);

    leaf->SetFlags(kWinVisible, true);
    EXPECT_FALSE(below->GetStateBits() & kStateHidden);
}

TEST(WindowTest, UnchangedAreaDoesNothingAndSetPositionKeepsTheSize)
{
    cRecordingWindowHost host;
    Held window;
    window->SetHost(&host);
    window->SetArea({0.0f, 0.0f, 10.0f, 20.0f});
    const size_t redraws = host.mRedraws.size();
    EXPECT_EQ(redraws, 1u) << "the size changed";
    // The same rectangle again must return early, without another redraw.
    window->SetArea({0.0f, 0.0f, 10.0f, 20.0f});
    EXPECT_EQ(host.mRedraws.size(), redraws);

    window->SetPosition(5.0f, 7.0f);
    EXPECT_EQ(window->GetArea(), (WinRect{5.0f, 7.0f, 15.0f, 27.0f}));
    EXPECT_EQ(host.mRedraws.size(), redraws) << "a move alone keeps the size";
    // The corner stays at (5, 7) and the far edges follow the new size: 5 + 3 = 8 and 7 + 4 = 11.
    window->SetSize(3.0f, 4.0f);
    EXPECT_EQ(window->GetArea(), (WinRect{5.0f, 7.0f, 8.0f, 11.0f}));
    EXPECT_EQ(window->GetRealArea(), window->GetArea());
}

TEST(WindowTest, ProceduresOfEqualPriorityPutTheLaterFirst)
{
    // The procedures come before the window, because a window that is destroyed still sends them
    // kMsgWinProcRemoved and gives up its references to them.
    cRecordingWinProc a(5, kMaskInput), b(5, kMaskInput), c(9, kMaskInput), d(1, kMaskInput);
    Held window;
    for (cRecordingWinProc* p : {&a, &b, &c, &d})
        window->AddWinProc(p);
    std::vector<IWinProc*> order;
    // Null asks for the first procedure, and a procedure asks for the one after it. Higher
    // priorities come first, so the list grows as a, then b a, then c b a, then c b a d.
    for (IWinProc* p = window->GetNextWinProc(nullptr); p; p = window->GetNextWinProc(p))
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<IWinProc*>{&c, &b, &a, &d}));
    EXPECT_EQ(a.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded}));
    // mCount shows the references the window holds on the procedure: one for being in the list.
    EXPECT_EQ(a.mCount, 1);

    window->AddWinProc(&a); // already there: only its mask is read again
    EXPECT_EQ(window->GetWinProcEntryCount(), 4u);
    cRecordingWinProc absent(0, 0);
    // A procedure that is not in the list has no successor, so the answer is null and not the head
    // of the list.
    EXPECT_EQ(window->GetNextWinProc(&absent), nullptr);
}

TEST(WindowTest, AProcedureRemovedDuringDeliveryStaysEmptyUntilTheWalkEnds)
{
    cRecordingWinProc first(10, kMaskInput), second(5, kMaskInput);
    Held window;
    window->AddWinProc(&first);
    window->AddWinProc(&second);
    size_t entriesDuringWalk = 0;
    // The type check matters beyond the press: the window sends this procedure kMsgWinProcRemoved
    // when it is destroyed at the end of the scope, and by then entriesDuringWalk, declared after
    // the window, is already gone.
    first.mOnMessage = [&](WinMessage& message) {
        if (message.mType == kMsgMouseDown)
        {
            window->RemoveWinProc(&second);
            entriesDuringWalk = window->GetWinProcEntryCount();
        }
        return false;
    };
    WinMessage press = MakeMessage(kMsgMouseDown, window.Get());
    EXPECT_FALSE(window->RunMessage(press));
    // The removed entry is emptied in place, so the positions the walk relies on do not shift
    // under it. The list shrinks from 2 to 1 only once the walk is over.
    EXPECT_EQ(entriesDuringWalk, 2u);
    EXPECT_EQ(window->GetWinProcEntryCount(), 1u);
    // The removal message and the release come at once, not at the end of the walk, and the press
    // itself never reaches second.
    EXPECT_EQ(second.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded, kMsgWinProcRemoved}));
    EXPECT_EQ(second.mCount, 0);
    EXPECT_EQ(window->GetNextWinProc(nullptr), &first);
}

// Notes whether its own handler ran before it was destroyed, and when it is destroyed.
class cWatchedWindow final : public Window
{
public:
    // Records true only if the destructor has not yet run when the key message arrives; had the
    // window gone early, the flag would stay false or turn false.
    bool HandleMessage(WinMessage& message) override
    {
        if (message.mType == kMsgKeyDown)
            *mpHandledWhole = !*mpGone;
        return Window::HandleMessage(message);
    }
    // Writes through the pointer unconditionally, so mpGone must be set before the last reference
    // can go, and its target must outlive the window.
    ~cWatchedWindow() override { *mpGone = true; }

    bool* mpGone = nullptr;
    bool* mpHandledWhole = nullptr;
};

// The walk references the window it delivers to: a procedure that lets the last other
// reference go sees the walk's one left (1), the window's own handler still runs on the whole
// window, and the window goes when the walk ends.
TEST(WindowTest, AWalkHoldsItsWindowUntilItEnds)
{
    bool gone = false;
    bool handledWhole = false;
    // Not a Held: the procedure below gives up the test's only reference during the walk, and a
    // second release at the end of the scope would be one too many. The pointer must not be used
    // once RunMessage has returned.
    auto* window = NewAllocated<cWatchedWindow>("test", nullptr);
    window->mpGone = &gone;
    window->mpHandledWhole = &handledWhole;
    EXPECT_EQ(window->AddRef(), 1);
    cRecordingWinProc procedure(0, kMaskInput);
    window->AddWinProc(&procedure);
    int32_t left = -1;
    bool goneAtRelease = true;
    procedure.mOnMessage = [&](WinMessage& message) {
        // Destroying the window sends this procedure kMsgWinProcRemoved. Without the check, that
        // message would touch the counts of a window already being destroyed.
        if (message.mType != kMsgKeyDown)
            return false;
        EXPECT_EQ(window->AddRef(), 3); // the test's, the walk's and this one
        EXPECT_EQ(window->Release(), 2);
        // Gives up the test's own reference. The walk's is the one left, so the window lives on
        // until the walk ends.
        left = window->Release();
        goneAtRelease = gone;
        return false;
    };
    WinMessage key = MakeMessage(kMsgKeyDown, window);
    EXPECT_FALSE(window->RunMessage(key));
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(goneAtRelease);
    EXPECT_TRUE(handledWhole);
    EXPECT_TRUE(gone);
    EXPECT_EQ(procedure.mCount, 0);
}

TEST(WindowTest, AHandledMessageStopsTheWalkAndMasksFilter)
{
    cRecordingWinProc input(10, kMaskInput), update(5, kMaskUpdate);
    Held window;
    window->AddWinProc(&input);
    window->AddWinProc(&update);
    // Answers true to whatever it gets, so the false result for the update message below shows
    // that the mask kept input out of that walk.
    input.mOnMessage = [](WinMessage&) { return true; };
    WinMessage tick = MakeMessage(kMsgUpdate, window.Get());
    EXPECT_FALSE(window->RunMessage(tick));
    WinMessage key = MakeMessage(kMsgKeyDown, window.Get());
    EXPECT_TRUE(window->RunMessage(key));
    EXPECT_EQ(input.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded, kMsgKeyDown}));
    EXPECT_EQ(update.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded, kMsgUpdate}));
}

// The procedure messages pass every mask in a walk too, a procedure's mask of 0 (the default)
// included; other messages still reach only the procedures whose mask takes them.
TEST(WindowTest, ProcedureMessagesSentThroughAWalkReachEveryMask)
{
    cRecordingWinProc none(10, 0), update(5, kMaskUpdate);
    Held window;
    window->AddWinProc(&none);
    window->AddWinProc(&update);
    for (uint32_t type : {kMsgWinProcAdded, kMsgWinProcRemoved, kMsgKeyDown})
    {
        WinMessage message = MakeMessage(type, window.Get());
        EXPECT_FALSE(window->RunMessage(message));
    }
    // The first kMsgWinProcAdded comes from AddWinProc, the second and the removal from the loop.
    // The key message is missing from both lists, as neither mask takes it.
    EXPECT_EQ(none.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded, kMsgWinProcAdded, kMsgWinProcRemoved}));
    EXPECT_EQ(update.mTypes, (std::vector<uint32_t>{kMsgWinProcAdded, kMsgWinProcAdded, kMsgWinProcRemoved}));
}

TEST(WindowTest, SetAttachmentOfTheStoredObjectChangesNothing)
{
    cRecordingWinProc a(0, 0), b(0, 0);
    Held window;
    window->SetAttachment(7, &a);
    window->SetAttachment(7, &a);
    // Storing the same object twice must not add a reference; a leftover one would keep a at 1
    // after b replaces it.
    EXPECT_EQ(a.mCount, 1);
    EXPECT_EQ(window->GetAttachment(7), &a);
    window->SetAttachment(7, &b);
    EXPECT_EQ(a.mCount, 0);
    EXPECT_EQ(b.mCount, 1);
    // Null clears the slot and releases what it held. A key that was never set, such as 8, also
    // answers null.
    window->SetAttachment(7, nullptr);
    EXPECT_EQ(b.mCount, 0);
    EXPECT_EQ(window->GetAttachment(7), nullptr);
    EXPECT_EQ(window->GetAttachment(8), nullptr);
}

TEST(WindowTest, DestroyingAWindowDisposesItsChildrenAndProcedures)
{
    Held child;
    cRecordingWinProc procedure(0, kMaskInput);
    Window* parent = Window::Create(nullptr);
    parent->AddRef();
    ASSERT_TRUE(parent->AddChild(child.Get()));
    parent->AddWinProc(&procedure);
    // The child's control ID is never set here, so it is found under the default of 0.
    EXPECT_EQ(parent->FindChildByControlID(0, false), child.Get());
    EXPECT_TRUE(parent->IsAncestorOf(child.Get()));
    EXPECT_FALSE(parent->IsAncestorOf(parent));
    // The last reference goes and the parent is destroyed, so the checks below look only at the
    // child and the procedure.
    parent->Release();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(procedure.mCount, 0);
    EXPECT_EQ(procedure.mTypes.back(), kMsgWinProcRemoved);
}

} // namespace
} // namespace Zo::AxlWin

namespace Zo::AxlWin {
namespace {

TEST(WindowTransformTest, PointsMapBetweenTheRootAndNestedWindows)
{
    Held root, child;
    root->SetArea({10.0f, 20.0f, 110.0f, 70.0f});
    child->SetArea({0.0f, 0.0f, 20.0f, 10.0f});
    // Doubles the child about its centre (10, 5): its local (0, 0) lands at (-10, -5) of the root.
    WinTransform doubled;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const float two[3] = {2.0f, 2.0f, 1.0f};
    // The translation is the first argument and the scale the second, the reverse of the order in
    // the name.
    doubled.SetScaleTranslation(none, two);
    child->SetEffectTransform(doubled);
    ASSERT_TRUE(root->AddChild(child.Get()));

    struct Case
    {
        float mScreenX, mScreenY, mLocalX, mLocalY;
    };
    // Root-space point = child local p: (p - (10, 5)) * 2 + (10, 5) + root corner (10, 20).
    const Case cases[] = {{0.0f, 15.0f, 0.0f, 0.0f}, {20.0f, 25.0f, 10.0f, 5.0f}, {40.0f, 35.0f, 20.0f, 10.0f}};
    for (const Case& c : cases)
    {
        float local[2];
        ASSERT_TRUE(child->ScreenToLocalChecked(c.mScreenX, c.mScreenY, local));
        EXPECT_NEAR(local[0], c.mLocalX, 1e-4f);
        EXPECT_NEAR(local[1], c.mLocalY, 1e-4f);
        float screen[2];
        child->LocalToScreen(c.mLocalX, c.mLocalY, screen);
        EXPECT_NEAR(screen[0], c.mScreenX, 1e-4f);
        EXPECT_NEAR(screen[1], c.mScreenY, 1e-4f);
    }
}

TEST(WindowTransformTest, ScreenToLocalThroughASingularTransformAnswersFalse)
{
    struct Case
    {
        const char* mName;
        float mValues[16];
        int32_t mKind;
    };
    // The first matrix flattens x to zero. In the second, the upper left block has the determinant
    // 1 * 4 - 2 * 2 = 0. Neither can be inverted, and the two kinds cover both a plain scale and a
    // general matrix.
    const Case cases[] = {
        {"zero scale", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, WinTransform::kScaleTranslation},
        {"singular 3x3", {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, WinTransform::kAffine},
    };
    for (const Case& c : cases)
    {
        Held root, child;
        root->SetArea({0.0f, 0.0f, 100.0f, 100.0f});
        child->SetArea({10.0f, 10.0f, 30.0f, 30.0f});
        WinTransform effect;
        effect.Set(c.mValues, c.mKind);
        child->SetEffectTransform(effect);
        ASSERT_TRUE(root->AddChild(child.Get()));
        // Starts at values other than zero, so the checks below prove that a failed call writes
        // (0, 0) and does not leave the output as it was.
        float local[2] = {5.0f, 5.0f};
        EXPECT_FALSE(child->ScreenToLocalChecked(20.0f, 20.0f, local)) << c.mName;
        EXPECT_EQ(local[0], 0.0f) << c.mName;
        EXPECT_EQ(local[1], 0.0f) << c.mName;
        EXPECT_EQ(child->GetScreenToLocal().GetKind(), WinTransform::kSingular) << c.mName;
    }
}

} // namespace
} // namespace Zo::AxlWin
