/*
 * Creates one slot layout per grid cell of a page and owns those layouts until the next SetPage,
 * Clear or destruction. The page itself is kept as a plain pointer without a reference, so it must
 * outlive its use by Layout.
 */
#include "editor/mode/game/LootPalettePageWindow.h"

#include "editor/mode/game/LootPalettePage.h"

#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

LootPalettePageWindow::~LootPalettePageWindow() { Clear(); }

bool LootPalettePageWindow::SetPage(LootPalettePage* page, IUIWindow* parent, LootPaletteModel* model,
                                    int32_t pageIndex, bool fixedOrder)
{
    (void)model;
    Clear();
    mpPage = page;
    mPageIndex = pageIndex;
    mFixedOrder = fixedOrder;
    if (!page || page->mSlotLayoutInstance == 0 || !mpLayouts)
        return false;
    const int32_t count = int32_t(page->GetItemCount());
    // A page without columns or rows gets no slots, yet SetPage still succeeds.
    const int32_t slots = page->mColumns > 0 && page->mRows > 0 ? page->mColumns * page->mRows : 0;
    for (int32_t i = 0; i < slots; ++i)
    {
        IUILayout* layout = mpLayouts->CreateLayout(kAllocationTag);
        // A slot whose layout cannot be made is skipped, so later positions in mSlots can differ
        // from slot indexes.
        if (!layout)
            continue;
        layout->Load(page->mSlotLayoutInstance, kLayoutType, kLayoutGroup, true, kLayerWindow);
        layout->AttachToParent(parent, false, kLayerWindow);
        // With 6 slots and 4 items, slots 4 and 5 are shown.
        layout->SetVisible(i >= count);
        if (IUIWindow* frame = layout->FindWindowByID(kSlotFrame, true))
        {
            float x = 0.0f;
            float y = 0.0f;
            page->GetSlotPosition(i, x, y);
            frame->SetPositionInParent(x, y);
        }
        for (uint32_t hidden : {kSlotHidden1, kSlotHidden2})
            if (IUIWindow* window = layout->FindWindowByID(hidden, true))
                window->SetFlag(1, false);
        mSlots.push_back(layout);
    }
    return true;
}

void LootPalettePageWindow::Clear()
{
    for (IUILayout* layout : mSlots)
    {
        layout->Unload();
        layout->Release();
    }
    mSlots.clear();
}

void LootPalettePageWindow::Layout()
{
    if (!mpWindow || !mpPage)
        return;
    float area[4] = {};
    mpWindow->GetArea(area);
    // Three rows of 40 give a bottom of 120, whatever the top is.
    area[3] = float(mpPage->mRows) * mpPage->mCellHeight;
    mpWindow->SetArea(area);
}
