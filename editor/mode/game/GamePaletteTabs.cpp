/*
 * Keeps a referenced list of palettes in two runs, the mode's own at the front and the ones loaded
 * from the book list behind them, and logs what the tabs over such a book do. AddPalette has to be
 * called before LoadBookList, because mOwnCount marks where the first run ends and the destructor
 * frees the items only beyond it. The tabs leave building and selection to cPaletteTabs and read
 * the outcome back for the log.
 */
#include "editor/mode/game/GamePaletteTabs.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListLookup.h"
#include "editor/mode/EditorPaletteModel.h"
#include "ui/windows/IUIWindow.h"

int32_t cGamePaletteBook::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

cGamePaletteBook::~cGamePaletteBook()
{
    for (size_t i = 0; i < mPalettes.size(); ++i)
    {
        // The further palettes are the book's own, items and all.
        if (i >= mOwnCount)
            mPalettes[i]->ReleaseItems();
        mPalettes[i]->Release();
    }
}

cPalette* cGamePaletteBook::GetPalette(int32_t index) const
{
    // The tabs may pass whatever index is selected: a negative one or one past the end gives null,
    // not a read outside the vector.
    return index >= 0 && index < int32_t(mPalettes.size()) ? mPalettes[size_t(index)] : nullptr;
}

void cGamePaletteBook::AddPalette(cEditorPaletteModel* palette)
{
    // Once a loaded palette follows the own ones the call is ignored. With one own and two loaded
    // palettes mOwnCount is 1 and the size 3, so a late palette cannot land among the loaded ones
    // and blur the boundary.
    if (!palette || mOwnCount != mPalettes.size())
        return;
    palette->AddRef();
    mPalettes.push_back(palette);
    mOwnCount = mPalettes.size();
}

void cGamePaletteBook::LoadBookList(const cPropertyList* configuration, int32_t slot)
{
    Zo::ResourceKey bookKey;
    if (!cPropertyList::GetKey(configuration, slot == 0 ? kCfgBuildBook : kCfgPaintBook, bookKey))
        return;
    cPropertyList* list = FindPropertyList(bookKey.mInstance, bookKey.mGroup);
    if (!list)
    {
        AppLog("editor: palette book %08x has no list; the book keeps its own palette", bookKey.mInstance);
        return;
    }
    cPropertyList::GetKeyInstance(list, kPropertyTabLayout, mTabLayoutId);
    cPropertyList::GetInt32(list, kPropertyStartIndex, mStartIndex);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (cPropertyList::GetArrayKey(list, kPropertyPalettes, count, keys))
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* palette = new cEditorPaletteModel;
            palette->AddRef();
            if (!palette->Load(keys[i], -1))
            {
                AppLog("editor: palette book %08x: palette %08x has no definition, left out", bookKey.mInstance,
                       keys[i].mInstance);
                // Drops the only reference taken here; the remaining keys are still tried.
                palette->Release();
                continue;
            }
            mPalettes.push_back(palette);
        }
    // Given back only after the loop has finished reading keys.
    list->Release();
}

void cGamePaletteTabs::Init(IPaletteBook* book, IUIWindow* parent, cPalettePanelContext* context, IUIWinProc* procedure)
{
    cPaletteTabs::Init(book, parent, context, procedure);
    IUIWindow* area = GetButtonArea();
    AppLog("editor: palette tabs: %d tabs built in area %08x on window %08x, %d palettes, tab layout %08x",
           int32_t(GetTabs().size()), area ? kButtonArea : 0u, mWindowId,
           book ? book->GetPaletteCount() : 0, book ? book->GetTabLayoutId() : 0u);
}

bool cGamePaletteTabs::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    // Read before the base handles the message, since that may change the selection.
    const int32_t before = GetSelectedIndex();
    if (!cPaletteTabs::HandleUIMessage(window, message))
        return false;
    const int32_t selected = GetSelectedIndex();
    const cPalette* palette = GetBook() ? GetBook()->GetPalette(selected) : nullptr;
    AppLog("editor: palette tabs on window %08x: tab %d chosen, palette %08x shown (was tab %d)", mWindowId, selected,
           palette ? palette->mKey.mInstance : 0u, before);
    return true;
}
