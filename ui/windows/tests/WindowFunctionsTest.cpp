// Window creation functions, transforms, callback procedures and resource stream handles.

#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/core/WindowTransform.h"
#include "ui/windows/root/StyleSheetFonts.h"
#include "ui/windows/testing/PropertyListFakes.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "text/TextEngineService.h"
#include "text/fonts/FontServer.h"
#include "text/engine/FontEngineHooks.h"
#include "text/layout/StyleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

using namespace Zo::AxlWin;

// A window that counts its redraw and transform requests.
class cCountingWindow final : public Window
{
public:
    // Counts the request and passes it on, so the window behaves as usual while a test can see
    // whether a setter asked for a redraw.
    void Invalidate() override
    {
        ++mInvalidates;
        Window::Invalidate();
    }
    // Counted apart from redraws, which lets the rotation test see that setting an equal rotation
    // asks for nothing.
    void InvalidateTransform() override
    {
        ++mRevalidates;
        Window::InvalidateTransform();
    }
    int mInvalidates = 0;
    int mRevalidates = 0;
};

// Holds one reference to a window for the length of a scope, so the window is released even when
// an ASSERT leaves the test early. The window must not be null.
struct Held
{
    explicit Held(Window* w) : mpWindow(w) { w->AddRef(); }
    ~Held() { mpWindow->Release(); }
    Window* mpWindow;
};

TEST(WindowCreation, WindowUnderAParentTakesItsSize)
{
    Window* parent = NewAllocated<Window>("test", nullptr);
    Held hold(parent);
    parent->SetArea({10, 20, 310, 220});
    IWindow* child = CreateUIWindow(parent);
    ASSERT_NE(child, nullptr);
    // The child's area is in the parent's coordinates: it starts at (0, 0), not at the parent's
    // (10, 20), and takes the size 310 - 10 by 220 - 20.
    EXPECT_EQ(child->GetArea(), (WinRect{0, 0, 300, 200}));
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetShadeColor(), 0xFFFFFFFFu);
    EXPECT_EQ(child->GetFillColor(), 0x00FFFFFFu);
    // The mask includes kWinIgnoresMouse and the expected value does not, so that flag has to be
    // clear.
    EXPECT_EQ(child->GetFlags() & (kWinVisible | kWinEnabled | kWinIgnoresMouse), kWinVisible | kWinEnabled);
    IWindow* alone = CreateUIWindow(nullptr);
    // No parent holds this window, so the test takes a reference itself and gives it back below.
    alone->AddRef();
    EXPECT_EQ(alone->GetArea(), (WinRect{0, 0, 100, 100}));
    alone->Release();
}

TEST(WindowCreation, WindowAlpha)
{
    auto* window = NewAllocated<cCountingWindow>("test", nullptr);
    Held hold(window);
    struct Case
    {
        // Alpha is clamped to 0..1, scaled by 255 and cut off, not rounded: 0.999 gives 254.7 and
        // so 254, 0.5 gives 127.5 and so 127.
        float alpha;
        uint32_t byte;
    } cases[] = {{0.999f, 254}, {1.0f, 255}, {0.0f, 0}, {1.5f, 255}, {-0.5f, 0}, {0.5f, 127}};
    for (const Case& c : cases) {
        SetWindowAlpha(window, c.alpha);
        EXPECT_EQ(window->GetShadeColor() >> 24, c.byte) << c.alpha;
        // Alpha lives in the top byte of the shade colour; the colour bits below it must stay as
        // they were.
        EXPECT_EQ(window->GetShadeColor() & 0xFFFFFFu, 0xFFFFFFu);
    }
    SetWindowAlpha(window, 0.999f);
    // Taken after the alpha is set to 0.999, so that change is not counted. 0.9995 x 255 = 254.87
    // is cut to 254 again, and an equal byte must not cause a redraw.
    const int before = window->mInvalidates;
    SetWindowAlpha(window, 0.9995f); // the same byte
    EXPECT_EQ(window->mInvalidates, before);
    // The alpha is read back from the stored byte, so it is 254 / 255 and not the 0.999 that was
    // passed in.
    EXPECT_FLOAT_EQ(GetWindowAlpha(window), 254.0f / 255.0f);
    EXPECT_EQ(GetWindowAlpha(nullptr), 1.0f);
}

