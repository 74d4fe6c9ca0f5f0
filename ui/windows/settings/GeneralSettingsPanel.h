#pragma once
// The general page and the interface page: check boxes, radio groups and value controls over
// configuration options, each written as the player changes it; both put back, on Revert, the
// values they found when they opened. The general page's option kOptionConfirmed needs the
// player's confirmation on OK (the screen asks); the interface page shows the folder of
// captured movies and greys its windowed-only box in full screen.

#include "ui/windows/settings/SettingsPanel.h"

#include <cstdint>
#include <string>

namespace OV::UI {

class cGeneralSettingsPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0x7EB451B9;
    static constexpr uint32_t kRoot = 0x0437A978;
    static constexpr uint32_t kOptionConfirmed = 0x05DE7B4A;
    static constexpr uint32_t kConfirmedBox = 0x05B1CC48;
    static constexpr uint32_t kOptions[8] = {0x05664A8B, kOptionConfirmed, 0x0626F940, 0x0626F958,
                                             0x0626F9C0, 0x0685A785, 0x0685A821, 0x0685A63C};

    bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId) override;
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;
    void Revert() override;

    int32_t GetCapturedConfirmed() const { return mCaptured[1]; }
    // The player refused the confirmation: the option goes back to what the page found and
    // the box shows it.
    void RestoreConfirmedOption();

private:
    int32_t mCaptured[8] = {};
};

class cInterfaceSettingsPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0xD784232E;
    static constexpr uint32_t kRoot = 0x046C1800;
    static constexpr uint32_t kOptions[5] = {0x04EA96CB, 0x05B5BB5E, 0x0636EC26, 0x0473B8CC, 0x0473B8CB};
    static constexpr uint32_t kBoxes[3] = {0x04EA67B3, 0x05B591A8, 0x05B591D8};
    static constexpr uint32_t kWindowedOnlyLabel = 0x0669EA05;
    static constexpr uint32_t kGroupA[3] = {0x0462C820, 0x0462CB58, 0x0462CB78};
    static constexpr uint32_t kGroupB[3] = {0x0462CBA0, 0x0462CBB0, 0x0462CBB8};
    static constexpr uint32_t kFolderText = 0x06317E08;
    static constexpr uint32_t kStringTable = 0xAD7B2086;
    static constexpr uint32_t kFolderString = 0x0631825F;
    static constexpr uint32_t kFolderStringAlternate = 0x06318D68;
    static constexpr uint32_t kGreyColour = 0x99999999;
    static constexpr uint32_t kLabelColour = 0xD6FFFFFF;

    bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId) override;
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;
    void Revert() override;
    void RefreshWindowedOnlyOption();
    // The folder part shown for a movie folder path: its trailing separator and then its last
    // component dropped, the separator before that kept; a path without any separator stays.
    static std::u16string FolderForDisplay(const std::u16string& path);

private:
    void FillFolderText();

    int32_t mCaptured[5] = {};
};

} // namespace OV::UI
