#pragma once
// The controls-help page: for the context the screen opened in, one diagram page with a check
// box for that page's option; pointing at an area of the diagram lights its overlays and shows
// its description. A context without a page leaves the page empty (the screen disables its tab).

#include "ui/windows/settings/SettingsPanel.h"

#include <cstdint>

namespace OV::UI {

class cControlsHelpPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0x2F12184D;
    static constexpr uint32_t kRoot = 0x0679E383;
    static constexpr uint32_t kPageBox = 0x0679B630;
    static constexpr uint32_t kMsgPageOptionChanged = 0x0679C40D;
    static constexpr uint32_t kFirstArea = 0x067A0A6D;
    static constexpr uint32_t kLastArea = 0x067A0A77;
    static constexpr uint32_t kFirstOverlay = 0x067A0AB3;
    static constexpr uint32_t kLastOverlay = 0x067A0ABE;
    static constexpr uint32_t kDescription = 0x067A0ABD;
    static constexpr uint32_t kStringTable = 0xAD7B2086;

    bool SetupForContext(uint32_t context);
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;
    void Revert() override;

    uint32_t GetPageOption() const { return mOption; }

    // What entering an area shows: up to four overlays and a description string (0: none).
    struct AreaView
    {
        uint32_t mOverlays[4] = {};
        uint32_t mCount = 0;
        uint32_t mString = 0;
    };
    static AreaView ViewForArea(uint32_t area, bool pageOption, bool alternateBuild);

private:
    void ShowArea(uint32_t area);

    bool mCaptured = false;
    uint32_t mOption = 0;
    uint32_t mPage = 0;
};

} // namespace OV::UI
