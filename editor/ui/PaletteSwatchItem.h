#pragma once
// cPaletteSwatchItem: the swatch item of a palette cell. It asks the editor budget whether its
// item may be used and shows the answer (white; grey-blue and blinking when refused; black
// with a lock overlay when locked), shows the palette item rollover while hovered, lets the
// player drag a usable item out of the palette (leaving it past the palette's left or right
// edge drops it and sends the activation record at once), plays a two-second highlight the
// first time a new item shows, and has the editor's painter paint its model once. Reference
// counted (tag "OV_Editor"); main thread only.

#include "Core/AxlKernel/time/Stopwatch.h"
#include "editor/ui/SwatchItem.h"

#include <cstdint>

class cPaletteItemRecord;
class cPalettePanelContext;

class cPaletteSwatchItem : public cSwatchItem
{
public:
    static constexpr uint32_t kCastPaletteSwatch = 0x03349C94u;
    static constexpr uint32_t kKindActAtOnce = 0x5E71AB9Bu;
    static constexpr uint32_t kColourAllowed = 0xFFFFFFFFu;
    static constexpr uint32_t kColourLocked = 0xFF000000u;
    static constexpr uint32_t kColourRefused = 0x3F99BBBBu;
    static constexpr const char* kBlinkMaterial =
        "ui_material_blink -color (1.0,0.5,0.5) -frequency .00000001 -intensity 2.0 -func 1 -func_inv 1";
    static constexpr uint32_t kSoundPick = 0xE5469985u;
    static constexpr uint32_t kSoundRefused = 0x4FC39619u;
    static constexpr uint32_t kSoundOverLimit = 0xDC91625Au;
    static constexpr uint32_t kSoundHighlight = 0xFD91FF9Du;
    static constexpr float kHighlightMs = 2000.0f;
    static constexpr uint32_t kFillHighlighted = 0x8800BBBBu;
    static constexpr uint32_t kFillNone = 0x00FFFFFFu;

    cPaletteSwatchItem() = default;

    void* Cast(uint32_t id) override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    void Shutdown() override;
    void Update(uint32_t elapsedMs) override;
    void OnHoverBegin() override;
    void OnHoverEnd() override;
    void OnRelease() override;
    bool IsHoverSuppressed() override { return mDragging; }
    void OnPress() override;
    void UpdateTargets(uint32_t elapsedMs) override;
    float GetTargetScale() override { return mBaseScale * mStateScale; }
    bool IsOutsideDropArea() override;
    void OnDrop() override;
    bool IsActive() override { return cSwatchItem::IsActive() || mDragging; }

    virtual void Init(const Zo::ResourceKey& itemKey, IUIWindow* window, IUIWindow* paletteWindow,
                      uint32_t activationId, cPaletteItemRecord* record, cPalettePanelContext* context,
                      bool draggable);
    virtual bool IsUsable() { return mKind == kKindDraggable && mAvailable; }
    virtual void SetAvailable(bool available);
    virtual bool IsDragging() const { return mDragging; }
    virtual bool IsAllowedByPalette();
    virtual void UpdateMaterial();
    virtual void UpdateCursor();
    // The page's highlight: on fills the cell and reports the item as clicked; off clears it.
    virtual void SetHighlighted(bool on);

    bool IsHighlightRunning() const { return mHighlightRunning; }
    IUIWindow* GetGlowWindow() const { return mpGlow; }
    IUIWindow* GetFlashWindow() const { return mpFlash; }
    IUIWindow* GetLockOverlay() const { return mpLockOverlay; }
    uint32_t GetWantedColour() const { return mWantedColour; }
    const std::string& GetWantedMaterial() const { return mWantedMaterial; }
    bool IsPainted() const { return mPainted; }

protected:
    ~cPaletteSwatchItem() override;
    // The budget's answer for the item (cEditorBudget's item states), with its reason.
    virtual int32_t ItemState(struct cItemAvailabilityInfo* reason);
    cPaletteItemRecord* GetRecord() const { return mpRecord; }
    cPalettePanelContext* GetContext() const { return mpContext; }
    IUIWindow* GetPaletteWindow() const { return mpPaletteWindow; }

private:
    void UpdateHighlight();
    void ReleaseOwn();
    void RemoveBudgetHandler();

    cPaletteItemRecord* mpRecord = nullptr;
    bool mHighlightRunning = false;
    uint32_t mActivationId = 0;
    IUIWindow* mpPaletteWindow = nullptr;
    IUIWindow* mpLockOverlay = nullptr;
    cPalettePanelContext* mpContext = nullptr;
    bool mDragging = false;
    bool mAvailable = true;
    bool mDraggable = false;
    bool mPainted = false;
    Zo::StdC::Stopwatch mHighlightClock{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    IUIWindow* mpGlow = nullptr;
    IUIWindow* mpFlash = nullptr;
    bool mbBudgetHandlerAdded = false;
};
