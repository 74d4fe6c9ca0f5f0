/*
 * Runs a palette panel: loads its window layout, builds a view for each palette page and a strip
 * of category buttons, and keeps page, category and paint in step. Init finds the windows, calls
 * SetPalette for the strip and views, then adds tabs, pickers, preview and selector; Update calls
 * SetPalette again when the palette asks for a refresh. Page changes meet in OnPageChanged and
 * category changes in SelectCategory, and each calls the other only while the two disagree. Picked
 * colours and paints arrive as messages and end in ApplyPaint, which sets the pickers and repaints
 * the preview. Shutdown has to run before the last Release, since it unhooks the panel from the
 * message server and the windows.
 */
#include "editor/ui/PalettePanel.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/SkinPaintApplication.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PaletteLayoutPage.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/PaletteServices.h"
#include "graphics/core/maths/UnitByte.h"
#include "graphics/world/IDisplayModel.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "editor/ui/PalettePageTabs.h"
#include "editor/ui/SubPaletteSelector.h"
#include "ui/windows/IUILayouts.h"

#include <algorithm>
#include <cmath>

namespace {

// The pointer is taken by reference and nulled, so the destructor finds nothing left to release
// after Shutdown.
template <class T>
void ShutdownAndRelease(T*& piece)
{
    if (!piece)
        return;
    piece->Shutdown();
    piece->Release();
    piece = nullptr;
}

void DropWindow(IUIWindow*& window)
{
    if (window)
        window->Release();
    window = nullptr;
}

// Fills the window over its parent's area.
void Stretch(IUIWindow* window, IUIWindow* parent)
{
    if (!window || !parent)
        return;
    float area[4];
    parent->GetArea(area);
    // The child's area is relative to its parent, so the fill starts at 0, 0 and takes just the
    // parent's size: a parent at {10, 20, 110, 70} gives {0, 0, 100, 50}.
    const float fill[4] = {0.0f, 0.0f, area[2] - area[0], area[3] - area[1]};
    window->SetArea(fill);
}

IUILayouts* Layouts()
{
    return EditorUINeighbours().mpLayouts;
}

} // namespace