TEST(WindowCreation, AlignmentOffsets)
{
    // The first rectangle is the target and the second, 20 x 10, is the one to be moved; the
    // offsets are what has to be added to the second.
    const WinRect t{100, 100, 200, 150};
    const WinRect s{0, 0, 20, 10};
    struct Case
    {
        // The low digit places vertically and the next one horizontally. 0x002 puts the bottom on
        // the target's top, 100 - 10 = 90; 0x008 aligns the bottoms, 150 - 10 = 140; 0x110
        // centres, (100 + 200) / 2 - 10 = 140. In 0x801 and 0x410 the higher bit cancels the
        // placement, which leaves 0.
        uint32_t flags;
        float dx, dy;
    } cases[] = {
        {0x201, 0, 120}, // centre vertically wins over tops: (100 + 150) / 2 - 5
        {0x001, 0, 100}, {0x002, 0, 90}, {0x004, 0, 150}, {0x008, 0, 140}, {0x801, 0, 0},
        {0x110, 140, 0}, {0x010, 100, 0}, {0x020, 80, 0}, {0x040, 200, 0}, {0x080, 180, 0}, {0x410, 0, 0},
    };
    for (const Case& c : cases) {
        float offset[2];
        AlignmentOffset(t, s, c.flags, offset);
        // The flags are printed in hex, so a failing case can be found in the table as it is
        // written there.
        EXPECT_EQ(offset[0], c.dx) << std::hex << c.flags;
        EXPECT_EQ(offset[1], c.dy) << std::hex << c.flags;
    }
}

TEST(WindowCreation, PopupNearTheTopGoesBelowItsAnchor)
{
    WindowManager manager;
    // The size is posted as a message, so it takes effect when ProcessMessages runs.
    manager.PostScreenSize(800, 600);
    manager.ProcessMessages();
    Window* root = NewAllocated<Window>("test", nullptr);
    manager.SetMainWindow(root, true);
    // PlacePopupNearWindow is not given a manager, so this one is made the current one. It is a
    // local object, and the pointer is cleared again before the test ends.
    Zo::AxlWin::SetWindowManager(&manager);
    IWindow* anchor = CreateUIWindow(root);
    anchor->SetArea({100, 10, 200, 40});
    IWindow* popup = CreateUIWindow(root);
    popup->SetArea({0, 0, 50, 30});
    // Runs after the areas change and before the popup is placed, here and again below, so that
    // the placement works with the new areas.
    manager.Update();
    PlacePopupNearWindow(anchor, popup, false);
    // Above the anchor the popup would start at 10 - 5 - 30 = -25, off the screen, so it goes
    // below: 40 + 5 = 45. The left edges line up.
    EXPECT_EQ(popup->GetArea(), (WinRect{100, 45, 150, 75}));
    // Lower down there is room above: 5 units above the anchor.
    anchor->SetArea({100, 300, 200, 330});
    manager.Update();
    PlacePopupNearWindow(anchor, popup, false);
    // 300 - 5 - 30 = 265, which fits on the screen.
    EXPECT_EQ(popup->GetArea(), (WinRect{100, 265, 150, 295}));
    Zo::AxlWin::SetWindowManager(nullptr);
    manager.Shutdown();
}

// The visitor for both tree walks; data must point to a vector of uint32_t. The id is recorded
// before the answer is given, so the window that stops the walk is still in the list.
bool RecordVisit(IWindow* window, void* data)
{
    auto* order = static_cast<std::vector<uint32_t>*>(data);
    order->push_back(window->GetControlID());
    return window->GetControlID() != 99; // 99 stops the walk
}

