/*
 * Plays an animation by keeping, for each channel, the two keys around the current time and
 * interpolating between them into an output block. Init lays header, map, key pairs and value
 * blocks out in one piece of storage, SetScheme chooses the keyframe code and Bind attaches an
 * animation. Moving the time shifts the key pairs and clears mValid; an update then recomputes the
 * output and sets mValid. The blending kind also mixes in a pose saved by BeginBlend. Ops picks
 * one of two function tables by the stored kind, and Unfix, Refix and Fixup carry the object
 * through relocation.
 */
#include "platform/src/animation/Interpolator.h"

#include "platform/src/animation/Animation.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/ValueCodec.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"

#include <cmath>
#include <cstring>

namespace tz::anim {

namespace {

// Rounds up to a multiple of a, which must not be zero: 20 with 16 gives 35 / 16 * 16 = 32.
uint64_t RoundTo(uint64_t x, uint64_t a) { return (x + a - 1) / a * a; }

// Bytes of one channel's values: 16 per rotation, 4 per scalar or extra, and one more word. One
// rotation alone gives 20, rounded up to 32 so that the next channel's rotation is 16-byte aligned
// too; three scalars alone give 16.
uint32_t StrideOf(uint32_t layout)
{
    const uint32_t rot = LayoutRotations(layout);
    const uint32_t raw = 16 * rot + 4 * (LayoutScalars(layout) + LayoutExtra(layout)) + 4;
    return uint32_t(RoundTo(raw, rot ? 16 : 4));
}

// Offsets of the parts from the start of the object, with 0 for a part that is absent. Sums are
// 64-bit so that callers can detect a size beyond 32 bits. When blending with 3 channels of stride
// 32, saved is at blocks, scratch at blocks + 96, output at blocks + 128 and the end at blocks +
// 224.
struct StorageLayout
{
    uint64_t map, row, keys, blocks, saved, scratch, output, size;
    StorageLayout(uint32_t count, uint32_t layout, bool withMap, bool blending)
    {
        const uint64_t header = blending ? kBlendingInterpolatorHeader : kPlainInterpolatorHeader;
        const uint64_t stride = StrideOf(layout);
        map = withMap ? header : 0;
        row = withMap ? header + sizeof(ChannelMap) : 0;
        keys = withMap ? RoundTo(header + sizeof(ChannelMap) + 4ull * count, 4) : header;
        blocks = RoundTo(keys + 8ull * count, LayoutRotations(layout) ? 16 : 4);
        saved = blending ? blocks : 0;
        scratch = blending ? blocks + stride * count : 0;
        output = blending ? blocks + stride * (count + 1ull) : blocks;
        size = output + stride * count;
    }
};

// Scheme time offset of a channel's keys.
int32_t TimeOffset(const Animation* a, const uint32_t* record)
{
    // Distance from a key's values to its time. A fixed key of stride 20 has its time in the last
    // word, at 16; a variable key with r[1] = 28 also gives 16, the first word of its 12-byte
    // header.
    return int32_t(record[1]) - ((a->flags & kAnimationVariableKeys) ? 12 : 4);
}

} // namespace

struct InterpolatorImpl
{
    static_assert(offsetof(Interpolator, mAnimation) == 28 && offsetof(Interpolator, mKeys) == 40 &&
                  offsetof(Interpolator, mScheme) == 52 && offsetof(Interpolator, mBlend) == 56 &&
                  sizeof(Interpolator) == kBlendingInterpolatorHeader);

    static const Animation* Anim(const Interpolator* p) { return p->mAnimation.Get(); }

