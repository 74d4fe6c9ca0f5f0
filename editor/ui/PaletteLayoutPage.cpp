/*
 * Builds the cells of one palette page inside a loaded layout and keeps them until the page is
 * destroyed. Init settles the scale, loads the layout, finds the container window and fills it;
 * FillCell then picks a window procedure or a swatch cell for each item and places it with
 * GetCellRect. Update passes time on to the cells and fills again when the page asks for it.
 * Shutdown detaches the cells and drops the layout, while the references to the cells last until
 * the destructor.
 */
#include "editor/ui/PaletteLayoutPage.h"

#include "editor/ui/PaletteItemKinds.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/PaletteSwatchCell.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"

#include <algorithm>

namespace {

// The item's 32-bit custom window-procedure class; 0 without one.
uint32_t CustomClassOf(const cPaletteItemRecord* item)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    const Zo::ResourceKey& key = item->GetItemKey();
    if (!properties || !properties->GetPropertyList(key.mInstance, key.mGroup, list) || !list)
        return 0;
    uint32_t classId = 0;
    // A missing property counts as class 0, which sends FillCell to the mapping by item kind.
    if (!cPropertyList::GetUInt32(list, cPaletteLayoutPage::kPropertyItemClass, classId))
        classId = 0;
    list->Release();
    return classId;
}

} // namespace

int32_t cPaletteLayoutPage::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

cPaletteLayoutPage::~cPaletteLayoutPage()
{
    // Each entry holds the one reference FillCell took for it. Detaching from the windows is the
    // work of Shutdown, not of this destructor.
    for (cPaletteItemWinProc* procedure : mItemWinProcs)
        procedure->Release();
    for (cPaletteSwatchCell* cell : mSwatchCells)
        cell->Release();
    if (mpPage)
        mpPage->Release();
    if (mpContext)
        mpContext->Release();
    if (mpLayout)
        mpLayout->Release();
}

void* cPaletteLayoutPage::Cast(uint32_t id)
{
    return id == kCastWinProc || id == kCastObject || id == kCastPage ? this : nullptr;
}

bool cPaletteLayoutPage::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    (void)message;
    return false;
}

void cPaletteLayoutPage::Init(cPalettePage* page, IUIWindow* parent, cPalettePanelContext* context, int32_t pageIndex,
                              int32_t subPaletteMark)
{
    (void)pageIndex;
    (void)subPaletteMark;
    zostl::IntrusivePtrAssign(mpPage, page);
    zostl::IntrusivePtrAssign(mpContext, context);

    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    // Only the second scale value is tested, and it decides for both. Without a context scale the
    // main window is measured against 800 by 600: a 1600 by 1200 window gives 2 for both. If its
    // area cannot be had either, the scales keep their earlier values.
    if (mpContext && mpContext->mScale[1] != kScaleNotSet)
    {
        mScaleX = mpContext->mScale[0];
        mScaleY = mpContext->mScale[1];
    }
    else if (float area[4]; layouts && layouts->GetMainWindowArea(area))
    {
        mScaleX = (area[2] - area[0]) * 0.00125f;
        mScaleY = (area[3] - area[1]) * 0.0016666667f;
    }

    if (mpLayout)
    {
        mpLayout->Release();
        mpLayout = nullptr;
    }
    mpLayout = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    const uint32_t layoutId = mpPage ? mpPage->mLayoutId : 0;
    // On failure the page stays without cells, since the return comes before Fill.
    if (!mpLayout || !mpPage || !mpLayout->Load(layoutId, kLayoutType, kLayoutGroup, true, kLayerWindow))
    {
        ZO_TRACE("Editor", Zo::Trace::kLevelWarn, "Failed to initialize palette layout page %x\n", layoutId);
        return;
    }
    mpLayout->AttachToParent(parent, true, kLayerWindow);
    if (IUIWindow* top = mpLayout->FindWindowByID(kTopWindow, false); top && parent)
    {
        float area[4];
        parent->GetArea(area);
        const float fill[4] = {0.0f, 0.0f, area[2] - area[0], area[3] - area[1]};
        top->SetArea(fill);
    }
    mpContainer = mpLayout->FindWindowByID(kContainer, true);
    // Runs once the container is known and before the first cell is made.
    OnLayoutLoaded();
    Fill();
    // The filled page starts hidden; SetShown(true) sets the same flag.
    if (mpContainer)
        mpContainer->SetFlag(1, false);
}

