#pragma once
// Creature sounds and foot steps. Named sounds of animation events start with the audio
// system's start-sound event; voice sounds (names beginning with "v", and forced sounds) carry
// the mouth and voice parameters and play only where the creature has a voice; "foot..."
// sounds carry the foot-step parameters and pass one instance gate, so two feet landing in one
// frame make one sound. Foot steps come from feet the stepping code reports as just planted,
// from feet crossing the ground downwards, and from foot-step events; each spawns a dust
// effect at the foot (a second one for an epic creature) and the "foot_step" sound, unless the
// game's event callback takes the step over.

#include <cstdint>
#include <functional>
#include <span>

namespace ProceduralAnim {
class cLocomotionController;
}

namespace ProceduralAnim::Events {

constexpr uint32_t kFootDustEffect = 0x2D4ADB36u;
constexpr uint32_t kEpicFootDustEffect = 0xDCAE75D5u;

struct SoundParameter
{
    uint32_t id = 0;
    bool isFloat = false;
    float f = 0;
    int32_t i = 0;
};

// The audio side: voice handles from two pools (0 for none) and the start-sound event.
class ICreatureAudio
{
public:
    virtual ~ICreatureAudio() = default;
    virtual uint32_t VoiceHandle(bool tracked) = 0;
    virtual void StartSound(const char* name, uint32_t handle, const float position[3],
                            std::span<const SoundParameter> parameters) = 0;
    // A forced voice handed to the game's sound system as well.
    virtual void ForceVoice(uint32_t handle) { (void)handle; }
};

// The effects side: creates an effect at a place with a size; false when it cannot.
class ICreatureEffects
{
public:
    virtual ~ICreatureEffects() = default;
    virtual bool CreateEffect(uint32_t id, const float position[3], const float orientation[4], float size) = 0;
};

struct SoundJoint
{
    float position[3] = {0, 0, 0}; // in the instance's frame (x is the side of the body)
    float halfExtents[3] = {0.5f, 0.5f, 0.5f};
    uint32_t footSoundId = 0;
    uint32_t mouthSoundId = 0;
    uint32_t thirdSoundId = 0;
    float legReach = 0;
    float voiceSize = 0;
    float plantWeight = 0;
    bool pseudoFoot = false;
};

struct SoundInstance
{
    float scale = 1;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float previousPosition[3] = {0, 0, 0};
    float previousOrientation[4] = {0, 0, 0, 1};
    float planarVelocity[2] = {0, 0};
    float turnRate = 0;
    float motionMeasure = 0;
    bool footSteps = true;
    bool groundCrossing = false;
    uint8_t footStepGate = 1;
    bool epic = false;
    uint8_t firstStateFlag = 0;
    int32_t voiceValue = 0;
    int32_t voiceOverrides[2] = {0, 0};
    float creatureSize = 1;
    float referenceLegReach = 1;
    std::span<SoundJoint> joints;
    const cLocomotionController* locomotion = nullptr;
    std::function<float(const float point[3])> ground;
    bool spherical = false;
    // The game's take-over: (joint, value, crossing, effect id out, foot value out) -> chose.
    std::function<bool(int32_t joint, float value, int32_t crossing, uint32_t& effect, int32_t& footValue)> callback;
};

// Starts a sound at a world position; the voice handle, 0 when nothing started.
uint32_t PlayCreatureSound(ICreatureAudio* audio, SoundInstance* instance, const char* name, int32_t joint,
                           const float position[3], bool tracked, bool forced, float value, int32_t footValue);
void DetectFootSteps(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance);
void FootStep(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint, float value);
void FootStepOnGround(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint,
                      float value);
void EmitFootStep(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint,
                  float value, uint32_t effectId, int32_t footValue);

} // namespace ProceduralAnim::Events
