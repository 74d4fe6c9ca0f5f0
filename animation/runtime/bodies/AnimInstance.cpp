/*
 * Keeps the play clock of one animation on one body and turns clock times into sampled channels.
 * Assign takes the references, sizes the channel states and settles the binding; Start puts the
 * clock at 0 and does the first evaluation; AdvanceTo then maps a time to a position, counts
 * finished loops and has Evaluate sample the channels and collect events. Assign has to come
 * before Start, and AdvanceTo does nothing while playing is false.
 */
#include "animation/runtime/bodies/AnimInstance.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include <cmath>
#include <span>

namespace {

uint32_t gNextInstanceSerial = 0xD6000000u;

// Times and lengths below this count as zero.
constexpr double kAnimEpsilon = 1e-6;

// The new object is counted before the old one is released, so an object kept alive only through
// the old one survives the switch. A null object just empties the slot.
template <class T> void Hold(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

void StopBlocks(const cAnimInstance& instance)
{
    if (ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices())
        services->StopPlayerEventInstances(instance);
}

} // namespace

uint32_t TakeAnimInstanceSerial()
{
    const uint32_t serial = gNextInstanceSerial;
    gNextInstanceSerial = uint32_t(serial + 1u);
    return serial;
}

cAnimInstance::cAnimInstance()
{
    Reset(true);
}

cAnimInstance::~cAnimInstance() = default;

int32_t cAnimInstance::Release()
{
    const int32_t count = --refCount;
    if (count < 1)
    {
        // Back to 1 while Reset runs, so that a paired AddRef and Release made on the way ends at
        // 1 and does not delete the object a second time.
        refCount = 1;
        Reset(true);
        delete this;
        return 0;
    }
    return count;
}

void cAnimInstance::Reset(bool destroyStates)
{
    if (creature)
        StopBlocks(*this);
    Hold(animation, static_cast<cAnimation*>(nullptr));
    Hold(creature, static_cast<cCreatureInstance*>(nullptr));
    Hold(binding, static_cast<cAnimBinding*>(nullptr));
    for (float& value : motionA)
        value = 0.0f;
    // The last float of a stored rotation is its w; 1 there and zeros elsewhere make the identity.
    motionA[24] = 1.0f;
    for (float& value : motionB)
        value = 0.0f;
    motionB[6] = 1.0f;
    passIndex = -1;
    instanceSerial = TakeAnimInstanceSerial();
    channelStates = nullptr;
    if (destroyStates)
        for (AnimChannelState& state : stateStorage)
            state = AnimChannelState();
    time = 0.0;
    duration = 0.0;
    playing = false;
    looping = false;
    cycle = 1;
    completedLoops = 0;
    firedEvents.clear();
}

uint32_t cAnimInstance::ChannelCount() const
{
    return animation ? animation->ChannelCount() : 0;
}

bool cAnimInstance::Assign(cAnimation* newAnimation, cCreatureInstance* newCreature, cAnimBinding* newBinding)
{
    if (!newAnimation)
        return false;
    Hold(animation, newAnimation);
    Hold(creature, newCreature);
    const AnimHeader& header = animation->Header();
    // Frames mark the ends of intervals: 31 frames of 0.1 s last 3.0 s, and a single frame lasts
    // 0.
    duration = (double(header.frameCount) - 1.0) * double(header.frameDuration);
    const uint32_t channels = animation->ChannelCount();
    if (stateStorage.size() < channels)
        stateStorage.resize(channels);
    // Taken after the resize, which may move the storage. The storage can be longer than this
    // animation needs, so ChannelCount is the bound, not its size.
    channelStates = stateStorage.data();
    for (uint32_t i = 0; i < channels; ++i)
    {
        AnimChannelState& state = channelStates[i];
        state.channel = &animation->Channel(i);
        state.firedCycle.assign(state.channel->keyCount, 0u);
        state.previousKeyFlags = state.sample.info.keyFlags;
        // What the last player of a pooled instance set on its channels does not carry over.
        state.flags = 0;
        state.previousPosition[0] = state.previousPosition[1] = state.previousPosition[2] = 0;
        state.previousRotation[0] = state.previousRotation[1] = state.previousRotation[2] = 0;
        state.previousRotation[3] = 1;
        state.previousLoops = 0;
    }
    looping = animation->IsLooping();
    if (newBinding)
    {
        Hold(binding, newBinding);
        return true;
    }
    if (!binding)
        Hold(binding, new cAnimBinding);
    BuildAnimBinding(animation, creature ? creature->GetRig() : nullptr, *binding);
    return true;
}

bool cAnimInstance::Start(int32_t pass, bool collect)
{
    playing = false;
    firedEvents.clear();
    StopBlocks(*this);
    if (!animation)
        return false;
    passIndex = pass;
    // Drawn after StopBlocks, so the services are handed the instance with the serial of the run
    // that ends.
    instanceSerial = TakeAnimInstanceSerial();
    animation->Header().useStamp = TakeNextUseStamp();
    time = 0.0;
    ++cycle;
    playing = true;
    completedLoops = 0;
    AdvanceTo(0.0, true, collect);
    return true;
}

void cAnimInstance::Stop()
{
    playing = false;
    firedEvents.clear();
    StopBlocks(*this);
}

void cAnimInstance::Evaluate(double position, bool sample, bool collect)
{
    const AnimHeader& header = animation->Header();
    const float frameTime = float((double(header.frameCount) - 1.0) * position);
    const uint64_t collectMask = binding ? binding->boundChannelMask : 0;
    const uint64_t sampleMask = binding ? binding->outputChannelMask : 0;
    EvaluateAnimationChannels(*animation, std::span<AnimChannelState>(channelStates, animation->ChannelCount()),
                              frameTime, sample, collect, collectMask, sampleMask, cycle, firedEvents);
}

double cAnimInstance::AdvanceTo(double t, bool sample, bool collect)
{
    if (!animation || !playing)
        return 0.0;
    firedEvents.clear();
    time = t;
    double position;
    if (duration > kAnimEpsilon)
        position = t / duration;
    else // a single frame: it is over as soon as it has started, and a loop never moves
        position = !looping && t > 0.0 ? 1.0 : 0.0;
    if (t >= duration && std::isfinite(position))
    {
        const double whole = std::floor(position);
        // With a duration of 3 s, t = 7 gives position 2.33 and whole 2: completedLoops goes from
        // 0 to 2, while cycle moves by one. The upper bound keeps the cast to 32 bits in range.
        if (whole > double(completedLoops) && whole < 4294967296.0)
        {
            completedLoops = uint32_t(whole);
            if (!looping)
            {
                Evaluate(position, sample, collect);
                return position;
            }
            animation->Header().useStamp = TakeNextUseStamp();
            ++cycle;
        }
    }
    // Exactly at its end a loop is back at 0: t = 3 of 3 s samples the first frame.
    if (looping)
        position -= std::floor(position);
    Evaluate(position, sample, collect);
    return position;
}