// root(1) { a(2) { c(4) }, b(3) { d(5) } }: areas in parent coordinates.
TEST(WindowCreation, TreeWalksShownStateAndBounds)
{
    Window* root = NewAllocated<Window>("test", nullptr);
    Held hold(root);
    root->SetArea({0, 0, 400, 300});
    root->SetControlID(1);
    IWindow* a = CreateUIWindow(root);
    a->SetArea({10, 10, 60, 40});
    a->SetControlID(2);
    IWindow* b = CreateUIWindow(root);
    b->SetArea({100, 50, 150, 80});
    b->SetControlID(3);
    IWindow* c = CreateUIWindow(a);
    c->SetArea({-5, 20, 5, 200}); // sticks out of a
    c->SetControlID(4);
    IWindow* d = CreateUIWindow(b);
    d->SetArea({0, 0, 10, 10});
    d->SetControlID(5);

    std::vector<uint32_t> depth, breadth;
    EXPECT_TRUE(VisitWindowTreeDepthFirst(root, &RecordVisit, &depth));
    EXPECT_TRUE(VisitWindowTreeBreadthFirst(root, &RecordVisit, &breadth));
    // Children in the framework's order: the one added last is in front, first.
    EXPECT_EQ(depth, (std::vector<uint32_t>{1, 3, 5, 2, 4}));
    // Level by level, with the front window first: b before a, then b's child before a's.
    EXPECT_EQ(breadth, (std::vector<uint32_t>{1, 3, 2, 5, 4}));
    c->SetControlID(99);
    depth.clear();
    // c comes last in this order, so the list has the same length as before; the false result is
    // what tells a stopped walk from a finished one.
    EXPECT_FALSE(VisitWindowTreeDepthFirst(root, &RecordVisit, &depth));
    EXPECT_EQ(depth, (std::vector<uint32_t>{1, 3, 5, 2, 99}));

    // a's subtree: c moved by a's corner (5, 30, 15, 210) united with a.
    EXPECT_EQ(GetSubtreeBounds(a, false), (WinRect{5, 10, 60, 210}));
    b->SetFlags(kWinVisible, false);
    // d's own visible flag is untouched; it counts as not shown because its parent b is hidden.
    EXPECT_FALSE(IsWindowShown(d));
    EXPECT_TRUE(IsWindowShown(c));
    // With true, hidden windows are left out, and as b itself is hidden the result is the empty
    // rectangle.
    EXPECT_EQ(GetSubtreeBounds(b, true), (WinRect{}));
    EXPECT_TRUE(IsSameOrAncestor(root, d));
    // A window counts as its own ancestor here, while null is nobody's ancestor.
    EXPECT_TRUE(IsSameOrAncestor(d, d));
    EXPECT_FALSE(IsSameOrAncestor(a, d));
    EXPECT_FALSE(IsSameOrAncestor(nullptr, d));
    EXPECT_TRUE(RectIsEmpty(WinRect{3, 4, 3, 4}));
    // Width without height is not empty: this rectangle is 2 wide and 0 high.
    EXPECT_FALSE(RectIsEmpty(WinRect{3, 4, 5, 4}));
}

TEST(WindowTransform, RotationAndScale)
{
    auto* window = NewAllocated<cCountingWindow>("test", nullptr);
    Held hold(window);
    // An axis (x, y, z) followed by the angle in degrees.
    const float quarter[4] = {0, 0, 1, 90};
    SetWindowRotation(window, quarter);
    ASSERT_NE(GetWindowTransform(window), nullptr);
    EXPECT_EQ(window->mRevalidates, 1);
    SetWindowRotation(window, quarter);
    // The same rotation again must not ask for another transform update, so the count stays at 1.
    EXPECT_EQ(window->mRevalidates, 1);
    EXPECT_EQ(GetWindowRotation(window)[3], 90.0f);
    // Without a window a default rotation comes back, with Z as its axis.
    EXPECT_EQ(GetWindowRotation(nullptr)[2], 1.0f);
    ResetWindowRotation(window);
    // Nothing but the rotation was set, so resetting it removes the whole transform object.
    EXPECT_EQ(GetWindowTransform(window), nullptr);
    SetWindowScale(window, 2, 3);
    SetWindowRotation(window, quarter);
    ResetWindowRotation(window);
    // This time the transform also carries a scale, so it has to survive the reset with the scale
    // intact.
    ASSERT_NE(GetWindowTransform(window), nullptr);
    EXPECT_EQ(GetWindowTransform(window)->mScale[1], 3.0f);
}

