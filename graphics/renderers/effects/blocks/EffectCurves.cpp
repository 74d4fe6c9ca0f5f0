/*
 * Stores and loads curve lists, samples them over a component's life and packs the results into
 * colour bytes. A running component first advances its LifeTimer, turns the elapsed time into a
 * position with CurveTime, and passes that to the SampleCurve overloads or SampleWords, which
 * share Position to find the element. The readers leave an empty list whenever the stream has
 * failed, and an empty list samples as the caller's fixed value.
 */
#include "graphics/renderers/effects/blocks/EffectCurves.h"

#include "graphics/core/maths/UnitByte.h"

#include <cmath>

namespace GameEffects
{

namespace
{

template <size_t N>
void WriteRaw(Plexa::cStreamWriter& out, const std::vector<std::array<float, N>>& list)
{
    out.U32(uint32_t(list.size()));
    for (const auto& value : list)
        out.Raw(value.data(), uint32_t(N));
}

template <size_t N>
void ReadRaw(Plexa::cStreamReader& in, std::vector<std::array<float, N>>& list)
{
    // Count is given the size of one element in bytes, 4 per float, so the stored count can be
    // checked before assign allocates. For N = 3 that is 12.
    const uint32_t count = in.Count(uint32_t(4 * N));
    list.assign(count, std::array<float, N>{});
    for (auto& value : list)
        in.Raw(value.data(), uint32_t(N));
    // A failure part way would leave zeroed or half-read elements, so the whole list is dropped.
    if (!in.Ok())
        list.clear();
}

// The element index and the blend fraction of t in a list of n elements (n >= 2).
uint32_t Position(float t, size_t n, float& fraction)
{
    // With n = 5, t = 0.375 gives p = 1.5: index 1, fraction 0.5. A negative or NaN p gives index
    // 0, and its fraction is then not above 0, so the samplers return element 0 unblended.
    const float p = t * float(n - 1);
    uint32_t i = p > 0.0f ? uint32_t(p) : 0;
    // At or past the end the fraction is 0. The samplers read element i + 1 only for a fraction
    // above 0, so this keeps them inside the list.
    if (i >= n - 1) {
        fraction = 0.0f;
        return uint32_t(n - 1);
    }
    fraction = p - float(i);
    return i;
}

} // namespace

// Single floats go through Floats and not WriteRaw, because they are stored big-endian while the
// groups of floats are stored raw.
void WriteCurveFloat(Plexa::cStreamWriter& out, const std::vector<float>& list) { out.Floats(list); }
void ReadCurveFloat(Plexa::cStreamReader& in, std::vector<float>& list)
{
    in.Floats(list);
    if (!in.Ok())
        list.clear();
}
void WriteCurve8(Plexa::cStreamWriter& out, const std::vector<Float2>& list) { WriteRaw(out, list); }
void ReadCurve8(Plexa::cStreamReader& in, std::vector<Float2>& list) { ReadRaw(in, list); }
void WriteCurve12(Plexa::cStreamWriter& out, const std::vector<Float3>& list) { WriteRaw(out, list); }
void ReadCurve12(Plexa::cStreamReader& in, std::vector<Float3>& list) { ReadRaw(in, list); }
void WriteCurve16(Plexa::cStreamWriter& out, const std::vector<Float4>& list) { WriteRaw(out, list); }
void ReadCurve16(Plexa::cStreamReader& in, std::vector<Float4>& list) { ReadRaw(in, list); }

void WriteListUint32(Plexa::cStreamWriter& out, const std::vector<uint32_t>& list)
{
    out.U32(uint32_t(list.size()));
    for (uint32_t word : list)
        out.U32(word);
}

void ReadListUint32(Plexa::cStreamReader& in, std::vector<uint32_t>& list)
{
    const uint32_t count = in.Count(4);
    list.assign(count, 0u);
    for (uint32_t& word : list)
        word = in.U32();
    if (!in.Ok())
        list.clear();
}

float CurveTime(float elapsed, float life)
{
    // The negated test also catches a NaN life, which life <= 0 would let through to the division.
    if (!(life > 0.0f))
        return 1.0f;
    const float t = elapsed / life;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

float SampleCurve(const std::vector<float>& list, float fixed, float t)
{
    if (list.empty())
        return fixed;
    if (list.size() == 1)
        return list[0];
    float f = 0.0f;
    const uint32_t i = Position(t, list.size(), f);
    return f > 0.0f ? list[i] + f * (list[i + 1] - list[i]) : list[i];
}

template <size_t N>
std::array<float, N> SampleCurve(const std::vector<std::array<float, N>>& list, const std::array<float, N>& fixed,
                                 float t)
{
    if (list.empty())
        return fixed;
    if (list.size() == 1)
        return list[0];
    float f = 0.0f;
    const uint32_t i = Position(t, list.size(), f);
    if (!(f > 0.0f))
        return list[i];
    std::array<float, N> value{};
    for (size_t k = 0; k < N; ++k)
        value[k] = list[i][k] + f * (list[i + 1][k] - list[i][k]);
    return value;
}

// The template body is visible only in this source file, so other files can link just the sizes
// instantiated here. A new element size needs its own line.
template Float2 SampleCurve<2>(const std::vector<Float2>&, const Float2&, float);
template Float3 SampleCurve<3>(const std::vector<Float3>&, const Float3&, float);
template Float4 SampleCurve<4>(const std::vector<Float4>&, const Float4&, float);

uint32_t SampleWords(const std::vector<uint32_t>& list, uint32_t fixed, float t)
{
    if (list.empty())
        return fixed;
    if (list.size() == 1)
        return list[0];
    float f = 0.0f;
    return list[Position(t, list.size(), f)];
}

uint32_t PackUnit(float value) { return Zo::Maths::UnitToByte(value, Zo::Maths::eByteRounding::kTruncate); }

uint32_t PackColor(const Float3& color, float alpha)
{
    return PackUnit(color[0]) | PackUnit(color[1]) << 8 | PackUnit(color[2]) << 16 | PackUnit(alpha) << 24;
}

bool LifeTimer::Advance(float dt, float life, uint16_t repeat, bool sustain)
{
    mElapsed += dt;
    // Still inside the cycle, so nothing is counted. A NaN life also leaves here, since a
    // comparison with NaN is false.
    if (!(mElapsed >= life))
        return true;
    // This must be handled before the loop below, which would never finish when subtracting a life
    // of 0.
    if (!(life > 0.0f)) {
        // No length: every update ends a cycle.
        if (repeat == 0) {
            mElapsed = 0.0f;
            return true;
        }
        if (mCycles < int32_t(repeat))
            ++mCycles;
        mElapsed = life;
        return mCycles < int32_t(repeat) || sustain;
    }
    // One long update may finish several cycles. With life 2 and repeat 3, an update of 7 leaves
    // 5, then 3, and the third cycle then ends the run with the time held at 2.
    while (mElapsed >= life) {
        // The last permitted cycle is not subtracted, so the curve stays at its end instead of
        // jumping back to the start. Under sustain each later update with a positive dt arrives
        // here again and holds the same time.
        if (repeat != 0 && mCycles + 1 >= int32_t(repeat)) {
            mCycles = int32_t(repeat);
            mElapsed = life;
            return sustain;
        }
        mElapsed -= life;
        if (repeat != 0)
            ++mCycles;
    }
    return true;
}

} // namespace GameEffects
