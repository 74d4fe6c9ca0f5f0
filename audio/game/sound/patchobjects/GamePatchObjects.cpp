/*
 * Keeps the one audio system pointer the patch objects share and registers their classes; each
 * set-up runs even after an earlier one failed.
 */
#include "audio/game/sound/patchobjects/GamePatchObjects.h"

namespace Sound
{

namespace
{
Audio::AudioSystem* gAudio = nullptr;
}

Audio::AudioSystem* GetGamePatchAudio() { return gAudio; }
void SetGamePatchAudio(Audio::AudioSystem* audio) { gAudio = audio; }

bool SetupGamePatchObjects(Audio::AudioSystem* audio)
{
    gAudio = audio;
    bool ok = SetupPixie();
    ok = SetupMixer() && ok;
    ok = SetupTrixie() && ok;
    ok = SetupSendGame() && ok;
    return ok;
}

} // namespace Sound
