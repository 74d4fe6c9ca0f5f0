#pragma once
// cPaletteSwatchCell: a palette cell of a swatch kind of item. It shows the item's picture (or,
// for a locked item, its lock layout or the fixed lock image) at the cell's rectangle, makes
// the item's 3-D swatch when the item may be used, and shows the swatch manager's palette item
// rollover while the pointer rests on a locked cell. Reference counted (count starts at 0);
// main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class cPaletteItemRecord;
class cPalettePanelContext;
class cPaletteSwatchItem;

class cPaletteSwatchCell : public IUIWinProc
{
public:
    static constexpr uint32_t kCastItemProcedure = 0x04785A34u;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr Zo::ResourceKey kLockImage{0x3CF13A01u, 0x2F7D0004u, 0x011C0BDEu};
    static constexpr uint32_t kImageType = 0x2F7D0004u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kLockWindow = 0x902D3163u;
    static constexpr uint32_t kLockMarker = 0x04976E19u;
    static constexpr uint32_t kMsgItemActivated = 0xB2E18705u;
    static constexpr uint32_t kMessagePointerEntered = 26;
    static constexpr uint32_t kMessagePointerLeft = 27;
    static constexpr uint32_t kFlagShown = 1;
    static constexpr uint32_t kFlag2 = 2;
    static constexpr uint32_t kFlag16 = 16;
    // The budget's answer that keeps an owned item locked.
    static constexpr int32_t kBudgetLocked = 5;

    cPaletteSwatchCell() = default;
    cPaletteSwatchCell(const cPaletteSwatchCell&) = delete;
    cPaletteSwatchCell& operator=(const cPaletteSwatchCell&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }
    void* Cast(uint32_t id);
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 65; }
    // Never consumes the message.
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    virtual void Update(float elapsed) { (void)elapsed; }
    virtual void ShowRollover();
    virtual void HideRollover();

    void Init(cPaletteItemRecord* item, IUIWindow* container, const float rect[4], cPalettePanelContext* context);
    void Shutdown();

    cPaletteItemRecord* GetItem() const { return mpItem; }
    cPaletteSwatchItem* GetSwatch() const { return mpSwatch; }
    IUIWindow* GetWindow() const { return mpWindow; }
    bool IsLocked() const { return mLocked; }

protected:
    virtual ~cPaletteSwatchCell();

private:
    IUIWindow* MakeLockWindow(IUIWindow* container, bool available);

    int32_t mRefCount = 0;
    cPaletteItemRecord* mpItem = nullptr;
    cPalettePanelContext* mpContext = nullptr;
    cPaletteSwatchItem* mpSwatch = nullptr;
    IUIWindow* mpWindow = nullptr;
    uint8_t mHover = 0;
    bool mLocked = false;
    bool mbProcedureAdded = false;
};
