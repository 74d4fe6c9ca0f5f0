/*
 * Blends, copies and compares gait records. kGaitTuningInfo drives the tuning part: for each value
 * it gives the default, the bit that locks it and whether it blends as a phase. Blend obeys the
 * destination's own lockFlags, while CopyUnlocked obeys the mask it is passed. In both, a lock on
 * the feet protects existing entries only: the list is still cut or extended to the length the
 * sources call for.
 */
#include "animation/procedural/gait/GaitParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralAnim::Gait {

// Indexed by GaitTuning, so the rows must stay in the order of the enum; the lock bits do not
// follow that order. The last column selects BlendPhase over a linear blend. swayPhase has it
// false and so blends linearly.
const GaitTuningInfo kGaitTuningInfo[kGaitTuningCount] = {
    {"stepgallop", 1.0f, 0x4, false},
    {"stepphasebiash", 0.0f, 0x8, false},
    {"stepphasebiasv", 0.0f, 0x10, false},
    {"stepskew", 0.0f, 0x20, false},
    {"foottilt", 6.0f, 0x40, false},
    {"tiltpoint", 0.8f, 0x80, false},
    {"toecurlmax", 0.02f, 0x100, false},
    {"toecurlbegin", 0.25f, 0x200, false},
    {"toecurlend", 0.75f, 0x400, false},
    {"swayAmplitude", 0.0f, 0x800, false},
    {"swayPhase", 0.5f, 0x1000, false},
    {"trackWidthReduction", 0.0f, 0x2000000, false},
    {"verticalphaseoffset", 0.1f, 0x2000, true},
    {"sagittalphaseoffset", 0.0f, 0x4000, true},
    {"lateralphaseoffset", 0.1f, 0x8000, true},
    {"maxverticaloffset", 0.075f, 0x10000, false},
    {"verticaldist", 0.0f, 0x8000000, false},
    {"walkrunshape", 0.0f, 0x10000000, false},
    {"maxsagittaloffset", 0.025f, 0x20000, false},
    {"maxlateraloffset", 0.05f, 0x40000, false},
    {"yawphaseoffset", 0.5f, 0x80000, true},
    {"pitchphaseoffset", 0.15f, 0x100000, true},
    {"rollphaseoffset", 0.0f, 0x200000, true},
    {"maxyawangle", 10.0f, 0x400000, false},
    {"maxpitchangle", 10.0f, 0x800000, false},
    {"maxrollangle", 10.0f, 0x1000000, false},
};

PathPosKey FreshPosKey()
{
    return PathPosKey{};
}

PathRotKey FreshRotKey()
{
    PathRotKey key{};
    key.value[0] = key.value[1] = key.value[2] = 0.000001f;
    key.value[3] = 0.999999f;
    return key;
}

PathBndKey FreshBndKey()
{
    PathBndKey key{};
    key.value[0] = 0.5f;
    return key;
}

namespace {

template <class Key> bool SameKeys(const std::vector<Key>& a, const std::vector<Key>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Keys compare by tic, values and channels (the kind word is memory only).
        if (a[i].time != b[i].time || std::memcmp(a[i].value, b[i].value, sizeof a[i].value) != 0 ||
            std::memcmp(a[i].tangents, b[i].tangents, sizeof a[i].tangents) != 0)
            return false;
    }
    return true;
}

} // namespace

bool operator==(const GaitPath& a, const GaitPath& b)
{
    return a.marker == b.marker && SameKeys(a.posKeys, b.posKeys) && SameKeys(a.rotKeys, b.rotKeys) &&
           SameKeys(a.bndKeys, b.bndKeys);
}

bool operator==(const GaitFoot& a, const GaitFoot& b)
{
    return a.trigger == b.trigger && a.dutyfactor == b.dutyfactor && a.pathIndex == b.pathIndex;
}

bool operator==(const RootPath& a, const RootPath& b)
{
    return a.defined == b.defined && a.hold == b.hold && a.path == b.path && a.exact == b.exact;
}

bool operator==(const GaitParams& a, const GaitParams& b)
{
    return a.lockFlags == b.lockFlags && a.stepheight == b.stepheight && a.taxon == b.taxon && a.feet == b.feet &&
           a.paths == b.paths && std::equal(a.tuning, a.tuning + kGaitTuningCount, b.tuning) && a.exact == b.exact;
}

float WrapPhaseDifference(float x)
{
    // Takes the short way round the cycle: 0.9 gives 0.9 - trunc(1.4) = -0.1, and -0.7 gives -0.7
    // - trunc(-1.2) = 0.3. Exactly -0.5 becomes 0.5.
    if (x > 0.5f)
        return x - std::trunc(x + 0.5f);
    if (x <= -0.5f)
        return x - std::trunc(x - 0.5f);
    return x;
}

float BlendPhase(float a, float t, float b)
{
    // From 0.9 to 0.1 at t = 0.75 the wrapped difference is 0.2, so v is 1.05 and the result 0.05.
    // The other way v is -0.05, which floor, unlike trunc, brings back to 0.95.
    const float v = a + t * WrapPhaseDifference(b - a);
    return v - std::floor(v);
}