TEST(WindowTransform, AppliedMatrix)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case
    {
        // A zero axis must leave the matrix as it was, whatever the angle. The axis (0, 5, 0) must
        // give the same as a unit Y axis, so its length must not scale the result.
        float rotation[4];
        // Builds the reference matrix for the case. A plain function pointer takes only lambdas
        // without captures, which is why the cases write out the constant instead of using the
        // local pi.
        void (*expected)(WinTransform&);
    } cases[] = {
        {{0, 0, 0, 45}, [](WinTransform&) {}},
        {{0, 0, 1, 90}, [](WinTransform& m) { m.RotateZ(std::numbers::pi_v<float> / 2); }},
        {{0, 5, 0, 180}, [](WinTransform& m) { m.RotateY(std::numbers::pi_v<float>); }},
    };
    (void)pi;
    for (const Case& c : cases) {
        cWindowTransform* transform = cWindowTransform::Create();
        transform->AddRef();
        for (int i = 0; i < 4; ++i)
            transform->mRotation[i] = c.rotation[i];
        // Both matrices start from the same default state, so the comparison shows just what Apply
        // and the reference rotation did to it.
        WinTransform got, want;
        transform->Apply(got);
        c.expected(want);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(got.m[i], want.m[i]) << c.rotation[0] << c.rotation[1] << c.rotation[2] << " " << i;
        transform->Release();
    }
    // A quarter turn about (1, 1, 0): the axis stays, (1, -1, 0) goes to (0, 0, -sqrt 2) (worked
    // out by hand in the row-vector convention), lengths are kept.
    {
        cWindowTransform* transform = cWindowTransform::Create();
        transform->AddRef();
        const float rotation[4] = {1, 1, 0, 90};
        for (int i = 0; i < 4; ++i)
            transform->mRotation[i] = rotation[i];
        WinTransform m;
        transform->Apply(m);
        const float axis[3] = {1, 1, 0}, across[3] = {1, -1, 0};
        float a[3], b[3];
        m.TransformPoint(a, axis);
        m.TransformPoint(b, across);
        EXPECT_NEAR(a[0], 1.0f, 1e-6f);
        EXPECT_NEAR(a[1], 1.0f, 1e-6f);
        EXPECT_NEAR(a[2], 0.0f, 1e-6f);
        EXPECT_NEAR(b[0], 0.0f, 1e-6f);
        EXPECT_NEAR(b[1], 0.0f, 1e-6f);
        EXPECT_NEAR(b[2], -std::sqrt(2.0f), 1e-6f);
        transform->Release();
    }
    // A quarter turn about Z takes (1, 0) to (0, 1) in the row-vector convention.
    WinTransform quarter;
    quarter.RotateZ(pi / 2);
    const float p[3] = {1, 0, 0};
    float out[3];
    quarter.TransformPoint(out, p);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    // The size of y is compared without its sign, so this check does not depend on the direction
    // of the turn; the case about (1, 1, 0) above pins a sign.
    EXPECT_NEAR(std::fabs(out[1]), 1.0f, 1e-6f);
}

// Counts calls in the int behind data, which has to outlive the window procedure that calls it.
bool CountMessages(IWindow*, WinMessage&, void* data)
{
    ++*static_cast<int*>(data);
    return true;
}

TEST(CallbackWinProc, NullCallbackAttachesNothing)
{
    Window* window = NewAllocated<Window>("test", nullptr);
    Held hold(window);
    AttachCallbackWinProc(window, nullptr, 0xFFFFFFFFu, 0, nullptr);
    // Passing null asks for the first procedure, so a null answer means the window has none.
    EXPECT_EQ(window->GetNextWinProc(nullptr), nullptr);
    int count = 0;
    AttachCallbackWinProc(window, &CountMessages, 0x1, 0, &count);
    ASSERT_NE(FindWinProc(window, cCallbackWinProc::kClassId), nullptr);
    WinMessage key = MakeMessage(kMsgKeyDown, window);
    EXPECT_TRUE(window->RunMessage(key));
    EXPECT_EQ(count, 1);
}

