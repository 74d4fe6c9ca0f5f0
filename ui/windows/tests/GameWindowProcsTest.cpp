// The layout zoom's proportions, the launch screen's selection and the layout container's
// name handling.

#include "ui/windows/behaviours/GameWindowProcs.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"

#include <gtest/gtest.h>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

// The caller owns one reference to the returned window and must release it, whether or not a
// parent was given.
Window* NewWindow(uint32_t id, const WinRect& area, Window* parent = nullptr)
{
    Window* window = NewAllocated<Window>("test/Window", nullptr);
    window->AddRef();
    window->SetControlID(id);
    window->SetArea(area);
    if (parent)
        parent->AddChild(window);
    return window;
}

TEST(GameWindowProcs, TheLayoutZoomKeepsTheProportionsItWasAttachedWith)
{
    Window* parent = NewWindow(1, {0.0f, 0.0f, 200.0f, 100.0f});
    Window* child = NewWindow(2, {20.0f, 10.0f, 120.0f, 60.0f}, parent);
    auto* zoom = NewAllocated<cOVUILayoutZoom>("test/Zoom", nullptr);
    zoom->AddRef();
    zoom->Remember(child);
    // Each edge is divided by the parent's size along its axis: 20 / 200 and 10 / 100 give 0.1,
    // while 120 / 200 and 60 / 100 give 0.6.
    const float* p = zoom->GetProportions();
    EXPECT_FLOAT_EQ(p[0], 0.1f);
    EXPECT_FLOAT_EQ(p[1], 0.1f);
    EXPECT_FLOAT_EQ(p[2], 0.6f);
    EXPECT_FLOAT_EQ(p[3], 0.6f);
    WinRect area;
    // The remembered fractions are applied to the new size, one axis at a time: 0.1 * 400 = 40 and
    // 0.6 * 400 = 240 across, 0.1 * 50 = 5 and 0.6 * 50 = 30 down. The window's present area plays
    // no part.
    zoom->ApplyLayout({0.0f, 0.0f, 400.0f, 50.0f}, area);
    EXPECT_FLOAT_EQ(area.mLeft, 40.0f);
    EXPECT_FLOAT_EQ(area.mTop, 5.0f);
    EXPECT_FLOAT_EQ(area.mRight, 240.0f);
    EXPECT_FLOAT_EQ(area.mBottom, 30.0f);
    // A parent of no size counts as one unit a side.
    parent->SetArea({0.0f, 0.0f, 0.0f, 0.0f});
    // The right edge is now 120 / 1 = 120. Dividing by the real width of 0 would store an
    // infinity, and every later layout would inherit it.
    zoom->Remember(child);
    EXPECT_FLOAT_EQ(zoom->GetProportions()[2], 120.0f);
    zoom->Release();
    child->Release();
    parent->Release();
}

TEST(GameWindowProcs, TheLaunchScreenShowsTheEntriesOfTheCheckedButton)
{
    Window* screen = NewWindow(1, {0.0f, 0.0f, 640.0f, 480.0f});
    Window* panel = NewWindow(kLaunchPanelA, {0.0f, 0.0f, 100.0f, 100.0f}, screen);
    Window* standard = NewWindow(kLaunchDefaultEntry, {0.0f, 0.0f, 10.0f, 10.0f}, panel);
    Window* entry = NewWindow(0x77, {0.0f, 0.0f, 10.0f, 10.0f}, panel);
    // The button carries the same id as the entry on the panel. That shared id is the link between
    // them: checking the button selects 0x77, and the entries with that id are shown.
    Window* button = NewWindow(0x77, {0.0f, 0.0f, 10.0f, 10.0f}, screen);
    auto* proc = NewAllocated<cOVUILaunchScreenWinProc>("test/Launch", nullptr);
    proc->AddRef();

    // Attaching sets the starting state the steps rely on: the default entry visible, other
    // entries hidden, the screen itself hidden and the entries centred, (100 - 10) / 2 = 45 from
    // each edge.
    WinMessage attach = MakeMessage(kMsgAttached, screen);
    proc->HandleMessage(attach);
    EXPECT_TRUE(standard->GetFlags() & kWinVisible);
    EXPECT_FALSE(entry->GetFlags() & kWinVisible);
    EXPECT_FALSE(screen->GetFlags() & kWinVisible);
    EXPECT_EQ(entry->GetArea(), (WinRect{45.0f, 45.0f, 55.0f, 55.0f})) << "centred on the panel";

    struct Step
    {
        uint32_t now, old;
        int32_t selection;
        bool standardShown, entryShown;
    };
    // Bit 0x8 is the checked state, and what counts is whether it differs between the new and the
    // old value. 0x8 to 0x9 changes another bit only, so the selection stays; 0x8 to 0x0 clears it
    // to -1.
    const Step steps[] = {
        {0x8, 0x0, 0x77, false, true}, // checked: its entries show
        {0x9, 0x8, 0x77, false, true}, // another bit: nothing changes
        {0x0, 0x8, -1, true, false},   // unchecked: the default entry again
    };
    for (const Step& s : steps) {
        WinMessage change = MakeMessage(kMsgStateChanged, screen, button);
        // Slot 0 holds the new state and slot 1 the old one. Swapping them would turn a check into
        // an uncheck.
        change.SetUInt(0, s.now).SetUInt(1, s.old);
        proc->HandleMessage(change);
        EXPECT_EQ(proc->GetSelection(), s.selection) << s.now;
        EXPECT_EQ((standard->GetFlags() & kWinVisible) != 0, s.standardShown) << s.now;
        EXPECT_EQ((entry->GetFlags() & kWinVisible) != 0, s.entryShown) << s.now;
    }
    proc->Release();
    for (Window* w : {button, entry, standard, panel, screen})
        w->Release();
}

TEST(GameWindowProcs, ALayoutContainerForgetsALayoutItCannotLoadAndAClearedName)
{
    auto* container = NewAllocated<cOVUILayoutContainerWin>("test/Container", nullptr);
    container->AddRef();
    container->SetArea({0.0f, 0.0f, 300.0f, 120.0f});
    EXPECT_TRUE(container->Layout()) << "no name: nothing to load";
    container->SetLayoutName(u"NoSuchLayout");
    // A failed load also clears the loaded name, so the container does not go on claiming a layout
    // it never got.
    EXPECT_FALSE(container->Layout());
    EXPECT_TRUE(container->GetLoadedName().empty());
    // The inner window is there even after a failed load, as a child of the container and filling
    // its whole area.
    ASSERT_NE(container->GetInnerWindow(), nullptr);
    EXPECT_EQ(container->GetInnerWindow()->GetParent(), container);
    EXPECT_EQ(container->GetInnerWindow()->GetArea(), (WinRect{0.0f, 0.0f, 300.0f, 120.0f}));
    EXPECT_TRUE(container->GetInnerWindow()->GetFlags() & (kWinIgnoresMouse | kWinKeptOnLoad));
    container->SetLayoutName(u"");
    EXPECT_TRUE(container->Layout());
    // The array starts at zero, so 200 and 50 can only have come from the handler, which writes
    // through the pointer in slot 3. They are the size reported while no layout is named.
    float size[2] = {};
    WinMessage preferred = MakeMessage(kMsgPreferredSize, container);
    preferred.SetInt(0, 0).SetPointer(3, size);
    EXPECT_TRUE(container->HandleMessage(preferred));
    EXPECT_EQ(size[0], 200.0f);
    EXPECT_EQ(size[1], 50.0f);
    container->Dispose();
    container->Release();
}

} // namespace