int32_t cPalettePanel::Release()
{
    // The new count is kept in a local, because mRefCount is gone once the panel has deleted
    // itself.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

cPalettePanel::~cPalettePanel()
{
    ClearPages();
    for (IUIWindow* button : mButtons)
        button->Release();
    ReleaseWindows();
    if (mpPicker1)
        mpPicker1->Release();
    if (mpPicker2)
        mpPicker2->Release();
    if (mpPaintedPreview)
        mpPaintedPreview->Release();
    if (mpPreview)
        mpPreview->Release();
    if (mpPageTabController)
        mpPageTabController->Release();
    if (mpSubPalettes)
        mpSubPalettes->Release();
    if (mpStripLayout)
        mpStripLayout->Release();
    if (mpLayout)
        mpLayout->Release();
    // Shutdown leaves the palette and the context alone; their references are given back here.
    if (mpPalette)
        mpPalette->Release();
    if (mpContext)
        mpContext->Release();
}

// Gives back the references Init took on the windows it found. DropWindow nulls each pointer, so a
// window dropped earlier, as Shutdown does with mpPageTabs, is passed over.
void cPalettePanel::ReleaseWindows()
{
    DropWindow(mpRoot);
    DropWindow(mpPageTabs);
    DropWindow(mpStripArea);
    DropWindow(mpHeader);
    DropWindow(mpContent);
    DropWindow(mpFrame);
}

void* cPalettePanel::Cast(uint32_t id)
{
    // The result travels as a void pointer, so it must already be the address of the IUIWinProc
    // base; with several bases that address can differ from the panel's own.
    if (id == kCastWinProc || id == kCastObject)
        return static_cast<IUIWinProc*>(this);
    return id == kCastPanel ? this : nullptr;
}

IUIWindow* cPalettePanel::GetWindow(uint32_t id) const
{
    switch (id)
    {
    case kRoot:
        return mpRoot;
    case kPageTabs:
        return mpPageTabs;
    case kStripArea:
        return mpStripArea;
    case kHeader:
        return mpHeader;
    case kContent:
        return mpContent;
    case kFrame:
        return mpFrame;
    default:
        // Ids without a member of their own are looked up in the layout on each call. No reference
        // is added here for the caller, whichever way the window was found.
        return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
    }
}

// The layout comes first because SetPalette hangs the page views under its windows, and the
// widgets come last because they need both. If the layout does not load, the palette is still
// taken over, but without parent windows, tabs, pickers, preview or selector.
void cPalettePanel::Init(cPalette* palette, IUIWindow* parent, cPalettePanelContext* context)
{
    IUILayouts* layouts = Layouts();
    bool loaded = false;
    if (layouts && palette)
    {
        mpLayout = layouts->CreateLayout("OV_Editor");
        loaded = mpLayout && mpLayout->Load(palette->mPanelLayoutId, kLayoutType, kLayoutGroup, true, kLayerWindow);
    }
    if (loaded)
    {
        mpLayout->AttachToParent(parent, false, kLayerWindow);
        IUIWindow** slots[] = {&mpRoot, &mpPageTabs, &mpStripArea, &mpHeader, &mpContent, &mpFrame};
        const uint32_t ids[] = {kRoot, kPageTabs, kStripArea, kHeader, kContent, kFrame};
        // A window the layout lacks stays null, which is why later code tests each one before use.
        // Those found get a reference here, given back by ReleaseWindows.
        for (size_t i = 0; i < 6; ++i)
        {
            *slots[i] = mpLayout->FindWindowByID(ids[i], true);
            if (*slots[i])
                (*slots[i])->AddRef();
        }
        Stretch(mpRoot, parent);
        // Behind the parent's other children: a nested panel stands behind its panel's windows.
        if (mpRoot)
            mpRoot->SendToBack();
    }

    SetPalette(palette, context);

    // A loaded layout implies a non-null palette, so the block below reads the palette without
    // testing it again.
    if (loaded)
    {
        IEditorPaletteWidgets* widgets = EditorUINeighbours().mpPaletteWidgets;
        if (mpPageTabs)
        {
            // The window layer's own controller when it offers one, else the panel's tabs.
            if (widgets)
                mpPageTabController = widgets->CreatePageTabController(mpPageTabs, this);
            if (!mpPageTabController)
                mpPageTabController = new cPalettePageTabs(mpPageTabs, this);
            mpPageTabController->SetEnabled(true);
        }

        const uint32_t pickerLayout = palette->mColourPickerLayoutId ? palette->mColourPickerLayoutId : kDefaultPickerLayout;
        // kNoPageValue marks a palette without a page value of its own; the pickers are then set
        // up with the fallback.
        const uint32_t pageValue = palette->mPageValue == cPalette::kNoPageValue ? palette->mPageValueFallback
                                                                                  : palette->mPageValue;
        // Without the window, the widgets or a created picker, the picker stays null and its area
        // keeps its old values. The screen area is noted so that ApplyPaint can put the picker
        // back after stretching it.
        const auto makePicker = [&](uint32_t windowId, IUIColourPicker*& picker, float area[4]) {
            IUIWindow* window = mpLayout->FindWindowByID(windowId, true);
            if (!window || !widgets || !(picker = widgets->CreateColourPicker(window)))
                return;
            picker->Setup(pickerLayout, pageValue);
            picker->SetEnabled(true);
            window->GetScreenArea(area);
        };
        if (palette->mHasColourPickers)
        {
            makePicker(kPickerWindow1, mpPicker1, mPickerArea1);
            makePicker(kPickerWindow2, mpPicker2, mPickerArea2);
            AppLog("editor: palette %08x: colour pickers %s, layout %08x", palette->mKey.mInstance,
                   mpPicker1 && mpPicker2 ? "1 and 2"
                   : mpPicker1            ? "1 only"
                   : mpPicker2            ? "2 only"
                                          : "none (no picker windows or widgets)",
                   pickerLayout);
        }
        // The area one picker takes when the other is disabled: left, top and right of the first,
        // bottom of the second. Pickers at {10, 100, 110, 140} and {10, 150, 110, 190} give {10,
        // 100, 110, 190}.
        mPickerAreaBoth[0] = mPickerArea1[0];
        mPickerAreaBoth[1] = mPickerArea1[1];
        mPickerAreaBoth[2] = mPickerArea1[2];
        mPickerAreaBoth[3] = mPickerArea2[3];

        if (IUIWindow* window = mpLayout->FindWindowByID(kPreviewWindow, true))
            if (cSwatchManager* manager = GetSwatchManager(); manager && !mpPreview)
            {
                // The AddRef below is the panel's own reference, which Shutdown releases after
                // taking the item out of the manager.
                mpPreview = manager->AddItem(nullptr);
                mpPreview->AddRef();
                mpPreview->AttachTwo({kPreviewModelInstance, kPreviewModelType, kPreviewModelGroup}, window, window,
                                     false, false, 1, false, -1);
                mpPreview->SetCameraSetupId(kPreviewCameraSetup);
                mpPreview->SetVisible(false);
            }

        if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbRegistered)
        {
            // mbRegistered keeps the handlers from being added twice and tells Shutdown whether
            // there are any to remove. Both calls pass the IHandler base, the same pointer that is
            // later used for the removal.
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgColourPicked);
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgItemActivated);
            mbRegistered = true;
        }

        // The window layer's own sub-palette selector when it offers one, else the panel's.
        if (IUIWindow* window = mpLayout->FindWindowByID(kSubPaletteWindow, true);
            window && palette->GetSubPaletteCount() > 0)
        {
            if (widgets)
                mpSubPalettes = widgets->CreateSubPaletteSelector(window, palette, context);
            if (!mpSubPalettes)
                mpSubPalettes = new cSubPaletteSelector(window, palette, context, this);
            mpSubPalettes->SetEnabled(true);
            AppLog("editor: palette %08x: %d sub-palettes offered by the selector on window %08x",
                   palette->mKey.mInstance, palette->GetSubPaletteCount(), kSubPaletteWindow);
        }
    }

    if (!mPages.empty())
    {
        // SelectCategory turns the strip only when the category changes, so the page holding the
        // current button is set here as well. With 5 buttons to a page, button 7 lies on page 7 /
        // 5 = 1.
        if (const int32_t button = ButtonIndexOf(mPages[size_t(mSelected)].mpView->GetCategory()); button >= 0)
            SetButtonPage(button / mButtonsPerPage);
        SelectPage(mSelected);
    }
    // The panel starts out hidden. Building the strip may have shown mpStripArea, so it is hidden
    // again here; SetVisible later shows root, preview and strip together.
    ShowItemWindow(mpRoot, false);
    if (mpPreview)
        mpPreview->SetVisible(false);
    ShowItemWindow(mpStripArea, false);
}

// Shuts each view down before dropping the panel's reference, and puts mSelected back to 0, the
// page that SetPalette shows first.
void cPalettePanel::ClearPages()
{
    for (sPageEntry& entry : mPages)
    {
        entry.mpView->Shutdown();
        entry.mpView->Release();
    }
    mPages.clear();
    mSelected = 0;
}