// Puts a resource manager and a property manager in the global places the stream functions read
// from, backed by an in-memory database and property store.
class ResourceStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mResources = new ResourceManager;
        SetResourceManager(mResources);
        mResources->RegisterDatabase(true, &mDatabase, 100);
        SetPropertyManager(&mProperties);
    }
    void TearDown() override
    {
        // Database and property store are members of the fixture and die with it, so both are
        // detached from the globals here, before the manager is released.
        SetPropertyManager(nullptr);
        mResources->RegisterDatabase(false, &mDatabase, 100);
        SetResourceManager(nullptr);
        mResources->Release();
    }
    UIWindowsTesting::cMemoryDatabase mDatabase;
    ResourceManager* mResources = nullptr;
    UIWindowsTesting::cPropertyListStore mProperties;
};

TEST_F(ResourceStreams, TwoOpensGiveTwoHandles)
{
    const Zo::ResourceKey key{1, 2, 3};
    mDatabase.Add(key, {1, 2, 3});
    Zo::IO::IStream* a = nullptr;
    Zo::IO::IStream* b = nullptr;
    // Opening a key that is already open must not share the handle: the two differ and have a
    // count of 1, so closing one leaves the other open.
    const int32_t first = OpenResourceStream(key, a);
    const int32_t second = OpenResourceStream(key, b);
    EXPECT_NE(first, -1);
    EXPECT_NE(second, -1);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetResourceStreamCount(first), 1u);
    EXPECT_EQ(GetResourceStreamCount(second), 1u);
    EXPECT_NE(a, nullptr);
    // Taken while both handles are open, to show that closing an unknown handle leaves the number
    // unchanged.
    const size_t open = GetOpenResourceStreamCount();
    CloseResourceStream(123456); // not open: nothing
    EXPECT_EQ(GetOpenResourceStreamCount(), open);
    CloseResourceStream(first);
    CloseResourceStream(second);
    EXPECT_EQ(GetResourceStreamCount(first), 0u);
    Zo::IO::IStream* none = nullptr;
    // A key that is not in the database gives -1 and leaves the stream pointer null.
    EXPECT_EQ(OpenResourceStream({9, 9, 9}, none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ResourceStreams, AlternativeGroupsStopAtTheFirstThatOpens)
{
    const Zo::ResourceKey key{7, 0x0248F226, 0x0248E873};
    mDatabase.Add({7, 0x0248F226, 0x22}, {1});
    mDatabase.Add({7, 0x0248F226, 0x33}, {2});
    // The list entry is looked up by the record type, and its groups are tried in order. 0x11 has
    // no record, 0x22 opens, and 0x33 is not reached although its record exists.
    UIWindowsTesting::cPropertyListStore::SetUInt32Array(mProperties.List(kUIPropertyList), 0x0248F226,
                                                          {0x11, 0x22, 0x33});
    Zo::IO::IStream* stream = nullptr;
    const int32_t handle = OpenResourceStreamLocalized(true, key, stream);
    ASSERT_NE(handle, -1);
    // Guards the back() below, which must not be called on an empty vector.
    ASSERT_FALSE(mDatabase.mOpened.empty());
    EXPECT_EQ(mDatabase.mOpened.back().mGroup, 0x22u);
    // The failed try with 0x11 is not counted; the database counts successful opens.
    EXPECT_EQ(mDatabase.mOpens, 1);
    CloseResourceStream(handle);
    // Without alternatives the key itself, which is not there.
    EXPECT_EQ(OpenResourceStreamLocalized(false, key, stream), -1);
}

// The UI's style sheets, read from the resource database into a style manager of their own.
class StyleSheets : public ResourceStreams
{
protected:
    static constexpr uint32_t kSheetType = 0x0248F226;
    static constexpr uint32_t kGroup = 0x0248E873;
    static constexpr uint32_t kLocalGroup = 0x0248E874;
    // FNV-1 of "uitextstyles" and of "palatino", worked out apart.
    static constexpr uint32_t kUITextStyles = 0x0319C890;
    static constexpr uint32_t kPalatino = 0x737D1C09;

    static std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
    // The "UI" list's alternative groups for one record type.
    void SetAlternatives(uint32_t type, uint32_t group)
    {
        UIWindowsTesting::cPropertyListStore::SetUInt32Array(mProperties.List(kUIPropertyList), type, {group});
    }
    // Looks through the database's log of successful opens, comparing the three parts of the key
    // one by one.
    bool Opened(const Zo::ResourceKey& key) const
    {
        for (const Zo::ResourceKey& opened : mDatabase.mOpened)
            if (opened.mInstance == key.mInstance && opened.mType == key.mType && opened.mGroup == key.mGroup)
                return true;
        return false;
    }
    // Gives -1 for a style that does not exist, so a missing style cannot pass for one of the
    // sizes the tests expect.
    float SizeOf(uint32_t id)
    {
        const ZoText::TextStyle* style = mStyles.GetStyle(id, nullptr);
        return style ? style->mSize : -1.0f;
    }

    ZoText::StyleManager mStyles;
    // Set when the fixture is built, before a test opens a stream. The count is shared by the
    // process, so tests compare with this value instead of with 0.
    const size_t mOpenBefore = GetOpenResourceStreamCount();
};

TEST_F(StyleSheets, TheUISheetsLoadInOrderTheLocalizedCopyLast)
{
    mDatabase.Add({kUITextStyles, kSheetType, kGroup}, Bytes("Menu(77) { font-size: 20; }\nHint(78) : Menu { }"));
    mDatabase.Add({kUITextStyles, kSheetType, kLocalGroup}, Bytes("Menu(77) { font-size: 30; }"));
    SetAlternatives(kSheetType, kLocalGroup);
    // The base sheet 0x94DA47E5 is missing in both forms and skipped.
    EXPECT_EQ(StyleSheetFonts::LoadUIStyleSheets(&mStyles), 2u);
    EXPECT_EQ(SizeOf(77), 30.0f);
    // Hint took 20 from Menu when the first sheet was read; the localized sheet changes Menu to 30
    // afterwards and Hint keeps what it had.
    EXPECT_EQ(SizeOf(78), 20.0f);
    ASSERT_EQ(mDatabase.mOpened.size(), 2u);
    EXPECT_EQ(mDatabase.mOpened[0].mGroup, kGroup);
    EXPECT_EQ(mDatabase.mOpened[1].mGroup, kLocalGroup);
    EXPECT_EQ(GetOpenResourceStreamCount(), mOpenBefore);
}

TEST_F(StyleSheets, MissingBrokenAndEmptySheets)
{
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(0x94DA47E5, true, &mStyles), StyleSheetFonts::SheetLoad::kMissing);
    EXPECT_EQ(mStyles.Count(), 0u);
    // With no sheet at all the loader returns a count of 0 and does not fail.
    EXPECT_EQ(StyleSheetFonts::LoadUIStyleSheets(&mStyles), 0u);

    // A bad rule stops the sheet; the rule before it stays.
    mDatabase.Add({5, kSheetType, kGroup}, Bytes("A(9) { font-size: 14; }\n@font 12;"));
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(5, false, &mStyles), StyleSheetFonts::SheetLoad::kFailed);
    EXPECT_EQ(SizeOf(9), 14.0f);
    // An empty record is a sheet without rules.
    mDatabase.Add({6, kSheetType, kGroup}, {});
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(6, false, &mStyles), StyleSheetFonts::SheetLoad::kLoaded);
    // Holds after the failed sheet too: its stream must be closed on that path as well.
    EXPECT_EQ(GetOpenResourceStreamCount(), mOpenBefore);
}

