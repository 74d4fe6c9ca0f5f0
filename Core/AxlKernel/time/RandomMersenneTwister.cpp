/*
 * Fills 624 state words from a seed, regenerates them as a block and hands them out one at a time
 * with their bits mixed. Seed ends with Generate, so a new object is ready to draw from.
 * RandomLimit and RandomFloat each use up one RandomUint32 value.
 */
#include "Core/AxlKernel/time/RandomMersenneTwister.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {
namespace {

constexpr int32_t kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

// Joins the top bit of one word to the low 31 bits of the next, and mixes the halved result into a
// third word.
uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

} // namespace

RandomMersenneTwister::RandomMersenneTwister(uint32_t seed) : mState{}, mNext(0), mLeft(kStateSize)
{
    Seed(seed);
}

void RandomMersenneTwister::Seed(uint32_t seed)
{
    uint32_t x = seed == kSeedFromCounter ? uint32_t(Zo::Time::GetTimeStampCounter()) : seed;
    x |= 1u;
    for (uint32_t& word : mState) {
        // Each word takes its upper half from x and its lower half from the top of x * 69069. The
        // next line then moves x on by two steps of x * 69069 + 1 at once; x stays odd throughout.
        word = (x & 0xFFFF0000u) | ((x * 69069u) >> 16);
        x = x * (69069u * 69069u) + 69070u;
    }
    Generate();
}

void RandomMersenneTwister::Generate()
{
    int32_t i = 0;
    // The update is in place and must run upwards: the first 227 words read old words 397 ahead,
    // while the later ones read words 227 behind that this pass has already replaced.
    for (; i < kStateSize - kShift; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + kShift]);
    for (; i < kStateSize - 1; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + kShift - kStateSize]);
    mState[kStateSize - 1] = Twist(mState[kStateSize - 1], mState[0], mState[kShift - 1]);
    mNext = 0;
    mLeft = kStateSize;
}

uint32_t RandomMersenneTwister::RandomUint32()
{
    // mLeft falls as mNext rises, so the 625th draw finds -1 and regenerates before mNext can pass
    // the end. The second decrement counts that draw against the new block.
    if (--mLeft < 0) {
        Generate();
        --mLeft;
    }
    uint32_t y = mState[mNext++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t RandomMersenneTwister::RandomLimit(uint32_t n)
{
    return uint32_t((uint64_t(n) * RandomUint32()) >> 32);
}

double RandomMersenneTwister::RandomFloat()
{
    // Read as signed, the draw spans -0.5 to just under 0.5 before the shift, so a draw of 0 gives
    // 0.5.
    const double value = double(int32_t(RandomUint32())) * 0x1p-32 + 0.5;
    return value >= 1.0 ? 0.0 : value;
}

} // namespace Zo::StdC