void cPalettePanel::SetPalette(cPalette* palette, cPalettePanelContext* context)
{
    // The old views go first, because they were built on pages of the palette whose reference is
    // about to be replaced.
    ClearPages();
    zostl::IntrusivePtrAssign(mpPalette, palette);
    zostl::IntrusivePtrAssign(mpContext, context);
    if (!mpPalette)
        return;
    // The buttons must exist before the views are made, since the first view selects its category
    // and thereby marks a button.
    BuildCategoryStrip();

    IUIWindow* pageParent = mpContent ? mpContent : mpRoot;
    for (int32_t index = 0; index < mpPalette->GetPageCount(); ++index)
    {
        auto* view = new cPaletteLayoutPage;
        // This is the panel's reference on the view, given back by ClearPages.
        view->AddRef();
        view->Init(mpPalette->GetPage(index), pageParent, mpContext, index, mpPalette->mIsSubPalette ? 1 : 0);
        mPages.push_back({view, true, true, false});
        if (index == 0)
        {
            view->SetShown(true);
            // At this point the list holds just this page and mSelected is 0, so SelectCategory
            // finds the selected page already in the category and changes no page.
            SelectCategory(uint32_t(view->GetCategory()));
        }
    }
    // Tabs and content are placed last: both depend on the page count, and LayoutContent also on
    // whether the strip got any buttons.
    ShowItemWindow(mpPageTabs, PageTabsShown());
    LayoutContent();
}

// A single page gets tabs only if the palette insists on them. LayoutContent asks the same
// question, so the content ends above the tabs just when they are shown.
bool cPalettePanel::PageTabsShown() const
{
    return mpPalette && (mpPalette->GetPageCount() > 1 || mpPalette->mAlwaysShowPageTabs);
}

void cPalettePanel::BuildCategoryStrip()
{
    // On a refresh the buttons of the previous build are still here; the panel comes off each one
    // before its reference goes.
    for (IUIWindow* button : mButtons)
    {
        button->RemoveWindowProcedure(this);
        button->Release();
    }
    mButtons.clear();

    IEditorCategoryCatalogue* catalogue = GetEditorCategoryCatalogue();
    const std::vector<uint32_t>& categories = mpPalette->GetCategories();
    // Category 1 does not earn a strip by itself, nor does a category the catalogue lacks. A
    // palette listing only 1 gets none; one listing 1 and a known 5 gets a strip, and 1 then has
    // its button too if the catalogue knows it.
    const bool qualifies = catalogue && std::any_of(categories.begin(), categories.end(), [&](uint32_t category) {
                               return category != 1 && catalogue->FindCategory(category);
                           });
    IUILayouts* layouts = Layouts();
    if (!qualifies || !mpStripArea || !layouts)
    {
        if (mpContent)
        {
            float area[4];
            mpContent->GetScreenArea(area);
            // Without a strip the content moves up to where the strip would have begun, 5 below
            // the panel's top.
            area[1] = PanelTop() + 5.0f;
            mpContent->SetScreenArea(area);
        }
        ShowItemWindow(mpStripArea, false);
        DropItemLayout(mpStripLayout);
        mpButtonRow = nullptr;
        return;
    }

    float strip[4];
    mpStripArea->GetScreenArea(strip);
    if (mpContent)
    {
        float area[4];
        mpContent->GetScreenArea(area);
        area[1] = strip[3] + 5.0f;
        mpContent->SetScreenArea(area);
    }
    ShowItemWindow(mpStripArea, true);

    DropItemLayout(mpStripLayout);
    // The button row is a window of the strip layout held without a reference, so the pointer is
    // cleared together with the layout.
    mpButtonRow = nullptr;
    mpStripLayout = layouts->CreateLayout("OV_Editor");
    // A failure here or at the button row leaves mButtons empty, and LayoutContent then places the
    // content as if there were no strip.
    if (!mpStripLayout || !mpStripLayout->Load(kStripLayout, kLayoutType, kLayoutGroup, true, kLayerWindow))
        return;
    mpStripLayout->AttachToParent(mpStripArea, false, kLayerWindow);
    Stretch(mpStripLayout->FindWindowByID(kStripRoot, true), mpStripArea);
    mpButtonRow = mpStripLayout->FindWindowByID(kButtonRow, true);
    if (!mpButtonRow)
        return;

    for (uint32_t category : categories)
    {
        const EditorCategoryRecord* record = catalogue->FindCategory(category);
        if (!record)
            continue;
        // Each button comes from a short-lived layout of its own. The window is given a reference
        // and moved under the button row, so that it outlives the holder, which is unloaded and
        // released at the end of the pass.
        IUILayout* holder = layouts->CreateLayout("OV_Editor");
        if (!holder)
            continue;
        IUIWindow* window = nullptr;
        if (holder->Load(record->mButtonLayoutId, kLayoutType, kLayoutGroup, true, 0))
            if ((window = holder->FindWindowByID(kButtonWindow, true)))
                window->AddRef();
        if (window)
        {
            mpButtonRow->AddChild(window);
            auto* control = static_cast<IWindowControl*>(window->CastInterface(kWindowControlInterface));
            auto* drawable = static_cast<IUIButtonDrawable*>(window->CastInterface(kUIButtonDrawableInterface));
            if (control && drawable)
            {
                // The command id comes back as mControl in the click message, so HandleUIMessage
                // can hand it to SelectCategory as the category.
                control->SetCommandId(category);
                window->AddWindowProcedure(this);
                if (record->mpName)
                {
                    cLocalizedAssetString name = *record->mpName;
                    if (const char16_t* text = name.GetText())
                        window->AddPlacedTooltip(text, sUITooltipPlace{0.0f, 10.0f, 1u});
                }
                if (record->mIcon1.mInstance != 0)
                    drawable->SetImage(0, layouts->LoadUIImage(record->mIcon1));
                if (record->mIcon2.mInstance != 0)
                    drawable->SetImage(1, layouts->LoadUIImage(record->mIcon2));
                // The list takes over the reference made when the window was found; a window
                // lacking either interface gives it back in the other branch.
                mButtons.push_back(window);
            }
            else
            {
                mpButtonRow->RemoveChild(window);
                window->Release();
            }
        }
        holder->Unload();
        holder->Release();
    }

    LayoutCategoryButtons();
    if (int32_t(mButtons.size()) > mButtonsPerPage && !mbArrowsWired)
    {
        for (uint32_t id : {kPreviousButton, kNextButton})
            if (IUIWindow* arrow = mpStripLayout->FindWindowByID(id, true))
                arrow->AddWindowProcedure(this);
        mbArrowsWired = true;
    }
}