TEST_F(StyleSheets, FontDirectivesOpenTheFontRecordWithTheSheetsLocalizedFlag)
{
    // The record is looked up by the hash of "palatino", so the extension is dropped and the name
    // lowercased first.
    const std::vector<uint8_t> sheet = Bytes("@font \"Palatino.ttf\";\n@color \"Palatino.ttf\";\nB(3) { }");
    mDatabase.Add({1, kSheetType, kGroup}, sheet);
    // Only the second font type holds the font: the first is tried, then the second.
    mDatabase.Add({kPalatino, 0x043B1EC5, kGroup}, {0});
    // The font record is a single byte and there is no font server, yet the sheet counts as
    // loaded: an unusable font does not fail it, and rule B after the directives is still read.
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(1, false, &mStyles), StyleSheetFonts::SheetLoad::kLoaded);
    EXPECT_TRUE(Opened({kPalatino, 0x043B1EC5, kGroup}));
    EXPECT_NE(mStyles.GetStyle(3, nullptr), nullptr);
    // Without a font server the font's stream is closed again.
    EXPECT_EQ(GetOpenResourceStreamCount(), mOpenBefore);

    // A localized sheet opens the localized copy of the font.
    mDatabase.mOpened.clear();
    SetAlternatives(0x027C5CEF, kLocalGroup);
    mDatabase.Add({kPalatino, 0x027C5CEF, kLocalGroup}, {0});
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(1, true, &mStyles), StyleSheetFonts::SheetLoad::kLoaded);
    EXPECT_TRUE(Opened({kPalatino, 0x027C5CEF, kLocalGroup}));
    // The first font type already had a record in the alternative group, so the second type is not
    // tried.
    EXPECT_FALSE(Opened({kPalatino, 0x043B1EC5, kGroup}));
    // Two loads with two opens apiece, the sheet and the font. The @color line with the same name
    // therefore opens no record.
    EXPECT_EQ(mDatabase.mOpens, 4);
}