    // The time of the key whose values are at offset v, or false when it lies outside the
    // channel's keys [r[0], end).
    static bool KeyTime(const Animation* a, const uint32_t* r, uint64_t end, uint32_t v, float* t)
    {
        // Signed 64-bit arithmetic lets a negative position show up as such before it is used as
        // an offset.
        const int64_t at = int64_t(v) + TimeOffset(a, r);
        if (v < r[0] || at < 0 || uint64_t(at) + 4 > end)
            return false;
        std::memcpy(t, reinterpret_cast<const uint8_t*>(a) + at, 4);
        return true;
    }
    // A variable key's header distance (1 next, 2 previous) as the neighbour's offset,
    // when that key and its header lie inside the channel.
    static bool Neighbour(const Animation* a, const uint32_t* r, uint64_t end, uint32_t v, int which, uint32_t* out)
    {
        const int64_t header = int64_t(v) + int64_t(r[1]) - 12;
        if (header < 0 || uint64_t(header) + 12 > end)
            return false;
        int32_t d;
        std::memcpy(&d, reinterpret_cast<const uint8_t*>(a) + header + 4 * which, 4);
        const int64_t n = int64_t(v) + d;
        // A distance of 0 means there is no neighbour. Accepting it would return the same key and
        // keep the scanning loops from ending.
        if (d == 0 || n < int64_t(r[0]) || uint64_t(n) + r[1] > end)
            return false;
        *out = uint32_t(n);
        return true;
    }
    static bool Forward(const Animation* a, const uint32_t* r, uint64_t end, uint32_t v, uint32_t* out)
    {
        if (a->flags & kAnimationVariableKeys)
            return Neighbour(a, r, end, v, 1, out);
        const uint64_t n = uint64_t(v) + r[1];
        // A zero stride would never leave the current key, so it counts as having no next one.
        if (r[1] == 0 || n + r[1] > end)
            return false;
        *out = uint32_t(n);
        return true;
    }
    static bool Backward(const Animation* a, const uint32_t* r, uint64_t end, uint32_t v, uint32_t* out)
    {
        if (a->flags & kAnimationVariableKeys)
            return Neighbour(a, r, end, v, 2, out);
        // Testing against the second key's start keeps the subtraction below from going under the
        // channel's first key.
        if (r[1] == 0 || v < uint64_t(r[0]) + r[1])
            return false;
        *out = v - r[1];
        return true;
    }

    // Channels that have keys: the interpolator's and the animation's, whichever is less.
    static uint32_t KeyedChannels(const Interpolator* p, const Animation* a)
    {
        return p->mCount < a->channelCount ? p->mCount : a->channelCount;
    }

    // Puts each keyed channel on its first two keys, which suits time 0. With a start of 48 and a
    // key size of 20, an end of 108 gives the pair 48 and 68, and an end of 68 gives 48 twice.
    static void BindKeys(Interpolator* p)
    {
        const Animation* a = Anim(p);
        KeyframeScheme* scheme = FindKeyframeScheme(p->mKeySize);
        KeyPair* keys = p->mKeys.Get(p);
        if (!a || !scheme)
            return;
        for (uint32_t i = 0; i < KeyedChannels(p, a); ++i) {
            const uint32_t* r = a->GetChannelRecord(i);
            const uint32_t size = scheme->GetKeyFrameSize(r[2] & 0xFFFF, a->flags, a->Codec());
            keys[i].earlier = r[0];
            // A channel of one key holds it.
            keys[i].later = uint64_t(r[0]) + 2ull * size <= a->ChannelEnd(i) ? r[0] + size : r[0];
        }
    }

    // Moves the time forward, wrapping at the duration, and lets each key pair catch up. The
    // negated comparison also turns away NaN, so zero, negative and NaN amounts leave both the
    // time and mValid alone.
    static void AdvanceBy(Interpolator* p, float amount)
    {
        const Animation* a = Anim(p);
        if (!a || !(amount > 0))
            return;
        p->mValid = 0;
        p->mTime += amount;
        // A time equal to the duration stays there; just a greater one wraps. With a duration of
        // 2, going from 1.5 by 1 gives 2.5 and then 0.5.
        if (p->mTime > a->duration) {
            if (!(a->duration > 0)) {
                p->mTime = 0;
            } else {
                for (int i = 0; i < 64 && p->mTime > a->duration; ++i)
                    p->mTime -= a->duration;
                // Takes over when 64 subtractions were not enough: with a duration of 1, 100.5 is
                // down to 36.5 by now and becomes 0.5.
                if (p->mTime > a->duration)
                    p->mTime = std::fmod(p->mTime, a->duration);
            }
            // The scan below moves later forward only, so after a wrap it has to start again from
            // the first keys.
            BindKeys(p);
        }
        KeyPair* keys = p->mKeys.Get(p);
        for (uint32_t i = 0; i < KeyedChannels(p, a); ++i) {
            const uint32_t* r = a->GetChannelRecord(i);
            const uint64_t end = a->ChannelEnd(i);
            float t = 0;
            uint32_t next;
            bool known;
            // Stops at the first key whose time is not before mTime. With keys at times 0, 1 and 2
            // and mTime 1.5, later moves from the key at 1 to the key at 2, and the step back from
            // there makes the key at 1 the earlier one.
            while ((known = KeyTime(a, r, end, keys[i].later, &t)) && p->mTime > t &&
                   Forward(a, r, end, keys[i].later, &next))
                keys[i].later = next;
            uint32_t before;
            if (known && p->mTime > t)
                keys[i].earlier = keys[i].later; // past the channel's last key: it holds
            else if (Backward(a, r, end, keys[i].later, &before))
                keys[i].earlier = before;
        }
    }

