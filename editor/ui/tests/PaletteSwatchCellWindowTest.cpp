// A palette cell's window as the program makes it: the window layer's swatch layer makes it
// under the page's container (a framework window behind a window view), and the cell takes it
// out of the container when it shuts down, through the view of the window's parent.

#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteSwatchCell.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"

#include "ui/controls/framework/Window.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/UISwatchLayer.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using EditorUITest::NeighboursInPlace;

TEST(PaletteSwatchCellWindowTest, TheCellsWindowLeavesTheContainerWhenTheCellShutsDown)
{
    NeighboursInPlace neighbours;
    OV::UI::cUISwatchLayer layer;
    neighbours->mpLayer = &layer;
    Zo::AxlWin::Window* container = Zo::AxlWin::Window::Create(nullptr);
    container->AddRef();
    auto* containerView = new Zo::AxlWin::cUIWindowView(container);
    containerView->AddRef();
    auto* record = new cPaletteItemRecord;
    record->AddRef();
    record->Init({700, 0, 0x40464100u}, nullptr);

    // An unlocked item without a context: its picture's window at the cell, no swatch.
    auto* cell = new cPaletteSwatchCell;
    cell->AddRef();
    const float rect[4] = {10.0f, 20.0f, 60.0f, 60.0f};
    cell->Init(record, containerView, rect, nullptr);
    ASSERT_NE(cell->GetWindow(), nullptr);
    Zo::AxlWin::IWindow* window = OV::UI::cUISwatchLayer::WindowOf(cell->GetWindow());
    ASSERT_NE(window, nullptr);
    window->AddRef();
    EXPECT_EQ(window->GetParent(), container);
    EXPECT_EQ(std::distance(container->ChildrenBegin(), container->ChildrenEnd()), 1);

    cell->Shutdown();
    EXPECT_EQ(cell->GetWindow(), nullptr);
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(std::distance(container->ChildrenBegin(), container->ChildrenEnd()), 0)
        << "the container keeps no window of the cell";

    cell->Release();
    window->Release();
    record->Release();
    containerView->Release();
    container->Release();
}

} // namespace