// A font the font server takes is a copy of the record's bytes: the record closes at once (an
// open one outlived the packages at the exit) and the face still draws after it has.
TEST_F(StyleSheets, AFontTheServerTakesLeavesItsRecordClosed)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(file) << "fonts-dejavu-core is installed by scripts/setup";
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function and not a vector.
    const std::vector<uint8_t> face((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    // The engine and its server become the current ones for this test alone (another test's
    // may be current), and the old ones come back however the test ends.
    ZoText::TextEngineService engine;
    // Clears the current server and keeps the former one for the restore at the end.
    ZoText::FontServer* formerServer = ZoText::SetFontServer(nullptr);
    ZoText::IFontServer* server = engine.CreateFontServer();
    ZoText::ITextEngine* formerEngine = ZoText::SetTextEngine(&engine);
    // The destructor also runs when an ASSERT returns early. It is declared after engine and so
    // destroyed before it, which means the server is shut down and released while its engine still
    // exists.
    struct Restore
    {
        ZoText::IFontServer* server;
        ZoText::FontServer* formerServer;
        ZoText::ITextEngine* formerEngine;
        ~Restore()
        {
            ZoText::SetTextEngine(formerEngine);
            server->Shutdown();
            server->Release();
            ZoText::SetFontServer(formerServer);
        }
    } restore{server, formerServer, formerEngine};
    ASSERT_EQ(engine.GetCurrentFontServer(), server);

    mDatabase.Add({1, kSheetType, kGroup}, Bytes("@font \"Palatino.ttf\";\nB(3) { }"));
    mDatabase.Add({kPalatino, StyleSheetFonts::kFontType, kGroup}, face);
    EXPECT_EQ(StyleSheetFonts::LoadStyleSheet(1, false, &mStyles), StyleSheetFonts::SheetLoad::kLoaded);
    EXPECT_TRUE(Opened({kPalatino, StyleSheetFonts::kFontType, kGroup}));
    // The server has taken the font by now, and the record's stream must be closed all the same;
    // what follows has to work without it.
    EXPECT_EQ(GetOpenResourceStreamCount(), mOpenBefore);

    ZoText::TextStyle style;
    style.SetFamily("DejaVu Sans");
    style.mSize = 20.0f;
    // Asked for by the family name inside the font data, not by the "Palatino" the sheet used, so
    // finding it shows that the bytes of the record were really read.
    ZoText::IFont* font = server->GetFont(&style, nullptr, 0, u'A', -1, false);
    ASSERT_NE(font, nullptr);
    ZoText::FontDescription description{};
    ASSERT_TRUE(font->GetDescription(description));
    EXPECT_EQ(std::u16string(description.mFamily), u"DejaVu Sans");
    // The face reads its glyphs from the copy: "A" has its outline's advance.
    uint16_t glyph = 0;
    ASSERT_EQ(font->GetGlyphIds(u"A", 1, &glyph, false, 2, false), 1u);
    // Glyph 0 stands for a missing character in a TrueType font, so another index means the face
    // has its own "A".
    EXPECT_NE(glyph, 0u);
    ZoText::GlyphMetrics metrics{};
    EXPECT_TRUE(font->GetGlyphMetrics(glyph, metrics));
    // Released before restore shuts the server down at the end of the scope.
    font->Release();
}

} // namespace