    // Moves the time back, wrapping below zero to the end of the animation. It scans from the
    // earlier key, where AdvanceBy scans from the later one.
    static void StepBackBy(Interpolator* p, float amount)
    {
        const Animation* a = Anim(p);
        if (!a || !(amount > 0))
            return;
        p->mValid = 0;
        float t = p->mTime - amount;
        if (t < 0) {
            if (!(a->duration > 0)) {
                t = 0;
            } else {
                for (int i = 0; i < 64 && t < 0; ++i)
                    t += a->duration;
                // fmod keeps the sign of t, so adding the duration brings the result back into
                // range: with a duration of 1, -36.5 leaves -0.5 and gives 0.5.
                if (t < 0)
                    t = a->duration + std::fmod(t, a->duration);
            }
            // After a wrap the target can lie ahead of the current time, which a backward scan
            // cannot reach. With a duration of 2, stepping back 1 from 0.5 gives 1.5, so the keys
            // move forward by 1 instead.
            if (t > p->mTime) {
                AdvanceBy(p, t - p->mTime);
                return;
            }
        }
        p->mTime = t;
        KeyPair* keys = p->mKeys.Get(p);
        for (uint32_t i = 0; i < KeyedChannels(p, a); ++i) {
            const uint32_t* r = a->GetChannelRecord(i);
            const uint64_t end = a->ChannelEnd(i);
            float kt;
            uint32_t prev;
            while (KeyTime(a, r, end, keys[i].earlier, &kt) && kt > t && Backward(a, r, end, keys[i].earlier, &prev))
                keys[i].earlier = prev;
            uint32_t after;
            float at;
            // Landing exactly on a key's time also makes the pair a single key; the next AdvanceBy
            // moves later on from there.
            if (KeyTime(a, r, end, keys[i].earlier, &at) && t > at && Forward(a, r, end, keys[i].earlier, &after))
                keys[i].later = after;
            else
                keys[i].later = keys[i].earlier; // the channel's last (or only) key holds
        }
    }

    // The rate scales the step here and in StepBack. A negative product does nothing, because both
    // helpers accept positive amounts only.
    static void Advance(Interpolator* p, float dt) { AdvanceBy(p, p->mRate * dt); }
    static void StepBack(Interpolator* p, float dt) { StepBackBy(p, p->mRate * dt); }
    // Takes a time in the animation's own units, so mRate plays no part. Setting the current time
    // again changes nothing and leaves a valid output valid.
    static void SetTime(Interpolator* p, float t)
    {
        const float d = t - p->mTime;
        if (d < 0)
            StepBackBy(p, -d);
        else
            AdvanceBy(p, d);
    }