// Sizes the buttons after the first one, keeping its ratio, and spreads them evenly. In a row of
// 310 by 48 a 50 by 50 button shrinks to 40 by 40, int(307 / 43) = 7 fit on a page, the gap is
// (310 - 280) / 8 = 3.75, and button 1 starts at 2 x 3.75 + 40 = 47.5.
void cPalettePanel::LayoutCategoryButtons()
{
    if (!mpButtonRow || mButtons.empty())
        return;
    float row[4];
    mpButtonRow->GetScreenArea(row);
    const float rowWidth = row[2] - row[0];
    const float rowHeight = row[3] - row[1];
    const float usable = rowHeight - 8.0f;
    float first[4];
    mButtons[0]->GetArea(first);
    float bw = first[2] - first[0];
    float bh = first[3] - first[1];
    // A first button without a size gives no ratio to lay the others out by.
    if (!(bw > 0.0f) || !(bh > 0.0f))
        return;
    const float ratio = bh / bw;
    if (bh > usable)
    {
        bh = usable;
        bw = bh / ratio;
    }
    // n buttons have n + 1 gaps around them. With gaps of at least 3 they need n x (bw + 3) + 3,
    // hence the 3 taken off the row's width before dividing.
    int32_t perPage = int32_t((rowWidth - 3.0f) / (bw + 3.0f));
    if (perPage < 4)
    {
        // A page holds at least 4 buttons, so narrow rows get four quarter-width ones with no gap
        // between them. The same floor keeps the divisions by mButtonsPerPage away from zero.
        perPage = 4;
        bw = rowWidth * 0.25f;
        bh = bw * ratio;
    }
    mButtonsPerPage = perPage;
    const int32_t shown = std::min(int32_t(mButtons.size()), perPage);
    const float gap = (rowWidth - float(perPage) * bw) / float(perPage + 1);
    const float top = (rowHeight - bh) * 0.5f;
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        // Buttons of different pages share the same places, as SetButtonPage shows one page at a
        // time. With 7 to a page, button 9 stands where button 2 does.
        const float j = float(int32_t(i) % shown);
        const float left = (j + 1.0f) * gap + j * bw;
        const float area[4] = {left, top, left + bw, top + bh};
        mButtons[i]->SetArea(area);
    }
}

void cPalettePanel::SetButtonPage(int32_t page)
{
    mButtonPage = page;
    const int32_t count = int32_t(mButtons.size());
    // Rounds up, so that a partly filled last page counts: 9 buttons at 7 to a page make (9 + 6) /
    // 7 = 2 pages. Page 0 then shows buttons 0 to 6 and the next arrow, page 1 buttons 7 and 8 and
    // the previous arrow.
    const int32_t pages = (count + mButtonsPerPage - 1) / mButtonsPerPage;
    if (mpStripLayout)
    {
        ShowItemWindow(mpStripLayout->FindWindowByID(kPreviousButton, true), page > 0);
        ShowItemWindow(mpStripLayout->FindWindowByID(kNextButton, true), page + 1 < pages);
    }
    for (int32_t i = 0; i < count; ++i)
        ShowItemWindow(mButtons[size_t(i)], i / mButtonsPerPage == page);
}

// The panel's own top on the screen: the content's places are measured from it (5 below the
// panel's top, the frame's height less 5), wherever the panel's window stands.
float cPalettePanel::PanelTop() const
{
    if (!mpRoot)
        return 0.0f;
    float root[4];
    mpRoot->GetScreenArea(root);
    return root[1];
}

// Works downwards in screen coordinates, y being the next free top. With the panel's top at 100, a
// strip ending at 140 and a header 20 high, the header takes 145 to 165 and the content starts at
// 170. Tabs starting at 400 end it at 395.
void cPalettePanel::LayoutContent()
{
    float y = PanelTop() + 5.0f;
    if (!mButtons.empty() && mpStripArea)
    {
        float strip[4];
        mpStripArea->GetScreenArea(strip);
        y = strip[3] + 5.0f;
    }
    if (mpHeader)
    {
        float header[4];
        mpHeader->GetScreenArea(header);
        // The height has to be read before the top is overwritten, or the header would change size
        // instead of moving.
        const float height = header[3] - header[1];
        header[1] = y;
        header[3] = y + height;
        mpHeader->SetScreenArea(header);
        y = header[3] + 5.0f;
    }
    if (!mpContent)
        return;
    float content[4];
    mpContent->GetScreenArea(content);
    content[1] = y;
    if (PageTabsShown() && mpPageTabs)
    {
        float tabs[4];
        mpPageTabs->GetScreenArea(tabs);
        content[3] = tabs[1] - 5.0f;
    }
    else if (mpFrame)
    {
        float frame[4];
        mpFrame->GetScreenArea(frame);
        // Only the frame's height is used, measured from the panel's top: a top of 100 and a frame
        // 300 high end the content at 395.
        content[3] = PanelTop() + frame[3] - frame[1] - 5.0f;
    }
    mpContent->SetScreenArea(content);
}

