/*
 * Evaluates animation channels at a point in time and reports the keys whose events are due. For
 * each channel a walk over the keys counts those already reached, and that count serves as the
 * index of the key that ends the current span. From it the sampler finds the two keys of the span
 * and their outer neighbours, then blends each active component into the channel's sample. The
 * event walk must therefore come before sampling, even when no events are wanted.
 */
#include "animation/runtime/clips/AnimSampling.h"

#include "animation/runtime/clips/AnimHermite.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/clips/Animation.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t gSampleCounter = 1;

uint32_t Frame(const cAnimation& animation, const AnimChannel& channel, const AnimComponent& info, uint32_t key)
{
    return ComponentValue<AnimInfoValue>(animation.Key(channel, key), info).frame;
}

float Clamp01(float value)
{
    // A NaN fails the comparison and gives 0.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

void BlendNormalised(float out[4], const float a[4], float wa, const float b[4], float wb)
{
    // A weighted sum of two different unit quaternions is generally shorter than unit length, so
    // the result is normalised.
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] * wa + b[i] * wb;
    CreatureAnim::QuatNormalize(out, nullptr);
}

// Blends rotations along a curve steered by two control rotations, a before v0 and b after v1.
// Three first-level rotations are reduced to two and then to one. The curve passes through both
// keys: at t 0, x1 and x2 are both v0, so y1 and the result are too; at t 1, x2 and x3 are both
// v1.
void RotationRule(float out[4], const AnimRotValue& v0, const AnimRotValue& v1, const AnimRotValue& vp,
                  const AnimRotValue& vn, float t)
{
    using CreatureAnim::QuatSlerp;
    float a[4], b[4];
    // Mode 1 extends the arc from v1 through v0 by its own length, mode 2 uses the key at the
    // other end of the span, and modes 0 and 3 use the outer neighbour.
    switch (v0.tangents[0].outMode & 3u)
    {
    case 1: QuatSlerp(a, v0.quat, v1.quat, -1.0f); break;
    case 2: std::memcpy(a, v1.quat, sizeof(a)); break;
    default: std::memcpy(a, vp.quat, sizeof(a)); break;
    }
    switch (v1.tangents[0].inMode & 3u)
    {
    case 1: QuatSlerp(b, v1.quat, v0.quat, -1.0f); break;
    case 2: std::memcpy(b, v0.quat, sizeof(b)); break;
    default: std::memcpy(b, vn.quat, sizeof(b)); break;
    }
    float x1[4], x2[4], x3[4];
    // The parameter runs from 1 to 2, so this carries the arc from a onwards past v0; x3 does the
    // same backwards from v1 with a parameter from -1 to 0.
    QuatSlerp(x1, a, v0.quat, t + 1.0f);
    BlendNormalised(x2, v0.quat, 1.0f - t, v1.quat, t);
    QuatSlerp(x3, v1.quat, b, t - 1.0f);
    // Over the span s goes from 0.5 to 1 and u from 0 to 0.5, so x2, the direct blend of the two
    // keys, has at least half the weight in both y1 and y2.
    const float s = (t + 1.0f) / 2.0f;
    const float u = t / 2.0f;
    float y1[4], y2[4];
    BlendNormalised(y1, x1, 1.0f - s, x2, s);
    BlendNormalised(y2, x2, 1.0f - u, x3, u);
    BlendNormalised(out, y1, 1.0f - t, y2, t);
}

} // namespace

AnimSample NewAnimSample()
{
    AnimSample sample{};
    sample.info.reserved4 = gSampleCounter++;
    return sample;
}

// On entry j is the number of keys already reached; on return it is the key that ends the span.
// With 5 keys, j 2 gives the span 1 to 2 with neighbours 0 and 3. Before the first key or after
// the last, both ends are the same key.
void FindKeyNeighbours(const cAnimation& animation, const AnimChannel& channel, uint32_t& j, uint32_t& prev,
                       uint32_t& k0, uint32_t& next)
{
    const uint32_t n = channel.keyCount;
    uint32_t k1;
    if (n == 0)
        k0 = k1 = 0;
    else if (j >= n)
        k0 = k1 = n - 1;
    else if (j == 0)
        k0 = k1 = 0;
    else
    {
        k0 = j - 1;
        k1 = j;
    }
    j = k1;
    const bool looping = animation.IsLooping() && n > 0;
    if (k0 > 0)
        prev = k0 - 1;
    else
        prev = looping ? uint32_t((int64_t(k0) - 2 + 2 * int64_t(n)) % n) : k0;
    // The step forward skips key 0 in the same way: from key 4 of 5, a looping channel goes to (4
    // + 2) % 5 = 1.
    if (n > 0 && k1 < n - 1)
        next = k1 + 1;
    else
        next = looping ? uint32_t((uint64_t(k1) + 2) % n) : k1;
}