    // Interpolates interpolator channel i into out; false when it is skipped.
    static bool Channel(Interpolator* p, uint32_t i, void* out)
    {
        const Animation* a = Anim(p);
        KeyframeScheme* scheme = FindKeyframeScheme(p->mInterpolate);
        if (!a || !scheme)
            return false;
        // i names the output channel and j the animation channel that feeds it. A row of {2, -1}
        // fills output 0 from channel 2 and skips output 1; without a map in effect j equals i.
        int64_t j = i;
        const ChannelMap* map = p->mMap.Get(p);
        if (map && map->mapped) {
            const int32_t* row = map->row.Get(p);
            j = row ? row[i] : -1;
        }
        // The key pairs are indexed by j and there are mCount of them, so an animation channel
        // beyond that count has no pair and cannot be used, even through the map.
        if (j < 0 || j >= int64_t(KeyedChannels(p, a)))
            return false;
        const uint32_t* r = a->GetChannelRecord(uint32_t(j));
        const KeyPair& k = p->mKeys.Get(p)[j];
        const uint32_t keySize = FindKeyframeScheme(p->mKeySize)
                                     ? FindKeyframeScheme(p->mKeySize)->GetKeyFrameSize(r[2] & 0xFFFF, a->flags,
                                                                                        a->Codec())
                                     : 0;
        const uint64_t end = a->ChannelEnd(uint32_t(j));
        // Interpolate gets bare pointers without a length, so both keys must lie wholly inside the
        // channel before it is called.
        if (uint64_t(k.earlier) + keySize > end || uint64_t(k.later) + keySize > end)
            return false;
        float t0, t1;
        if (!KeyTime(a, r, end, k.earlier, &t0) || !KeyTime(a, r, end, k.later, &t1))
            return false; // a key's time outside the animation
        const auto* base = reinterpret_cast<const uint8_t*>(a);
        const void* pair[2] = {base + k.earlier, base + k.later};
        scheme->Interpolate(out, pair, TimeOffset(a, r), p->mTime, a->Codec(), r);
        return true;
    }

    // Recomputes the output once after each change. A channel that is skipped keeps the values its
    // output block already had, and mValid is set all the same.
    static void UpdatePlain(Interpolator* p)
    {
        if (p->mValid)
            return;
        for (uint32_t i = 0; i < p->mCount; ++i)
            Channel(p, i, p->Output(i));
        p->mValid = 1;
    }

    static void UpdateBlending(Interpolator* p)
    {
        if (p->mValid)
            return;
        // Outside a blend mBlendTime is 0 or -1, so a time of 0 already takes this path. It also
        // keeps the division below from having a zero divisor.
        if (p->mTime >= p->mBlendTime) {
            UpdatePlain(p);
            return;
        }
        // f falls from 1 at time 0 towards 0 at the end of the blend: with a blend time of 0.5 and
        // a time of 0.125 it is 0.375 / 0.5 = 0.75.
        const float f = (p->mBlendTime - p->mTime) / p->mBlendTime;
        uint8_t* scratch = p->mScratch.Get(p);
        uint8_t* saved = p->mSaved.Get(p);
        for (uint32_t i = 0; i < p->mCount; ++i) {
            // Seeds scratch with the current output, so bytes that the scheme leaves unwritten
            // still hold that channel's previous values. The output itself is not touched if the
            // channel is then skipped.
            std::memcpy(scratch, p->Output(i), p->mStride);
            if (!Channel(p, i, scratch))
                continue;
            // mBlend is 0 after Init and set by SetLayoutBlending. While it is 0 the new values
            // replace the output unmixed.
            if (p->mBlend)
                InterpolateValues(p->Output(i), scratch, saved + size_t(i) * p->mStride, p->mLayout, f);
            else
                std::memcpy(p->Output(i), scratch, p->mStride);
        }
        p->mValid = 1;
    }

    static void AdvanceBlending(Interpolator* p, float dt)
    {
        // Clearing mBlendTime ends the blend for good. Otherwise a time that wraps to the start of
        // the animation would fall below it again and bring the saved pose back.
        if (p->mBlendTime > 0 && dt + p->mTime > p->mBlendTime)
            p->mBlendTime = 0;
        Advance(p, dt);
    }

