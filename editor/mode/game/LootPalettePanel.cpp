/*
 * Connects a loot palette model to the windows of a layout: it listens for clicks, makes one view
 * per category and sets up the category tabs. Attach comes first, since BuildViews and the tab
 * setup need the model and find their windows through the layout. Tabs come from two sources, the
 * parallel arrays in the model's second list and the control ids that categories name themselves,
 * and both end in AddTab and KeepButton. Detach undoes the attachment and also runs before each
 * new Attach and on destruction.
 */
#include "editor/mode/game/LootPalettePanel.h"

#include "editor/mode/game/LootPaletteCategory.h"
#include "editor/mode/game/LootPaletteModel.h"
#include "editor/mode/game/LootPaletteView.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/PropertyList.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUILayouts.h"

namespace {

void Hide(IUIWindow* window)
{
    if (window)
        window->SetFlag(1, false);
}

} // namespace

LootPalettePanel::~LootPalettePanel() { Detach(); }

IUIWindow* LootPalettePanel::FindWindow(uint32_t id) const
{
    return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
}

void LootPalettePanel::Attach(LootPaletteModel* model, IUILayout* layout)
{
    Detach();
    if (model)
        model->AddRef();
    mpModel = model;
    mpLayout = layout;
    // Only windows that accepted the procedure are remembered, so Detach removes the panel from
    // just those.
    for (uint32_t id : kListenedWindows)
        if (IUIWindow* window = FindWindow(id); window && window->AddWindowProcedure(this))
            mListened.push_back(window);
}

void LootPalettePanel::ClearViews()
{
    for (LootPaletteView* view : mViews)
        delete view;
    mViews.clear();
}

void LootPalettePanel::Detach()
{
    for (IUIWindow* window : mListened)
        window->RemoveWindowProcedure(this);
    mListened.clear();
    for (IUIWindow* button : mButtons)
        button->Release();
    mButtons.clear();
    mTabs.clear();
    // The views were given the model and its categories, so they are deleted before the model's
    // reference is released.
    ClearViews();
    if (mpModel)
        mpModel->Release();
    mpModel = nullptr;
    mpLayout = nullptr;
}

void LootPalettePanel::BuildViews(IUIWinProc* tabHandler)
{
    ClearViews();
    if (!mpModel)
        return;
    const size_t count = mpModel->GetCategoryObjects().size();
    for (size_t i = 0; i < count; ++i)
    {
        // Views are made in category order, so a view's index is also its category's index.
        auto* view = new LootPaletteView(mpLayouts);
        view->SetCategory(mpModel->GetLootCategory(uint32_t(i)), mpModel);
        mViews.push_back(view);
    }
    SetupCategoryTabs(tabHandler);
}

void LootPalettePanel::AddTab(IUIWindow* window, uint32_t controlId, int32_t category, IUIWinProc* handler)
{
    mTabs.push_back({controlId, category});
    if (handler)
        window->AddWindowProcedure(handler);
    // The marker starts hidden on each tab; Hide accepts null, so a tab window without a marker
    // child is fine.
    Hide(window->FindChild(kTabMarker));
}

void LootPalettePanel::KeepButton(IUIWindow* window, const std::u16string* tooltip)
{
    // A window that is not a button still works as a tab, but gets no fade, no click listening and
    // no kept reference from here.
    if (!window->CastInterface(kButtonInterface))
        return;
    window->AddWindowProcedure(this);
    if (tooltip)
        window->AddTooltip(*tooltip);
    if (mpWidgets)
        mpWidgets->AttachFade(window, 1.0f, kFadeSeconds);
    // This reference keeps the button valid while it is in mButtons; Detach releases it.
    window->AddRef();
    mButtons.push_back(window);
}

void LootPalettePanel::SetupCategoryTabs(IUIWinProc* handler)
{
    if (!mpModel)
        return;
    const std::vector<cPaletteCategory*>& categories = mpModel->GetCategoryObjects();
    const cPropertyList* list = mpModel->GetSecondList();
    uint32_t controlCount = 0, categoryCount = 0, iconCount = 0, nameCount = 0;
    const uint32_t* controls = nullptr;
    const Zo::ResourceKey* categoryKeys = nullptr;
    const Zo::ResourceKey* icons = nullptr;
    const Zo::ResourceKey* names = nullptr;
    // The four arrays are read in parallel by index k, so all must exist with the same non-zero
    // length. Four controls with three icons skip the whole block, not just the last tab.
    if (list && cPropertyList::GetArrayUInt32(list, kTabControls, controlCount, controls) &&
        cPropertyList::GetArrayKey(list, kTabCategories, categoryCount, categoryKeys) &&
        cPropertyList::GetArrayKey(list, kTabIcons, iconCount, icons) &&
        cPropertyList::GetArrayKey(list, kTabNames, nameCount, names) && controlCount > 0 &&
        controlCount == categoryCount && controlCount == iconCount && controlCount == nameCount)
    {
        for (uint32_t k = 0; k < controlCount; ++k)
        {
            // Stays -1 when no category has the key's instance as its id, and that tab is then
            // skipped; otherwise the first match wins.
            int32_t found = -1;
            for (size_t i = 0; i < categories.size() && found < 0; ++i)
                if (categories[i]->mId == categoryKeys[k].mInstance)
                    found = int32_t(i);
            IUIWindow* window = found >= 0 ? FindWindow(controls[k]) : nullptr;
            if (!window)
                continue;
            AddTab(window, controls[k], found, handler);
            if (IUIWindow* icon = window->FindChild(kTabIcon); icon && mpLayouts)
                icon->SetDrawableImage(mpLayouts->LoadUIImage(icons[k]));
            if (IUIWindow* label = window->FindChild(kTabText))
            {
                const std::u16string text = FrontEndText(names[k].mGroup, names[k].mInstance);
                label->SetCaption(text);
                window->AddTooltip(text);
            }
            KeepButton(window, nullptr);
        }
    }
    // Runs whether or not the list supplied tabs. A control id of 0 means the category names no
    // tab of its own.
    for (size_t i = 0; i < categories.size(); ++i)
    {
        const cPaletteCategory* category = categories[i];
        if (category->mTabControlId == 0)
            continue;
        IUIWindow* window = FindWindow(category->mTabControlId);
        if (!window)
            continue;
        AddTab(window, category->mTabControlId, int32_t(i), handler);
        KeepButton(window, category->mHasName ? &category->mName : nullptr);
    }
}

bool LootPalettePanel::HandleUIMessage(IUIWindow*, const sUIMessage& message)
{
    if (message.mType != kClick || !mpModel)
        return false;
    // Both buttons sort every category, not just the current one; they differ in the mode, 0 or 1.
    // The function returns false on each path, even after sorting.
    if (message.mControl == kSortFirst)
        mpModel->SortCategory(-1, 0);
    else if (message.mControl == kSortByItem)
        mpModel->SortCategory(-1, 1);
    return false;
}
