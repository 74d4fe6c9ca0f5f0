#pragma once
// cPaletteLayoutPage: one palette page shown as windows. It loads the page's UI layout under a
// parent window, finds the layout's item container and fills it with one window per item: a
// 3-D swatch cell for the swatch kinds, or an item window procedure of the class the item's
// kind (or its own "paletteItemUIClassId" property) names. Cells and procedures are searched by
// item first, so a refill never shows an item twice.
//
// The window layer's three item classes (kClassButton, kClassToggle, kClassGroup) and custom
// classes are made through the class factory registry with interface
// cPaletteItemWinProc::kCastItemProcedure, which answers a cPaletteItemWinProc; kClassGroup
// gets a pointer to its int32 argument. One of the three classes that no factory makes is made
// by the page itself (CreatePaletteItemOfKind), the group item with its argument as its group. Reference counted (count starts at 0); main thread only.

#include "editor/ui/PaletteItemWinProc.h"

#include <cstdint>
#include <vector>

class IUILayout;
class cPalettePage;
class cPaletteSwatchCell;

class cPaletteLayoutPage : public IUIWinProc
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastPage = 0x72DEED2Bu;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kContainer = 0x12DF7465u;
    static constexpr uint32_t kTopWindow = 0xFFFFFFFFu;
    static constexpr uint32_t kMsgItemActivated = 0xB2E18705u;
    // FNV-1 of the lower-cased "paletteItemUIClassId".
    static constexpr uint32_t kPropertyItemClass = 0x6A1D4698u;
    static constexpr uint32_t kClassButton = 0x87E8A1AFu;
    static constexpr uint32_t kClassToggle = 0xB4E4F69Bu;
    static constexpr uint32_t kClassGroup = 0xECCC3657u;
    static constexpr uint32_t kClassSwatch = 0;
    static constexpr uint32_t kClassNone = 0xFFFFFFFFu;
    static constexpr float kScaleNotSet = -1.0f;

    struct sItemClass
    {
        uint32_t mClassId = kClassNone;
        int32_t mArgument = -1;
    };

    cPaletteLayoutPage() = default;
    cPaletteLayoutPage(const cPaletteLayoutPage&) = delete;
    cPaletteLayoutPage& operator=(const cPaletteLayoutPage&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    virtual void* Cast(uint32_t id);
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 129; }
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The page index and sub-palette mark are the editor mode's; they are not used here.
    virtual void Init(cPalettePage* page, IUIWindow* parent, cPalettePanelContext* context, int32_t pageIndex,
                      int32_t subPaletteMark);
    virtual void Shutdown();
    virtual void Update(float elapsed);
    virtual void Fill();
    // Called once the layout is loaded, before the first fill.
    virtual void OnLayoutLoaded() {}

    // The rectangle (left, top, right, bottom) of the cell; the output stays as it was for a
    // proportional page without a container.
    void GetCellRect(int32_t index, float rect[4]) const;
    void SetShown(bool show);
    int32_t GetCategory() const;
    // The window-procedure class of an item kind.
    static sItemClass ClassOfKind(uint32_t kind, uint32_t pageValue);

    float GetScaleX() const { return mScaleX; }
    float GetScaleY() const { return mScaleY; }
    IUIWindow* GetContainer() const { return mpContainer; }
    const std::vector<cPaletteSwatchCell*>& GetSwatchCells() const { return mSwatchCells; }
    const std::vector<cPaletteItemWinProc*>& GetItemWinProcs() const { return mItemWinProcs; }

protected:
    virtual ~cPaletteLayoutPage();

    cPalettePage* GetPage() const { return mpPage; }
    cPalettePanelContext* GetContext() const { return mpContext; }

private:
    void FillCell(int32_t index, cPaletteItemRecord* item);
    cPaletteItemWinProc* MakeWinProc(uint32_t customClass, const sItemClass& itemClass, uint32_t kind);

    int32_t mRefCount = 0;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpContainer = nullptr;
    cPalettePanelContext* mpContext = nullptr;
    cPalettePage* mpPage = nullptr;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    std::vector<cPaletteSwatchCell*> mSwatchCells;
    std::vector<cPaletteItemWinProc*> mItemWinProcs;
};