    static float GetRateUnit(const Interpolator* p)
    {
        const Animation* a = Anim(p);
        return a && a->duration > 0 ? 1.0f / a->duration : 0.0f;
    }
    // Takes the rate in whole animations per unit of dt: for a duration of 2 the unit is 0.5, so r
    // = 1 stores mRate = 2 and a dt of 1 plays it once. Without an animation of positive duration
    // mRate stays as it was.
    static void SetRate(Interpolator* p, float r)
    {
        const float unit = GetRateUnit(p);
        if (unit > 0)
            p->mRate = r / unit;
    }
    // Changes the layout code alone. mStride and the part offsets stay as Init set them, and Fixup
    // compares them with what the code gives.
    static void SetLayoutPlain(Interpolator* p, uint32_t code) { p->mLayout = code; }
    static void SetLayoutBlending(Interpolator* p, uint32_t code)
    {
        p->mLayout = code;
        p->mBlend = 1;
    }
    static uint32_t StorageSize(const Interpolator* p)
    {
        return Interpolator::GetStorageSize(p->mCount, p->mLayout, !p->mMap.IsNull(), p->IsBlending());
    }
    static Animation* GetAnimation(const Interpolator* p) { return p->mAnimation.Get(); }
    static void NoEffect(Interpolator*) {}

