/*
 * Forwards UI sounds to a sound system that System() resolves anew on each call; one given at
 * construction wins over the one in the global services.
 */
#include "editor/ui/EditorUISounds.h"

#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

ISoundSystem* cEditorUISounds::System() const
{
    return mpSystem ? mpSystem : gNeighbourServices.mSoundSystem;
}

void cEditorUISounds::StartSound(uint32_t soundId, uint32_t value)
{
    if (ISoundSystem* system = System())
        system->StartSoundOnVoice(soundId, value);
}

uint32_t cEditorUISounds::GetCurrentValue()
{
    ISoundSystem* system = System();
    return system ? system->GetDefaultVoice() : 0;
}
