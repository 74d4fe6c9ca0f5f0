#pragma once
// The credits page: two columns of localized texts from the credits list in a vertical scroll
// frame. The view eases towards a target position every frame; the wheel and the scroll bar
// move the target, and three seconds without either (or a tab switch) start a slow automatic
// scroll.

#include "ui/windows/settings/SettingsPanel.h"

#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::AxlWin {
class WinScrollbar;
}

namespace OV::UI {

// The credits list: property list kInstance of group kGroup, key array kEntries; each key's
// instance is a string id and its group a string table.
class cCreditsList
{
public:
    static constexpr uint32_t kInstance = 0x80A8E567;
    static constexpr uint32_t kGroup = 0x0463D0B7;
    static constexpr uint32_t kEntries = 0x0463D294;
    static constexpr uint32_t kGatedTable = 0xABE0CC37;

    void Load();
    uint32_t GetCount() const { return uint32_t(mEntries.size()); }
    uint32_t GetTable(uint32_t index) const { return index < mEntries.size() ? mEntries[index].mGroup : 0; }
    // " " for tables 0 and 1 and for the gated table with string 0; else the localized text.
    std::u16string GetText(uint32_t index) const;

private:
    std::vector<Zo::ResourceKey> mEntries;
};

class cCreditsPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0x1B73D57E;
    static constexpr uint32_t kRoot = 0x0463F008;
    static constexpr uint32_t kContainer = 0x06036E78;
    static constexpr uint32_t kHost = 0x06036E80;
    static constexpr uint32_t kFrameBar = 0x04AB5E70;
    static constexpr uint32_t kEnglishOnlyTable = 0xD4041E7E;
    static constexpr uint32_t kAppShowGated = 0x061B67B6;

    bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId) override;
    void Close() override;
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;

    void FillCreditsFrame();
    void RestartIdleTimer();

    float GetTarget() const { return mTarget; }
    float GetPosition() const { return mPosition; }
    float GetMax() const { return mMax; }
    void SetMax(float max) { mMax = max; }
    bool IsAutoScrolling() const { return mAutoScroll; }
    Zo::AxlWin::IWindow* GetContainer() const { return mpContainer; }
    Zo::AxlWin::WinScrollbar* GetScrollBar() const { return mpScrollBar; }
    cCreditsList& GetList() { return mList; }

private:
    cCreditsList mList;
    float mTarget = 0.0f;
    float mPosition = 0.01f;
    float mMax = 0.0f;
    Zo::AxlWin::IWindow* mpContainer = nullptr;
    Zo::AxlWin::IWindow* mpFrame = nullptr;
    Zo::AxlWin::IWindow* mpContent = nullptr;
    Zo::AxlWin::WinScrollbar* mpScrollBar = nullptr;
    bool mUserScrolling = false;
    float mLastContentBottom = 0.0f;
    Zo::StdC::Stopwatch mFrameTimer{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    Zo::StdC::Stopwatch mIdleTimer{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    bool mAutoScroll = false;
};

} // namespace OV::UI
