#pragma once
// The thin layer through which creature animation talks to the audio system and the effects
// manager. Every operation first looks for its system (or object) and does nothing, or answers
// a neutral value, when there is none, so animation runs unchanged with sound or effects off.
//
// Voices are the audio system's handles (1 to 1000). The runtime stops a part's voice with
// StopAnimVoice and then gives the handle up with ReleaseAnimVoice.

#include <cstdint>

class IEffectInstance;
class IEffectsWorld;

namespace ProceduralAnim::Events {

// Event 0x347536B: the handle, and the stop flag 1 (at once) unless letFinish.
void StopAnimVoice(uint32_t voice, bool letFinish);
// Whether the handle still plays; false without audio.
bool IsAnimVoiceLive(uint32_t voice);
// The caller no longer uses the handle.
void ReleaseAnimVoice(uint32_t voice);
// Event 0x3475373: the handle and the position.
void SetAnimVoicePosition(uint32_t voice, const float position[3]);
// The global audio property (event 0x3cdd1a9).
void SetAnimAudioProperty(uint32_t propertyId, float value);
// The game sound system's current envelope value of the playing sound; 0 without one.
float QueryAnimSound(uint32_t sound);
// Hands the voice of a forced voice sound to the game sound system (which then follows its
// envelope).
void ForceAnimVoice(uint32_t voice);

// Creates the effect in the world (null: the effects manager's default) placed at the
// position (row-major rotation; either may be null) and starts it. The instance goes to out
// with the caller's reference; without out the effect runs on without an owner. False, with
// null in out, when there is no effects manager or nothing was made.
bool CreateAnimEffect(IEffectsWorld* world, uint32_t effectId, const float* position, const float* rotation,
                      IEffectInstance** out);
// Reads the instance's transform, replaces its position and rotation where given (the
// row-major rotation stored transposed) and writes it back.
void SetAnimEffectTransform(IEffectInstance* instance, const float* position, const float* rotation);
// Stops the instance at once unless letFinish; its answer, 0 for no instance.
int32_t StopAnimEffect(IEffectInstance* instance, bool letFinish);
// Pointer parameters of kinds 9 and 5, float parameters of kinds 1 and 10 (flag 1 each).
void SetAnimEffectPointer9(IEffectInstance* instance, const void* pointer);
void SetAnimEffectPointer5(IEffectInstance* instance, const void* pointer);
void SetAnimEffectFloat1(IEffectInstance* instance, float value);
void SetAnimEffectFloat10(IEffectInstance* instance, float value);

} // namespace ProceduralAnim::Events
