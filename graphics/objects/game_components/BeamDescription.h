#pragma once
// The beam's description (component type 48): a band of segments between two end points with
// colour, alpha and width curves over a repeating cycle, end slopes that roll around the line,
// jitter, a scrolling texture or a material, and fades. Angles are kept in radians (the script
// gives turns).
//
// Stored form, version 2 (numbers big-endian, raw groups little-endian): u32 flags (the reader
// keeps bits 0 and 1), i32 segments, aux curve (u32 count + f32 keys), f32 cycle time, u16
// repeat count, size curve, colour curve (u32 count + 12 raw bytes a key), alpha curve, f32
// texture scroll, f32 texture repeat, f32 fade-in rate, f32 fade-out rate, end point A and B
// (12 raw bytes each), the fifteen shape floats from slopeA to offsetRate (f32 each), the
// 26-byte draw settings, u8 override set.

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/Description.h"
#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"

#include <cstdint>
#include <numbers>
#include <vector>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace GameComponents
{

// The default angles are the floats nearest pi / 4 and 2 pi (kTwoPi, the scale of the parsed
// turns, is one unit in the last place below 2 pi).
inline constexpr float kBeamQuarterTurn = std::numbers::pi_v<float> / 4.0f;
inline constexpr float kBeamFullTurn = 2.0f * std::numbers::pi_v<float>;

// The fifteen floats kept and stored as one run.
struct BeamShape
{
    float mSlopeA = kBeamQuarterTurn;
    float mSlopeB = kBeamQuarterTurn;
    float mStrengthA = 2.0f;
    float mStrengthB = 2.0f;
    float mRotateA = 0.0f;
    float mRateA = 0.0f;
    float mSpanA = kBeamFullTurn;
    float mRotateB = 0.0f;
    float mRateB = 0.0f;
    float mSpanB = kBeamFullTurn;
    float mRandomChance = 0.0f;
    float mRandomAngle = kBeamFullTurn;
    float mRandomAngle2 = -1.0f;
    float mOffset = 0.0f;
    float mOffsetRate = 0.0f;

    float* Floats() { return &mSlopeA; }
    const float* Floats() const { return &mSlopeA; }
};
static_assert(sizeof(BeamShape) == 15 * sizeof(float));

class cBeamDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = kBeamType;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kBlockId = 0xEBA93C76;
    static constexpr uint32_t kFlagSustain = 0x1;
    static constexpr uint32_t kStoredFlagMask = 0x3;

    uint32_t mFlags = 0;
    int32_t mSegments = 0;
    // Copied, stored and read with the rest; nothing sets or reads it.
    std::vector<float> mAuxCurve;
    float mCycleTime = 1.0f;
    uint16_t mRepeatCount = 0; // 0: without end
    std::vector<float> mSizeCurve;
    std::vector<Float3> mColorCurve;
    std::vector<float> mAlphaCurve;
    float mTextureScroll = 0.0f;
    float mTextureRepeat = 1.0f;
    float mFadeInRate = 0.0f;
    float mFadeOutRate = 0.0f;
    Float3 mEndPointA{0.0f, 0.0f, 0.0f};
    Float3 mEndPointB{10.0f, 0.0f, 0.0f};
    BeamShape mShape;
    Plexa::DrawSettings mDrawSettings;
    uint8_t mOverrideSet = 0;
};

// The reader of the stored form (one reference for the caller; null when the bytes are short).
Plexa::cDescription* ReadBeamDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteBeamDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The "beam" block at the top level and the "beam name" line inside effects.
void RegisterBeamScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
