/*
 * Builds and reads a table of byte gains that pans a sound around a ring of speakers, one row per
 * speaker and one column per azimuth step. Build fills each column for the two speakers around
 * that direction, Lookup turns a column back into float gains, and Free returns the table to
 * silence.
 */
#include "audio/middleware/sfx4/SpeakerTable.h"

#include "audio/middleware/core/AudioAllocator.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace tz::audio::sfx4 {

namespace {

constexpr double kSpeakerAngles[SpeakerTable::kMaxSpeakers] = {0.0, 45.0, 135.0, 225.0, 315.0};

uint8_t RoundGain(double value)
{
    return uint8_t(std::lround(255.0 * value));
}

// One row of six per channel count: channel 3 of six is entry 6 * 6 + 3 = 39, which is 0xA000.
constexpr uint16_t kLayoutDefaults[kLayoutDefaultEntries] = {
    0, 0, 0, 0, 0, 0,                               // no channel
    0, 0, 0, 0, 0, 0,                               // one
    0xE000, 0x2000, 0, 0, 0, 0,                     // two
    0, 0, 0, 0, 0, 0,                               // three
    0xE000, 0x2000, 0xA000, 0x6000, 0, 0,           // four
    0, 0, 0, 0, 0, 0,                               // five
    0xE000, 0, 0x2000, 0xA000, 0x6000, 0,           // six
};

} // namespace

// A bad speaker count leaves the current table in place; a failed allocation leaves none.
bool SpeakerTable::Build(uint32_t speakers, core::AudioAllocator& allocator)
{
    if (speakers == 0 || speakers > kMaxSpeakers)
        return false;
    Free(allocator);
    mpGains = static_cast<uint8_t*>(allocator.Alloc(speakers * kColumns, "Azimuth to Spkr Table", 1, 16, 0));
    if (!mpGains)
        return false;
    mSpeakers = speakers;
    if (speakers == 1) {
        std::memset(mpGains, 127, kColumns);
        return true;
    }
    // Each column sets only two speakers, so the others must already be 0.
    std::memset(mpGains, 0, speakers * kColumns);
    const double quarter = std::numbers::pi / 2.0;
    for (uint32_t column = 0; column < kColumns; ++column) {
        const double azimuth = column * 360.0 / kColumns;
        // The pair (first, second) whose angles enclose the azimuth; past the last speaker
        // the pair wraps to speaker 0 at 360 degrees.
        uint32_t first = speakers - 1, second = 0;
        double firstAngle = kSpeakerAngles[speakers - 1], secondAngle = 360.0;
        for (uint32_t s = 0; s + 1 < speakers; ++s) {
            if (azimuth >= kSpeakerAngles[s] && azimuth <= kSpeakerAngles[s + 1]) {
                first = s;
                second = s + 1;
                firstAngle = kSpeakerAngles[s];
                secondAngle = kSpeakerAngles[s + 1];
                break;
            }
        }
        // t runs from 1 at first to 0 at second, and sine and cosine keep the summed power
        // constant. At 22.5 degrees between 0 and 45, t is 0.5 and both gains are 180.
        const double t = (azimuth - secondAngle) / (firstAngle - secondAngle);
        mpGains[first * kColumns + column] = RoundGain(std::sin(t * quarter));
        mpGains[second * kColumns + column] = RoundGain(std::cos(t * quarter));
    }
    return true;
}

void SpeakerTable::Free(core::AudioAllocator& allocator)
{
    if (mpGains)
        allocator.Free(mpGains, 0);
    mpGains = nullptr;
    mSpeakers = 0;
}

// The azimuth's upper byte picks the column, so 0x2000 reads column 32. Outputs without a speaker
// get 0, as does the sixth in every case.
void SpeakerTable::Lookup(uint16_t azimuth, float gains[6]) const
{
    for (uint32_t s = 0; s < 6; ++s)
        gains[s] = s < mSpeakers ? Gain(s, azimuth >> 8) / 255.0f : 0.0f;
    gains[5] = 0.0f;
}

const uint16_t* LayoutDefaults()
{
    return kLayoutDefaults;
}

} // namespace tz::audio::sfx4
