/*
 * Holds one animation's baked frames in a single little-endian byte block: a header, then frames
 * of equal size, each with flags, time, scale, two root transforms and packed joint records.
 * Allocate lays the block out, StoreFrame fills frames one at a time by walking the source joints
 * from joint 0, and the accessors read values back by offset. SampleRootMotion finds the baked
 * frames around a time, blends them and adds the weighted result to the caller's sums, which also
 * carry the previous sample's pose between calls. Storing and sampling stamp the block from a
 * shared use clock.
 */
#include "animation/procedural/baked/BakedAnim.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace ProceduralAnim {

namespace {

using CreatureAnim::WeightedTransform;
using namespace BakedLayout;

// Bounds the recursion in Walk, so child ranges that loop back on themselves end instead of
// exhausting the stack.
constexpr int32_t kMaxWalkDepth = 256;

uint32_t Load32(const uint8_t* p) { return Zo::IO::LoadLittle32(p); }
void Store32(uint8_t* p, uint32_t v) { Zo::IO::StoreLittle32(p, v); }
float LoadFloat(const uint8_t* p) { return std::bit_cast<float>(Load32(p)); }
void StoreFloat(uint8_t* p, float v) { Store32(p, std::bit_cast<uint32_t>(v)); }

// Nine floats, 36 bytes: position at 0, its weight at 12, rotation at 16, rotation weight at 32.
// LoadTransform reads the same offsets, so the two must change together; the 36 is also the step
// from a frame's first root transform to its second.
void StoreTransform(uint8_t* p, const WeightedTransform& t)
{
    const float values[9] = {t.position[0], t.position[1], t.position[2], t.weight,        t.rotation[0],
                             t.rotation[1], t.rotation[2], t.rotation[3], t.rotationWeight};
    for (int i = 0; i < 9; ++i)
        StoreFloat(p + 4 * i, values[i]);
}

WeightedTransform LoadTransform(const uint8_t* p)
{
    WeightedTransform t;
    for (int i = 0; i < 3; ++i)
        t.position[i] = LoadFloat(p + 4 * i);
    t.weight = LoadFloat(p + 12);
    for (int i = 0; i < 4; ++i)
        t.rotation[i] = LoadFloat(p + 16 + 4 * i);
    t.rotationWeight = LoadFloat(p + 32);
    return t;
}

// sum += q, or -= q when they lie on opposite hemispheres.
void AddAligned(float sum[4], const float q[4]) { CreatureAnim::QuatAddAligned(sum, sum, q); }

// Returns m * lo + l * hi, with the weights blended like the values. The rotation comes out
// unnormalised; SampleRootMotion normalises it before taking deltas.
WeightedTransform BlendTransform(const WeightedTransform& lo, float m, const WeightedTransform& hi, float l)
{
    WeightedTransform r;
    for (int i = 0; i < 3; ++i)
        r.position[i] = m * lo.position[i] + l * hi.position[i];
    r.weight = m * lo.weight + l * hi.weight;
    r.rotationWeight = m * lo.rotationWeight + l * hi.rotationWeight;
    float a[4], b[4];
    for (int i = 0; i < 4; ++i)
    {
        a[i] = m * lo.rotation[i];
        b[i] = l * hi.rotation[i];
    }
    // q and -q are the same rotation, so a plain sum of two opposite-signed neighbours would
    // nearly cancel; the aligned add flips one first.
    CreatureAnim::QuatAddAligned(r.rotation, a, b);
    return r;
}

void AddWeighted(WeightedTransform& sum, const WeightedTransform& t, float w)
{
    for (int i = 0; i < 3; ++i)
        sum.position[i] += t.position[i] * w;
    sum.weight += t.weight * w;
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = t.rotation[i] * w;
    AddAligned(sum.rotation, q);
    sum.rotationWeight += t.rotationWeight * w;
}

} // namespace

uint32_t& BakedUseClock()
{
    static uint32_t clock = 0;
    return clock;
}

