// The audio settings of the options screens, kept as preferences in the App's preference list,
// and the audio events their changes send. Volumes go both to the audio system's property of
// the preference id and, as "gain", to their mix group(s); the speaker mode is only stored as
// pending and taken over at the next start of the sound system. Without a preference list the
// functions do nothing (getters give their defaults); without an audio system nothing is sent.
#pragma once

#include <cstdint>

namespace Sound
{

namespace Preferences
{
constexpr uint32_t kMasterVolume = 0xADED51D5;   // "masterVolume"
constexpr uint32_t kMusicVolume = 0x8BDD39EC;    // "musicVolume"
constexpr uint32_t kSfxVolume = 0x3AF239C4;      // "sfxVolume"
constexpr uint32_t kAmbienceVolume = 0x47CAE967; // "ambienceVolume"
constexpr uint32_t kVoiceOverVolume = 0x09A0474A;
constexpr uint32_t kMuteAll = 0x899EB157;        // "muteAll"
constexpr uint32_t kSpeakerMode = 0x49D4C74D;    // "speakerMode"
constexpr uint32_t kPendingSpeakerMode = 0xCB329070;
constexpr uint32_t kSoundQuality = 0x7D8ED666;
} // namespace Preferences

constexpr uint32_t kGainProperty = 0x25DF0108;          // "gain"
constexpr uint32_t kQualityLevelProperty = 0x6DF5822D;  // the audio system's quality level
constexpr uint32_t kDefaultSoundQuality = 3;

// The reference-counted preferences object of the sound system.
class cAudioPreferences
{
public:
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    // Every volume property to 1.0, then each stored float volume to its property and group
    // gain(s), in the order master, music, voice-over, sfx, ambience. Always true.
    bool Apply();

private:
    int32_t mRefCount = 0;
};

// True and the value when the preference exists as a float.
bool GetAudioOptionFloat(uint32_t id, float& out);
// "speakerMode" as stored, else 0.
uint32_t GetSpeakerModeOption();
// The quality level as stored, else 3.
uint32_t GetSoundQualityOption();
bool GetMuteAllOption();
// Group gain(s) of the id (none for an id outside the five), stores the float, then the
// audio system property of the id.
void SetVolumeOption(uint32_t id, float value);
// Modes 2, 4 and 5 are stored as the pending mode; any other changes nothing.
void SetSpeakerModeOption(uint32_t mode);
// The pending mode, when one is stored.
bool GetPendingSpeakerModeOption(uint32_t& mode);
// Puts the pending mode back: stored as mode when has, else removed.
void RestorePendingSpeakerModeOption(bool has, uint32_t mode);
// A level that differs from the stored one is stored and sent as the quality property.
void SetSoundQualityOption(uint32_t level);
// A flag that differs from the stored one is stored and sent as "muteAll" (1.0 or 0.0).
void SetMuteAllOption(bool flag);

} // namespace Sound