void CopyKeyToSample(const uint8_t* key, const AnimComponent* components, uint32_t count, AnimSample& sample)
{
    auto* out = reinterpret_cast<uint8_t*>(&sample);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AnimComponent& component = components[i];
        // The slot must have the component's own type, because the number of bytes copied comes
        // from the component while the destination comes from the slot.
        if (component.slot < 0 || component.slot >= kAnimOutputSlotCount ||
            kAnimOutputSlotTypes[component.slot] != component.Type())
            continue;
        std::memcpy(out + kAnimOutputSlotOffsets[component.slot], key + component.valueOffset,
                    kAnimComponentSizes[component.Type()]);
    }
}

// Returns true only when time falls exactly on a key's frame, whose index goes to exactKey. A
// blended sample between keys is still written but returns false. Without keys or an info
// component the sample is left untouched.
bool SampleChannel(const cAnimation& animation, float time, uint32_t j, const AnimChannel& channel,
                   AnimSample& sample, int32_t& exactKey)
{
    exactKey = -1;
    const AnimComponent* info = animation.InfoComponent(channel);
    if (channel.keyCount == 0 || !info)
        return false;
    uint32_t prev, k0, next;
    uint32_t k1 = j;
    FindKeyNeighbours(animation, channel, k1, prev, k0, next);
    const uint32_t frame0 = Frame(animation, channel, *info, k0);
    const uint32_t frame1 = Frame(animation, channel, *info, k1);
    const AnimComponent* components = animation.Components(channel);
    // A span whose frames do not rise has nothing to blend across: it samples k0.
    if (k0 == k1 || frame1 <= frame0)
        CopyKeyToSample(animation.Key(channel, k0), components, channel.componentCount, sample);
    else
    {
        // Between frames 10 and 20, time 14 gives 0.4. Nothing clamps t, so j must belong to the
        // same time; the count from CollectChannelEvents does. The test above keeps the unsigned
        // difference positive.
        const float t = (time - float(frame0)) / float(frame1 - frame0);
        HermiteSpan span;
        // The period is one less than frameCount. With 30 frames it is 29, so a previous key at
        // frame 25 lies 4 frames before a span that starts at frame 0.
        span.Set(float(frame0), float(frame1), float(Frame(animation, channel, *info, prev)),
                 float(Frame(animation, channel, *info, next)), animation.Header().frameCount - 1.0f, t);
        const uint8_t* key0 = animation.Key(channel, k0);
        const uint8_t* key1 = animation.Key(channel, k1);
        const uint8_t* keyP = animation.Key(channel, prev);
        const uint8_t* keyN = animation.Key(channel, next);
        for (uint32_t i = 0; i < channel.componentCount; ++i)
        {
            const AnimComponent& c = components[i];
            if (!(c.flags & kComponentActive))
                continue;
            auto value = [&c](const uint8_t* key) -> const uint8_t* { return key + c.valueOffset; };
            switch (c.Type())
            {
            case kComponentPos:
            {
                const auto& v0 = *reinterpret_cast<const AnimPosValue*>(value(key0));
                const auto& v1 = *reinterpret_cast<const AnimPosValue*>(value(key1));
                const auto& vp = *reinterpret_cast<const AnimPosValue*>(value(keyP));
                const auto& vn = *reinterpret_cast<const AnimPosValue*>(value(keyN));
                for (int a = 0; a < 3; ++a)
                    sample.pos.value[a] = span.Scalar(v0.value[a], v1.value[a], vp.value[a], vn.value[a],
                                                      v0.tangents[a], v1.tangents[a]);
                // A Hermite curve can overshoot its keys, so the blended weight is brought back to
                // 0 to 1. Its tangent is the fourth, after those of the three axes.
                sample.pos.weight =
                    Clamp01(span.Scalar(v0.weight, v1.weight, vp.weight, vn.weight, v0.tangents[3], v1.tangents[3]));
                break;
            }
            case kComponentRot:
            {
                const auto& v0 = *reinterpret_cast<const AnimRotValue*>(value(key0));
                const auto& v1 = *reinterpret_cast<const AnimRotValue*>(value(key1));
                const auto& vp = *reinterpret_cast<const AnimRotValue*>(value(keyP));
                const auto& vn = *reinterpret_cast<const AnimRotValue*>(value(keyN));
                // The modes of tangent 0 steer the whole quaternion, while tangent 4 belongs to
                // the weight.
                RotationRule(sample.rot.quat, v0, v1, vp, vn, t);
                sample.rot.weight =
                    Clamp01(span.Scalar(v0.weight, v1.weight, vp.weight, vn.weight, v0.tangents[4], v1.tangents[4]));
                break;
            }
            case kComponentParam:
            {
                // Parameter slots start at 3, so slot 3 writes params[0]; the test keeps the index
                // inside the array.
                if (c.slot < 3 || c.slot >= kAnimOutputSlotCount)
                    break;
                const auto& v0 = *reinterpret_cast<const AnimParamValue*>(value(key0));
                const auto& v1 = *reinterpret_cast<const AnimParamValue*>(value(key1));
                const auto& vp = *reinterpret_cast<const AnimParamValue*>(value(keyP));
                const auto& vn = *reinterpret_cast<const AnimParamValue*>(value(keyN));
                AnimParamValue& out = sample.params[c.slot - 3];
                for (int a = 0; a < 2; ++a)
                {
                    const float y = span.Scalar(v0.value[a], v1.value[a], vp.value[a], vn.value[a], v0.tangents[a],
                                                v1.tangents[a]);
                    out.value[a] = (c.flags & kComponentUnclamped) ? y : Clamp01(y);
                }
                break;
            }
            default:
                break;
            }
        }
        // Info is not blended: the sample carries that of the key which starts the span until the
        // next key is reached.
        std::memcpy(&sample.info, key0 + info->valueOffset, sizeof(AnimInfoValue));
    }
    // Exact comparison is meant here. At a time before the first key neither frame matches, and
    // exactKey stays -1.
    if (time == float(frame0))
        exactKey = int32_t(k0);
    else if (time == float(frame1))
        exactKey = int32_t(k1);
    return exactKey >= 0;
}

