#include "editor/tools/EditorSounds.h"

#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <iterator>

void PostSoundCommand_0347537a(uint32_t soundId, uint32_t parameterId, const char* text)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound || !text)
        return;
    const cSoundParameter parameters[] = {cSoundParameter::Int(0x03475385u, soundId),
                                          cSoundParameter::Int(0x034753A7u, parameterId),
                                          cSoundParameter::Text(kEditorSoundTextParam, text)};
    sound->SendCommand(kEditorSoundTextCommand, parameters, std::size(parameters));
}

void PostSoundValue(uint32_t soundId, uint32_t parameterId, float value)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound)
        return;
    const cSoundParameter parameters[] = {
        cSoundParameter::Int(0x03475385u, soundId), cSoundParameter::Int(0x034753A7u, parameterId),
        cSoundParameter::Float(0x034753AAu, value), cSoundParameter::Int(0x034753ADu, 0)};
    sound->SendCommand(0x03475376u, parameters, std::size(parameters));
}

void PlayEditorSound(uint32_t soundId)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound)
        return;
    const cSoundParameter parameters[] = {cSoundParameter::Int(0x03475381u, soundId),
                                          cSoundParameter::Int(0x03475385u, 0)};
    sound->SendCommand(0x03475365u, parameters, std::size(parameters));
}
