#pragma once
// The sound page: mute, the speaker mode and output mode radio buttons and four volume
// sliders over the sound system's audio options, written as the player changes them; a held
// volume slider plays its preview sound. Revert (Cancel, Escape) puts back what the page found
// when it opened, the pending output mode included. Without a running sound system the page
// does nothing.

#include "ui/windows/settings/SettingsPanel.h"

#include <cstdint>

class ISoundSystem;

namespace OV::UI {

class cSoundSettingsPanel final : public cSettingsPanel
{
public:
    static constexpr uint32_t kLayout = 0xEE885B76;
    static constexpr uint32_t kRoot = 0x0437A960;
    static constexpr uint32_t kMuteBox = 0x899EB157;
    static constexpr uint32_t kSpeakerButtons[3] = {0x048DF982, 0x048DF96C, 0x048DF95D};
    static constexpr uint32_t kOutputButtons[3] = {0xDE52C409, 0xF24B36E0, 0xAEFD81A1};
    static constexpr uint32_t kOutputModes[3] = {2, 4, 5};
    // The volume sliders; each control id is its preference id.
    static constexpr uint32_t kMasterSlider = 0xADED51D5;
    static constexpr uint32_t kSfxSlider = 0x3AF239C4;
    static constexpr uint32_t kMusicSlider = 0x8BDD39EC;
    static constexpr uint32_t kVoiceSlider = 0x09A0474A;
    static constexpr uint32_t kSliders[4] = {kMasterSlider, kSfxSlider, kMusicSlider, kVoiceSlider};
    // Modes of the mode manager in which the output mode may change.
    static constexpr uint32_t kOutputModeModes[3] = {0x06BA9AB9, 0x02CCD1D2, 0x042B4372};
    static constexpr uint32_t kAppOfferAllOutputs = 0x063AB656;
    static constexpr uint32_t kPreviewMusic = 0x277CA83B;
    static constexpr uint32_t kPreviewSfx = 0x1E710A73;
    static constexpr uint32_t kPreviewVoice = 0x6EF5EDB9;

    bool Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId) override;
    void Close() override;
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message) override;
    void Revert() override;

    uint32_t GetPreviewVoice() const { return mPreview; }

private:
    ISoundSystem* Sound() const;
    void StopPreview();

    uint32_t mPreview = 0;
    uint32_t mSpeakerMode = 3;
    float mVolumes[4] = {};
    bool mHasVolume[4] = {};
    uint32_t mOutputMode = 0;
    bool mHadPending = false;
    uint32_t mPendingMode = 0;
    bool mMute = false;
};

} // namespace OV::UI
