/*
 * Turns creature sounds and foot contacts into start-sound events and dust effects.
 * DetectFootSteps scans the feet and sends a planted foot to FootStep and a foot that sinks
 * through the ground to FootStepOnGround. Both ask the instance's callback first; an accepted step
 * goes through EmitFootStep with the callback's choices, and only FootStep has a default of its
 * own. Foot sounds end in PlayCreatureSound, which picks the parameter set from the name. The
 * functions share the SoundInstance, whose gate the first foot sound closes; nothing here opens it
 * again.
 */
#include "animation/procedural/events/CreatureSounds.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/procedural/solver/SolverMaths.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ProceduralAnim::Events {

namespace {

using namespace SolverMaths;

// The hash folds case, so "Gain" and "gain" give the same id.
uint32_t NameId(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

SoundParameter Int(uint32_t id, int32_t v)
{
    SoundParameter p;
    p.id = id;
    p.i = v;
    return p;
}

// isFloat tells the receiver to read f; Int leaves it false so that i is read.
SoundParameter Float(uint32_t id, float v)
{
    SoundParameter p;
    p.id = id;
    p.isFloat = true;
    p.f = v;
    return p;
}

float PartSize(const SoundJoint& joint, float scale)
{
    // Twice the length of the half-extents is the box's full diagonal: 0.5 on each axis at scale 2
    // becomes (1, 1, 1), length 1.73, size 3.46.
    float e[3];
    Scale3(e, joint.halfExtents, scale);
    return 2 * Len3(e);
}

void WorldPoint(const SoundInstance& instance, const float local[3], float out[3])
{
    // The scale is not applied, so a local point must already be in scaled units. It is rotated
    // before it is moved because the instance's position is in world axes.
    Rotate(out, instance.orientation, local);
    Add3(out, out, instance.position);
}

} // namespace

uint32_t PlayCreatureSound(ICreatureAudio* audio, SoundInstance* instance, const char* name, int32_t joint,
                           const float position[3], bool tracked, bool forced, float value, int32_t footValue)
{
    if (!audio || !name)
        return 0;
    // Without an instance, or with a joint out of range, this is null; that ends voice and foot
    // sounds below, while other names still play.
    const SoundJoint* state = instance && joint >= 0 && size_t(joint) < instance->joints.size()
                                  ? &instance->joints[size_t(joint)]
                                  : nullptr;
    if (name[0] == 'v' || forced)
    {
        if (!state)
            return 0;
        // A non-zero override stands in for the joint's own sound id. Both conditions must hold
        // before a handle is taken from the pool.
        const bool mouth = state->mouthSoundId != 0 || instance->voiceOverrides[0] != 0;
        const bool voice = instance->voiceValue < 5 || state->thirdSoundId != 0 || instance->voiceOverrides[1] != 0;
        if (!mouth || !voice)
            return 0;
        const uint32_t handle = audio->VoiceHandle(tracked);
        std::vector<SoundParameter> p = {
            Int(0x039F9E01u, int32_t(state->mouthSoundId)), Float(0x039F9E0Fu, 2 * state->voiceSize),
            Int(0x039F9E08u, instance->voiceValue),         Int(0x044D63A2u, instance->firstStateFlag),
            Int(0x048DEF6Du, instance->epic ? 1 : 0)};
        // The overrides go out only as a pair; with just one of them set the sound starts without
        // either.
        if (instance->voiceOverrides[0] != 0 && instance->voiceOverrides[1] != 0)
        {
            p.push_back(Int(0x039FB001u, instance->voiceOverrides[0]));
            p.push_back(Float(0x039FB000u, float(instance->voiceOverrides[1])));
        }
        audio->StartSound(name, handle, position, p);
        if (forced)
            audio->ForceVoice(handle);
        return handle;
    }
    if (std::strncmp(name, "foot", 4) != 0)
    {
        const uint32_t handle = audio->VoiceHandle(tracked);
        audio->StartSound(name, handle, position, {});
        return handle;
    }
    if (!state || !instance->footStepGate)
        return 0;
    // The gate closes before the handle is drawn, so a second foot on the same instance returns 0
    // and uses up no voice.
    instance->footStepGate = 0;
    const uint32_t handle = audio->VoiceHandle(tracked);
    const float s = instance->scale;
    const float reference = instance->referenceLegReach * s;
    const float speed = instance->locomotion ? instance->locomotion->speed : 0.0f;
    // A negative value asks for the controller's speed, 0 without a controller. The scale cancels
    // out of the reach ratio: reach 0.6 against reference 0.5 at scale 2 gives 1.2 / 1.0 = 1.2.
    const SoundParameter p[] = {
        Int(0x048DEF6Du, instance->epic ? 1 : 0),
        Float(0x039FA0CFu, value < 0 ? speed : value),
        // A skeleton without a reference reach gives no ratio rather than an infinite one.
        Float(0x039FA0CAu, std::fabs(reference) > 1e-6f ? state->legReach * s / reference : 0.0f),
        Float(0x039FA0BEu, std::fabs(instance->creatureSize * s)),
        Float(0x039FA0C4u, PartSize(*state, s)),
        Int(0x039FA0B8u, instance->locomotion ? int32_t(instance->locomotion->feet.size()) : 0),
        Int(0x039FA0ABu, int32_t(state->footSoundId)),
        Int(0x039FA0B1u, state->position[0] < 0 ? 1 : 0),
        Int(0x039FA376u, footValue < 0 ? 0 : footValue),
        Float(NameId("gain"), 1.0f),
        Float(NameId("pitch"), 1.0f),
        Float(NameId("hipass"), 0.0f),
    };
    audio->StartSound(name, handle, position, p);
    return handle;
}

void EmitFootStep(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint,
                  float value, uint32_t effectId, int32_t footValue)
{
    // Effect id 0 means no effect and foot value -1 no sound, so a callback that accepts a step
    // but leaves both untouched silences it.
    if ((effectId == 0 && footValue == -1) || joint < 0 || size_t(joint) >= instance.joints.size())
        return;
    const SoundJoint& state = instance.joints[size_t(joint)];
    float position[3];
    WorldPoint(instance, state.position, position);
    if (effectId != 0 && effects)
        effects->CreateEffect(effectId, position, instance.orientation, PartSize(state, instance.scale));
    if (footValue != -1)
        PlayCreatureSound(audio, &instance, "foot_step", joint, position, false, false, value, footValue);
}

void FootStep(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint, float value)
{
    if (joint < 0 || size_t(joint) >= instance.joints.size())
        return;
    uint32_t effect = 0;
    int32_t footValue = -1;
    if (instance.callback && instance.callback(joint, value, 0, effect, footValue))
    {
        EmitFootStep(audio, effects, instance, joint, value, effect, footValue);
        return;
    }
    const SoundJoint& state = instance.joints[size_t(joint)];
    float position[3];
    WorldPoint(instance, state.position, position);
    const float size = PartSize(state, instance.scale);
    if (effects)
    {
        effects->CreateEffect(kFootDustEffect, position, instance.orientation, size);
        if (instance.epic)
            effects->CreateEffect(kEpicFootDustEffect, position, instance.orientation, size);
    }
    PlayCreatureSound(audio, &instance, "foot_step", joint, position, false, false, value, 0);
}

void FootStepOnGround(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance, int32_t joint,
                      float value)
{
    // There is no default here: when the callback is empty or declines, the crossing makes neither
    // dust nor sound.
    uint32_t effect = 0;
    int32_t footValue = -1;
    if (instance.callback && instance.callback(joint, value, 1, effect, footValue))
        EmitFootStep(audio, effects, instance, joint, value, effect, footValue);
}

void DetectFootSteps(ICreatureAudio* audio, ICreatureEffects* effects, SoundInstance& instance)
{
    // Written as a negated greater-than so that a NaN measure also leaves here.
    if (!(instance.motionMeasure > 0.001f) || !instance.footSteps || !instance.locomotion)
        return;
    const float* v = instance.planarVelocity;
    // The planar test compares squares, so 0.1 stands for a speed of about 0.32. Turning on the
    // spot also counts as moving.
    const bool moving = v[0] * v[0] + v[1] * v[1] > 0.1f || std::fabs(instance.turnRate) > 0.2f;
    for (const FootState& foot : instance.locomotion->feet)
    {
        const int32_t joint = foot.jointIndex;
        if (joint < 0 || size_t(joint) >= instance.joints.size())
            continue;
        const SoundJoint& state = instance.joints[size_t(joint)];
        if (state.pseudoFoot || !moving)
            continue;
        // The continue below keeps one foot from reporting both a plant and a crossing in the same
        // pass.
        if (state.plantWeight == 1.0f && foot.segmentEnded && foot.inStance)
        {
            FootStep(audio, effects, instance, joint, -1);
            continue;
        }
        if (!instance.groundCrossing || !instance.ground)
            continue;
        // The previous point uses the previous body pose too; with the current pose the body's own
        // fall would drop out of the comparison.
        float current[3], previous[3];
        WorldPoint(instance, foot.position, current);
        Rotate(previous, instance.previousOrientation, foot.previousPosition);
        Add3(previous, previous, instance.previousPosition);
        const float now = instance.spherical ? Len3(current) : current[2];
        const float before = instance.spherical ? Len3(previous) : previous[2];
        if (!(before > now))
            continue;
        // One ground height, taken at the current point, serves both ends: going from 1.2 to 0.9
        // across a height of 1.0 is a crossing, from 1.2 to 1.1 is not.
        const float height = instance.ground(current);
        if (now < height && height < before)
            FootStepOnGround(audio, effects, instance, joint, -1);
    }
}

} // namespace ProceduralAnim::Events