bool cPalettePanel::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (message.mType != kClick)
        return false;
    const int32_t count = int32_t(mButtons.size());
    // At least one page, so that the modulo below never divides by zero when there are no buttons.
    const int32_t pages = std::max(1, (count + mButtonsPerPage - 1) / mButtonsPerPage);
    if (message.mControl == kPreviousButton)
        SetButtonPage((mButtonPage + pages - 1) % pages);
    else if (message.mControl == kNextButton)
        SetButtonPage((mButtonPage + 1) % pages);
    else
    {
        StartEditorSound(kCategorySound);
        SelectCategory(message.mControl);
    }
    return true;
}

// The position of the category's button, or -1. Categories the catalogue lacks are not counted
// because they get no button: in a list 5, 8, 9 with 8 unknown, 9 has index 1. The result lines up
// with mButtons as long as each known category got its button.
int32_t cPalettePanel::ButtonIndexOf(uint32_t category) const
{
    IEditorCategoryCatalogue* catalogue = GetEditorCategoryCatalogue();
    if (!catalogue || !mpPalette || !catalogue->FindCategory(category))
        return -1;
    int32_t index = 0;
    for (uint32_t listed : mpPalette->GetCategories())
    {
        if (listed == category)
            return index;
        if (catalogue->FindCategory(listed))
            ++index;
    }
    return -1;
}

void cPalettePanel::SelectCategory(uint32_t category)
{
    const uint32_t old = mCurrentCategory;
    const int32_t oldIndex = ButtonIndexOf(old);
    const int32_t newIndex = ButtonIndexOf(category);
    // Noted before any page change, so that OnPageChanged, reached through SelectPage below, finds
    // the category already current and does not call back. A category without a button is noted as
    // well.
    mCurrentCategory = category;
    if (newIndex < 0 || newIndex >= int32_t(mButtons.size()))
        return;
    // The old mark is cleared before the new one is set; when both are the same button, the other
    // order would leave it unmarked.
    if (oldIndex >= 0 && oldIndex < int32_t(mButtons.size()))
        if (IWindowControl* button = GetButtonOf(&mButtons[size_t(oldIndex)]))
            button->SetFlags(button->GetFlags() & ~kButtonSelected);
    if (IWindowControl* button = GetButtonOf(&mButtons[size_t(newIndex)]))
        button->SetFlags(button->GetFlags() | kButtonSelected);
    // An unchanged category stops here, after the marking: a rebuilt strip has new buttons, and
    // the current one must be marked even though nothing else changes.
    if (old == category)
        return;
    SetButtonPage(newIndex / mButtonsPerPage);
    PostEditorAudioEvent(kCategorySound);
    // The page follows only if the selected one belongs to another category, so choosing a page
    // directly is not undone by a jump to the first page of its category.
    if (!mPages.empty() && uint32_t(mPages[size_t(mSelected)].mpView->GetCategory()) != category)
        for (size_t i = 0; i < mPages.size(); ++i)
            if (uint32_t(mPages[i].mpView->GetCategory()) == category)
            {
                SelectPage(int32_t(i));
                break;
            }
}

// True means the page really changed. An index out of range, a disabled page and the page already
// selected all give false, without sound or message.
bool cPalettePanel::SelectPage(int32_t index)
{
    if (index < 0 || index >= int32_t(mPages.size()) || !mPages[size_t(index)].mEnabled)
        return false;
    const int32_t old = mSelected;
    if (index == old)
        return false;
    OnPageChanged(old, index);
    return true;
}

// The new index must be valid, which both callers check beforehand; the old one is tested here.
void cPalettePanel::OnPageChanged(int32_t oldIndex, int32_t newIndex)
{
    PostEditorAudioEvent(kPageSound);
    if (oldIndex >= 0 && oldIndex < int32_t(mPages.size()))
    {
        mPages[size_t(oldIndex)].mpView->SetShown(false);
        mPages[size_t(oldIndex)].mShown = false;
    }
    sPageEntry& entry = mPages[size_t(newIndex)];
    if (entry.mEnabled)
    {
        entry.mpView->SetShown(true);
        entry.mShown = true;
    }
    // Set before the category, so that SelectCategory sees the new page as the selected one and
    // does not look for another.
    mSelected = newIndex;
    if (const uint32_t category = uint32_t(entry.mpView->GetCategory()); category != mCurrentCategory)
        SelectCategory(category);

    // Sent once selection, views and category are settled, so a receiver that asks the panel gets
    // the new page. The slots hold the panel, the new index and the old one.
    auto* message = new OV::MessageBasicRC(kMsgPalettePageChanged, 3);
    message->SetPointer(0, this);
    message->SetInt32(1, newIndex);
    message->SetInt32(2, oldIndex);
    SendEditorMessageNow(kMsgPalettePageChanged, message);
}

