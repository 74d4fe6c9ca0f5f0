/*
 * Sends key messages to windows that carry a navigator and checks which window holds the focus
 * afterwards. A relative navigator searches the window tree from the focused window, while an
 * explicit one goes to a window it was given and holds by reference. The key and the scope decide
 * beforehand whether a navigator acts at all. The fixture's root and four children supply the
 * tree, and the manager holds the focus that the tests read back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {
namespace {

constexpr uint32_t kTab = 9;

template <typename T>
T* Make()
{
    T* navigator = NewAllocated<T>("test", nullptr);
    navigator->AddRef();
    // The key is set here because the tests press Tab unless they name another key.
    navigator->SetKey(kTab);
    return navigator;
}

int32_t Count(IWindow* window)
{
    // AddRef returns the new count, so one less is the count before the call, and the Release puts
    // it back.
    const int32_t count = window->AddRef();
    window->Release();
    return count - 1;
}

// A root with four children c[0] ... c[3] in child-list order.
class NavigatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        for (int i = 0; i < 4; ++i)
        {
            Window* child = Window::Create(nullptr);
            child->AddRef();
            ASSERT_TRUE(mpRoot->AddChild(child));
            // From here the tree alone keeps the child alive. The pointers collected in c are not
            // counted and are good only while the root holds its children.
            child->Release();
        }
        for (Window* child : mpRoot->GetChildren())
            c.push_back(child);
    }
    ~NavigatorsTest() override
    {
        mManager.Shutdown();
        mpRoot->Release();
    }
    static Window* MakeWindow()
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        return window;
    }
    void Press(Window* window, uint32_t key = kTab)
    {
        // The message goes straight to the given window, whether or not it has the focus, which
        // lets the scope test press a key on an unfocused window.
        WinMessage down = MakeMessage(kMsgKeyDown, window);
        down.SetUInt(1, key);
        EXPECT_FALSE(mManager.SendMessage(down, false)); // never consumed
    }

    WindowManager mManager;
    Window* mpRoot = MakeWindow();
    std::vector<Window*> c;
};

TEST_F(NavigatorsTest, RelativeDirectionsWalkTheTree)
{
    struct Case
    {
        uint32_t mDirection;
        int mFrom;                   // -1: the root
        std::vector<int> mDisabled;
        int mWant;                   // -1: the root
    };
    const Case cases[] = {
        {kNavigateNext, 3, {}, 3},             // past the last child: nothing
        {kNavigateNextWrap, 3, {}, 0},         // wraps to the first
        {kNavigateNext, 1, {2}, 3},            // disabled siblings are skipped
        {kNavigatePrevious, 0, {}, 0},
        {kNavigatePrevious, 3, {2, 1}, 0},
        {kNavigatePreviousWrap, 0, {}, 3},
        {kNavigateNextWrap, 1, {0, 2, 3}, 1},  // only F qualifies: it keeps the focus
        {kNavigateParent, 2, {}, -1},          // a top-level window's parent is the root
        {kNavigateFirstChild, -1, {0}, 1},
        {kNavigateLastChild, -1, {3}, 2},
        {9, 1, {}, 1},                         // no such direction
    };
    RelativeNavigator* navigator = Make<RelativeNavigator>();
    mpRoot->AddWinProc(navigator);
    for (const Case& k : cases)
    {
        // The previous case may have left children disabled, so they are all enabled again before
        // the focus is placed. No case disables the window it starts from.
        for (Window* child : c)
            child->SetFlags(kWinEnabled, true);
        Window* from = k.mFrom < 0 ? mpRoot : c[size_t(k.mFrom)];
        ASSERT_TRUE(mManager.SetFocus(0, from));
        for (int i : k.mDisabled)
            c[size_t(i)]->SetFlags(kWinEnabled, false);
        navigator->SetTarget(k.mDirection);
        // The navigator sits on the root yet starts from the focused window. From c[3] with 2 and
        // 1 disabled, for example, the backward search passes both and ends at c[0].
        Press(mpRoot);
        Window* want = k.mWant < 0 ? mpRoot : c[size_t(k.mWant)];
        EXPECT_EQ(mManager.GetFocus(0), want) << k.mDirection << " from " << k.mFrom;
    }
    mpRoot->RemoveWinProc(navigator);
    navigator->Release();
}

TEST_F(NavigatorsTest, ScopeAndKeyDecideWhetherItMoves)
{
    RelativeNavigator* navigator = Make<RelativeNavigator>();
    navigator->SetScope(kScopeFocused);
    c[0]->AddWinProc(navigator);
    ASSERT_TRUE(mManager.SetFocus(0, c[1]));
    Press(c[0]); // c[0] does not hold the focus
    EXPECT_EQ(mManager.GetFocus(0), c[1]);
    navigator->SetScope(kScopeNotFocused);
    Press(c[0], 13); // another key
    EXPECT_EQ(mManager.GetFocus(0), c[1]);
    // Scope and key both match now. The step goes from the focused c[1] to c[2], not from c[0],
    // which merely carries the navigator.
    Press(c[0]);
    EXPECT_EQ(mManager.GetFocus(0), c[2]);
    c[0]->RemoveWinProc(navigator);

    navigator->SetScope(kScopeParentOfFocus);
    mpRoot->AddWinProc(navigator);
    // The root is the parent of the focused c[2], so this scope lets the navigator move on to
    // c[3].
    Press(mpRoot);
    EXPECT_EQ(mManager.GetFocus(0), c[3]);
    mpRoot->RemoveWinProc(navigator);
    navigator->Release();
}

TEST_F(NavigatorsTest, AnExplicitNavigatorHoldsItsTarget)
{
    ExplicitNavigator* navigator = Make<ExplicitNavigator>();
    mpRoot->AddWinProc(navigator);
    ASSERT_TRUE(mManager.SetFocus(0, c[1]));
    Press(mpRoot); // no target: nothing changes
    EXPECT_EQ(mManager.GetFocus(0), c[1]);

    const int32_t before = Count(c[2]);
    navigator->SetTarget(c[2]);
    EXPECT_EQ(Count(c[2]), before + 1);
    auto* target = static_cast<IExplicitNavigatorTarget*>(navigator->AsInterface(kIID_INavigatorTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetTarget(), static_cast<IWindow*>(c[2]));
    Press(mpRoot);
    EXPECT_EQ(mManager.GetFocus(0), c[2]);
    // The window has to give up its hold on the navigator first, or the Release below would not be
    // the last one.
    mpRoot->RemoveWinProc(navigator);
    navigator->Release(); // the last reference: the target is let go
    // The count was first taken while c[1] had the focus and now c[2] has it, so equal counts also
    // show that the focus itself adds no reference.
    EXPECT_EQ(Count(c[2]), before);
}

TEST(NavigatorRecords, PropertiesAndViews)
{
    RelativeNavigator* navigator = NewAllocated<RelativeNavigator>("test", nullptr);
    navigator->AddRef();
    EXPECT_EQ(navigator->GetTarget(), kNavigateNext);
    EXPECT_EQ(navigator->GetEventMask(), kMaskInput);
    EXPECT_NE(navigator->AsInterface(kIID_INavigator), nullptr);
    ClassValueRef ref;
    navigator->GetClassDescriptor(ref);
    EXPECT_EQ(ref.mClassId, kCID_RelativeNavigator);
    ASSERT_EQ(ref.mpType->mPropertyCount, 2u);
    EXPECT_EQ(ref.mpType->mpProperties[1].mId, kPropNavigatorTarget);
    ValueRef base;
    // Property 0 of the derived record stands for the base part: its accessor fills in a reference
    // typed with the base class record, and the inherited key is found there. The navigator's own
    // target is property 1.
    ASSERT_TRUE(ref.mpType->mpProperties[0].mpAccessor->mpLocate(base, ref, ref.mpType->mpProperties[0], nullptr));
    EXPECT_EQ(base.mpType, &NavigatorBase::Record());
    EXPECT_EQ(base.mpType->mpProperties[1].mId, kPropNavigatorKey);
    navigator->Release();
}

} // namespace
} // namespace Zo::AxlWin
