#pragma once
// The sound system's console commands, which let a person start sounds and events by hand:
//   "aev event [record value]..." sends one audio event: event and record ids are hexadecimal
//     ("0x0347536F") or names hashed as the audio system hashes them; each value is a float;
//   "asc sound" starts the sound (a hexadecimal id or a resource name) on a new voice handle
//     through the start-sound event, and prints the handle;
//   "usermusic [0|1]" shows, or sets, the global sound property "usermusic" that music patches
//     read to give way to the player's own music.
// Output goes to the console through the command's parser.

#include <cstdint>

class CheatManager;

namespace Audio {
class AudioSystem;
}

namespace Sound {

inline constexpr const char* kAudioEventCommandName = "aev";
inline constexpr const char* kAudioStartCommandName = "asc";
inline constexpr const char* kUserMusicCommandName = "usermusic";

// Registers the three commands for the audio system with the cheat manager (none as a cheat).
void RegisterSoundConsoleCommands(Audio::AudioSystem& audio, CheatManager* cheats);
// Removes the three names from the cheat manager.
void UnregisterSoundConsoleCommands(CheatManager* cheats);

} // namespace Sound
