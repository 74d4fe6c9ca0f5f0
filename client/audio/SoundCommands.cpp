/*
 * Forwards the client's sound calls to the sound system found in the neighbour table. Sound()
 * looks that pointer up again on each call and nothing is cached, so a system that appears or goes
 * away is noticed at the next command. Simple requests use a direct method of the system, while
 * positional starts, moves and voice parameters are packed into a tagged parameter array and sent
 * as an event. The mix functions also report whether they acted.
 */
#include "client/audio/SoundCommands.h"

#include "app/kernel/NeighbourServices.h"
#include "audio/game/AudioEventIds.h"
#include "audio/game/ISoundSystem.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <iterator>

namespace {

namespace EventIds = Audio::EventIds;
namespace RecordIds = Audio::RecordIds;

ISoundSystem* Sound()
{
    return gNeighbourServices.mSoundSystem;
}

} // namespace

namespace nAudio {

bool HasSoundSystem()
{
    return Sound() != nullptr;
}

uint32_t NewVoice()
{
    ISoundSystem* sound = Sound();
    return sound ? sound->NewVoice() : 0;
}

bool IsVoicePlaying(uint32_t voice)
{
    ISoundSystem* sound = Sound();
    return sound && sound->IsVoicePlaying(voice);
}

void StartSound(uint32_t voice, uint32_t soundId)
{
    // The sound system takes the sound id first and the voice second, the reverse of this
    // function. Both are uint32_t, so the compiler would accept a swap.
    if (ISoundSystem* sound = Sound())
        sound->StartSoundOnVoice(soundId, voice);
}

void StartSoundAt(uint32_t voice, uint32_t soundId, const float position[3])
{
    if (ISoundSystem* sound = Sound())
    {
        // Each value travels with the record id that names it. The voice goes out as kHandle, the
        // same tag MoveVoice and SetVoiceParameter use to address it later.
        const cSoundParameter parameters[] = {
            cSoundParameter::Int(RecordIds::kSoundId, soundId),
            cSoundParameter::Int(RecordIds::kHandle, voice),
            cSoundParameter::Float(RecordIds::kPositionX, position[0]),
            cSoundParameter::Float(RecordIds::kPositionY, position[1]),
            cSoundParameter::Float(RecordIds::kPositionZ, position[2])};
        sound->SendCommand(EventIds::kStartSound, parameters, std::size(parameters));
    }
}

void MoveVoice(uint32_t voice, const float position[3])
{
    if (ISoundSystem* sound = Sound())
    {
        const cSoundParameter parameters[] = {
            cSoundParameter::Int(RecordIds::kHandle, voice),
            cSoundParameter::Float(RecordIds::kPositionX, position[0]),
            cSoundParameter::Float(RecordIds::kPositionY, position[1]),
            cSoundParameter::Float(RecordIds::kPositionZ, position[2])};
        sound->SendCommand(EventIds::kSoundPosition, parameters, std::size(parameters));
    }
}

void StopSound(uint32_t voice, uint32_t stopFlag)
{
    if (ISoundSystem* sound = Sound())
        sound->StopVoice(voice, stopFlag);
}

void SetVoiceParameter(uint32_t voice, uint32_t parameterId, float value)
{
    if (ISoundSystem* sound = Sound())
    {
        const cSoundParameter parameters[] = {
            cSoundParameter::Int(RecordIds::kHandle, voice),
            cSoundParameter::Int(RecordIds::kPropertyId, parameterId),
            cSoundParameter::Float(RecordIds::kValue, value), cSoundParameter::Int(RecordIds::kFlag, 0)};
        sound->SendCommand(EventIds::kSoundProperty, parameters, std::size(parameters));
    }
}

void SetGlobalProperty(uint32_t propertyId, float value)
{
    if (ISoundSystem* sound = Sound())
        sound->SetGlobalProperty(propertyId, value);
}

} // namespace nAudio

bool StartSoundMix(uint32_t mixId)
{
    ISoundSystem* sound = Sound();
    if (!sound || !sound->HasMix(mixId))
        return false;
    sound->ActivateMix(mixId);
    if (sound->HasSettingsList())
    {
        const uint32_t volumes[] = {Zo::StdC::FNV1HashString8NoCase("masterVolume"),
                                    Zo::StdC::FNV1HashString8NoCase("musicVolume"), 0x09A0474Au,
                                    Zo::StdC::FNV1HashString8NoCase("sfxVolume"),
                                    Zo::StdC::FNV1HashString8NoCase("ambienceVolume")};
        for (uint32_t id : volumes)
        {
            // The value is passed on only when the settings list holds one. An absent setting
            // leaves that volume alone instead of forcing it to this 0.
            float value = 0.0f;
            if (sound->GetSettingsValue(id, value))
                sound->SetVolume(id, value);
        }
    }
    return true;
}

bool StopSoundMix(uint32_t mixId, uint32_t argument)
{
    ISoundSystem* sound = Sound();
    if (!sound || !sound->HasMix(mixId))
        return false;
    // The argument is handed through unread; the mix check above alone decides the result.
    sound->DeactivateMix(mixId, argument);
    return true;
}
