/*
 * Keeps a small table of keyframe schemes, looked up by id, and supplies the two built-in ones
 * with their size, alignment, scratch and interpolation functions. The functions of one scheme
 * have to agree on how a key is packed: rotations first, then scalars, with the codec giving the
 * stored sizes. An interpolator turns the key times into a weight, then blends the values of both
 * keys into the output. The table holds pointers, so a registered record must stay alive until the
 * table is cleared.
 */
#include "platform/src/animation/KeyframeScheme.h"

#include "platform/src/animation/PoseBlend.h"
#include "platform/src/animation/ValueCodec.h"

#include <cstring>

namespace tz::anim {

namespace {

KeyframeScheme* gSchemes[kMaxKeyframeSchemes];
uint32_t gSchemeCount = 0;

// The sum is formed in 64 bits so that it cannot wrap. An alignment of 0 or 1, as an empty layout
// gives, leaves x alone; RoundTo(28, 16) is 32.
uint32_t RoundTo(uint32_t x, uint32_t a) { return a > 1 ? uint32_t((uint64_t(x) + a - 1) / a * a) : x; }

float KeyTime(const void* values, int32_t timeOffset)
{
    float t;
    std::memcpy(&t, static_cast<const uint8_t*>(values) + timeOffset, 4);
    return t;
}

// The weight of time between the two keyframes; 0 when they share one time.
float Weight(const void* const keys[2], int32_t timeOffset, float time)
{
    const float t0 = KeyTime(keys[0], timeOffset), t1 = KeyTime(keys[1], timeOffset);
    const float span = t1 - t0;
    // The weight is not clamped: keys at 1 and 3 give 0.5 for time 2 but 1.5 for time 4, which
    // extrapolates past the later key.
    return span > 0 ? (time - t0) / span : 0.0f;
}

// --- scheme 3 ---

uint32_t GenericAlignment(uint32_t layout, const ValueCodec* c)
{
    uint32_t a = 0;
    if (LayoutScalars(layout))
        a = c->scalarAlignment;
    if (LayoutRotations(layout) && c->rotationAlignment > a)
        a = c->rotationAlignment;
    return a;
}

// Bit 0 of flags swaps the 4 bytes beyond the values for 12. One 16-byte rotation and two 4-byte
// scalars take 24 + 4 = 28 bytes, or 32 at alignment 16; with the bit set, 36 becomes 48.
uint32_t GenericKeySize(uint32_t layout, uint32_t flags, const ValueCodec* c)
{
    const uint32_t values = LayoutRotations(layout) * c->rotationSize + LayoutScalars(layout) * c->scalarSize;
    return RoundTo(values + ((flags & 1) ? 12 : 4), GenericAlignment(layout, c));
}

uint32_t GenericScratch(uint32_t layout, const ValueCodec* c) { return c->scalarSize > 3 ? 0 : 8 * LayoutScalars(layout); }

void GenericForEach(void* data, uint32_t layout, const ValueCodec* c)
{
    auto* p = static_cast<uint8_t*>(data);
    // p moves on even without a hook, since the scalars start where the last rotation ends.
    for (uint32_t i = 0; i < LayoutRotations(layout); ++i, p += c->rotationSize)
        if (c->RotationHook)
            c->RotationHook(p);
    for (uint32_t i = 0; i < LayoutScalars(layout); ++i, p += c->scalarSize)
        if (c->ScalarHook)
            c->ScalarHook(p);
}

// --- scheme 1 ---

uint32_t RTAlignment(uint32_t layout, const ValueCodec* c)
{
    uint32_t a = 0;
    // Codec 0's translation is handled as four floats, 16 bytes, so the codec's own scalar
    // alignment is not used for it.
    if (LayoutScalars(layout))
        a = c->id ? c->scalarAlignment : 16;
    if (LayoutRotations(layout) && c->rotationAlignment > a)
        a = c->rotationAlignment;
    return a;
}

uint32_t RTKeySize(uint32_t layout, uint32_t flags, const ValueCodec* c)
{
    const uint32_t values = LayoutRotations(layout) * c->rotationSize + 3 * LayoutScalars(layout) * c->scalarSize;
    // With 4-byte scalars a translation counts as 12 bytes of values, while codec 0 reads 16; the
    // 4 bytes added here cover the rest of that read.
    const uint32_t size = values + ((flags & 1) ? 8 : 0) + 4;
    const uint32_t a = RTAlignment(layout, c);
    return a >= 2 ? RoundTo(size, a) : size;
}

// 24 is 8 bytes for each of three components, as one scalar channel of this scheme is an x, y, z
// triple.
uint32_t RTScratch(uint32_t layout, const ValueCodec* c) { return c->scalarSize > 3 ? 0 : 24 * LayoutScalars(layout); }

void RTForEach(void* data, uint32_t layout, const ValueCodec* c)
{
    auto* p = static_cast<uint8_t*>(data);
    // Only the first rotation and the first triple are visited, the same ones the interpolator
    // reads.
    if (LayoutRotations(layout)) {
        if (c->RotationHook)
            c->RotationHook(p);
        p += c->rotationSize;
    }
    if (LayoutScalars(layout))
        for (int i = 0; i < 3; ++i, p += c->scalarSize)
            if (c->ScalarHook)
                c->ScalarHook(p);
}

KeyframeScheme gRotationTranslation{kRotationTranslationScheme, InterpolateRotationTranslationBuiltIn, RTKeySize,
                                    RTAlignment, RTScratch, RTForEach};
KeyframeScheme gGeneric{kGenericScheme, InterpolateGenericKey, GenericKeySize, GenericAlignment, GenericScratch,
                        GenericForEach};

} // namespace

int RegisterKeyframeScheme(KeyframeScheme* scheme)
{
    // The null test has to come before scheme->id is read. A duplicate id is refused, so the
    // record registered first keeps it.
    if (!scheme || gSchemeCount >= kMaxKeyframeSchemes || FindKeyframeScheme(scheme->id))
        return 0;
    gSchemes[gSchemeCount++] = scheme;
    return 1;
}

KeyframeScheme* FindKeyframeScheme(uint32_t id)
{
    for (uint32_t i = 0; i < gSchemeCount; ++i)
        if (gSchemes[i]->id == id)
            return gSchemes[i];
    return nullptr;
}

// Old pointers stay in the array, but searching and adding both go by the count, so they are not
// reached and later get overwritten.
void ClearKeyframeSchemes() { gSchemeCount = 0; }

KeyframeScheme* GetRotationTranslationScheme() { return &gRotationTranslation; }
KeyframeScheme* GetGenericScheme() { return &gGeneric; }

void InterpolateGenericKey(void* out, const void* const keys[2], int32_t timeOffset, float time,
                           const ValueCodec* codec, const uint32_t* record)
{
    // The keys are blended directly as floats, which is done for codec 0 only; with another codec
    // or none, out is left untouched.
    if (!codec || codec->id != 0)
        return;
    InterpolateValues(out, keys[0], keys[1], record[2] & 0xFFFF, Weight(keys, timeOffset, time));
}

void InterpolateRotationTranslationBuiltIn(void* out, const void* const keys[2], int32_t timeOffset, float time,
                                           const ValueCodec* codec, const uint32_t* record)
{
    if (!codec)
        return;
    const uint32_t layout = record[2] & 0xFFFF;
    const float t = Weight(keys, timeOffset, time);
    auto* o = static_cast<uint8_t*>(out);
    const auto* a = static_cast<const uint8_t*>(keys[0]);
    const auto* b = static_cast<const uint8_t*>(keys[1]);
    // Codec 0 needs no decoding, so fixed steps of 16 bytes take the place of the codec's sizes.
    if (codec->id == 0) {
        if (LayoutRotations(layout)) {
            float qa[4], qb[4], r[4];
            std::memcpy(qa, a, 16);
            std::memcpy(qb, b, 16);
            InterpolateRotation(r, qa, qb, t);
            std::memcpy(o, r, 16);
            o += 16;
            a += 16;
            b += 16;
        }
        if (LayoutScalars(layout)) {
            float va[4], vb[4], r[4];
            std::memcpy(va, a, 16);
            std::memcpy(vb, b, 16);
            for (int i = 0; i < 4; ++i)
                r[i] = va[i] + t * (vb[i] - va[i]);
            std::memcpy(o, r, 16);
        }
        return;
    }
    if (LayoutRotations(layout)) {
        float qa[4], qb[4], r[4];
        codec->DecodeRotation(qa, a);
        codec->DecodeRotation(qb, b);
        InterpolateRotation(r, qa, qb, t);
        std::memcpy(o, r, 16);
        // The output holds a full 16-byte quaternion whatever the packed size, so o steps by 16
        // while a and b step by rotationSize.
        o += 16;
        a += codec->rotationSize;
        b += codec->rotationSize;
    }
    if (LayoutScalars(layout)) {
        float scale[6];
        std::memcpy(scale, record + 3, sizeof scale);
        float w[3];
        for (int i = 0; i < 3; ++i) {
            float x, y;
            codec->DecodeScalar(&x, a + i * codec->scalarSize);
            codec->DecodeScalar(&y, b + i * codec->scalarSize);
            w[i] = x + t * (y - x);
        }
        float translation[3];
        // Blending comes before scaling, so the range is applied once: decoded 0.25 and 0.75 at t
        // 0.5 give 0.5, and with offset 10 and scale 2 the result is 11.
        for (int i = 0; i < 3; ++i)
            translation[i] = w[i] * scale[2 * i + 1] + scale[2 * i];
        std::memcpy(o, translation, 12); // the fourth component stays as it was
    }
}

void InterpolateRotationTranslationKey(void* out, const void* const keys[2], int32_t timeOffset, float time,
                                       const ValueCodec* codec, const uint32_t* record)
{
    // The built-in function is called directly, not through the scheme record, so installing this
    // one in the record cannot make it call itself.
    InterpolateRotationTranslationBuiltIn(out, keys, timeOffset, time, codec, record);
}

} // namespace tz::anim