cPaletteLayoutPage::sItemClass cPaletteLayoutPage::ClassOfKind(uint32_t kind, uint32_t pageValue)
{
    // The argument matters only for the group class, where it is the group id: the kinds that pass
    // the page's value are exclusive among cells with that value, while the others pass -1. An
    // unlisted kind gets kClassNone, and MakeWinProc then tries to make an item from the kind
    // itself.
    switch (kind)
    {
    case 0x0142462Au:
    case 0x81C74DBCu:
    case 0x8BFAC054u:
        return {kClassButton, -1};
    case 0xBD110A25u:
        return {kClassGroup, -1};
    case 0xDEE3D8A8u:
    case 0x17D37D90u:
    case 0x0674AB27u: // a paint template: a cell dragged onto the model like a paint's
        return {kClassGroup, int32_t(pageValue)};
    case 0x42BF8C1Du:
        return {kClassToggle, -1};
    case 0xA2E50993u:
    case 0xC9DB779Bu:
    case 0x2B885DF4u:
    case 0x0FCAFD26u:
    case 0x4D863C8Bu:
        return {kClassSwatch, -1};
    default:
        return {kClassNone, -1};
    }
}

void cPaletteLayoutPage::Fill()
{
    if (!mpPage)
        return;
    // Filling again is harmless to existing cells, because FillCell skips an item that already has
    // one. Nothing is removed here. A null item leaves its place in the grid empty, as the index
    // still advances.
    const int32_t count = mpPage->GetCellCount();
    for (int32_t index = 0; index < count; ++index)
        if (cPaletteItemRecord* item = mpPage->GetCell(index))
            FillCell(index, item);
}

cPaletteItemWinProc* cPaletteLayoutPage::MakeWinProc(uint32_t customClass, const sItemClass& itemClass, uint32_t kind)
{
    Zo::ClassFactoryRegistry* registry = Zo::GetClassFactoryRegistry();
    // A custom class overrides the kind completely. If the registry cannot make it, the result is
    // null with no fallback, and FillCell leaves the place empty.
    if (customClass != 0)
        return registry ? static_cast<cPaletteItemWinProc*>(registry->CreateInterfaceById(
                              customClass, cPaletteItemWinProc::kCastItemProcedure, nullptr))
                        : nullptr;
    switch (itemClass.mClassId)
    {
    case kClassButton:
    case kClassToggle:
    case kClassGroup:
    {
        // A local copy, because the registry takes the argument by pointer.
        int32_t argument = itemClass.mArgument;
        if (auto* made = registry ? static_cast<cPaletteItemWinProc*>(registry->CreateInterfaceById(
                                        itemClass.mClassId, cPaletteItemWinProc::kCastItemProcedure,
                                        itemClass.mClassId == kClassGroup ? &argument : nullptr))
                                  : nullptr)
            return made;
        // No factory makes the class: the page makes its own item of it (the group item with
        // its argument as its group).
        return CreatePaletteItemOfKind(itemClass.mClassId, uint32_t(argument));
    }
    case kClassSwatch:
        if (auto factory = GetEditorCallbackTable()->mItemWindowFactory)
            return factory(kind);
        return nullptr;
    default:
        return CreatePaletteItemOfKind(kind, mpPage ? mpPage->mPageValue : cPalettePage::kNoPageValue);
    }
}

void cPaletteLayoutPage::FillCell(int32_t index, cPaletteItemRecord* item)
{
    const uint32_t customClass = CustomClassOf(item);
    const sItemClass itemClass = ClassOfKind(item->GetKind(), mpPage->mPageValue);
    float rect[4] = {0, 0, 0, 0};

    // Swatches use the page's own cell class only while no item window factory is installed;
    // otherwise MakeWinProc calls that factory. A custom class takes the other path in either
    // case.
    if (!GetEditorCallbackTable()->mItemWindowFactory && customClass == 0 && itemClass.mClassId == kClassSwatch)
    {
        if (std::any_of(mSwatchCells.begin(), mSwatchCells.end(),
                        [item](const cPaletteSwatchCell* cell) { return cell->GetItem() == item; }))
            return;
        GetCellRect(index, rect);
        auto* cell = new cPaletteSwatchCell;
        cell->AddRef();
        cell->Init(item, mpContainer, rect, mpContext);
        mSwatchCells.push_back(cell);
        return;
    }

    // Items are compared by pointer, so one listed at two indexes gets a window only at the first.
    if (std::any_of(mItemWinProcs.begin(), mItemWinProcs.end(),
                    [item](const cPaletteItemWinProc* procedure) { return procedure->GetItem() == item; }))
        return;
    cPaletteItemWinProc* procedure = MakeWinProc(customClass, itemClass, item->GetKind());
    if (!procedure)
        return;
    // The reference kept by mItemWinProcs is taken before Init. A procedure's count starts at 0,
    // so a paired AddRef and Release during Init would otherwise delete it.
    procedure->AddRef();
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    IUIWindow* window = layer ? layer->CreateWindow(mpContainer) : nullptr;
    if (!window)
    {
        procedure->Release();
        return;
    }
    GetCellRect(index, rect);
    // The area is set before Init, so a procedure that lays out more there can read the final
    // size.
    window->SetArea(rect);
    procedure->Init(item, window, mpContainer, mpContext);
    window->Release(); // the container and the procedure keep it
    mItemWinProcs.push_back(procedure);
}