GaitParams::GaitParams()
{
    for (int32_t i = 0; i < kGaitTuningCount; ++i)
        tuning[i] = kGaitTuningInfo[i].defaultValue;
}

namespace {

GaitFoot BlendFoot(const GaitFoot& a, float t, const GaitFoot& b)
{
    GaitFoot foot;
    foot.trigger = BlendPhase(a.trigger, t, b.trigger);
    foot.dutyfactor = a.dutyfactor + (b.dutyfactor - a.dutyfactor) * t;
    // An index cannot be interpolated, so the path of the first record is kept whatever the
    // factor.
    foot.pathIndex = a.pathIndex;
    return foot;
}

} // namespace

void GaitParams::Blend(const GaitParams& a, float t, const GaitParams& b)
{
    // An undefined side is no blend partner: the other record is taken whole, whatever t and the
    // lock flags say, including stepheight, paths and exact. If both are undefined, so is the
    // result.
    if (a.taxon == -1)
    {
        if (this != &b)
            *this = b;
        return;
    }
    if (b.taxon == -1)
    {
        if (this != &a)
            *this = a;
        return;
    }
    // stepheight, paths and exact keep the destination's values.
    taxon = std::max(a.taxon, b.taxon);
    // Only feet present in both records can be blended: 4 and 5 feet give 4. The destination may
    // itself be a or b, since each foot is computed before it is written.
    const size_t n = std::min(a.feet.size(), b.feet.size());
    if (feet.size() > n)
        feet.resize(n);
    if (!(lockFlags & kGaitLockFeet))
        for (size_t i = 0; i < feet.size(); ++i)
            feet[i] = BlendFoot(a.feet[i], t, b.feet[i]);
    // Feet the destination lacked are blended in even under the feet lock, as there is no earlier
    // value to keep.
    while (feet.size() < n)
    {
        const size_t i = feet.size();
        feet.push_back(BlendFoot(a.feet[i], t, b.feet[i]));
    }
    for (int32_t i = 0; i < kGaitTuningCount; ++i)
    {
        const GaitTuningInfo& info = kGaitTuningInfo[i];
        if (lockFlags & info.lockBit)
            continue;
        tuning[i] = info.phase ? BlendPhase(a.tuning[i], t, b.tuning[i])
                               : a.tuning[i] + (b.tuning[i] - a.tuning[i]) * t;
    }
}

void GaitParams::CopyUnlocked(const GaitParams& src, uint32_t mask)
{
    // Needed for more than speed: the inserts below must not take their range from the vector they
    // grow.
    if (this == &src)
        return;
    lockFlags = src.lockFlags;
    taxon = src.taxon;
    exact = src.exact;
    for (int32_t i = 0; i < kGaitTuningCount; ++i)
        if (!(mask & kGaitTuningInfo[i].lockBit))
            tuning[i] = src.tuning[i];

    // The list always ends with the source's length. With the feet locked, 2 feet and a source of
    // 4 keep feet 0 and 1 and gain the source's 2 and 3; a source of 1 leaves only foot 0.
    if (feet.size() > src.feet.size())
        feet.resize(src.feet.size());
    if (!(mask & kGaitLockFeet))
        std::copy(src.feet.begin(), src.feet.begin() + std::ptrdiff_t(feet.size()), feet.begin());
    feet.insert(feet.end(), src.feet.begin() + std::ptrdiff_t(feet.size()), src.feet.end());

    if (paths.size() > src.paths.size())
        paths.resize(src.paths.size());
    // Same scheme as for the feet: the lock keeps the common paths, and missing ones are still
    // appended.
    if (!(mask & kGaitLockPaths))
        std::copy(src.paths.begin(), src.paths.begin() + std::ptrdiff_t(paths.size()), paths.begin());
    paths.insert(paths.end(), src.paths.begin() + std::ptrdiff_t(paths.size()), src.paths.end());
}

void GaitParams::MakeDefault(int32_t newTaxon, int32_t footCount)
{
    *this = GaitParams();
    taxon = newTaxon;
    const size_t count = footCount > 0 ? size_t(footCount) : 0;
    feet.assign(count, GaitFoot{});
    // Only capacity is set aside; the path list stays empty although each foot has path index 0,
    // so paths must be added before the indices are used.
    paths.reserve(count);
}

void GaitParams::CopyFeet(const GaitParams& src, size_t n)
{
    // A vector cannot be assigned from its own range, so copying a record onto itself just
    // shortens the list.
    if (this == &src)
    {
        feet.resize(std::min(n, feet.size()));
        return;
    }
    feet.assign(src.feet.begin(), src.feet.begin() + std::ptrdiff_t(std::min(n, src.feet.size())));
}

void GaitParams::CopyPaths(const GaitParams& src, size_t n)
{
    if (this == &src)
    {
        paths.resize(std::min(n, paths.size()));
        return;
    }
    paths.assign(src.paths.begin(), src.paths.begin() + std::ptrdiff_t(std::min(n, src.paths.size())));
}

} // namespace ProceduralAnim::Gait
