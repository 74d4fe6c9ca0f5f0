#pragma once
// A scrolling text log: the most recent lines kept in a fixed-size circular buffer (oldest
// dropped first, at most 1000), drawn bottom-up over a translucent panel, each word-wrapped
// to the window's width and coloured by its category name, with an optional vertical scroll
// bar. The object reports the plain window's class id and record, so layouts keep it as a
// window; the host calls its operations directly and fills the category colour table.
//
// Line record in the buffer (8-byte aligned): ConsoleLine, then length 16-bit characters.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/layout/LineLayout.h"
#include "ui/controls/framework/CircularAllocator.h"
#include "ui/controls/framework/WinHandlerBase.h"

namespace ZoText {
class Typesetter;
}

namespace Zo::AxlWin {

class WinScrollbar;

inline constexpr uint32_t kCID_ConsoleWindow = 0xEFBC56D8u;
inline constexpr uint32_t kConsoleStyleId = 0xEFE945B2u;

struct ConsoleLine
{
    ConsoleLine* mpNext;
    ConsoleLine* mpPrevious;
    const char* mpCategory; // one of the console's own copies, or null
    uint32_t mHeight;
    uint32_t mLength;

    const char16_t* Text() const { return reinterpret_cast<const char16_t*>(this + 1); }
    char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
};

// The panel opacity every console shares, in [0, 1] (0 at start); other values are ignored.
void SetConsoleOpacity(float opacity);
float GetConsoleOpacity();

class ConsoleWindow : public WinHandlerBase
{
public:
    static constexpr uint32_t kDefaultBufferSize = 4096;
    static constexpr uint32_t kMaxLines = 1000;

    explicit ConsoleWindow(bool withScrollbar = true);
    ~ConsoleWindow() override;

    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    bool OnMouseWheel(float x, float y, uint32_t held, int32_t delta) override;
    const char* GetDebugTypeName() const override { return "ConsoleWindow"; }

    // Trailing white space is dropped; the category name is copied (null: none).
    void AddLine(std::u16string_view text, const char* category);
    void AddLineUtf8(std::string_view text, const char* category);
    void ClearLines();
    void SetBufferSize(uint32_t bytes);
    uint32_t GetBufferSize() const { return mBufferSize; }

    // The host's table: FNV-1 hash of the category name to its colour.
    std::unordered_map<uint32_t, uint32_t>& CategoryColors() { return mCategoryColors; }
    static uint32_t CategoryKey(const char* name);

    uint32_t GetLineCount() const { return mLineCount; }
    // Oldest first; null past the newest.
    const ConsoleLine* GetLine(uint32_t index) const;
    int32_t GetScrollOffset() const { return mScrollOffset; }
    uint32_t GetTotalHeight() const { return mTotalHeight; }
    WinScrollbar* GetScrollbar() const { return mpScrollbar; }
    void SetPanelMask(uint32_t mask) { mPanelMask = mask; }
    // The category names kept (one copy each).
    size_t CategoryCopies() const { return mCategories.size(); }
    // The box lines are measured and drawn in: from the left margin to the panel's right
    // edge inside the margins.
    float LineBoxLeft() const;
    float LineBoxRight() const;

private:
    uint32_t RecordSize(uint32_t length) const;
    void RemoveOldest();
    void Measure(ConsoleLine& line);
    void Remeasure();
    void UpdateScrollbar();
    void PlaceScrollbar();
    int32_t PageSize() const;
    float ScrollbarWidth() const;
    ZoText::Typesetter& Layout();
    const char* Intern(const char* category);

    CircularAllocator mBuffer;
    uint32_t mMaxLines = kMaxLines;
    uint32_t mBufferSize = kDefaultBufferSize;
    int32_t mScrollOffset = 0;
    uint32_t mTotalHeight = 0;
    ConsoleLine* mpOldest = nullptr;
    ConsoleLine* mpNewest = nullptr;
    uint32_t mLineCount = 0;
    std::unordered_map<uint32_t, uint32_t> mCategoryColors;
    std::set<std::string, std::less<>> mCategories;
    ZoText::LineLayout mLayout;
    std::unique_ptr<ZoText::Typesetter> mpOwnLayout;
    float mMargins[4] = {4.0f, 4.0f, 4.0f, 4.0f};
    uint32_t mPanelMask = 0xFFFFFFFFu;
    bool mbInitialised = false;
    bool mbNeedsMeasure = false;
    bool mbHasScrollbar;
    WinScrollbar* mpScrollbar = nullptr;
};

// The factory (RegisterControlClasses registers it).
bool RegisterConsoleWindow();

} // namespace Zo::AxlWin
