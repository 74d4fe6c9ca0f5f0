/*
 * Builds and tears down the page windows of one palette category. Setup has to run before
 * SetCategory, which reads the windows stored there. SetCategory then drops the old pages, swaps
 * its references and makes one window per page. Pages are deleted before the category and model
 * references are released, both there and in the destructor.
 */
#include "editor/mode/game/LootPaletteView.h"

#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootPalettePage.h"
#include "editor/mode/game/LootPalettePageWindow.h"

#include "ui/windows/IUIWindow.h"

LootPaletteView::~LootPaletteView()
{
    ClearPages();
    if (mpCategory)
        mpCategory->Release();
    if (mpModel)
        mpModel->Release();
}

void LootPaletteView::Setup(IUIWindow* content, IUIWindow* parent, IUIWindow* navigation)
{
    mpContent = content;
    mpParent = parent;
    mpNavigation = navigation;
}

void LootPaletteView::ClearPages()
{
    for (sPageEntry& entry : mPages)
        delete entry.mpWindow;
    mPages.clear();
    mCurrentPage = -1;
}

void LootPaletteView::SetCategory(LootPaletteCategory* category, LootPaletteModel* model)
{
    ClearPages();
    // The new reference is taken before the old one is released, so passing the category already
    // held cannot drop its last reference.
    if (category)
        category->AddRef();
    if (mpCategory)
        mpCategory->Release();
    mpCategory = category;
    if (model)
        model->AddRef();
    if (mpModel)
        mpModel->Release();
    mpModel = model;
    // A null category leaves no pages, a current page of -1 and the navigation as it was.
    if (!category)
        return;
    IUIWindow* holder = mpContent ? mpContent : mpParent;
    const int32_t count = int32_t(category->GetPages().size());
    for (int32_t index = 0; index < count; ++index)
    {
        auto* window = new LootPalettePageWindow(mpLayouts);
        window->SetPage(category->GetLootPage(uint32_t(index)), holder, model, index, category->mFixedOrder);
        sPageEntry entry;
        entry.mpWindow = window;
        mPages.push_back(entry);
        if (index == 0)
            mCurrentPage = 0;
    }
    if (mpNavigation)
        mpNavigation->SetFlag(1, count > 1 || category->mShowNavigation);
}
