// The small senders of the game sound system: each begins one audio event on the running audio
// system, adds its records and sends it. Without a running audio system they send nothing.
// Main thread only.
#pragma once

#include "audio/game/layer/MessageEvents.h"

#include <cstdint>

namespace Sound
{

namespace Events
{
constexpr uint32_t kStartSound = Audio::EventIds::kStartSound;
constexpr uint32_t kStopSound = Audio::EventIds::kStopSound;
constexpr uint32_t kSoundGain = Audio::EventIds::kSoundGain;
constexpr uint32_t kSoundPosition = Audio::EventIds::kSoundPosition;
constexpr uint32_t kSoundProperty = Audio::EventIds::kSoundProperty;
constexpr uint32_t kGlobalProperty = Audio::EventIds::kGlobalProperty;
constexpr uint32_t kVoicePause = 0x042C8C77;
constexpr uint32_t kStopGroup = 0x07EAD55C;
constexpr uint32_t kStopAll = 0x044888B0;
constexpr uint32_t kMix = 0x05C2B8A3;
constexpr uint32_t kPreload = 0x060C62F5;
constexpr uint32_t kSoundContext = 0x043390FD;
constexpr uint32_t kResourceReload = 0x0436201E;
constexpr uint32_t kModifierPrimitive = 0x0435E22D;
constexpr uint32_t kProjectedDistance = 0x07F43DC0;
} // namespace Events

namespace Records
{
constexpr uint32_t kSoundId = Audio::RecordIds::kSoundId;
constexpr uint32_t kHandle = Audio::RecordIds::kHandle;
constexpr uint32_t kStartFlagA = 0x03475389;
constexpr uint32_t kStartFlagB = 0x0347538C;
constexpr uint32_t kX = Audio::RecordIds::kPositionX;
constexpr uint32_t kY = Audio::RecordIds::kPositionY;
constexpr uint32_t kZ = Audio::RecordIds::kPositionZ;
constexpr uint32_t kStopFlag = Audio::RecordIds::kStopMode;
constexpr uint32_t kGain = Audio::RecordIds::kGain;
constexpr uint32_t kPropertyId = Audio::RecordIds::kPropertyId;
constexpr uint32_t kValue = Audio::RecordIds::kValue;
constexpr uint32_t kApplyNow = Audio::RecordIds::kFlag;
constexpr uint32_t kPause = 0x042C8C8B;
constexpr uint32_t kGroup = 0x04362049;
constexpr uint32_t kType = 0x04362059;
constexpr uint32_t kPreloadIds = 0x060C631D;
constexpr uint32_t kContext = 0x0433911B;
constexpr uint32_t kNotificationType = 0x03A0FCE5;
constexpr uint32_t kNotificationValue = 0x039E3C9F;
} // namespace Records

// Global property: event 0x03CDD1A9 {property id, value}.
void SetGlobalProperty(uint32_t propertyId, float value);
// Start sound: event 0x03475365 {sound id, handle}.
void StartSound(uint32_t soundId, uint32_t handle);
// Stop sound: event 0x0347536B {handle, stop flag}.
void StopSound(uint32_t handle, int32_t flag);
// Start sound at a position: 0x03475365 {sound id, handle, x, y, z}.
void PostStartSoundAt(uint32_t soundId, uint32_t handle, float x, float y, float z);
// Move a sound: 0x03475373 {handle, x, y, z}.
void PostSoundPosition(uint32_t handle, float x, float y, float z);
// A property of an object (sound handle or group): 0x03475376 {object, property, value, apply now}.
void PostSoundProperty(uint32_t objectId, uint32_t propertyId, float value, int32_t applyNow);
// Pause (1) or resume (0) a sound: 0x042C8C77 {handle, pause}.
void PostVoicePause(uint32_t handle, int32_t pause);
// An event with one integer record.
void PostIntEvent(uint32_t eventId, uint32_t recordId, int32_t value);

} // namespace Sound