// Steps round the pages until it meets an enabled one that passes the category filter, where 0
// lets any category through. Coming back to the start ends the search with false, which also
// covers a step of 0.
bool cPalettePanel::CyclePage(int32_t step)
{
    const int32_t count = int32_t(mPages.size());
    if (count < 2)
        return false;
    const int32_t start = mSelected;
    int32_t index = start;
    for (;;)
    {
        // The second modulo turns a negative remainder into a valid index: with 4 pages, a step of
        // -1 from 0 gives (-1 + 4) % 4 = 3.
        index = ((index + step) % count + count) % count;
        if (index == start)
            return false;
        const sPageEntry& entry = mPages[size_t(index)];
        if (entry.mEnabled && (mCategoryFilter == 0 || uint32_t(entry.mpView->GetCategory()) == mCategoryFilter))
            break;
    }
    OnPageChanged(start, index);
    return true;
}

// Changes only the flag that SelectPage, CyclePage and the tabs read. A page on show stays on
// show, and the selection does not move.
void cPalettePanel::SetPageEnabled(int32_t index, bool enabled)
{
    if (index >= 0 && index < int32_t(mPages.size()))
        mPages[size_t(index)].mEnabled = enabled;
}

void cPalettePanel::SetPageShown(int32_t index, bool show)
{
    if (index < 0 || index >= int32_t(mPages.size()))
        return;
    sPageEntry& entry = mPages[size_t(index)];
    // A disabled page can be hidden but not shown. Neither case touches mSelected.
    if (!entry.mEnabled && show)
        return;
    entry.mpView->SetShown(show);
    entry.mShown = show;
}

cPaletteLayoutPage* cPalettePanel::GetPageView(int32_t index) const
{
    return index >= 0 && index < int32_t(mPages.size()) ? mPages[size_t(index)].mpView : nullptr;
}

void cPalettePanel::ShowExtra(bool show)
{
    if (mpLayout)
        ShowItemWindow(mpLayout->FindWindowByID(kExtraWindow, true), show);
}

void cPalettePanel::SetVisible(bool visible)
{
    ShowItemWindow(mpRoot, visible);
    if (mpPreview)
        mpPreview->SetVisible(visible);
    ShowItemWindow(mpStripArea, visible);
}

void cPalettePanel::Update(float elapsed)
{
    // The rebuild comes before the other updates, so that tabs and views work on the new pages.
    // Clearing the flag afterwards makes it happen once per request; pickers, preview and selector
    // stay as Init made them.
    if (mpPalette && mpPalette->mRefreshNeeded)
    {
        SetPalette(mpPalette, mpContext);
        mpPalette->mRefreshNeeded = false;
    }
    if (mpPicker1)
        mpPicker1->Update(elapsed);
    if (mpPicker2)
        mpPicker2->Update(elapsed);
    if (mpPageTabController)
        mpPageTabController->Update(elapsed);
    if (mpSubPalettes)
        mpSubPalettes->Update(elapsed);
    // The preview's model can appear or be replaced after the paint was chosen. Comparing it with
    // the last one painted repaints once per change instead of on every update.
    if (mpPreview && mpPreview->GetModel() != mpPaintedPreview)
        PaintPreview();
    // Pickers, tabs and selector are updated whatever the root's flags say; the views depend on
    // bit 0 being set, and a frozen one is left out.
    if (mpRoot && (mpRoot->GetWindowFlags() & 1u))
        for (sPageEntry& entry : mPages)
            if (!entry.mFrozen)
                entry.mpView->Update(elapsed);
}

// Follows the current sub-palettes down to the deepest panel, so that an outer panel answers the
// paint and page value questions for the one nested in it. A panel without a selector, or with no
// nested panel current, is its own answer. The limit of 16 levels ends the walk even if panels
// refer to each other in a ring.
const cPalettePanel& cPalettePanel::Innermost() const
{
    const cPalettePanel* panel = this;
    for (int depth = 0; depth < 16 && panel->mpSubPalettes; ++depth)
    {
        const cPalettePanel* nested = panel->mpSubPalettes->GetCurrentPanel();
        if (!nested || nested == panel)
            break;
        panel = nested;
    }
    return *panel;
}

cPalettePanel& cPalettePanel::Innermost()
{
    // The cast to const picks the other overload; without it this one would call itself without
    // end.
    return const_cast<cPalettePanel&>(static_cast<const cPalettePanel*>(this)->Innermost());
}

uint32_t cPalettePanel::GetPageValue() const
{
    const cPalettePanel& panel = Innermost();
    // Given as it stands, kNoPageValue included: unlike the picker setup in Init, this does not
    // put the fallback in its place.
    return panel.mpPalette ? panel.mpPalette->mPageValue : 0;
}

uint32_t cPalettePanel::GetPageValueFallback() const
{
    const cPalettePanel& panel = Innermost();
    return panel.mpPalette ? panel.mpPalette->mPageValueFallback : 0;
}

bool cPalettePanel::GetColour1FollowsPaint() const
{
    return Innermost().mColour1FollowsPaint;
}

void cPalettePanel::GetPaintSelection(uint32_t& paintId, float colour1[3], float colour2[3]) const
{
    const cPalettePanel& panel = Innermost();
    paintId = panel.mPaintId;
    std::copy(panel.mColour1, panel.mColour1 + 3, colour1);
    std::copy(panel.mColour2, panel.mColour2 + 3, colour2);
}

cPaletteItemRecord* cPalettePanel::GetPickedItem() const
{
    const cPalettePanel& panel = Innermost();
    if (panel.mPaintId == 0 || !panel.mpPalette)
        return nullptr;
    // The first item in page and cell order whose key instance equals the paint id wins. Cells may
    // be empty, hence the null test.
    for (int32_t index = 0; index < panel.mpPalette->GetPageCount(); ++index)
        if (const cPalettePage* page = panel.mpPalette->GetPage(index))
            for (cPaletteItemRecord* item : page->GetCells())
                if (item && item->GetItemKey().mInstance == panel.mPaintId)
                    return item;
    return nullptr;
}

