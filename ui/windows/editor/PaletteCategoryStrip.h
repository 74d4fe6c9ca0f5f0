#pragma once
// The category strip of a part palette: one radio button per category stacked in the host
// window like an accordion, the selected category's content page open between its button and
// the next, the others collapsed. Choosing a button selects its category, plays the strip's
// sounds and announces the category on the message bus; Update (the palette's per-frame call,
// with a percentage of the move to do) slides the buttons and fades the content pages.
//
// Buttons above and at the selected one stack from the top, the others from the bottom:
// button i rests at i x h when i <= selected, else at H - (n - i) x h (h the button height,
// H the host height, n the number of categories). Main thread only.

#include "ui/windows/editor/PaletteBusHandler.h"
#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>
#include <vector>

class IPaletteCategoryPage;
class IPaletteView;

namespace Zo::AxlWin {
class WinButton;
}

namespace OV::Editor {

class cPaletteCategoryStrip final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kCast = 0x3357DAE1u;
    static constexpr uint32_t kImageType = 0x2F7D0004u;
    static constexpr uint32_t kButtonImageGroup = 0x100D976Eu;
    static constexpr uint32_t kButtonImages[8] = {0x85CB8ED9u, 0x24D4B70Au, 0xEA53B64Fu, 0x31D94965u,
                                                  0x917B2E8Bu, 0x24D4B70Au, 0xBF128935u, 0x0C3F5C73u};
    static constexpr uint32_t kIndicatorGroup = 0x011C0BDEu;
    // Plain, state flag 2, state flag 8; not selected, then selected.
    static constexpr uint32_t kIndicatorImages[2][3] = {{0xFE17ED1Du, 0x546AD834u, 0x4B6ACA40u},
                                                        {0x0538231Fu, 0x827C0DB2u, 0x7C7C0431u}};
    static constexpr uint32_t kTextStyle = 0x535E94CAu;
    static constexpr uint32_t kSelectAudioEvent = 0x38EB66F8u;
    static constexpr uint32_t kSelectSound = 0x1D6253C0u;
    static constexpr uint32_t kSelectSoundParameter = 0x3597E2DAu;
    static constexpr uint32_t kMsgCategorySelected = 0x07956D8Au;

    cPaletteCategoryStrip() = default;
    ~cPaletteCategoryStrip() override;

    void* AsInterface(uint32_t id) override;
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return 0x81; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // Nothing without a host or a palette.
    void Init(Zo::AxlWin::IWindow* host, IPaletteView* palette, uint32_t option);
    void SetVisible(bool visible);
    // The selected category's page, or null.
    IPaletteCategoryPage* GetSelectedPage() const;
    void Update(float percent);
    void Shutdown();

    // The strip on the message bus: it answers every message true; counts go to the strip.
    Zo::Messaging::IHandler* GetBusHandler() { return &mBusHandler; }
    int32_t GetSelected() const { return mSelected; }
    float GetButtonHeight() const { return mButtonHeight; }
    Zo::AxlWin::IWindow* GetButton(int32_t index) const;
    Zo::AxlWin::IWindow* GetContentArea(int32_t index) const;
    Zo::AxlWin::IWindow* GetIndicator(int32_t index) const;

private:
    float TargetY(int32_t index) const;
    void Detach();

    cPaletteBusHandler mBusHandler{*this};
    Zo::AxlWin::IWindow* mpHost = nullptr;
    IPaletteView* mpPalette = nullptr;
    int32_t mSelected = 0;
    int32_t mCount = 0;
    float mButtonHeight = 0;
    float mFreeHeight = 0;
    float mHostArea[4] = {};
    std::vector<Zo::AxlWin::WinButton*> mButtons;
    std::vector<Zo::AxlWin::IWindow*> mIndicators;
    std::vector<Zo::AxlWin::IWindow*> mContentAreas;
    std::vector<IPaletteCategoryPage*> mPages;
    std::vector<uint32_t> mCategoryIds;
    std::vector<float> mTargetAlpha;
};

} // namespace OV::Editor
