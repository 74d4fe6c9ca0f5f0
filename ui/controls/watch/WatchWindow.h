#pragma once
// WatchWindow: a developer window listing labelled values: a column of labels (right
// aligned) and a column in which each entry draws its own value. Entries are the
// application's objects, linked into the window's ring and destroyed with it; after changing
// them the application sets the needs-measuring flag, and the next Update measures the rows
// and labels and resizes the window to fit. The label and value text styles (0x6FB342B7 and
// 0x6FB342B8) are registered by the first watch window and removed with the last one.
// Takes no mouse input and wants an Update every frame.

#include <cstdint>
#include <memory>
#include <string>

#include "text/layout/TextStyle.h"
#include "ui/controls/framework/Window.h"

namespace ZoText {
class Typesetter;
}

namespace Zo::AxlWin {

class DrawContext2D;

inline constexpr uint32_t kCID_WatchWindow = 0x6FB339C9u;
inline constexpr uint32_t kIID_WatchWindow = 0x8FB339CDu;
inline constexpr uint32_t kWatchLabelStyle = 0x6FB342B7u;
inline constexpr uint32_t kWatchValueStyle = 0x6FB342B8u;

// One watched value; what the watch window needs of the application's object.
class WatchEntry
{
public:
    explicit WatchEntry(std::u16string label) : mLabel(std::move(label)) {}
    virtual ~WatchEntry() = default;
    WatchEntry(const WatchEntry&) = delete;
    WatchEntry& operator=(const WatchEntry&) = delete;
    // Draws the value into rect in the value style (its id and the prepared style).
    virtual void DrawValue(DrawContext2D& dc, uint32_t valueStyleId, const ZoText::TextStyle& valueStyle,
                           const WinRect& rect) = 0;

    std::u16string mLabel;

private:
    friend class WatchWindow;
    WatchEntry* mpNext = nullptr;
    WatchEntry* mpPrevious = nullptr;
};

class WatchWindow final : public Window
{
public:
    WatchWindow();
    ~WatchWindow() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WatchWindow; }
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    const char* GetDebugTypeName() const override { return "WatchWindow"; }

    // Links the entry at the end of the ring (the window owns it from then on).
    void AddEntry(WatchEntry* entry);
    void SetNeedsMeasuring() { mbNeedsMeasuring = true; }
    bool NeedsMeasuring() const { return mbNeedsMeasuring; }
    // Row height and label width from the styles, then the window's size from them.
    void Measure();

    float GetRowHeight() const { return mRowHeight; }
    float GetLabelWidth() const { return mLabelWidth; }
    float GetValueWidth() const { return mValueWidth; }
    void SetValueWidth(float width) { mValueWidth = width; }
    // How many watch windows exist (they share the two styles).
    static uint32_t InstanceCount();

private:
    ZoText::Typesetter& Layout();

    WatchEntry* mpFirst = nullptr;
    WatchEntry* mpLast = nullptr;
    float mRowHeight = 0.0f;
    float mLabelWidth = 0.0f;
    float mValueWidth = 90.0f;
    bool mbNeedsMeasuring = true;
    ZoText::TextStyle mLabelOptions;
    ZoText::TextStyle mValueOptions;
    uint32_t mBackground = 0x863D517Fu;
    uint32_t mFrame = 0x6E8A9DC4u;
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
};

bool RegisterWatchWindow();

} // namespace Zo::AxlWin