// Works on this panel, not on the innermost one. A paint id of 0 keeps the current paint, and a
// colour of three -1 values keeps the current colour; {-1, 0, 0} still counts as a colour.
void cPalettePanel::SetPaintSelection(uint32_t paintId, const float colour1[3], const float colour2[3])
{
    if (paintId != 0)
        mPaintId = paintId;
    const auto unset = [](const float* c) { return c[0] == -1.0f && c[1] == -1.0f && c[2] == -1.0f; };
    if (!unset(colour1))
    {
        std::copy(colour1, colour1 + 3, mColour1);
        if (mpPicker1)
            mpPicker1->SetNearestChoice(mColour1);
    }
    if (!unset(colour2))
    {
        std::copy(colour2, colour2 + 3, mColour2);
        if (mpPicker2)
            mpPicker2->SetNearestChoice(mColour2);
    }
    ApplyPaint();
}

// A list found here comes with a reference that the caller must release. Null means there is no
// property manager or the current paint has no list.
cPropertyList* cPalettePanel::PaintList() const
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(mPaintId, kPaintGroup, list))
        return nullptr;
    return list;
}

void cPalettePanel::ApplyPaint()
{
    // A paint without a list or without these properties keeps both weights at 1, which leaves
    // both pickers enabled.
    float weight1 = 1.0f;
    float weight2 = 1.0f;
    if (cPropertyList* list = PaintList())
    {
        cPropertyList::GetFloat(list, kPropertyPicker1Weight, weight1);
        cPropertyList::GetFloat(list, kPropertyPicker2Weight, weight2);
        list->Release();
    }
    if (mpPicker1)
    {
        // A colour that follows the paint shows the picker's default choice; one the user picked
        // shows the choice nearest to it.
        if (mColour1FollowsPaint)
            mpPicker1->SetDefaultChoice();
        else
            mpPicker1->SetNearestChoice(mColour1);
    }
    // Weights matter only when both pickers exist; a lone picker stays enabled in its own place.
    if (mpPicker1 && mpPicker2)
    {
        const bool enabled1 = weight1 > 0.0f;
        const bool enabled2 = weight2 > 0.0f;
        mpPicker1->SetEnabled(enabled1);
        if (mColour2FollowsPaint)
            mpPicker2->SetDefaultChoice();
        else
            mpPicker2->SetNearestChoice(mColour2);
        mpPicker2->SetEnabled(enabled2);
        // With exactly one picker enabled, that one takes the joint area: weights 1 and 0 stretch
        // picker 1 over both places. Otherwise both return to the areas noted in Init.
        if (enabled1 != enabled2)
            (enabled1 ? mpPicker1 : mpPicker2)->SetScreenArea(mPickerAreaBoth);
        else
        {
            mpPicker1->SetScreenArea(mPickerArea1);
            mpPicker2->SetScreenArea(mPickerArea2);
        }
    }
    PaintPreview();
}

void cPalettePanel::PaintPreview()
{
    IDisplayModel* model = mpPreview ? mpPreview->GetModel() : nullptr;
    // The reference on the painted model does more than keep it alive: its address cannot be
    // reused by a new model, so the pointer comparison in Update stays reliable. The new model is
    // referenced before the old one is released.
    if (model != mpPaintedPreview)
    {
        if (model)
            model->AddRef();
        if (mpPaintedPreview)
            mpPaintedPreview->Release();
        mpPaintedPreview = model;
    }
    if (!model)
        return;
    model->SetFlags(kPreviewPaintFlags, true);
    model->SetPainterSetting(kPreviewPainterSetting);
    // The layer manager keeps no world of its own for the preview: the paint travels with the
    // model, which is drawn opaque.
    ApplySkinPaintToModel(mPaintId, mColour1, mColour2, nullptr, model, -1, true);
    AppLog("editor: the palette's preview creature painted %06x, %06x (paint %08x)", PackedRgb(mColour1),
           PackedRgb(mColour2), mPaintId);
}

// The message server is shared, so picks made in another panel may arrive here too. Both handlers
// therefore first check that the sender or the item belongs to this panel.
bool cPalettePanel::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgColourPicked)
        OnColourPicked(message);
    else if (messageId == kMsgItemActivated)
        OnItemActivated(message);
    return false;
}

void cPalettePanel::OnColourPicked(Zo::Messaging::IMessageRC* message)
{
    const auto* picked = dynamic_cast<const cColourPickedMessage*>(message);
    // The null test on the sender matters: a picker that was not made is null as well, and a
    // message without a sender would otherwise match it.
    if (!picked || !picked->GetSender() || (picked->GetSender() != mpPicker1 && picked->GetSender() != mpPicker2))
        return;
    // The default choice ties the colour to the paint, so OnItemActivated will replace it with the
    // next paint's own; any other choice makes it stay.
    const bool first = picked->GetSender() == mpPicker1;
    (first ? mColour1FollowsPaint : mColour2FollowsPaint) = picked->GetDefaultChoice() != 0;
    float* colour = first ? mColour1 : mColour2;
    const uint32_t argb = picked->GetColour();
    // The shift binds tighter than the mask, so each line takes one byte and scales it to 0..1:
    // 0x00FF8000 gives 1.0, about 0.502 and 0.
    colour[0] = float(argb >> 16 & 0xFF) / 255.0f;
    colour[1] = float(argb >> 8 & 0xFF) / 255.0f;
    colour[2] = float(argb & 0xFF) / 255.0f;
    AppLog("editor: colour %d picked: %06x%s", first ? 1 : 2, argb & 0xFFFFFFu,
           picked->GetDefaultChoice() != 0 ? " (the paint's own)" : "");
    ApplyPaint();
}

