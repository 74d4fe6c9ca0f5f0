#pragma once
// What the game's effect component types share: the list encodings of their stored forms,
// curve sampling over a component's life, the life timer and colour packing.
//
// Lists are stored as a big-endian 32-bit count followed by the elements: floats and 32-bit
// words big-endian, groups of two, three or four floats raw (little-endian, as they lie in
// memory). A reader checks the count against the bytes left before it sizes anything; a count
// past them fails the reader and leaves the list empty.

#include "effects/EffectStream.h"

#include <array>
#include <cstdint>
#include <vector>

namespace GameEffects
{

using Float2 = std::array<float, 2>;
using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

void WriteCurveFloat(Plexa::cStreamWriter& out, const std::vector<float>& list);
void ReadCurveFloat(Plexa::cStreamReader& in, std::vector<float>& list);
void WriteCurve8(Plexa::cStreamWriter& out, const std::vector<Float2>& list);
void ReadCurve8(Plexa::cStreamReader& in, std::vector<Float2>& list);
void WriteCurve12(Plexa::cStreamWriter& out, const std::vector<Float3>& list);
void ReadCurve12(Plexa::cStreamReader& in, std::vector<Float3>& list);
void WriteCurve16(Plexa::cStreamWriter& out, const std::vector<Float4>& list);
void ReadCurve16(Plexa::cStreamReader& in, std::vector<Float4>& list);
void WriteListUint32(Plexa::cStreamWriter& out, const std::vector<uint32_t>& list);
void ReadListUint32(Plexa::cStreamReader& in, std::vector<uint32_t>& list);

// The curve position of elapsed seconds in a cycle of life seconds, within [0, 1]; a life of 0
// or less (or not a number) gives 1, the end of the curve.
float CurveTime(float elapsed, float life);

// A list sampled at t in [0, 1]: empty gives the fixed value, one element that element;
// otherwise position t x (n - 1) blends the two elements around it.
float SampleCurve(const std::vector<float>& list, float fixed, float t);
template <size_t N>
std::array<float, N> SampleCurve(const std::vector<std::array<float, N>>& list, const std::array<float, N>& fixed,
                                 float t);
// Words are never blended: the element at or below the position.
uint32_t SampleWords(const std::vector<uint32_t>& list, uint32_t fixed, float t);

// Red bits 0-7, green 8-15, blue 16-23, alpha 24-31; each value is kept within [0, 1] before
// it is scaled by 255 and truncated.
uint32_t PackColor(const Float3& color, float alpha);
// One value as a byte the same way.
uint32_t PackUnit(float value);

// The life timer of a running component: the elapsed time of the current cycle and the count
// of finished cycles.
struct LifeTimer
{
    float mElapsed = 0.0f;
    int32_t mCycles = 0;

    // Adds dt. Whole cycles past the end are removed (and counted when repeat is not 0); once
    // the repeats are used up the time holds at the end of the life and the answer is false
    // unless sustain keeps the component running.
    bool Advance(float dt, float life, uint16_t repeat, bool sustain);
};

} // namespace GameEffects