    // Builds the row that leads from each interpolator channel to the animation channel with the
    // same id. Returns 1 when all were found, and 0 when one is missing or there is no map,
    // animation or channel set.
    static int MapChannels(Interpolator* p)
    {
        ChannelMap* map = p->mMap.Get(p);
        const Animation* a = Anim(p);
        if (!map || !a)
            return 0;
        const uint32_t* set = map->channelSet.Get();
        if (!set)
            return 0;
        // Compares addresses, not ids: when both use the very same list, channel i is channel i
        // and no row is needed.
        if (set == a->channels.Get(a)) {
            map->mapped = 0;
            return 1;
        }
        map->mapped = 1;
        uint32_t animCount = 0, setCount = set[1];
        const uint32_t* ids = a->ChannelIds(&animCount);
        int32_t* row = map->row.Get(p);
        int result = 1;
        // With set ids {7, 9} and animation ids {9, 5, 7} the row becomes {2, 0}. The first match
        // wins, and channels beyond the set's count get -1.
        for (uint32_t i = 0; i < p->mCount; ++i) {
            row[i] = -1;
            if (i < setCount)
                for (uint32_t j = 0; j < animCount; ++j)
                    if (ids[j] == set[2 + i]) {
                        row[i] = int32_t(j);
                        break;
                    }
            if (row[i] < 0)
                result = 0;
        }
        return result;
    }
};

namespace {

const InterpolatorOps kPlainOps{InterpolatorImpl::Advance,         InterpolatorImpl::StepBack,
                                InterpolatorImpl::SetTime,         InterpolatorImpl::UpdatePlain,
                                InterpolatorImpl::GetRateUnit,     InterpolatorImpl::SetRate,
                                InterpolatorImpl::SetLayoutPlain,  InterpolatorImpl::StorageSize,
                                InterpolatorImpl::GetAnimation,    InterpolatorImpl::NoEffect,
                                InterpolatorImpl::MapChannels};
// Differs from the plain table in the advance, update and layout entries.
const InterpolatorOps kBlendingOps{InterpolatorImpl::AdvanceBlending,   InterpolatorImpl::StepBack,
                                   InterpolatorImpl::SetTime,           InterpolatorImpl::UpdateBlending,
                                   InterpolatorImpl::GetRateUnit,       InterpolatorImpl::SetRate,
                                   InterpolatorImpl::SetLayoutBlending, InterpolatorImpl::StorageSize,
                                   InterpolatorImpl::GetAnimation,      InterpolatorImpl::NoEffect,
                                   InterpolatorImpl::MapChannels};

} // namespace

// Any stored kind other than the blending one is treated as plain.
const InterpolatorOps* Interpolator::Ops() const
{
    return mOperations == kBlendingInterpolator ? &kBlendingOps : &kPlainOps;
}

uint32_t Interpolator::GetStorageSize(uint32_t count, uint32_t layout, bool withMap, bool blending)
{
    const StorageLayout l(count, layout, withMap, blending);
    // 0 tells the caller that the object would not fit in 32-bit offsets.
    return l.size > UINT32_MAX ? 0 : uint32_t(l.size);
}

// Builds an interpolator in the caller's storage, which must be 16-byte aligned and hold at least
// GetStorageSize bytes for the same arguments. The result is the storage itself, so it lives as
// long as that does. SetScheme and then Bind come next.
Interpolator* Interpolator::Init(void* storage, uint32_t count, uint32_t layout, bool withMap, bool blending)
{
    const StorageLayout l(count, layout, withMap, blending);
    if (!storage || reinterpret_cast<uintptr_t>(storage) % 16 != 0 || l.size > UINT32_MAX)
        return nullptr;
    auto* base = static_cast<uint8_t*>(storage);
    // Zeroing leaves the links of absent parts null, which is how the other methods tell that
    // there is no map.
    std::memset(base, 0, size_t(l.size));
    auto* p = static_cast<Interpolator*>(storage);
    p->mOperations = blending ? kBlendingInterpolator : kPlainInterpolator;
    p->mLayout = layout;
    p->mStride = StrideOf(layout);
    p->mCount = count;
    p->mRate = 1.0f;
    p->mKeys.SetOffset(uint32_t(l.keys));
    p->mOutput.SetOffset(uint32_t(l.output));
    if (withMap) {
        p->mMap.SetOffset(uint32_t(l.map));
        // The row's offset counts from the interpolator, not from the map, so it must be read with
        // Get(p).
        p->mMap.Get(p)->row.SetOffset(uint32_t(l.row));
    }
    if (blending) {
        p->mSaved.SetOffset(uint32_t(l.saved));
        p->mScratch.SetOffset(uint32_t(l.scratch));
        p->mBlendTime = -1.0f;
    }
    return p;
}

int Interpolator::SetScheme(uint32_t id)
{
    if (!FindKeyframeScheme(id))
        return 0;
    // Set together and only after the lookup, so an unknown id leaves the former scheme in place.
    mScheme = mInterpolate = mKeySize = id;
    return 1;
}

int Interpolator::Bind(Animation* animation)
{
    // The link is set last in this test, so an animation turned away by the earlier checks leaves
    // the current binding as it was.
    if (!animation || !FindKeyframeScheme(mKeySize) || !animation->Codec() || !mAnimation.Set(animation))
        return 0;
    mTime = 0;
    ChannelMap* map = mMap.Get(this);
    // The row depends on the animation's channel ids and must be rebuilt for each one. Missing
    // channels do not fail the bind; updates skip them.
    if (map && map->channelSet.Get())
        MapChannels();
    mValid = 0;
    InterpolatorImpl::BindKeys(this);
    return 1;
}

int Interpolator::BeginBlend(Animation* animation, float duration)
{
    if (IsBlending()) {
        // The output has to be saved before Bind, which clears mValid and sets the time to 0, from
        // where the blend is then measured. An output that is out of date is not saved, and -1
        // turns blending off.
        if (mValid) {
            std::memcpy(mSaved.Get(this), mOutput.Get(this), size_t(mCount) * mStride);
            mBlendTime = duration;
        } else {
            mBlendTime = -1.0f;
        }
    }
    return Bind(animation);
}

// Stores the link only. The row still matches the former set until MapChannels or Bind runs.
bool Interpolator::SetChannelSet(const uint32_t* list)
{
    ChannelMap* map = mMap.Get(this);
    return map && map->channelSet.Set(list);
}

const uint32_t* Interpolator::ChannelSet() const
{
    const ChannelMap* map = mMap.Get(this);
    return map ? map->channelSet.Get() : nullptr;
}

float* Interpolator::Output(uint32_t i)
{
    return reinterpret_cast<float*>(mOutput.Get(this) + size_t(i) * mStride);
}
const float* Interpolator::Output(uint32_t i) const
{
    return reinterpret_cast<const float*>(mOutput.Get(this) + size_t(i) * mStride);
}

const int32_t* Interpolator::MapRow() const
{
    const ChannelMap* map = mMap.Get(this);
    return map ? map->row.Get(this) : nullptr;
}

bool Interpolator::IsMapped() const
{
    const ChannelMap* map = mMap.Get(this);
    return map && map->mapped;
}

// Replaces the two links with arena reference words, so the object cannot be played until Refix or
// Fixup has turned them back. A null channel set is stored as kNoReference and is no failure.
tz::core::ArenaContext* Interpolator::Unfix(void* object, tz::core::ArenaContext* c)
{
    auto* p = static_cast<Interpolator*>(object);
    uint32_t reference = tz::core::kNoReference;
    if (!c->arena || !c->arena->MakeReference(p->mAnimation.Get(), &reference))
        c->failed = true;
    p->mAnimation.SetWord(reference);
    if (ChannelMap* map = p->mMap.Get(p)) {
        uint32_t set = tz::core::kNoReference;
        if (map->channelSet.Get() && !c->arena->MakeReference(map->channelSet.Get(), &set))
            c->failed = true;
        map->channelSet.SetWord(set);
    }
    return c;
}

namespace {

// Turns the reference words back into links through the context's arena.
bool ResolveLinks(Interpolator* p, ChannelMap* map, tSelfOffset<Animation>* animation, tz::core::ArenaContext* c)
{
    auto* target = static_cast<Animation*>(c->arena->Resolve(animation->Word()));
    bool ok = animation->Set(target);
    if (map) {
        const uint32_t word = map->channelSet.Word();
        const auto* set = word == tz::core::kNoReference ? nullptr : static_cast<const uint32_t*>(c->arena->Resolve(word));
        // Set comes before ok in the test, so the channel set's word is replaced even when the
        // animation's link failed.
        ok = map->channelSet.Set(set) && ok;
    }
    (void)p;
    return ok;
}

} // namespace

void Interpolator::Refix(void* object, uint32_t, tz::core::ArenaContext* c)
{
    auto* p = static_cast<Interpolator*>(object);
    if (c && c->arena)
        ResolveLinks(p, p->mMap.Get(p), &p->mAnimation, c);
}

int Interpolator::Fixup(void* object, tz::core::ArenaContext* c)
{
    auto* p = static_cast<Interpolator*>(object);
    // The size is checked before any field is read, and again below for the longer blending
    // header.
    if (!c || !c->arena || c->currentSize < kPlainInterpolatorHeader)
        return 0;
    const bool blending = p->mOperations == kBlendingInterpolator;
    if (blending && c->currentSize < kBlendingInterpolatorHeader)
        return 0;
    // The whole layout must be the one these counts give, inside the object.
    const StorageLayout l(p->mCount, p->mLayout, !p->mMap.IsNull(), blending);
    // Requiring the computed offsets means stored ones cannot make parts overlap or reach past the
    // object.
    if (l.size > c->currentSize || p->mStride != StrideOf(p->mLayout) || p->mKeys.Offset() != l.keys ||
        p->mOutput.Offset() != l.output || (!p->mMap.IsNull() && p->mMap.Offset() != l.map) ||
        (blending && (p->mSaved.Offset() != l.saved || p->mScratch.Offset() != l.scratch)))
        return 0;
    ChannelMap* map = p->mMap.Get(p);
    if (map && map->row.Offset() != l.row)
        return 0;
    p->mOperations = blending ? kBlendingInterpolator : kPlainInterpolator;
    if (!ResolveLinks(p, map, &p->mAnimation, c))
        return 0;
    const bool known = FindKeyframeScheme(p->mScheme) != nullptr;
    // The two working ids are derived again from mScheme, whatever values were stored in them.
    p->mInterpolate = p->mKeySize = known ? p->mScheme : 0;
    // Keys must stay inside the animation, and each channel's inside that channel.
    if (const Animation* a = p->mAnimation.Get()) {
        const KeyPair* keys = p->mKeys.Get(p);
        for (uint32_t i = 0; i < p->mCount; ++i) {
            const uint32_t* r = a->GetChannelRecord(i);
            // A channel without a record may point anywhere between the animation's header and its
            // end. Only key starts are checked here; Channel tests that the whole key fits each
            // time it interpolates.
            const uint64_t begin = r ? r[0] : sizeof(Animation), end = r ? a->ChannelEnd(i) : a->size;
            if (keys[i].earlier < begin || keys[i].earlier >= end || keys[i].later < begin || keys[i].later >= end)
                return 0;
        }
    }
    return 1;
}

} // namespace tz::anim