void cPalettePanel::OnItemActivated(Zo::Messaging::IMessageRC* message)
{
    const auto* activation = dynamic_cast<const cPaletteActivationMessage*>(message);
    auto* item = activation ? dynamic_cast<cPaletteItemRecord*>(activation->GetObject()) : nullptr;
    if (!item || !mpPalette)
        return;
    // The activated object counts only if it stands in a cell of one of this palette's pages.
    bool listed = false;
    for (int32_t page = 0; page < mpPalette->GetPageCount() && !listed; ++page)
        if (const cPalettePage* shown = mpPalette->GetPage(page))
            listed = std::find(shown->GetCells().begin(), shown->GetCells().end(), item) != shown->GetCells().end();
    if (!listed)
        return;

    // Set before PaintList, which looks the list up by this id.
    mPaintId = item->GetItemKey().mInstance;
    if (cPropertyList* list = PaintList())
    {
        float a[3];
        if (item->GetKind() == kKindTwoColourPaint)
        {
            float b[3];
            if (cPropertyList::GetColorRGB(list, kPropertyColourA, a))
            {
                if (mpPicker1)
                {
                    mpPicker1->SetColour(a);
                    mpPicker1->SetNearestChoice(a);
                }
                // The picker shows the paint's colour for now, but the stored colour changes only
                // if it follows the paint. A colour the user picked survives, and ApplyPaint at
                // the end sets the picker back to it.
                if (mColour1FollowsPaint)
                    std::copy(a, a + 3, mColour1);
            }
            if (cPropertyList::GetColorRGB(list, kPropertyColourB, b))
            {
                if (mpPicker2)
                {
                    mpPicker2->SetColour(b);
                    mpPicker2->SetNearestChoice(b);
                }
                if (mColour2FollowsPaint)
                    std::copy(b, b + 3, mColour2);
            }
        }
        else if (item->GetKind() == kKindColourListPaint)
        {
            uint32_t count = 0;
            const float* colours = nullptr;
            // The first colour that is not pure black stands for the whole list: black followed by
            // {0.5, 0.2, 0.1} gives the latter. Only colour 1 is affected, and a list of nothing
            // but black changes nothing. Entry i starts at float 3 x i.
            if (cPropertyList::GetArrayColorRGB(list, kPropertyColourList, count, colours))
                for (uint32_t i = 0; i < count; ++i)
                {
                    const float* c = colours + 3 * i;
                    if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f)
                        continue;
                    if (mpPicker1)
                    {
                        mpPicker1->SetColour(c);
                        mpPicker1->SetNearestChoice(c);
                    }
                    if (mColour1FollowsPaint)
                        std::copy(c, c + 3, mColour1);
                    break;
                }
        }
        // Released only after the colours have been used, since the array pointer may lead into
        // the list.
        list->Release();
    }
    if (mpPicker1 || mpPicker2)
        AppLog("editor: paint %08x picked: colour 1 %06x, colour 2 %06x", mPaintId, PackedRgb(mColour1),
               PackedRgb(mColour2));
    ApplyPaint();
}

uint32_t cPalettePanel::PackedRgb(const float colour[3])
{
    // An alpha of 0 leaves the top byte clear.
    return Zo::Maths::UnitsToARGB(colour[0], colour[1], colour[2], 0.0f, Zo::Maths::eByteRounding::kHalfUp);
}

// Null for an empty slot or a window without the control interface, so callers test the result
// before they touch its flags.
IWindowControl* cPalettePanel::GetButtonOf(IUIWindow* const* window)
{
    if (!window || !*window)
        return nullptr;
    return static_cast<IWindowControl*>((*window)->CastInterface(kWindowControlInterface));
}

void cPalettePanel::Shutdown()
{
    // The handlers go first, so that no pick reaches the panel while its pickers and pages are
    // being taken apart.
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && mbRegistered)
    {
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgColourPicked, Zo::Messaging::kPriorityAny);
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgItemActivated, Zo::Messaging::kPriorityAny);
    }
    mbRegistered = false;
    ShutdownAndRelease(mpPicker1);
    ShutdownAndRelease(mpPicker2);
    if (mpPaintedPreview)
    {
        mpPaintedPreview->Release();
        mpPaintedPreview = nullptr;
    }
    if (mpPreview)
    {
        // The item leaves the manager while the panel still holds its own reference, so the
        // pointer stays valid during the call.
        if (cSwatchManager* manager = GetSwatchManager())
            manager->RemoveItem(mpPreview);
        mpPreview->Release();
        mpPreview = nullptr;
    }
    DropWindow(mpPageTabs);
    ShutdownAndRelease(mpPageTabController);
    ShutdownAndRelease(mpSubPalettes);
    // The arrows are looked up in the strip layout, so this has to come before the layout is
    // dropped.
    if (mpStripLayout && mbArrowsWired)
        for (uint32_t id : {kPreviousButton, kNextButton})
            if (IUIWindow* arrow = mpStripLayout->FindWindowByID(id, true))
                arrow->RemoveWindowProcedure(this);
    mbArrowsWired = false;
    for (IUIWindow* button : mButtons)
    {
        // A button may live on in another holder after the panel's reference is gone, so the panel
        // is taken off it first.
        button->RemoveWindowProcedure(this);
        button->Release();
    }
    mButtons.clear();
    ClearPages();
    mpButtonRow = nullptr;
    DropItemLayout(mpStripLayout);
    ReleaseWindows();
    // The main layout goes last, after the widgets, pages and windows that were built on it.
    DropItemLayout(mpLayout);
}
