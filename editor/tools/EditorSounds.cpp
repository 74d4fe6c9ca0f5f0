/*
 * Turns sound requests of the editor tools into commands for the sound system. Each function packs
 * its arguments into an array of id and value pairs on the stack and sends it in one call. The
 * sound system is looked up again at each call and not kept, so it may appear or go away between
 * calls.
 */
#include "editor/tools/EditorSounds.h"

#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <iterator>

namespace EventIds = Audio::EventIds;
namespace RecordIds = Audio::RecordIds;

void PostSoundCommand_0347537a(uint32_t soundId, uint32_t parameterId, const char* text)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    // A null text is dropped as well, before a text parameter is built from it.
    if (!sound || !text)
        return;
    const cSoundParameter parameters[] = {cSoundParameter::Int(RecordIds::kHandle, soundId),
                                          cSoundParameter::Int(RecordIds::kPropertyId, parameterId),
                                          cSoundParameter::Text(kEditorSoundTextParam, text)};
    sound->SendCommand(kEditorSoundTextCommand, parameters, std::size(parameters));
}

void PostSoundValue(uint32_t soundId, uint32_t parameterId, float value)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound)
        return;
    const cSoundParameter parameters[] = {
        cSoundParameter::Int(RecordIds::kHandle, soundId), cSoundParameter::Int(RecordIds::kPropertyId, parameterId),
        cSoundParameter::Float(RecordIds::kValue, value), cSoundParameter::Int(RecordIds::kFlag, 0)};
    // The count comes from the array itself, so a parameter added above is sent without a change
    // here.
    sound->SendCommand(EventIds::kSoundProperty, parameters, std::size(parameters));
}

void PlayEditorSound(uint32_t soundId)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    if (!sound)
        return;
    const cSoundParameter parameters[] = {cSoundParameter::Int(RecordIds::kSoundId, soundId),
                                          cSoundParameter::Int(RecordIds::kHandle, 0)};
    sound->SendCommand(EventIds::kStartSound, parameters, std::size(parameters));
}
