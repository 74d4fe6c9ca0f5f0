#pragma once
// The rollover of the editor's verb icons: a header with a title and a right-aligned value, a
// body row and a description, stacked from the top with 5 units between rows. Shown rows take
// room, hidden ones none; the texts grow their windows and the rollover grows with them. While
// loaded, the window lives on the tooltip layer.
//
// Main thread only.

#include "ui/windows/IUILayouts.h"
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

// The rollover as the window layer's neighbours hold it (IUILayouts::CreateVerbIconRollover):
// field texts by control id, a mode as the row of that id shown, loading with the rows laid
// out, and showing at a point. Owns one reference on its rollover; Release deletes the view.
class cVerbIconRolloverView final : public IVerbIconRollover
{
public:
    cVerbIconRolloverView();
    ~cVerbIconRolloverView();
    cVerbIconRolloverView(const cVerbIconRolloverView&) = delete;
    cVerbIconRolloverView& operator=(const cVerbIconRolloverView&) = delete;

    void SetFieldText(uint32_t field, const char16_t* text) override;
    void SelectMode(uint32_t mode) override;
    bool LoadAndLayout() override;
    void ShowAt(float centreX, float centreY, float offsetX, float offsetY) override;
    void Hide() override;
    bool GetWindowWidth(float& width) override;
    void Unload() override;
    void Release() override { delete this; }

    cVerbIconRollover* GetRollover() const { return mpRollover; }

private:
    cVerbIconRollover* mpRollover;
};

} // namespace OV::UI