void cPaletteLayoutPage::Shutdown()
{
    // The cells detach before the layout is unloaded, because their windows were created inside
    // its container.
    for (cPaletteSwatchCell* cell : mSwatchCells)
        cell->Shutdown();
    for (cPaletteItemWinProc* procedure : mItemWinProcs)
        procedure->Shutdown();
    if (mpLayout)
    {
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
    // The container is a borrowed pointer into the layout, so it is cleared without a release.
    // SetShown does nothing from here on.
    mpContainer = nullptr;
}

void cPaletteLayoutPage::Update(float elapsed)
{
    // The refill comes first, so cells made by it are updated in the same call.
    if (mpPage && mpPage->mRefillRequest)
    {
        Fill();
        mpPage->mRefillRequest = false;
    }
    for (cPaletteItemWinProc* procedure : mItemWinProcs)
        procedure->Update(elapsed);
    for (cPaletteSwatchCell* cell : mSwatchCells)
        cell->Update(elapsed);
}

void cPaletteLayoutPage::GetCellRect(int32_t index, float rect[4]) const
{
    // The rectangle is left as the caller set it; FillCell passes zeros, which gives an empty
    // cell.
    if (!mpPage || mpPage->mColumns <= 0 || mpPage->mRows <= 0)
        return;
    const cPalettePage& page = *mpPage;
    // Cells run row by row: with 4 columns, index 6 is column 2, row 1.
    const float column = float(index % page.mColumns);
    const float row = float(index / page.mColumns);

    if (page.mProportional)
    {
        if (!mpContainer)
            return;
        float screen[4];
        mpContainer->GetScreenArea(screen);
        const float W = screen[2] - screen[0];
        const float H = screen[3] - screen[1];
        float top = page.mMargins[0];
        float bottom = page.mMargins[1];
        float left = page.mMargins[2];
        float right = page.mMargins[3];
        // Unless they are absolute, margins are shares of the container, the vertical ones of its
        // height and the horizontal ones of its width.
        if (!page.mAbsoluteMargins)
        {
            top *= H;
            bottom *= H;
            left *= W;
            right *= W;
        }
        const float cx = ((W - left - right) / float(page.mColumns) + left) * (column + 0.5f);
        const float cy = ((H - top - bottom) / float(page.mRows) + top) * (row + 0.5f);
        float w = page.mCellWidth;
        float h = page.mCellHeight;
        if (!page.mFixedCellSize)
        {
            // The width share is tried first, and the height limit wins if the cell gets too tall.
            // With W 1000, H 400, both shares 0.2 and aspect 2, the first try is 200 by 100; the
            // limit is 80, so the cell becomes 160 by 80.
            w = page.mCellWidthShare * W;
            h = w / page.mCellAspect;
            if (h > page.mCellHeightShare * H)
            {
                h = page.mCellHeightShare * H;
                w = h * page.mCellAspect;
            }
        }
        rect[0] = cx - w * 0.5f;
        rect[1] = cy - h * 0.5f;
        rect[2] = cx + w * 0.5f;
        rect[3] = cy + h * 0.5f;
        return;
    }

    const float sx = page.mUnscaled ? 1.0f : mScaleX;
    const float sy = page.mUnscaled ? 1.0f : mScaleY;
    // The step is gap plus cell size, and the scale applies to the offset too. With width 60, gap
    // 10, offset 5 and scale 2, column 1 runs from 150 to 270; unscaled it runs from 75 to 135.
    rect[0] = (page.mColumnGap + page.mCellWidth) * column * sx + page.mLeftOffset * sx;
    rect[1] = (page.mRowGap + page.mCellHeight) * row * sy + page.mTopOffset * sy;
    rect[2] = rect[0] + page.mCellWidth * sx;
    rect[3] = rect[1] + page.mCellHeight * sy;
}

void cPaletteLayoutPage::SetShown(bool show)
{
    if (mpContainer)
        mpContainer->SetFlag(1, show);
}

int32_t cPaletteLayoutPage::GetCategory() const
{
    // A result of 0 can also mean that there is no page.
    return mpPage ? mpPage->mCategory : 0;
}
