/*
 * Derives the shadow values to draw with from authored ones and a process-wide quality level,
 * blends colours, and publishes the serialized layout of ShadowParams and Margins.
 * ApplyShadowQuality copies the authored record, then lowers its blur according to
 * GetShadowQuality, raising the strength at levels 1 and 2. The records and accessors at the end
 * are constants that other classes can refer to by address.
 */
#include "ui/controls/framework/ShadowParams.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/SerializationTypes.h"

namespace Zo::AxlWin {

namespace {

// Both start at 3, the level that leaves authored shadows unchanged.
uint32_t gShadowQuality[2] = {3, 3};

struct Strength
{
    float mBias;
    float mScale;
};
// Entry n holds strength level n + 1. Level 2, the default in ShadowParams, must keep matching the
// default bias 0.0003 and scale 0.5.
constexpr Strength kStrengths[9] = {{0.0004f, 0.25f}, {0.0003f, 0.5f}, {0.0002f, 0.75f}, {0.0001f, 1.0f}, {0.0f, 1.25f},
                                    {0.0f, 1.5f},     {0.0f, 1.85f},   {0.0f, 2.35f},    {0.0f, 3.15f}};

} // namespace

void ShadowParams::SetSpreadLevel(uint32_t level)
{
    mSpreadLevel = level;
    if (level >= 1 && level <= 9)
        mRadiusX = mRadiusY = float(level);
}

void ShadowParams::SetStrengthLevel(uint32_t level)
{
    mStrengthLevel = level;
    if (level >= 1 && level <= 9)
    {
        mAlphaBias = kStrengths[level - 1].mBias;
        mAlphaScale = kStrengths[level - 1].mScale;
    }
}

void SetShadowQuality(int32_t level, uint32_t index)
{
    if (index > 1)
        return;
    gShadowQuality[index] = level <= 0 ? 0u : level >= 3 ? 3u : uint32_t(level);
}

uint32_t GetShadowQuality(uint32_t index)
{
    // An unknown index reads as full quality, so the authored shadow passes through unchanged.
    return index <= 1 ? gShadowQuality[index] : 3u;
}

void ApplyShadowQuality(ShadowParams& out, const ShadowParams& authored, uint32_t index)
{
    // The two arguments must be different objects: the cases below change out and then still read
    // authored.
    out = authored;
    switch (GetShadowQuality(index))
    {
    case 0:
        out.mSpreadLevel = 0;
        out.mOffsetX = out.mOffsetY = 0.0f;
        out.mRadiusX = out.mRadiusY = 0.0f;
        break;
    case 1:
        // The strength rises one level, capped at 9: authored level 2 becomes 3, giving bias
        // 0.0002 and scale 0.75.
        out.SetStrengthLevel(authored.mStrengthLevel + 1 > 9 ? 9 : authored.mStrengthLevel + 1);
        out.mSpreadLevel = 0;
        out.mRadiusX = out.mRadiusY = 0.0f;
        // An axis that was blurred gets an offset of one instead; an axis without blur keeps its
        // authored offset.
        if (authored.mRadiusX > 0.0f)
            out.mOffsetX = 1.0f;
        if (authored.mRadiusY > 0.0f)
            out.mOffsetY = 1.0f;
        break;
    case 2:
    {
        out.SetStrengthLevel(authored.mStrengthLevel + 2 > 9 ? 9 : authored.mStrengthLevel + 2);
        out.mSpreadLevel = 0;
        // Halves and rounds down, but keeps a positive radius at 1 or more: 5 gives 2, 1 gives 1
        // and 0 stays 0.
        auto half = [](float r) { return r > 0.0f ? std::fmax(std::floor(r * 0.5f), 1.0f) : std::floor(r * 0.5f); };
        out.mRadiusX = half(authored.mRadiusX);
        out.mRadiusY = half(authored.mRadiusY);
        break;
    }
    default:
        break;
    }
}

uint32_t MixColor(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = float((a >> shift) & 0xFFu);
        const float cb = float((b >> shift) & 0xFFu);
        // Past the ends (a spring overshoots) a channel stays at 0 ... 255 instead of wrapping.
        const float mixed = std::trunc(ca + (cb - ca) * t);
        // A NaN fails both comparisons and becomes 0, so the conversion to an integer stays
        // defined.
        const uint32_t c = mixed >= 255.0f ? 255u : mixed > 0.0f ? uint32_t(mixed) : 0u;
        out |= c << shift;
    }
    return out;
}

namespace {

// The null accessors select the default store, so nothing in this table runs SetSpreadLevel or
// SetStrengthLevel; levels, radii and alpha values are separate properties. Documents refer to the
// ids, which must therefore stay stable.
const PropertyDescriptor kShadowProperties[] = {
    {"SpreadLevel", nullptr, 1, kTypeUInt32, offsetof(ShadowParams, mSpreadLevel), 1},
    {"StrengthLevel", nullptr, 2, kTypeUInt32, offsetof(ShadowParams, mStrengthLevel), 1},
    {"ThirdLevel", nullptr, 3, kTypeUInt32, offsetof(ShadowParams, mThirdLevel), 1},
    {"OffsetX", nullptr, 4, kTypeFloat, offsetof(ShadowParams, mOffsetX), 1},
    {"OffsetY", nullptr, 5, kTypeFloat, offsetof(ShadowParams, mOffsetY), 1},
    {"RadiusX", nullptr, 6, kTypeFloat, offsetof(ShadowParams, mRadiusX), 1},
    {"RadiusY", nullptr, 7, kTypeFloat, offsetof(ShadowParams, mRadiusY), 1},
    {"AlphaBias", nullptr, 8, kTypeFloat, offsetof(ShadowParams, mAlphaBias), 1},
    {"AlphaScale", nullptr, 9, kTypeFloat, offsetof(ShadowParams, mAlphaScale), 1},
    {"Color", nullptr, 10, kTypeUInt32, offsetof(ShadowParams, mColor), 1},
};
const TypeRecord kShadowRecord{kRecordStruct, kStructShadowParams, sizeof(ShadowParams), kShadowProperties,
                               uint32_t(std::size(kShadowProperties)), nullptr, nullptr, nullptr};
const StructAccessor kShadowAccessor = MakeStructAccessor(&kShadowRecord);

const PropertyDescriptor kMarginProperties[] = {
    {"Left", nullptr, 1, kTypeFloat, offsetof(Margins, mLeft), 1},
    {"Top", nullptr, 2, kTypeFloat, offsetof(Margins, mTop), 1},
    {"Right", nullptr, 3, kTypeFloat, offsetof(Margins, mRight), 1},
    {"Bottom", nullptr, 4, kTypeFloat, offsetof(Margins, mBottom), 1},
};
const TypeRecord kMarginsRecord{kRecordStruct, 0x8F45B09Eu, sizeof(Margins), kMarginProperties,
                                uint32_t(std::size(kMarginProperties)), nullptr, nullptr, nullptr};
const StructAccessor kMarginsAccessor = MakeStructAccessor(&kMarginsRecord);

} // namespace

const TypeRecord& ShadowParamsRecord()
{
    return kShadowRecord;
}

const StructAccessor& ShadowParamsAccessor()
{
    return kShadowAccessor;
}

const TypeRecord& MarginsRecord()
{
    return kMarginsRecord;
}

const StructAccessor& MarginsAccessor()
{
    return kMarginsAccessor;
}

} // namespace Zo::AxlWin
