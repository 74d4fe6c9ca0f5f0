// Linked into a test program, points the audio layer at the App's resource manager and loader
// from the program's start, as the sound system does in the game.
#include "audio/game/resources/AppAudioResources.h"

namespace
{

const bool kInstalled = (Audio::InstallAppAudioResources(), true);

} // namespace
