#pragma once
// The rollover of the editor's verb icons: a header with a title and a right-aligned value, a
// body row and a description, stacked from the top with 5 units between rows. Shown rows take
// room, hidden ones none; the texts grow their windows and the rollover grows with them. While
// loaded, the window lives on the tooltip layer.
//
// Main thread only.

#include "ui/windows/widgets/UIRollover.h"

#include <cstdint>

namespace OV::UI {

class cVerbIconRollover final : public UIRollover
{
public:
    static constexpr uint32_t kRolloverWindow = 0x06BACC30;
    static constexpr uint32_t kHeaderRow = 0x04D982F8;
    static constexpr uint32_t kHeaderTitle = 0x0331CC0E;
    static constexpr uint32_t kHeaderValue = 0x04D97708;
    static constexpr uint32_t kBodyRow = 0x04D97710;
    static constexpr uint32_t kDescription = 0x0331CC0F;
    static constexpr float kRowGap = 5.0f;

    cVerbIconRollover();

    // The layout's, then the window (hidden) joins the rollover layer.
    bool EnsureLoaded() override;
    // The window leaves its parent first.
    bool Unload() override;
    void Show() { SetShown(true); }
    void Hide() { SetShown(false); }
    void SetRowShown(uint32_t controlId, bool shown);
    // Fits the texts and stacks the shown rows (after the texts are written).
    void LayoutRows();
};

} // namespace OV::UI
