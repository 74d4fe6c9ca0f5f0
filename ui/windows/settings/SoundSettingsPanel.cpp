/*
 * Reads the sound system's state into the controls when the page opens, and keeps that state as
 * the snapshot for Revert. Control messages are then written straight to the sound system, so
 * there is no separate apply step. Mouse presses on a slider additionally start and stop one
 * preview sound, whose id is held until the release, the next press or Close.
 */
#include "ui/windows/settings/SoundSettingsPanel.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/slider/WinSlider.h"

namespace OV::UI {

using namespace Zo::AxlWin;

// The sound system's names: its "sound quality" is the page's speaker mode (1 to 3) and its
// "speaker mode" the page's output mode (2, 4, 5, taken over at the next audio start).

namespace {

WinSlider* AsSlider(IWindow* window)
{
    return window ? static_cast<WinSlider*>(window->AsInterface(kIID_IWinSlider)) : nullptr;
}

// The returned position also indexes mVolumes and mHasVolume, so the order of kSliders ties the
// three arrays together; -1 means the id is no volume slider.
int SliderIndex(uint32_t id)
{
    for (int i = 0; i < 4; ++i)
        if (cSoundSettingsPanel::kSliders[i] == id)
            return i;
    return -1;
}

} // namespace

// A disabled sound system counts as a missing one, so callers need a single null check.
ISoundSystem* cSoundSettingsPanel::Sound() const
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    return sound && sound->IsEnabled() ? sound : nullptr;
}

bool cSoundSettingsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    const bool loaded = cSettingsPanel::Init(layout, owner, rootId);
    ISoundSystem* sound = Sound();
    if (!sound)
        return loaded;
    mMute = sound->GetAllMuted();
    SetChecked(Find(kMuteBox), mMute);
    mSpeakerMode = sound->GetSoundQuality();
    // Button i stands for mode i + 1: mode 2 checks kSpeakerButtons[1], and a mode outside 1 to 3
    // checks none.
    for (uint32_t i = 0; i < 3; ++i)
        SetChecked(Find(kSpeakerButtons[i]), mSpeakerMode == i + 1);
    mOutputMode = sound->GetSpeakerMode();
    mHadPending = sound->GetPendingSpeakerMode(mPendingMode);
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    // Without a mode manager the id is 0, which matches none of the three modes, so the output
    // buttons end up disabled.
    const uint32_t mode = modes ? modes->GetCurrentModeId() : 0;
    const bool changeable = mode == kOutputModeModes[0] || mode == kOutputModeModes[1] || mode == kOutputModeModes[2];
    const bool allOutputs = GetAppBool(kAppOfferAllOutputs);
    for (uint32_t i = 0; i < 3; ++i) {
        IWindow* button = Find(kOutputButtons[i]);
        if (!button)
            continue;
        // The first output button stays on offer; the other two are hidden and disabled when the
        // App property is not true.
        if (i > 0 && !allOutputs) {
            button->SetFlags(kWinVisible | kWinEnabled, false);
            continue;
        }
        button->SetFlags(kWinEnabled, changeable);
        SetChecked(button, mOutputMode == kOutputModes[i]);
    }
    for (int i = 0; i < 4; ++i) {
        WinSlider* slider = AsSlider(Find(kSliders[i]));
        if (!slider)
            continue;
        slider->SetFlags(kWinEnabled, true);
        float volume = 0.0f;
        // The volume is a fraction of the slider's range: 0.5 with a maximum of 50 puts the slider
        // at 25. mHasVolume is set only after a successful read, so Revert never writes back a
        // volume that was not read.
        if (sound->GetVolume(kSliders[i], volume)) {
            slider->SetValue(int32_t(float(slider->GetMaximum()) * volume), false);
            mVolumes[i] = volume;
            mHasVolume[i] = true;
        }
    }
    return loaded;
}

void cSoundSettingsPanel::StopPreview()
{
    // This asks the sound system directly instead of through Sound(), so a preview is stopped even
    // if sound was disabled after it started. Clearing the id makes a repeated call do nothing.
    if (mPreview == 0)
        return;
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->StopUISound(mPreview, 0);
    mPreview = 0;
}

void cSoundSettingsPanel::Close()
{
    // If the page closes while a slider is held, this is what ends the preview, as the mouse
    // release may no longer arrive.
    StopPreview();
    cSettingsPanel::Close();
}

bool cSoundSettingsPanel::HandleUIMessage(IWindow* window, WinMessage& message)
{
    ISoundSystem* sound = Sound();
    if (!sound)
        return false;
    switch (message.mType) {
    case kMsgMouseDown:
    case kMsgMouseUp: {
        // Only through the slider's own window, so that a press is seen once.
        const int index = window ? SliderIndex(window->GetControlID()) : -1;
        if (index < 0)
            return false;
        if (message.mType == kMsgMouseDown) {
            // Only one preview id is kept, so the old sound must stop before its id is
            // overwritten.
            StopPreview();
            // Index 1 has the effects preview and index 3 the voice preview; the master and music
            // sliders share the music one.
            const uint32_t preview = index == 1 ? kPreviewSfx : index == 3 ? kPreviewVoice : kPreviewMusic;
            mPreview = sound->StartUISound(preview);
        } else {
            StopPreview();
        }
        return false;
    }
    case kMsgButtonClick: {
        IWindow* source = message.mpSource;
        if (!source)
            return false;
        const uint32_t id = source->GetControlID();
        for (uint32_t i = 0; i < 3; ++i) {
            if (id == kSpeakerButtons[i]) {
                sound->SetSoundQuality(i + 1);
                return true;
            }
            if (id == kOutputButtons[i]) {
                sound->SetSpeakerMode(kOutputModes[i]);
                return true;
            }
        }
        if (id == kMuteBox) {
            // The box's own state is passed on instead of toggling the stored mute, so the two
            // cannot drift apart.
            sound->SetAllMuted(IsChecked(source));
            return true;
        }
        return false;
    }
    case kMsgSliderValue: {
        // Here the slider is taken from the message source, not from the receiving window as for
        // mouse presses. A value of 25 with a maximum of 50 sets the volume to 0.25.
        WinSlider* slider = AsSlider(message.mpSource);
        const int index = slider ? SliderIndex(slider->GetControlID()) : -1;
        if (index < 0)
            return false;
        // A slider without a range leaves the volume as it was.
        if (slider->GetMaximum() > 0)
            sound->SetVolume(kSliders[index], float(message.GetInt(2)) / float(slider->GetMaximum()));
        return true;
    }
    default:
        return false;
    }
}

void cSoundSettingsPanel::Revert()
{
    ISoundSystem* sound = Sound();
    if (!sound)
        return;
    sound->SetAllMuted(mMute);
    sound->SetSoundQuality(mSpeakerMode);
    for (int i = 0; i < 4; ++i)
        if (mHasVolume[i])
            sound->SetVolume(kSliders[i], mVolumes[i]);
    sound->SetSpeakerMode(mOutputMode);
    // An output mode chosen on the page would otherwise wait for the next audio start.
    sound->RestorePendingSpeakerMode(mHadPending, mPendingMode);
}

} // namespace OV::UI
