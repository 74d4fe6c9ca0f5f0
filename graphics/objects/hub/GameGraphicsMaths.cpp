/*
 * Supplies stateless helpers for quaternions, flag bits, position records and texture uses; both
 * quaternion functions copy their inputs and then call the global product with the operands in the
 * order they need.
 */
#include "graphics/objects/hub/GameGraphicsMaths.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/core/textures/Texture.h"

#include <cmath>

namespace GameGraphicsMaths {

float* QuaternionMultiply(float out[4], const float a[4], const float b[4])
{
    // The copies keep both operands intact while out is written, even when out is a or b.
    const float first[4] = {a[0], a[1], a[2], a[3]};
    const float second[4] = {b[0], b[1], b[2], b[3]};
    return ::QuaternionMultiply(out, second, first);
}

float* QuaternionRotateY(float q[4], float angle)
{
    const float turn[4] = {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
    const float copy[4] = {q[0], q[1], q[2], q[3]};
    return ::QuaternionMultiply(q, copy, turn);
}

FlagSet64& FlagSet64::Set(uint32_t bit, bool on)
{
    if (bit >= 64)
        return *this;
    // The low five bits choose the place within the word and the rest choose the word: bit 37 is
    // bit 5 of word 1.
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        mWords[bit >> 5] |= mask;
    else
        mWords[bit >> 5] &= ~mask;
    return *this;
}

void InitPositionRecord(PositionRecord& record)
{
    record.mWords[0] = record.mWords[1] = 0;
    record.mPosition[0] = record.mPosition[1] = record.mPosition[2] = 0.0f;
}

void DropCachedRefs(cTexture* const* begin, cTexture* const* end)
{
    for (cTexture* const* at = begin; at != end; ++at)
        if (*at)
            (*at)->DropUse();
}

} // namespace GameGraphicsMaths