// Returns how many keys lie at or before time, or -1 without keys or an info component. Keys at
// frames 0, 10 and 20 with time 12 give 2, which SampleChannel takes as the span from key 1 to key
// 2.
int32_t CollectChannelEvents(const cAnimation& animation, float time, const AnimChannel& channel,
                             uint16_t channelIndex, uint32_t cycle, const std::vector<uint32_t>* firedCycle,
                             std::vector<FiredEvent>* fired)
{
    const AnimComponent* info = animation.InfoComponent(channel);
    if (channel.keyCount == 0 || !info)
        return -1;
    uint32_t passed = 0;
    // The walk stops at the first later key, so it counts on keys stored in rising frame order.
    while (passed < channel.keyCount && float(Frame(animation, channel, *info, passed)) <= time)
    {
        // A key is reported while its recorded cycle is below the current one. The record is only
        // read here, so the same key is reported again on the next call until its entry is raised.
        // Keys beyond the end of the record are not reported.
        const AnimInfoValue& value = ComponentValue<AnimInfoValue>(animation.Key(channel, passed), *info);
        if (value.eventCount != 0 && firedCycle && fired && passed < firedCycle->size() &&
            (*firedCycle)[passed] < cycle)
            fired->push_back({channelIndex, passed});
        ++passed;
    }
    return int32_t(passed);
}

void EvaluateAnimationChannels(const cAnimation& animation, std::span<AnimChannelState> states, float time,
                               bool sample, bool collect, uint64_t collectMask, uint64_t sampleMask, uint32_t cycle,
                               std::vector<FiredEvent>& fired)
{
    // Each mask has one bit per channel, so channels from 64 on are not evaluated.
    const size_t count = std::min<size_t>(states.size(), 64);
    for (size_t i = 0; i < count; ++i)
    {
        AnimChannelState& state = states[i];
        // A channel left out of collectMask is not sampled either, since its key index comes from
        // the collecting step.
        if (!(collectMask >> i & 1u) || !state.channel || state.channel->keyCount == 0 ||
            !(state.channel->flags & kChannelEnabled))
            continue;
        // Passing null for the list still counts the keys, which sampling needs, but reports
        // nothing.
        const int32_t j = CollectChannelEvents(animation, time, *state.channel, uint16_t(i), cycle, &state.firedCycle,
                                               collect ? &fired : nullptr);
        if (j < 0 || !sample || !(sampleMask >> i & 1u))
            continue;
        // Saved first, because sampling can overwrite the info with that of another key.
        state.previousKeyFlags = state.sample.info.keyFlags;
        int32_t exact;
        SampleChannel(animation, time, uint32_t(j), *state.channel, state.sample, exact);
    }
}
