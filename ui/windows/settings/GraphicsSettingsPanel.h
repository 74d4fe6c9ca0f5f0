#pragma once
// The graphics page of the settings screen: twelve configuration options edited through radio
// groups, a value control, the display-mode list and two check boxes. Edits stay pending until
// the screen closes with OK (Commit); presets from the data and the defaults button fill the
// pending values. Nothing is written while the player edits, so Cancel has nothing to undo.

#include "ui/windows/settings/SettingsPanel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::UI {

class cGraphicsSettingsPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0xE0CE7A77;
    static constexpr uint32_t kRoot = 0x0437A968;
    static constexpr uint32_t kOptionTextureSize = 0x046170A4;
    static constexpr uint32_t kOptionResolution = 0x046170A1;
    static constexpr uint32_t kOptionFullScreen = 0x046170A2;
    static constexpr uint32_t kOptionCacheClearing = 0x046170A3;
    static constexpr uint32_t kOptionSecondBox = 0x046170A5;
    static constexpr uint32_t kOptionPreset = 0x0472A9C4;
    static constexpr uint32_t kValueText = 0x04728B30;
    static constexpr uint32_t kFullScreenBox = 0x05B591C0;
    static constexpr uint32_t kSecondBox = 0x06F20FB8;
    static constexpr uint32_t kDefaultsButton = 0x0472A5C0;
    static constexpr uint32_t kFitWindow = 0x05CACA50;
    static constexpr uint32_t kPresetList = 0xE280C622;
    static constexpr uint32_t kPresetArray = 0x9F9C97DE;
    static constexpr uint32_t kModeItemLayout = 0xA10D844A;
    // The option ids of the page, in their order (the last is the preset index).
    static const uint32_t kOptions[12];
    static constexpr uint32_t kRadioOptionCount = 7;

    bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId) override;
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;

    // Writes the pending values (switching full screen and asking for the graphics cache to be
    // cleared when those options changed).
    void Commit();
    // Full screen was switched outside the screen.
    void SyncFullScreen();
    void SelectPreset(uint32_t index);

    // The presets of a preset text array: pairs of a name and "0x" with hexadecimal digits;
    // whole pairs only, pairs whose name hash or number is 0 left out.
    static std::vector<std::pair<uint32_t, uint32_t>> ReadPresets(const std::u16string* texts, uint32_t count);

    // -1 when the option is not pending.
    int32_t GetPending(uint32_t id) const;
    const std::vector<std::pair<uint32_t, uint32_t>>& GetPresets() const { return mPresets; }

private:
    void SetPending(uint32_t id, int32_t value);
    bool IsPending(uint32_t id) const;
    void LoadPresets();
    void FillPending(bool refillAll, bool useDefaults);
    void Refresh();
    void SyncFullScreenFromWindow();

    std::vector<std::pair<uint32_t, int32_t>> mPending;
    bool mRefreshing = false;
    std::vector<std::pair<uint32_t, uint32_t>> mPresets;
};

} // namespace OV::UI
