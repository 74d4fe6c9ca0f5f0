#pragma once
// PaintVarProgram: the small compiled program of a flood or particle effect that computes the
// nineteen paint variables of a painted point from its sources (position on the body, normal,
// bone, age, random draws), through ranges and curves, combined into one variable each.
//
// Scripts build it with the variable commands ("size 0.5", "varyHue 0.1", ...), "modifier"
// blocks and "compareNormal" / "comparePosition" lines; collections store it big-endian as
// three counted lists (16-byte sources, 20-byte operations, floats).

#include <cstdint>
#include <vector>

namespace LineScript {
class CommandBlock;
}

namespace Plexa {
class cStreamReader;
class cStreamWriter;
}

namespace Skinner {

inline constexpr int32_t kPaintVarCount = 19;
inline constexpr uint8_t kNoPaintSource = 255;

enum ePaintVar : uint8_t
{
    kVarSize = 0,
    kVarAspect,
    kVarRotation,
    kVarSpacing,
    kVarKillswitch,
    kVarHairRadius,
    kVarAlpha,
    kVarDiffuseHue,
    kVarDiffuseSat,
    kVarDiffuseVal,
    kVarDiffuseAlpha,
    kVarBumpScale,
    kVarBumpAlpha,
    kVarSpecularScale,
    kVarSpecularAlpha,
    kVarUser1,
    kVarUser2,
    kVarUser3,
    kVarUser4,
};

enum ePaintSourceKind : uint8_t
{
    kSourceAge = 0,
    kSourceRandom = 1,
    kSourceWorldAngle = 2,
    kSourceWorldPos = 3,
    kSourceWorldDist = 4,
    kSourceBoneAngle = 5,
    kSourceBonePos = 6,
    kSourceBoneOffset = 7,
    kSourceTorsoPos = 8,
    kSourceLimbPos = 9,
    kSourceLimbType = 10,
    kSourceRegion = 11,
    kSourcePaintMask = 12,
    kSourceVariable = 13,
    kSourceUnmatched = 14,
    kSourceCompareNormal = 253,
    kSourceComparePosition = 254,
    kSourceCurve = 255,
};

enum ePaintCombine : uint8_t
{
    kCombineSet = 0,
    kCombineAdd = 1,
    kCombineMultiply = 2,
    kCombineDivide = 3,
};

enum ePaintRangeMode : uint8_t
{
    kRangeClosed = 0,
    kRangeOpen,
    kRangeClamp,
    kRangeWrap,
    kRangeMirror,
    kRangeClamp2,
    kRangeWrap2,
    kRangeMirror2,
};

struct PaintVarSource
{
    float mVector[3] = {0, 0, 0};
    uint8_t mKind = kSourceCurve;
    uint8_t mCount = 0;
    uint16_t mFirstValue = 0;
    bool operator==(const PaintVarSource&) const = default;
};

struct PaintVarOp
{
    float mRangeLow = 0.0f, mRangeHigh = 1.0f;
    float mValueLow = 0.0f, mValueHigh = 1.0f;
    uint8_t mVariable = 0;
    uint8_t mSource = kNoPaintSource;
    uint8_t mCombine = kCombineSet;
    uint8_t mRangeMode = kRangeClosed;
    bool operator==(const PaintVarOp&) const = default;
};

inline constexpr uint32_t kStoredSourceSize = 16;
inline constexpr uint32_t kStoredOpSize = 20;

struct PaintVarProgram
{
    std::vector<PaintVarSource> mSources;
    std::vector<PaintVarOp> mOps;
    std::vector<float> mValues;

    // No sources, or source 0 of kind 253 or more and source 1 (if any) of kind 254 or more.
    bool InReservedLayout() const;
    // Every index inside its table (variables, sources, values, combine, range mode).
    bool IsSound() const;
    bool operator==(const PaintVarProgram&) const = default;
};

// The variable names by index and the values they hold before a flood's program runs.
extern const char* const kPaintVarNames[kPaintVarCount];
extern const float kPaintVarDefaults[kPaintVarCount];
// The names of source kinds 0 to 12.
extern const char* const kPaintSourceNames[13];

// Reads the three lists in place; false (the program emptied) when the bytes run short or
// name anything outside the program's tables.
bool ReadPaintVarProgram(Plexa::cStreamReader& in, PaintVarProgram& program);
bool WritePaintVarProgram(const PaintVarProgram& program, Plexa::cStreamWriter& out);

// What a flood or particle block keeps for the paint-variable commands while it parses.
struct PaintVarScriptState
{
    PaintVarProgram* mProgram = nullptr;
    uint8_t mSource = kNoPaintSource; // the open "modifier" block's source
};

// Adds the variable commands, "modifier", "compareNormal" and "comparePosition" to the block;
// they write into state.mProgram.
void AddPaintVarCommands(LineScript::CommandBlock& block, PaintVarScriptState& state);

} // namespace Skinner