// Packs x and y into 11 bits each and z into 10, x in the top bits. Values outside half the range
// on either side are clamped, and NaN becomes the negative end. The even scales 2046 and 1022 let
// zero survive exactly: 0 gives u = 0.5, stored as 1023, 1023 and 511, which unpack to 0 again.
// Other values are truncated, so they can come back up to about one step lower.
uint32_t PackBakedPosition(const float p[3])
{
    uint32_t c[3];
    for (int i = 0; i < 3; ++i)
    {
        float u = p[i] / kBakedPositionRange + 0.5f;
        u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, 1.0f);
        c[i] = uint32_t(u * (i < 2 ? 2046.0f : 1022.0f));
    }
    return c[0] << 21 | c[1] << 10 | c[2];
}

void UnpackBakedPosition(uint32_t word, float out[3])
{
    out[0] = (float(word >> 21) / 2046.0f - 0.5f) * kBakedPositionRange;
    out[1] = (float((word >> 10) & 0x7FF) / 2046.0f - 0.5f) * kBakedPositionRange;
    out[2] = (float(word & 0x3FF) / 1022.0f - 0.5f) * kBakedPositionRange;
}

// Stores x, y and z of a unit quaternion and drops w. When w is negative the three are negated,
// which is the same rotation with w positive, so UnpackBakedRotation can take the positive root.
// For example (0, 0, 0, -1) becomes 127, 127, 127 and unpacks to (0, 0, 0, 1).
void PackBakedRotation(const float q[4], uint8_t out[3])
{
    for (int i = 0; i < 3; ++i)
    {
        const float c = q[3] >= 0 ? (q[i] + 1) * 0.5f : 0.5f - 0.5f * q[i];
        out[i] = uint8_t((std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f)) * 254.0f);
    }
}

void UnpackBakedRotation(const uint8_t bytes[3], float out[4])
{
    for (int i = 0; i < 3; ++i)
        out[i] = (float(bytes[i]) / 254.0f - 0.5f) * 2.0f;
    // Quantised components can have squares summing to slightly more than 1; the clamp keeps the
    // square root from returning NaN.
    out[3] = std::sqrt(std::clamp(1 - out[0] * out[0] - out[1] * out[1] - out[2] * out[2], 0.0f, 1.0f));
}

// A higher stamp means a more recent use across all blocks sharing the clock, until the 32-bit
// counter wraps.
void cBakedAnim::Touch()
{
    lastUse = BakedUseClock()++;
}

// Frees the frames and counts as a use. Only a fresh reset clears the reference count; Release
// passes false to keep its own.
void cBakedAnim::Reset(bool fresh)
{
    if (fresh)
        refCount = 0;
    mData.reset();
    mSize = 0;
    bakedFrameCount = 0;
    Touch();
}

// Deletes the object when the last reference goes, so the caller must not touch it afterwards.
void cBakedAnim::Release()
{
    refCount = std::max(refCount - 1, 0);
    if (refCount != 0)
        return;
    // The count is held at 1 while the contents are torn down.
    refCount = 1;
    Reset(false);
    delete this;
}

float cBakedAnim::GetDuration() const
{
    return mData ? LoadFloat(mData.get() + kDuration) : 0.0f;
}

int32_t cBakedAnim::FrameCount() const
{
    return mData ? int32_t(Load32(mData.get() + kFrameCount)) : 0;
}

int32_t cBakedAnim::JointCount() const
{
    return mData ? int32_t(Load32(mData.get() + kJointCount)) : 0;
}

// The stride depends on the joint count stored in the header, so frames can be addressed only
// after Allocate has written both counts. Returns null for an empty block or an index out of
// range, which the frame accessors turn into zero or default values.
uint8_t* cBakedAnim::GetFrame(int32_t i)
{
    if (!mData || i < 0 || i >= FrameCount())
        return nullptr;
    const size_t stride = kBakedFrameFixedSize + kBakedJointRecordSize * size_t(JointCount());
    return mData.get() + kBakedHeaderSize + stride * size_t(i);
}

