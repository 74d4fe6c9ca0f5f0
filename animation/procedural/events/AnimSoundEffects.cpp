/*
 * Carries out the sound and effect side of animation events through the audio system, the sound
 * system and the effects manager. Each function fetches its service anew and does nothing, or
 * returns false or zero, when it is absent. Audio changes are sent as messages that must be built
 * in order: begin, add the fields, send. Effects are created, given a transform and only then
 * started.
 */
#include "animation/procedural/events/AnimSoundEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "audio/game/SoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"

namespace ProceduralAnim::Events {

namespace {

constexpr int32_t kPointerTarget = 9;
constexpr int32_t kPointerAnchor = 5;
constexpr int32_t kFloatScale = 1;
constexpr int32_t kFloatTarget = 10;

Sound::ISystem* GameSoundSystem()
{
    // A null pointer stays null through the cast, so callers can test the result.
    return static_cast<Sound::ISystem*>(GetSoundSystem());
}

} // namespace

void ForceAnimVoice(uint32_t voice)
{
    if (Sound::ISystem* system = GameSoundSystem())
        system->AddParameterCurve(voice);
}

void StopAnimVoice(uint32_t voice, bool letFinish)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    audio->BeginEvent(Audio::EventIds::kStopSound);
    audio->AddInt(Audio::RecordIds::kHandle, int32_t(voice));
    // The stop mode is the inverse of letFinish: 0 lets the sound finish, 1 does not.
    audio->AddInt(Audio::RecordIds::kStopMode, letFinish ? 0 : 1);
    audio->SendEvent();
}

bool IsAnimVoiceLive(uint32_t voice)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    return audio && audio->IsHandleActive(voice);
}

void ReleaseAnimVoice(uint32_t voice)
{
    if (Audio::AudioSystem* audio = Audio::AudioSystem::Get())
        audio->ReleaseReservedHandle(voice);
}

void SetAnimVoicePosition(uint32_t voice, const float position[3])
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    // Checked before BeginEvent, so no message is begun that would not be sent.
    if (!audio || !position)
        return;
    audio->BeginEvent(Audio::EventIds::kSoundPosition);
    audio->AddInt(Audio::RecordIds::kHandle, int32_t(voice));
    audio->AddFloat(Audio::RecordIds::kPositionX, position[0]);
    audio->AddFloat(Audio::RecordIds::kPositionY, position[1]);
    audio->AddFloat(Audio::RecordIds::kPositionZ, position[2]);
    audio->SendEvent();
}

void SetAnimAudioProperty(uint32_t propertyId, float value)
{
    Audio::AudioSystem* audio = Audio::AudioSystem::Get();
    if (!audio)
        return;
    audio->BeginEvent(Audio::EventIds::kGlobalProperty);
    audio->AddInt(Audio::RecordIds::kPropertyId, int32_t(propertyId));
    audio->AddFloat(Audio::RecordIds::kValue, value);
    audio->SendEvent();
}

float QueryAnimSound(uint32_t sound)
{
    Sound::ISystem* system = GameSoundSystem();
    // Zero also stands for a missing sound system, so callers cannot tell the two apart.
    return system ? system->GetParameterCurveValue(sound) : 0.0f;
}

bool CreateAnimEffect(IEffectsWorld* world, uint32_t effectId, const float* position, const float* rotation,
                      IEffectInstance** out)
{
    IEffectInstance* local = nullptr;
    // Aliases the caller's pointer when there is one, so clearing it here also leaves *out null on
    // each failure path.
    IEffectInstance*& made = out ? *out : local;
    made = nullptr;
    // Needed even when a world is given, although the world then does the creating.
    EffectsManager* manager = GetEffectsManager();
    if (!manager)
        return false;
    const bool created = world ? world->CreateEffect(effectId, made) : manager->CreateEffect(effectId, made);
    if (!created || !made)
    {
        // An instance handed back along with a failure still holds a reference, which is dropped
        // here.
        if (made)
            made->Release();
        made = nullptr;
        return false;
    }
    SetAnimEffectTransform(made, position, rotation);
    made->StartEffect(0);
    // With out, the reference passes to the caller, who must release it. Without it, the reference
    // is given up once the effect has started.
    if (!out)
    {
        made->Release();
        made = nullptr;
    }
    return true;
}

void SetAnimEffectTransform(IEffectInstance* instance, const float* position, const float* rotation)
{
    if (!instance)
        return;
    Transform transform;
    // Starts from the current transform, so a null position or rotation leaves that part as it
    // was.
    instance->GetTransform(transform);
    if (position)
    {
        transform.mFlags |= Transform::kFlagPosition;
        ++transform.mChangeCount;
        for (int axis = 0; axis < 3; ++axis)
            transform.mPosition[axis] = position[axis];
    }
    if (rotation)
    {
        transform.mFlags |= Transform::kFlagRotation;
        ++transform.mChangeCount;
        // Swaps rows and columns between the two layouts: rotation[1], row 0 column 1, lands in
        // m[3].
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                transform.mRotation.m[column * 3 + row] = rotation[row * 3 + column];
    }
    instance->SetTransform(transform);
}

int32_t StopAnimEffect(IEffectInstance* instance, bool letFinish)
{
    return instance ? int32_t(instance->StopEffect(letFinish ? 1 : 0)) : 0;
}

void SetAnimEffectPointer9(IEffectInstance* instance, const void* pointer)
{
    if (instance)
        instance->SetPointerParameter(kPointerTarget, pointer, 1);
}

void SetAnimEffectPointer5(IEffectInstance* instance, const void* pointer)
{
    if (instance)
        instance->SetPointerParameter(kPointerAnchor, pointer, 1);
}

void SetAnimEffectFloat1(IEffectInstance* instance, float value)
{
    // The address is that of this function's own parameter, so it is valid only until the call
    // returns.
    if (instance)
        instance->SetFloatParameter(kFloatScale, &value, 1);
}

void SetAnimEffectFloat10(IEffectInstance* instance, float value)
{
    if (instance)
        instance->SetFloatParameter(kFloatTarget, &value, 1);
}

} // namespace ProceduralAnim::Events
