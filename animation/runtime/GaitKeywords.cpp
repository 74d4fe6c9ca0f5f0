/*
 * Turns lines of a gait script into values of the gait being loaded. One command class serves all
 * the keywords: registration gives each instance a kind and, for floats, the place to write, and
 * ParseLine evaluates the arguments and stores them there. The instances share the address of the
 * loader's current pointer and read it anew for each line, so the gait can change without
 * registering again. The tangent keywords depend on earlier work: the key mode and the last key
 * must already be in the gait when they run.
 */
#include "animation/runtime/GaitKeywords.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

using ProceduralAnim::GaitDescription;

namespace {

enum class Kind
{
    Float,   // count floats at a field
    Integer, // taxon
    Tanfl,
    Herfl,
};

// A float argument truncated to an integer; values past the 32-bit range (or not numbers)
// clamp instead of overflowing.
int64_t Truncate(float value)
{
    // Infinities and NaN give 0 here, so only finite values reach the clamp: 3.9 gives 3, -3.9
    // gives -3 and 1e10 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    return int64_t(std::trunc(std::fmax(std::fmin(double(value), 2147483647.0), -2147483648.0)));
}

// For Kind::Float one of mSingle and mArray must be set, and mSingle is preferred; the other kinds
// leave both null and do not read them.
class GaitKeyword final : public LineScript::Command
{
public:
    GaitKeyword(GaitDescription* const* current, Kind kind, float GaitDescription::*single = nullptr,
                float* (*array)(GaitDescription&) = nullptr, int32_t count = 1)
        : mCurrent(current), mKind(kind), mSingle(single), mArray(array), mCount(count)
    {
    }

    void ParseLine(LineScript::Line& line) override
    {
        GaitDescription* gait = *mCurrent;
        LineScript::Evaluator& evaluator = GetParser()->GetEvaluator();
        switch (mKind)
        {
        case Kind::Float:
        {
            const char* const* args = line.GetArguments(mCount);
            // Four places cover the registered counts of 1, 3 and 4; a longer keyword needs a
            // larger array.
            float values[4];
            for (int32_t i = 0; i < mCount; ++i)
                values[i] = evaluator.ParseReal(args[i]);
            // The arguments are fetched and evaluated before this test, so a malformed line still
            // throws when no gait is being built.
            if (!gait)
                return;
            float* out = mSingle ? &(gait->*mSingle) : mArray(*gait);
            for (int32_t i = 0; i < mCount; ++i)
                out[i] = values[i];
            return;
        }
        case Kind::Integer:
        {
            const int32_t value = evaluator.ParseInt(line.GetArguments(1)[0]);
            if (gait)
                gait->taxon = value;
            return;
        }
        case Kind::Tanfl:
        case Kind::Herfl:
            Tangents(line, evaluator, gait);
            return;
        }
    }

private:
    // The number of arguments follows from the key mode, so without a gait there is no count to
    // ask the line for. A rotation key has 4 tangents, which makes 8 arguments for tanfl and 4 for
    // herfl; 8 is also the size of the values array.
    void Tangents(LineScript::Line& line, LineScript::Evaluator& evaluator, GaitDescription* gait)
    {
        if (!gait)
            return;
        int32_t tangentCount = 0;
        switch (gait->keyMode)
        {
        case ProceduralAnim::kGaitKeyModePosition: tangentCount = 3; break;
        case ProceduralAnim::kGaitKeyModeRotation: tangentCount = 4; break;
        case ProceduralAnim::kGaitKeyModeScalar: tangentCount = 1; break;
        default: return;
        }
        const int32_t perTangent = mKind == Kind::Tanfl ? 2 : 1;
        const char* const* args = line.GetArguments(tangentCount * perTangent);
        int64_t values[8];
        for (int32_t i = 0; i < tangentCount * perTangent; ++i)
            values[i] = Truncate(evaluator.ParseReal(args[i]));
        AnimTangent* tangents = LastKeyTangents(*gait);
        if (!tangents)
            return;
        for (int32_t i = 0; i < tangentCount; ++i)
        {
            // The tanfl values come in pairs, in and then out, so arguments 2 and 3 belong to
            // tangent 1. Only the low 8 bits are kept: 300 is stored as 44 and -1 as 255.
            if (mKind == Kind::Tanfl)
            {
                tangents[i].inMode = uint8_t(values[2 * i] & 0xFF);
                tangents[i].outMode = uint8_t(values[2 * i + 1] & 0xFF);
            }
            else
                tangents[i].tangentWord = uint16_t(values[i] & 0xFFFF);
        }
    }