const uint8_t* cBakedAnim::GetFrame(int32_t i) const
{
    return const_cast<cBakedAnim*>(this)->GetFrame(i);
}

// Drops the old block first, so a failure leaves the object empty rather than with its former
// frames. The mask is copied last and must therefore not point into that old block.
bool cBakedAnim::Allocate(int32_t frameCount, int32_t jointCount, const uint8_t mask[32], float duration)
{
    mData.reset();
    mSize = 0;
    bakedFrameCount = 0;
    Touch();
    if (frameCount < 1 || uint32_t(frameCount) > kBakedMaxFrames || jointCount < 0 || jointCount > kBakedMaxJoints)
        return false;
    // Computed in 64 bits so an oversized request is caught below instead of wrapping; the header
    // stores the size in 32 bits.
    const uint64_t size =
        (uint64_t(kBakedFrameFixedSize) + kBakedJointRecordSize * uint64_t(jointCount)) * uint64_t(frameCount) +
        kBakedHeaderSize;
    if (size > 0xFFFFFFFFu)
        return false;
    mData.reset(new (std::nothrow) uint8_t[size_t(size)]());
    if (!mData)
        return false;
    mSize = size_t(size);
    uint8_t* d = mData.get();
    Store32(d + kMagic, kBakedAnimMagic);
    Store32(d + kTotalSize, uint32_t(size));
    Store32(d + kVersion, kBakedAnimVersion);
    Store32(d + kJointCount, uint32_t(jointCount));
    Store32(d + kFrameCount, uint32_t(frameCount));
    for (int32_t i = 0; i < frameCount; ++i)
        Store32(GetFrame(i) + kFrameFlags, 0);
    StoreFloat(d + kDuration, duration);
    std::memcpy(d + kMask, mask, 32);
    return true;
}

bool cBakedAnim::FrameBaked(int32_t i) const
{
    return (FrameFlags(i) & kBaked) != 0;
}

uint32_t cBakedAnim::FrameFlags(int32_t i) const
{
    const uint8_t* f = GetFrame(i);
    return f ? Load32(f + kFrameFlags) : 0;
}

float cBakedAnim::FrameTime(int32_t i) const
{
    const uint8_t* f = GetFrame(i);
    return f ? LoadFloat(f + kFrameTime) : 0.0f;
}

float cBakedAnim::FrameScale(int32_t i) const
{
    const uint8_t* f = GetFrame(i);
    return f ? LoadFloat(f + kFrameScale) : 0.0f;
}

BakedRootMotion cBakedAnim::FrameRootMotion(int32_t i) const
{
    BakedRootMotion r;
    if (const uint8_t* f = GetFrame(i))
    {
        r.a = LoadTransform(f + kFrameRoot);
        r.b = LoadTransform(f + kFrameRoot + 36);
    }
    return r;
}

const uint8_t* cBakedAnim::JointRecord(int32_t i, int32_t k) const
{
    const uint8_t* f = GetFrame(i);
    if (!f || k < 0 || k >= JointCount())
        return nullptr;
    return f + kFrameJoints + kBakedJointRecordSize * size_t(k);
}

// Fills one record: packed position in bytes 0-3, rotation in 4-6, the two pose flags in bits 0
// and 1 of byte 7. It checks nothing; the caller guarantees a valid frame and k below
// JointCount().
void cBakedAnim::WriteRecord(int32_t frame, int32_t k, const BakedJointSource& joint)
{
    uint8_t* r = GetFrame(frame) + kFrameJoints + kBakedJointRecordSize * size_t(k);
    Store32(r, PackBakedPosition(joint.position));
    PackBakedRotation(joint.rotation, r + 4);
    r[7] = uint8_t((joint.poseFlags[0] ? 1 : 0) | (joint.poseFlags[1] ? 2 : 0));
}

