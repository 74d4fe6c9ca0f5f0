/*
 * Checks windows apart from a real manager: their interfaces, loading from XML layouts, painting,
 * hit testing, state, layout, visibility and lookup. The layout tests pass XML text through
 * ReadXmlLayout, which creates windows by class id from the installed registry, sets properties by
 * id and leaves the top-level objects in a graph. The other tests build windows by hand and drive
 * them with calls or messages, some with a recording host standing in for the manager. Hosts,
 * drawables and procedures are locals handed over by pointer, so the tests detach them or dispose
 * of the window before they go out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/DrawFakes.h"
#include "ui/controls/framework/testing/LayoutFakes.h"
#include "ui/controls/framework/testing/WindowFakes.h"

namespace Zo::AxlWin {
namespace {

using namespace Testing;

// Owns one reference to a window for the length of a scope. It must not be copied, because each
// copy would release that same reference; pass Get() on instead.
struct Held
{
    Held() : mpWindow(Window::Create(nullptr)) { mpWindow->AddRef(); }
    ~Held() { mpWindow->Release(); }
    Window* operator->() const { return mpWindow; }
    Window* Get() const { return mpWindow; }
    Window* mpWindow;
};

TEST(WindowViewsTest, TheObjectViewAndTheWindowViewAnswerTheirIds)
{
    Held window;
    // AsInterface returns an untyped pointer, so each cast has to name exactly the type that the
    // id stands for. The two views are separate bases of the window and need not share an address.
    auto* object = static_cast<ISerializable*>(window->AsInterface(0xEEC58382u));
    auto* view = static_cast<IWindow*>(window->AsInterface(0xEEEE8218u));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->AsInterface(0xEE3F516Eu), view);
    EXPECT_EQ(object->GetClassID(), 0x4EC1B8D8u);
    ClassValueRef descriptor;
    object->GetClassDescriptor(descriptor);
    ASSERT_NE(descriptor.mpType, nullptr);
    EXPECT_EQ(descriptor.mpType->mClassId, 0x4EC1B8D8u);
    // This counts the entries of the window's property table, so adding or removing a property
    // changes the number here.
    EXPECT_EQ(descriptor.mpType->mPropertyCount, 15u);
    // The defaults of the table.
    EXPECT_EQ(view->GetFlags(), 3u);
    EXPECT_EQ(view->GetShadeColor(), 0xFFFFFFFFu);
    EXPECT_EQ(view->GetTextStyleID(), 1u);
    EXPECT_TRUE(view->GetSecondaryText().empty());
    EXPECT_STREQ(view->GetDebugTypeName(), "Window");
}

// The reader takes the report callback as a plain function, which cannot capture the fixture, so
// the codes are collected here and cleared in SetUp.
std::vector<uint32_t> gReports;
void RecordReport(uint32_t code, const char16_t*, int32_t, int32_t, uint32_t)
{
    gReports.push_back(code);
}

class WindowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is installed first because RegisterCoreClasses fills the one that is
        // current. The earlier one is remembered and put back in TearDown, before this member is
        // destroyed.
        mpBefore = SetClassFactoryRegistry(&mRegistry);
        ASSERT_TRUE(RegisterCoreClasses());
        RegisterTestClasses();
        gReports.clear();
    }
    void TearDown() override
    {
        // The loaded objects are let go while the registry they were made from is still installed.
        mGraph.Clear();
        SetClassFactoryRegistry(mpBefore);
    }
    // Returns the reader's result, where 0 means the load ran to its end. Problems that do not
    // stop it show up in gReports instead.
    uint32_t Load(const std::string& body)
    {
        const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
        auto* stream = new IO::MemoryStream(nullptr, 0, false);
        stream->AddRef();
        // The stream starts without a buffer, so it must be allowed to grow before the text is
        // written.
        stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
        stream->Write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position at the end, where the reader would find nothing to read.
        stream->SetPosition(0);
        const uint32_t result = ReadXmlLayout(stream, u"window layout", &mGraph, {&mProvider}, &RecordReport, 0);
        stream->Release();
        return result;
    }
    Window* Root(size_t index = 0)
    {
        // The index counts top-level objects of the graph, not child windows. A missing one makes
        // at() throw, which fails the test instead of reading past the end.
        return ToWindow(static_cast<IWindow*>(mGraph.mObjects.at(index)->AsInterface(kIID_IWindow)));
    }

    ClassFactoryRegistry mRegistry;
    ClassFactoryRegistry* mpBefore = nullptr;
    cFakeGraph mGraph;
    cScriptedProvider mProvider;
};

TEST_F(WindowLayoutTest, ALoadedWindowTakesItsPropertiesAndChildrenFrontFirst)
{
    const uint32_t result = Load(R"(<graph><object clsid="0x4EC1B8D8">
  <prop propid="0xEEC1B001" type="uint32" value="0x77"/>
  <prop propid="0xEEC1B002" type="uint32" value="9"/>
  <prop propid="0xEEC1B005" type="rectf" value="1.5,2,101.5,52"/>
  <prop propid="0xEEC1B006" type="uint32" value="0x80FF0000"/>
  <prop propid="0xEEC1B009" type="uint32" value="4"/>
  <prop propid="0xEEC1B00A" type="string" value="Title"/>
  <prop propid="0xEEC1B00E" type="uint32" value="3"/>
  <prop propid="0xEEC1B008" type="transform" value="2,0,0,0"/>
  <prop propid="0xEEC1B00B" type="object" count="2">
    <object clsid="0x4EC1B8D8"><prop propid="0xEEC1B001" type="uint32" value="1"/></object>
    <object clsid="0x4EC1B8D8"><prop propid="0xEEC1B001" type="uint32" value="2"/></object>
  </prop>
</object></graph>)");
    ASSERT_EQ(result, 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    Window* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetControlID(), 0x77u);
    EXPECT_EQ(root->GetCommandID(), 9u);
    EXPECT_EQ(root->GetArea(), (WinRect{1.5f, 2.0f, 101.5f, 52.0f}));
    // The post-load refresh of a window outside a tree: the real area is the area.
    EXPECT_EQ(root->GetRealArea(), root->GetArea());
    EXPECT_EQ(root->GetFillColor(), 0x80FF0000u);
    EXPECT_EQ(root->GetCursorID(), 4u);
    EXPECT_EQ(root->GetCaption(), std::u16string_view(u"Title"));
    EXPECT_EQ(root->GetTextStyleID(), 3u);
    // The scripted "2,0,0,0" is expected to load as the identity, so this transform leaves the
    // window's geometry unchanged.
    EXPECT_EQ(root->GetEffectTransform().GetKind(), WinTransform::kIdentity);
    ASSERT_EQ(root->GetChildren().size(), 2u);
    // The first child in the document ends up in front. A run of AddChild calls gives the opposite
    // order, with the last one added in front.
    EXPECT_EQ(root->GetChildren().front()->GetControlID(), 1u);
    EXPECT_EQ(root->GetChildren().back()->GetControlID(), 2u);
    EXPECT_EQ(root->GetChildren().front()->GetParent(), root);
}

TEST_F(WindowLayoutTest, AnObjectThatIsNoDrawableIsRefusedAndNonWindowsAreNoChildren)
{
    // The value 3 refers to the object with id 3, which stands after the window that names it, so
    // the reader has to resolve references forward. That object is offered as drawable, as render
    // state and as a child, and is turned down in all three places.
    const uint32_t result = Load(R"(<graph><object clsid="0x4EC1B8D8">
  <prop propid="0xEEC1B007" type="object" value="3"/>
  <prop propid="0xEEC1B00D" type="object" value="3"/>
  <prop propid="0xEEC1B00B" type="object" count="2">
    <value type="object" value="3"/>
    <object clsid="0x4EC1B8D8"/>
  </prop>
</object><object clsid="0x4E7E0002" id="3"/></graph>)");
    // The setters refuse the plain object; the load goes on.
    EXPECT_EQ(result, 0u);
    Window* root = Root();
    EXPECT_EQ(root->GetDrawable(), nullptr);
    EXPECT_EQ(root->GetRenderState(), nullptr);
    // Of the two listed entries only the real window remains; the refused one leaves no empty slot
    // behind.
    EXPECT_EQ(root->GetChildren().size(), 1u);
}

TEST_F(WindowLayoutTest, AChainOfWindowsDeeperThanTheLimitIsReported)
{
    // Flat elements, each naming the next as its only child: 300 levels, more than the tree
    // takes. The load goes on, the cut is reported and the tree keeps within the limit.
    std::string body = "<graph>";
    // Object i names object i + 1 and the last one names none. The XML itself stays shallow, so
    // what gives way is the depth of the window tree.
    for (int i = 1; i <= 300; ++i)
        body += "<object clsid=\"0x4EC1B8D8\" id=\"" + std::to_string(i) + "\">" +
                (i < 300 ? "<prop propid=\"0xEEC1B00B\" type=\"object\" count=\"1\"><value type=\"object\" value=\"" +
                               std::to_string(i + 1) + "\"/></prop>"
                         : std::string()) +
                "</object>";
    EXPECT_EQ(Load(body + "</graph>"), 0u);
    // The load still returns 0, so this report is the only sign that the chain was cut.
    EXPECT_NE(std::find(gReports.begin(), gReports.end(), kLayoutStoreFailed), gReports.end());
    int32_t depth = 0;
    // Follows the front child down from the root, which itself counts as level 1.
    for (const Window* w = Root(); w; w = w->GetChildren().empty() ? nullptr : w->GetChildren().front())
        ++depth;
    EXPECT_LE(depth, kMaxWindowDepth);
}

TEST_F(WindowLayoutTest, AnEmptyChildListLoadsAsNoChildren)
{
    // Variable-count lists of no objects.
    const uint32_t result = Load(R"(<graph><object clsid="0x4EC1B8D8">
  <prop propid="0xEEC1B00B" type="object" count="0"/>
  <prop propid="0xEEC1B00C" type="object" count="0"/>
</object></graph>)");
    EXPECT_EQ(result, 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    EXPECT_TRUE(Root()->GetChildren().empty());
    // Asking for the procedure after null gives the first one, so a null answer means that the
    // window has none.
    EXPECT_EQ(Root()->GetNextWinProc(nullptr), nullptr);
}

// An old child survives a reload if it carries the kept flag or is in the new list; otherwise it
// is disposed of. AddChild puts new windows in front, so the old order is loadedA, kept, dropped.
// The new order is kept first and then the loaded ones as listed: kept, loadedB, loadedA.
TEST(WindowLoadTest, ReloadedChildrenKeepFlag0x200WindowsInFrontAndDisposeTheOthers)
{
    Held root, kept, dropped, loadedA, loadedB;
    kept->SetFlags(kWinKeptOnLoad, true);
    // This window only gives dropped a child of its own, so that an empty list afterwards proves
    // the disposal.
    Held keptChild;
    ASSERT_TRUE(dropped->AddChild(keptChild.Get()));
    ASSERT_TRUE(root->AddChild(dropped.Get()));
    ASSERT_TRUE(root->AddChild(kept.Get()));
    ASSERT_TRUE(root->AddChild(loadedA.Get())); // an old child that is loaded again
    IClassObject* objects[] = {static_cast<IWindow*>(loadedB.Get()), static_cast<IWindow*>(loadedA.Get())};
    root->ReplaceChildren(objects, 2);
    const std::vector<Window*> order(root->GetChildren().begin(), root->GetChildren().end());
    EXPECT_EQ(order, (std::vector<Window*>{kept.Get(), loadedB.Get(), loadedA.Get()}));
    EXPECT_EQ(dropped->GetParent(), nullptr);
    EXPECT_TRUE(dropped->GetChildren().empty()) << "the dropped child was disposed";
}

TEST(WindowPaintTest, PaintFillsWhenTheFillIsNotTransparentAndHandsTheDrawableItsState)
{
    struct Case
    {
        uint32_t mFill;
        size_t mFills;
    };
    // The top byte decides. 0x00FFFFFF is white with alpha 0 and fills nothing, while 0x01000000
    // has alpha 1 and is filled, although barely visible.
    for (const Case c : {Case{0x00FFFFFFu, 0}, Case{0x01000000u, 1}})
    {
        Held window;
        window->SetArea({10.0f, 20.0f, 50.0f, 45.0f});
        cFakeDrawable drawable;
        window->SetDrawable(&drawable);
        // The window has taken a reference of its own on top of the one the drawable starts with;
        // Dispose gives it back, which brings the count down to 1.
        EXPECT_EQ(drawable.mCount, 2);
        window->SetFillColor(c.mFill);
        window->SetShadeColor(0x11223344u);
        window->SetState(5);
        cRecordingDrawContext draw;
        PaintContext context(&draw);
        WinMessage paint = MakeMessage(kMsgPaint, window.Get());
        // Parameter 3 carries a pointer to the paint context, which the window draws through.
        paint.SetPointer(3, &context);
        EXPECT_TRUE(window->RunMessage(paint));
        ASSERT_EQ(draw.mFills.size(), c.mFills);
        if (c.mFills)
        {
            // Painting happens in the window's own coordinates: the area (10, 20)-(50, 45) becomes
            // (0, 0)-(40, 25).
            EXPECT_EQ(draw.mFills[0], (WinRect{0.0f, 0.0f, 40.0f, 25.0f}));
            EXPECT_EQ(draw.mColor, c.mFill);
        }
        // The drawable paints in both cases; a transparent fill skips only the fill.
        ASSERT_EQ(drawable.mPaintAreas.size(), 1u);
        EXPECT_EQ(drawable.mPaintAreas[0], (WinRect{0.0f, 0.0f, 40.0f, 25.0f}));
        EXPECT_EQ(drawable.mPaintStates[0].mVisualState, 5u);
        EXPECT_EQ(drawable.mPaintStates[0].mPart, 0u);
        EXPECT_EQ(drawable.mPaintStates[0].mFillColor, c.mFill);
        EXPECT_EQ(drawable.mPaintStates[0].mShadeColor, 0x11223344u);
        window->Dispose();
        EXPECT_EQ(drawable.mCount, 1);
    }
}

TEST(WindowPaintTest, TheDrawableAnswersPreferredSizeAndHitTestsWhenItSaysSo)
{
    cRecordingWindowHost host;
    Held window;
    window->SetArea({0.0f, 0.0f, 30.0f, 20.0f});
    window->SetHost(&host);
    cFakeDrawable drawable;
    window->SetDrawable(&drawable);

    float size[2] = {};
    WinMessage preferred = MakeMessage(kMsgPreferredSize, window.Get());
    // Parameter 3 points at the two floats that receive the answer. Parameter 0 is still 0 here,
    // which is the case the drawable answers.
    preferred.SetPointer(3, size);
    EXPECT_TRUE(window->RunMessage(preferred));
    EXPECT_EQ(size[0], 12.0f);
    EXPECT_EQ(size[1], 34.0f);
    preferred.SetInt(0, 1);
    EXPECT_FALSE(window->RunMessage(preferred)) << "only p0 = 0 asks the drawable";

    // Attribute 0 leaves the hit test to the area.
    EXPECT_TRUE(window->HitTest(10.7f, 5.2f));
    EXPECT_TRUE(drawable.mHitPoints.empty());
    drawable.mHitAttribute = 1;
    // The attribute has changed since the drawable was set, so it is set again before the summary
    // bit is checked.
    window->SetDrawable(&drawable);
    EXPECT_EQ(window->GetSummary() & kSummaryDrawableHitTest, kSummaryDrawableHitTest);
    // The point lies inside the area, yet the window reports a miss, because the drawable now
    // decides and its hit flag is still false.
    EXPECT_FALSE(window->HitTest(10.7f, 5.2f));
    ASSERT_EQ(drawable.mHitPoints.size(), 1u);
    // The drawable gets whole numbers with the fraction cut off: (10.7, 5.2) becomes (10, 5).
    EXPECT_EQ(drawable.mHitPoints[0], (std::vector<int32_t>{10, 5}));
    EXPECT_EQ(drawable.mHitAreas[0], (WinRect{0.0f, 0.0f, 30.0f, 20.0f}));
    drawable.mbHit = true;
    EXPECT_TRUE(window->HitTest(10.7f, 5.2f));
    window->SetHost(nullptr);
    // The drawable was declared after the window and is destroyed before it, so the window has to
    // let go of it here.
    window->Dispose();
}

TEST(WindowStateTest, AStateChangeNotifiesTheParentWithNewAndOld)
{
    cRecordingWindowHost host;
    Held parent, child;
    ASSERT_TRUE(parent->AddChild(child.Get()));
    // Sets the host for the parent and the windows below it, so the child is attached as well.
    parent->SetHostTree(&host);
    cRecordingWinProc listener(0, kMaskState);
    std::vector<uint32_t> seen;
    listener.mOnMessage = [&](WinMessage& message) {
        if (message.mType == kMsgStateChanged)
        {
            EXPECT_EQ(message.mpSource, child.Get());
            seen.push_back(message.GetUInt(0));
            seen.push_back(message.GetUInt(1));
        }
        return true;
    };
    parent->AddWinProc(&listener);
    child->SetState(3);
    child->SetState(3);
    child->SetState(1);
    // Pairs of new and old state: 0 to 3, then 3 to 1. The repeated SetState(3) changes nothing
    // and sends no message.
    EXPECT_EQ(seen, (std::vector<uint32_t>{3, 0, 1, 3}));
    parent->RemoveWinProc(&listener);
    parent->SetHostTree(nullptr);
}

// A layout procedure whose RemoveLayout logs its call and moves the rect by its offset.
class cLayoutProc final : public IWinProc, public ILayout
{
public:
    cLayoutProc(int32_t priority, float offset, std::vector<float>* log)
        : mPriority(priority), mOffset(offset), mpLog(log)
    {
    }
    // The count is only kept, and reaching zero deletes nothing, so the tests can place this
    // object on the stack.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override
    {
        // The class has two bases at different addresses, so the pointer is cast to the requested
        // one before it becomes untyped.
        if (id == kIID_Layout)
            return static_cast<ILayout*>(this);
        return id == kIID_IWinProc ? static_cast<IWinProc*>(this) : nullptr;
    }
    int32_t GetPriority() override { return mPriority; }
    uint32_t GetEventMask() override { return kMaskLayout; }
    bool HandleMessage(WinMessage&) override { return false; }
    IWinProc* GetProcedure() override { return this; }
    // Applying leaves the rectangle alone, so any change of area in the test comes from
    // RemoveLayout.
    void ApplyLayout(const WinRect&, WinRect&) override {}
    bool RemoveLayout(const WinRect& parent, WinRect& rect) override
    {
        // Each call logs two numbers, the offset and then the parent's width, which shows both the
        // order of the calls and the parent rectangle passed in.
        mpLog->push_back(mOffset);
        mpLog->push_back(parent.Width());
        rect.mLeft += mOffset;
        rect.mRight += mOffset;
        return true;
    }

    int32_t mCount = 0;
    int32_t mPriority;
    float mOffset;
    std::vector<float>* mpLog;
};

// MoveTo(5, 6) turns the 10 x 10 child into (5, 6)-(15, 16). The procedure with priority 1 is
// undone first and adds 100, then the one with priority 10 adds 1, which gives (106, 6)-(116, 16).
// The 200 after each offset in the log is the parent's width.
TEST(WindowLayoutAreaTest, SetLayoutAreaUndoesLayoutsLowestPriorityFirst)
{
    Held parent, child;
    parent->SetArea({0.0f, 0.0f, 200.0f, 100.0f});
    ASSERT_TRUE(parent->AddChild(child.Get()));
    child->SetArea({0.0f, 0.0f, 10.0f, 10.0f});
    std::vector<float> log;
    cLayoutProc high(10, 1.0f, &log), low(1, 100.0f, &log);
    child->AddWinProc(&high);
    child->AddWinProc(&low);
    child->MoveTo(5.0f, 6.0f);
    EXPECT_EQ(log, (std::vector<float>{100.0f, 200.0f, 1.0f, 200.0f}));
    EXPECT_EQ(child->GetArea(), (WinRect{106.0f, 6.0f, 116.0f, 16.0f}));

    // Without a parent the rect is stored as given.
    Held alone;
    alone->AddWinProc(&high);
    log.clear();
    alone->SetLayoutArea({1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(alone->GetArea(), (WinRect{1.0f, 2.0f, 3.0f, 4.0f}));
    // Both windows still hold the stack procedures, which are destroyed before child is, so they
    // are made to let go here.
    alone->Dispose();
    child->Dispose();
}

// Hiding a window hides its children too, and KeepVisible overrides that for the whole subtree
// without touching the flag. The calls are not counted: two KeepVisible calls are undone by a
// single ReleaseVisible.
TEST(WindowVisibilityTest, KeepVisibleShowsAHiddenSubtreeUntilReleased)
{
    cRecordingWindowHost host;
    Held root, window, child;
    ASSERT_TRUE(root->AddChild(window.Get()));
    ASSERT_TRUE(window->AddChild(child.Get()));
    root->SetHostTree(&host);
    window->SetFlags(kWinVisible, false);
    EXPECT_TRUE(child->GetStateBits() & kStateHidden);
    // Attaching the host and hiding the window may already have caused rebuilds, so later counts
    // are taken relative to this one.
    const int rebuilds = host.mRebuilds;
    window->KeepVisible();
    EXPECT_FALSE(child->GetStateBits() & kStateHidden);
    EXPECT_EQ(host.mRebuilds, rebuilds + 1);
    window->KeepVisible();
    EXPECT_EQ(host.mRebuilds, rebuilds + 1) << "nothing when already kept";
    window->ReleaseVisible();
    EXPECT_TRUE(child->GetStateBits() & kStateHidden);
    EXPECT_EQ(host.mRebuilds, rebuilds + 2);
    root->SetHostTree(nullptr);
}

TEST(WindowLookupTest, ChildIteratorsFocusAndCasts)
{
    cRecordingWindowHost host;
    Held root, a, b, grandchild;
    a->SetControlID(1);
    b->SetControlID(2);
    grandchild->SetControlID(3);
    ASSERT_TRUE(root->AddChild(a.Get()));
    ASSERT_TRUE(root->AddChild(b.Get()));
    ASSERT_TRUE(a->AddChild(grandchild.Get()));
    // The window added last is in front, so iteration begins with b.
    EXPECT_EQ(*root->ChildrenBegin(), b.Get());
    EXPECT_EQ(*root->ChildIterator(a.Get()), a.Get());
    // Only direct children are found this way; a deeper descendant gives the end iterator, as any
    // unknown window should.
    EXPECT_EQ(root->ChildIterator(grandchild.Get()), root->ChildrenEnd());
    // The last argument chooses between direct children only and the whole subtree. The child must
    // also offer the requested interface, or the answer is null even though the id was found.
    EXPECT_EQ(root->FindChildAndCast(3, kIID_IWindow, false), nullptr);
    EXPECT_EQ(root->FindChildAndCast(3, kIID_IWindow, true), static_cast<IWindow*>(grandchild.Get()));
    EXPECT_EQ(root->FindChildAndCast(3, 0x12345678u, true), nullptr);
    EXPECT_FALSE(a->HasFocus(0)) << "not attached";
    root->SetHostTree(&host);
    // Focus is kept by the host, not by the window, so HasFocus looks up the host's slot and is
    // false while no host is attached.
    host.mFocus[0] = a.Get();
    EXPECT_TRUE(a->HasFocus(0));
    EXPECT_FALSE(a->HasFocus(1));
    EXPECT_EQ(a->GetManagerTextLayout(), nullptr);
    root->SetHostTree(nullptr);
}

TEST(WindowRefreshTest, RefreshInvertsTheEffectTransform)
{
    Held window;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const float two[3] = {2.0f, 4.0f, 1.0f};
    WinTransform effect;
    effect.SetScaleTranslation(none, two);
    window->SetEffectTransform(effect);
    window->SetArea({0.0f, 0.0f, 8.0f, 8.0f});
    // The inverse used by the check below is worked out here. It exists because none of the scale
    // factors is zero.
    EXPECT_TRUE(window->Refresh());
    // Half size (4, 4), scaled by (2, 4) about the centre: local (0, 0) lands at (-4, -12).
    float local[2];
    // Going back: (-4 - 4) / 2 + 4 = 0 and (-12 - 4) / 4 + 4 = 0.
    ASSERT_TRUE(window->ScreenToLocalChecked(-4.0f, -12.0f, local));
    EXPECT_NEAR(local[0], 0.0f, 1e-5f);
    EXPECT_NEAR(local[1], 0.0f, 1e-5f);
}

} // namespace
} // namespace Zo::AxlWin
