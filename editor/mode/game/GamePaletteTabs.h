#pragma once
// The game editor's palette books and the palette tabs that show them. A book holds the palette
// the editor configuration names for its slot (the build or the paint palette) first, then the
// further palettes its book list names, each loaded here; the book list also gives the tab
// layout and the palette shown first. The tabs log the tabs they build and every tab chosen by a
// click. Reference counted; main thread only.

#include "editor/mode/IPaletteBook.h"
#include "editor/ui/PaletteTabs.h"

#include <cstdint>
#include <vector>

class cEditorPaletteModel;
class cPropertyList;

class cGamePaletteBook final : public IPaletteBook
{
public:
    // The editor configuration's key of each slot's book list (0: build, 1: paint).
    static constexpr uint32_t kCfgBuildBook = 0x0B00C065u;
    static constexpr uint32_t kCfgPaintBook = 0x0B00C066u;
    // The book list: its further palettes (keys), its tab layout (the instance of a key) and the
    // index of the palette shown first (-1: the first).
    static constexpr uint32_t kPropertyPalettes = 0x0B00C067u;
    static constexpr uint32_t kPropertyTabLayout = 0xC46EC042u;
    static constexpr uint32_t kPropertyStartIndex = 0x0332B28Bu;

    cGamePaletteBook() = default;
    cGamePaletteBook(const cGamePaletteBook&) = delete;
    cGamePaletteBook& operator=(const cGamePaletteBook&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetPaletteCount() const override { return int32_t(mPalettes.size()); }
    cPalette* GetPalette(int32_t index) const override;
    uint32_t GetTabLayoutId() const override { return mTabLayoutId; }
    int32_t GetStartIndex() const override { return mStartIndex; }

    // The slot's own palette (referenced; its items stay the mode's), the first of the book.
    void AddPalette(cEditorPaletteModel* palette);
    // Reads the slot's book list named by the configuration; each further palette that loads is
    // appended, one that does not is logged and left out. Without a book list the book keeps
    // the default tab layout and shows its first palette.
    void LoadBookList(const cPropertyList* configuration, int32_t slot);

private:
    ~cGamePaletteBook();

    int32_t mRefCount = 0;
    std::vector<cEditorPaletteModel*> mPalettes; // referenced
    size_t mOwnCount = 0;                        // the palettes from the first that are the mode's
    uint32_t mTabLayoutId = kDefaultTabLayout;
    int32_t mStartIndex = -1;
};

class cGamePaletteTabs final : public cPaletteTabs
{
public:
    explicit cGamePaletteTabs(uint32_t window) : mWindowId(window) {}

    // Logs the tabs built: how many, in which area and on which screen window.
    void Init(IPaletteBook* book, IUIWindow* parent, cPalettePanelContext* context, IUIWinProc* procedure) override;
    // A click on a tab is logged with the palette it shows.
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

private:
    ~cGamePaletteTabs() override = default;

    uint32_t mWindowId;
};