// Visits joints depth first, parent before children, and gives each written joint the next slot k.
// A record's number is thus its place in this walk, not its joint index, and changing the visiting
// order changes the meaning of the stored records.
void cBakedAnim::Walk(int32_t frame, int32_t b, int32_t& k, const BakedFrameSource& source, int32_t depth)
{
    const int32_t n = int32_t(source.joints.size());
    if (k >= JointCount() || b < 0 || b >= n || depth > kMaxWalkDepth)
        return;
    const BakedJointSource& joint = source.joints[size_t(b)];
    const uint8_t* mask = mData.get() + kMask;
    // The unsigned casts reject negative indices along with those too large. A joint with a
    // partner ignores the mask: it stores the partner's pose in its place, or nothing when it has
    // no valid middle.
    if (uint32_t(joint.partner) < uint32_t(n))
    {
        if (uint32_t(joint.middle) < uint32_t(n))
            WriteRecord(frame, k++, source.joints[size_t(joint.partner)]);
    }
    else if (b < 255 && (Load32(mask + 4 * size_t(b / 32)) >> (b % 32) & 1))
        WriteRecord(frame, k++, joint);
    // Children are visited even when their parent wrote no record.
    for (int32_t c = 0; c < joint.childCount; ++c)
        Walk(frame, joint.firstChild + c, k, source, depth + 1);
}

void cBakedAnim::StoreFrame(int32_t i, float time, const BakedFrameSource& source)
{
    uint8_t* f = GetFrame(i);
    if (!f)
        return;
    uint32_t flags = Load32(f + kFrameFlags);
    // Storing a frame again must not count it twice.
    if (!(flags & kBaked))
        ++bakedFrameCount;
    flags |= kBaked;
    StoreFloat(f + kFrameTime, time);
    StoreFloat(f + kFrameScale, source.scale);
    if (source.marks[0])
        flags |= kMark1;
    if (source.marks[1])
        flags |= kMark2;
    Store32(f + kFrameFlags, flags);
    StoreTransform(f + kFrameRoot, source.rootMotion.a);
    StoreTransform(f + kFrameRoot + 36, source.rootMotion.b);
    int32_t k = 0;
    Walk(i, 0, k, source, 0);
    Touch();
}

// Picks the grid frames around the time, then moves outward past frames not yet baked. With 5
// frames over 2 seconds, time 0.75 gives x = 1.5, so lo = 1 and hi = 2; if frame 2 is not baked,
// hi moves on to 3. The search stops at the first and last frame, which may themselves be unbaked.
void cBakedAnim::FindFrames(float time, int32_t& lo, int32_t& hi) const
{
    const int32_t n = FrameCount();
    lo = hi = 0;
    if (n <= 0)
        return;
    float u = time / GetDuration();
    // A zero duration at time zero divides to NaN, which selects the first frame.
    u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, 1.0f);
    const float x = u * float(n - 1);
    lo = int32_t(x);
    hi = float(lo) == x ? lo : lo + 1;
    while (lo > 0 && !FrameBaked(lo))
        --lo;
    while (hi < n - 1 && !FrameBaked(hi))
        ++hi;
    if (hi >= n)
        hi = n - 1;
}

