/*
 * Reads and writes the audio settings in the application's preference list and forwards changes as
 * audio events. Apply pushes the stored volumes out in one pass, while the setters store and send
 * one setting at a time. The preference list is fetched anew in each function, and SendGroupGains
 * is the shared step that turns a volume id into the mix groups it controls.
 */
#include "audio/game/sound/AudioOptions.h"

#include "audio/game/sound/AudioEvents.h"

#include "audio/game/layer/AudioSystem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <iterator>

namespace Sound
{

namespace
{

constexpr uint32_t kMasterGroup = 0x419C2C6E; // "all"
constexpr uint32_t kMusicGroup = 0x48D40DFA;
constexpr uint32_t kVoiceOverGroup = 0x18AF3B80;
constexpr uint32_t kSfxGroups[2] = {0xEAFA4162, 0x19C4E8AB};
constexpr uint32_t kAmbienceGroup = 0x3DB1FFE5;

constexpr uint32_t kVolumeOrder[5] = {Preferences::kMasterVolume, Preferences::kMusicVolume,
                                      Preferences::kVoiceOverVolume, Preferences::kSfxVolume,
                                      Preferences::kAmbienceVolume};

// The id picks the groups: sfx reaches two, the other four volumes one each, and an unknown id
// sends nothing.
void SendGroupGains(uint32_t id, float value)
{
    auto send = [value](uint32_t group) { PostSoundProperty(group, kGainProperty, value, 1); };
    switch (id)
    {
    case Preferences::kMasterVolume: send(kMasterGroup); break;
    case Preferences::kMusicVolume: send(kMusicGroup); break;
    case Preferences::kVoiceOverVolume: send(kVoiceOverGroup); break;
    case Preferences::kSfxVolume:
        for (uint32_t group : kSfxGroups)
            send(group);
        break;
    case Preferences::kAmbienceVolume: send(kAmbienceGroup); break;
    default: break;
    }
}

} // namespace

int32_t cAudioPreferences::Release()
{
    // The count starts at 0, so an owner must call AddRef before its Release. The object deletes
    // itself at the last one and therefore has to come from new; no member may be touched after
    // that.
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cAudioPreferences::Apply()
{
    // Resetting first leaves a volume without a stored value at 1.0. With only music stored as
    // 0.4, five properties go to 1.0, then the music property and the music group's gain go to
    // 0.4; the other groups get no gain event.
    for (uint32_t id : kVolumeOrder)
        SetGlobalProperty(id, 1.0f);
    cPropertyList* preferences = GetPreferences();
    if (preferences == nullptr || Audio::AudioSystem::Get() == nullptr)
        return true;
    for (uint32_t id : kVolumeOrder)
    {
        float value = 0.0f;
        if (!cPropertyList::GetFloat(preferences, id, value))
            continue;
        SetGlobalProperty(id, value);
        SendGroupGains(id, value);
    }
    return true;
}

bool GetAudioOptionFloat(uint32_t id, float& out)
{
    return cPropertyList::GetFloat(GetPreferences(), id, out);
}

uint32_t GetSpeakerModeOption()
{
    uint32_t mode = 0;
    // The return value decides, not what the lookup may have left in mode.
    return cPropertyList::GetUInt32(GetPreferences(), Preferences::kSpeakerMode, mode) ? mode : 0;
}

uint32_t GetSoundQualityOption()
{
    uint32_t level = kDefaultSoundQuality;
    return cPropertyList::GetUInt32(GetPreferences(), Preferences::kSoundQuality, level) ? level
                                                                                          : kDefaultSoundQuality;
}

bool GetMuteAllOption()
{
    bool flag = false;
    return cPropertyList::GetBool(GetPreferences(), Preferences::kMuteAll, flag) && flag;
}

void SetVolumeOption(uint32_t id, float value)
{
    cPropertyList* preferences = GetPreferences();
    if (preferences == nullptr)
        return;
    // The value is neither clamped nor compared with the stored one, so a repeated call sends and
    // stores again.
    SendGroupGains(id, value);
    preferences->SetProperty(id, ZoVariant(value));
    SetGlobalProperty(id, value);
}

void SetSpeakerModeOption(uint32_t mode)
{
    cPropertyList* preferences = GetPreferences();
    if (preferences == nullptr || (mode != 2 && mode != 4 && mode != 5))
        return;
    // Stored under the pending key only, so GetSpeakerModeOption keeps reporting the mode in use.
    preferences->SetProperty(Preferences::kPendingSpeakerMode, ZoVariant(mode));
}

bool GetPendingSpeakerModeOption(uint32_t& mode)
{
    return cPropertyList::GetUInt32(GetPreferences(), Preferences::kPendingSpeakerMode, mode);
}

void RestorePendingSpeakerModeOption(bool has, uint32_t mode)
{
    cPropertyList* preferences = GetPreferences();
    if (preferences == nullptr)
        return;
    // Takes the result and mode of an earlier GetPendingSpeakerModeOption, which lets a caller
    // undo a change. Removing the key matters when there was none: any stored number would
    // afterwards read as a pending mode.
    if (has)
        preferences->SetProperty(Preferences::kPendingSpeakerMode, ZoVariant(mode));
    else
        preferences->RemoveProperty(Preferences::kPendingSpeakerMode);
}

void SetSoundQualityOption(uint32_t level)
{
    cPropertyList* preferences = GetPreferences();
    // The comparison sees the default too: with nothing stored, level 3 is neither stored nor
    // sent, while level 2 is both.
    if (preferences == nullptr || level == GetSoundQualityOption())
        return;
    preferences->SetProperty(Preferences::kSoundQuality, ZoVariant(level));
    SetGlobalProperty(kQualityLevelProperty, float(level));
}

void SetMuteAllOption(bool flag)
{
    cPropertyList* preferences = GetPreferences();
    // An absent preference counts as false, so clearing a flag that was never set does nothing.
    if (preferences == nullptr || flag == GetMuteAllOption())
        return;
    preferences->SetProperty(Preferences::kMuteAll, ZoVariant(flag));
    SetGlobalProperty(Preferences::kMuteAll, flag ? 1.0f : 0.0f);
}

} // namespace Sound