    static AnimTangent* LastKeyTangents(GaitDescription& gait)
    {
        if (!gait.keys)
            return nullptr;
        GaitTrackSet& keys = *gait.keys;
        switch (gait.keyMode)
        {
        case ProceduralAnim::kGaitKeyModePosition:
            return keys.position.empty() ? nullptr : keys.position.back().tangents;
        case ProceduralAnim::kGaitKeyModeRotation:
            return keys.rotation.empty() ? nullptr : keys.rotation.back().tangents;
        case ProceduralAnim::kGaitKeyModeScalar:
            return keys.scalar.empty() ? nullptr : keys.scalar.back().tangents;
        default:
            return nullptr;
        }
    }

    GaitDescription* const* mCurrent;
    Kind mKind;
    float GaitDescription::*mSingle;
    float* (*mArray)(GaitDescription&);
    int32_t mCount;
};

// The keywords whose values lie one after another in stepValues, in that order.
constexpr const char* kStepKeywords[] = {
    "stepgallop",   "stepphasebiash",      "stepphasebiasv",      "stepskew",
    "foottilt",     "tiltpoint",           "toecurlmax",          "toecurlbegin",
    "toecurlend",   "swayAmplitude",       "swayPhase",           "trackWidthReduction",
    "verticalphaseoffset", "sagittalphaseoffset", "lateralphaseoffset", "maxverticaloffset",
    "verticaldist", "walkrunshape",
};
// A keyword's position in the table is its index in stepValues, so a change to the length of only
// one of them stops the build here; two swapped names would go unnoticed.
static_assert(std::size(kStepKeywords) == std::size(GaitDescription{}.stepValues));

// mArray is a plain function pointer and cannot carry an index, so each index gets a function of
// its own.
template <size_t I> float* StepValue(GaitDescription& gait)
{
    return &gait.stepValues[I];
}

// The fold calls AddCommand once for each index from 0 to 17, pairing a name with the function for
// the same index; stepskew, at index 3, writes stepValues[3].
template <size_t... I> void AddStepKeywords(LineScript::Parser& parser, GaitDescription* const* current,
                                            std::index_sequence<I...>)
{
    (parser.AddCommand(kStepKeywords[I], new GaitKeyword(current, Kind::Float, nullptr, &StepValue<I>)), ...);
}

} // namespace

void RegisterGaitKeywords(LineScript::Parser& parser, GaitDescription* const* current)
{
    parser.AddCommand("speedi", new GaitKeyword(current, Kind::Float, &GaitDescription::speedi));
    parser.AddCommand("steplength", new GaitKeyword(current, Kind::Float, &GaitDescription::steplength));
    parser.AddCommand("stepheight", new GaitKeyword(current, Kind::Float, &GaitDescription::stepheight));
    parser.AddCommand("taxon", new GaitKeyword(current, Kind::Integer));
    parser.AddCommand("trigger", new GaitKeyword(current, Kind::Float, &GaitDescription::trigger));
    // A pointer to a float member cannot name an array, so a lambda returns its first element; it
    // captures nothing and therefore converts to the function pointer.
    parser.AddCommand("pos", new GaitKeyword(current, Kind::Float, nullptr,
                                             [](GaitDescription& g) -> float* { return g.pos; }, 3));
    parser.AddCommand("rot", new GaitKeyword(current, Kind::Float, nullptr,
                                             [](GaitDescription& g) -> float* { return g.rot; }, 4));
    parser.AddCommand("bnd", new GaitKeyword(current, Kind::Float, &GaitDescription::bnd));
    parser.AddCommand("tanfl", new GaitKeyword(current, Kind::Tanfl));
    parser.AddCommand("herfl", new GaitKeyword(current, Kind::Herfl));
    AddStepKeywords(parser, current, std::make_index_sequence<std::size(kStepKeywords)>());
}