// Blends the frames around the time and adds the result, scaled by w, to the sums. The player's
// record takes the blend as it is; the instance's sums take the normalised pose plus its change
// since the previous sample. On the first sample there is no previous pose, so the deltas are
// skipped and the pose is only remembered.
void cBakedAnim::SampleRootMotion(float time, BakedRootSums& sums, float w, bool applyToInstance, bool applyToPlayer,
                                  bool firstSample)
{
    Touch();
    if (!mData)
        return;
    const float duration = GetDuration();
    const float t = std::isnan(time) || time < 0 ? 0.0f : std::min(time, duration);
    int32_t lo = 0, hi = 0;
    FindFrames(t, lo, hi);
    // The marks come from the lower frame alone and are not blended.
    const uint32_t flags = FrameFlags(lo);
    const bool mark1 = (flags & kMark1) != 0;
    const bool mark2 = (flags & kMark2) != 0;
    BakedRootMotion m = FrameRootMotion(lo);
    float scale = FrameScale(lo);
    if (lo != hi)
    {
        const float span = FrameTime(hi) - FrameTime(lo);
        // Uses the stored frame times, so the blend stays right when unbaked frames were skipped:
        // frames at 0.5 and 1.5 sampled at 0.75 give l = 0.25.
        const float l = span != 0 ? (t - FrameTime(lo)) / span : 0.0f;
        const BakedRootMotion high = FrameRootMotion(hi);
        scale = (1 - l) * scale + l * FrameScale(hi);
        m.a = BlendTransform(m.a, 1 - l, high.a, l);
        m.b = BlendTransform(m.b, 1 - l, high.b, l);
    }
    sums.scaleSum += scale * w;
    sums.scaleWeight += w;
    if (applyToPlayer)
    {
        AddWeighted(sums.playerRecord.a, m.a, w);
        AddWeighted(sums.playerRecord.b, m.b, w);
    }
    if (!applyToInstance)
        return;
    CreatureAnim::NormalizeWeightedTransform(m.a);
    CreatureAnim::NormalizeWeightedTransform(m.b);
    for (int i = 0; i < 3; ++i)
        sums.aTranslation[i] += m.a.position[i] * w;
    sums.aTranslation[3] += m.a.weight * w;
    if (!firstSample)
    {
        if (!mark1)
        {
            for (int i = 0; i < 3; ++i)
                sums.aDelta[i] += (m.a.position[i] - sums.previousA[i]) * w;
            sums.aDelta[3] += w;
        }
        float d[3], local[3];
        for (int i = 0; i < 3; ++i)
            d[i] = (m.b.position[i] - sums.previousB[i]) * w;
        // Turns b's movement into the frame of its previous rotation, so previousBRotation must
        // still hold the last sample's value here; it is replaced at the end.
        CreatureAnim::QuatRotateInverse(local, sums.previousBRotation, d);
        for (int i = 0; i < 3; ++i)
            sums.bDelta[i] += local[i];
        sums.bDelta[3] += w;
        // Mark 2 withholds the step from the second sum only; bDelta still receives it.
        if (!mark2)
        {
            for (int i = 0; i < 3; ++i)
                sums.bDeltaSecond[i] += local[i];
            sums.bDeltaSecond[3] += w;
        }
    }
    std::memcpy(sums.previousA, m.a.position, sizeof(sums.previousA));
    std::memcpy(sums.previousB, m.b.position, sizeof(sums.previousB));
    float wa[4], wb[4];
    for (int i = 0; i < 4; ++i)
    {
        wa[i] = w * m.a.rotation[i];
        wb[i] = w * m.b.rotation[i];
    }
    AddAligned(sums.aRotation, wa);
    sums.aRotationWeight += m.a.rotationWeight * w;
    if (!firstSample)
    {
        const float conjA[4] = {-sums.previousARotation[0], -sums.previousARotation[1], -sums.previousARotation[2],
                                sums.previousARotation[3]};
        const float conjB[4] = {-sums.previousBRotation[0], -sums.previousBRotation[1], -sums.previousBRotation[2],
                                sums.previousBRotation[3]};
        if (!mark1)
        {
            float da[4];
            // wa already carries the factor w, so the product with the previous rotation's
            // conjugate is the weighted rotation change.
            CreatureAnim::QuatMultiply(da, wa, conjA);
            AddAligned(sums.aRotationDelta, da);
            sums.aRotationDeltaWeight += w;
        }
        float db[4];
        CreatureAnim::QuatMultiply(db, wb, conjB);
        AddAligned(sums.bRotationDelta, db);
        sums.bRotationDeltaWeight += w;
        if (!mark2)
        {
            AddAligned(sums.bRotationDeltaSecond, db);
            sums.bRotationDeltaSecondWeight += w;
        }
    }
    // Stored only after the deltas above have read the old rotations; any earlier and each change
    // would come out as no rotation.
    std::memcpy(sums.previousARotation, m.a.rotation, sizeof(sums.previousARotation));
    std::memcpy(sums.previousBRotation, m.b.rotation, sizeof(sums.previousBRotation));
}

} // namespace ProceduralAnim
