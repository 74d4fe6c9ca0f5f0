/*
 * Turns the lines of a "beam" script block into a cBeamDescription and moves that description to
 * and from its stored bytes. Registration hands the keyword table to a block command, and a
 * handler from the table parses its line straight into the description, so a field whose line is
 * missing keeps its default. Units are converted while parsing, turns to radians and fade times to
 * rates, so the stored form holds the converted values and the reader scales nothing. Reader and
 * writer walk the fields in one fixed order and must change together.
 */
#include "graphics/objects/game_components/BeamDescription.h"

#include "graphics/objects/game_components/DescriptionCommands.h"
#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "effects/core/EffectDescriptionParser.h"

#include <iterator>

namespace GameComponents
{

namespace
{

using Line = LineScript::Line;
using Values = LineScript::Parser;
using Parser = Plexa::IDescriptionParser;
using Beam = cBeamDescription;

// 1 / value, or 0 for a value of 0.
float Rate(float value)
{
    return value == 0.0f ? 0.0f : 1.0f / value;
}

void Color(Beam& d, Values& v, Parser*, Line& line)
{
    ParseColorKeys(d.mColorCurve, v, line, false);
}
void Color255(Beam& d, Values& v, Parser*, Line& line)
{
    // Fills the same curve as Color, so a later line of either form replaces the earlier keys.
    // Channels 255, 0 and 128 end as about 1, 0 and 0.502.
    ParseColorKeys(d.mColorCurve, v, line, true);
}
void Alpha(Beam& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mAlphaCurve, v, line, false);
}
void Alpha255(Beam& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mAlphaCurve, v, line, true);
}
void Size(Beam& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mSizeCurve, v, line, false);
}

void Segments(Beam& d, Values& v, Parser*, Line& line)
{
    d.mSegments = v.ParseInt(line.GetArguments(1)[0]);
    int32_t n = 0;
    // The order decides when several timing options are given: loop wins over single, and single
    // over sustain. With none of them the cycle time and repeat count stay as they were, by
    // default 1 and 0. "loop 2" stores a cycle of 2 with count 0, which is without end; "loop 2 5"
    // stores count 5.
    if (const char* const* a = OptionRange(line, "loop", n, 1, 2)) {
        d.mCycleTime = v.ParseFloat(a[0]);
        d.mRepeatCount = n > 1 ? uint16_t(v.ParseInt(a[1])) : 0;
    } else if (line.HasOption("single")) {
        // This option may stand without arguments, so its presence is asked first and n only picks
        // the time; a bare "single" gets one cycle of 0.01.
        const char* const* s = OptionRange(line, "single", n, 0, 1);
        d.mRepeatCount = 1;
        d.mCycleTime = n > 0 ? v.ParseFloat(s[0]) : 0.01f;
    } else if (const char* const* s = OptionRange(line, "sustain", n, 1, 2)) {
        // Besides the flag, sustain differs from loop in its missing count: one cycle here,
        // endless there.
        d.mFlags |= Beam::kFlagSustain;
        d.mCycleTime = v.ParseFloat(s[0]);
        d.mRepeatCount = n > 1 ? uint16_t(v.ParseInt(s[1])) : 1;
    }
}

void Slope(Beam& d, Values& v, Parser*, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 2);
    // Turns become radians: 0.125 x 6.283185 is about 0.785, the default slope. A single argument
    // serves both ends.
    d.mShape.mSlopeA = v.ParseFloat(a[0]) * kTwoPi;
    d.mShape.mSlopeB = (count > 1 ? v.ParseFloat(a[1]) : v.ParseFloat(a[0])) * kTwoPi;
    int32_t n = 0;
    if (const char* const* s = OptionRange(line, "strength", n, 1, 2)) {
        const float first = v.ParseFloat(s[0]);
        // The stored strength is twice the scripted one, so "strength 1" gives 2, the same as the
        // default.
        d.mShape.mStrengthA = 2.0f * first;
        d.mShape.mStrengthB = 2.0f * (n > 1 ? v.ParseFloat(s[1]) : first);
    }
}

void Rotate(Beam& d, Values& v, Parser*, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 0, 2);
    // The angles are optional so that a line can carry only "rate" or "random"; the rotate fields
    // then keep their values.
    if (count > 0) {
        const float first = v.ParseFloat(a[0]);
        d.mShape.mRotateA = first * kTwoPi;
        d.mShape.mRotateB = (count > 1 ? v.ParseFloat(a[1]) : first) * kTwoPi;
    }
    int32_t n = 0;
    if (const char* const* r = OptionRange(line, "rate", n, 1, 2)) {
        const float first = v.ParseFloat(r[0]);
        d.mShape.mRateA = first * kTwoPi;
        d.mShape.mRateB = (n > 1 ? v.ParseFloat(r[1]) : first) * kTwoPi;
    }
    if (const char* const* r = OptionRange(line, "random", n, 1, 3)) {
        // The chance is stored unscaled, while the two angles after it are turns. An angle left
        // out keeps its default, a full turn for the first and -1 for the second.
        d.mShape.mRandomChance = v.ParseFloat(r[0]);
        if (n > 1)
            d.mShape.mRandomAngle = v.ParseFloat(r[1]) * kTwoPi;
        if (n > 2)
            d.mShape.mRandomAngle2 = v.ParseFloat(r[2]) * kTwoPi;
    }
}

void Offset(Beam& d, Values& v, Parser*, Line& line)
{
    d.mShape.mOffset = v.ParseFloat(line.GetArguments(1)[0]);
    const char* const* rate = line.GetOption("rate", 1);
    // An offset line without a rate gets 10, whereas a description with no offset line at all
    // keeps rate 0.
    d.mShape.mOffsetRate = rate ? v.ParseFloat(rate[0]) : 10.0f;
}

void EndPoints(Beam& d, Values& v, Parser*, Line& line)
{
    const char* const* a = line.GetArguments(2);
    d.mEndPointA = ParseVector(v, a[0]);
    d.mEndPointB = ParseVector(v, a[1]);
}

void Fade(Beam& d, Values& v, Parser*, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 2);
    const float in = v.ParseFloat(a[0]);
    // Times become rates: "fade 0.25" gives 4 for both directions, and "fade 0.25 0" gives 4 in
    // and 0 out, a rate of 0 standing for no fade.
    d.mFadeInRate = Rate(in);
    d.mFadeOutRate = Rate(count > 1 ? v.ParseFloat(a[1]) : in);
}

// "material" and "texture": the draw kind, the key of an optional name and the shared options.
void DrawLine(Beam& d, Parser* parser, Line& line, uint8_t mode, uint32_t kind)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 0, 1);
    d.mDrawSettings.mDrawMode = mode;
    // The name is optional; without one, or without a parser to look it up, the key keeps its
    // earlier value.
    if (count == 1 && parser)
        d.mDrawSettings.mFirstKey = parser->FindResourceId(kind, a[0]);
    // The shared options are known only to the concrete parser, so behind another implementation
    // they are skipped, while mode and key above still apply.
    if (Plexa::cEffectDescriptionParser* concrete = ConcreteParser(parser))
        concrete->ParseDrawOptions(line, d.mDrawSettings);
}

void Material(Beam& d, Values&, Parser* parser, Line& line)
{
    DrawLine(d, parser, line, Plexa::DrawSettings::kMaterialMode, Plexa::kResourceMaterial);
}

void Texture(Beam& d, Values& v, Parser* parser, Line& line)
{
    DrawLine(d, parser, line, 0, Plexa::kResourceTexture);
    const char* const* set = line.GetOption("overrideSet", 1);
    // A missing "overrideSet" resets the set to 0, unlike "scroll" and "repeat" below, which leave
    // their fields alone when absent.
    d.mOverrideSet = set ? uint8_t(v.ParseInt(set[0])) : 0;
    if (const char* const* s = line.GetOption("scroll", 1))
        d.mTextureScroll = v.ParseFloat(s[0]);
    if (const char* const* r = line.GetOption("repeat", 1))
        d.mTextureRepeat = v.ParseFloat(r[0]);
}

using Block = GameEffects::tDescriptionBlock<Beam>;
// Both spellings of colour lead to the same handlers. A new keyword needs a handler of this
// signature and an entry here; the count passed at registration follows by itself.
const Block::Keyword kKeywords[] = {
    {"color", &Color},         {"color255", &Color255}, {"colour", &Color},       {"colour255", &Color255},
    {"alpha", &Alpha},         {"alpha255", &Alpha255}, {"size", &Size},          {"segments", &Segments},
    {"slope", &Slope},         {"rotate", &Rotate},     {"offset", &Offset},      {"endPoints", &EndPoints},
    {"fade", &Fade},           {"material", &Material}, {"texture", &Texture},
};

} // namespace

Plexa::cDescription* ReadBeamDescription(Plexa::cStreamReader& in, uint32_t)
{
    auto* d = new cBeamDescription;
    // This reference is the one handed to the caller, and the one released when the read fails.
    d->AddRef();
    // Unknown bits are dropped here: stored flags 0x7 become 0x3.
    d->mFlags = in.U32() & cBeamDescription::kStoredFlagMask;
    d->mSegments = in.I32();
    in.Floats(d->mAuxCurve);
    d->mCycleTime = in.Float();
    d->mRepeatCount = in.U16();
    in.Floats(d->mSizeCurve);
    in.Colors(d->mColorCurve);
    in.Floats(d->mAlphaCurve);
    d->mTextureScroll = in.Float();
    d->mTextureRepeat = in.Float();
    d->mFadeInRate = in.Float();
    d->mFadeOutRate = in.Float();
    in.Raw(d->mEndPointA.data(), 3);
    in.Raw(d->mEndPointB.data(), 3);
    // The shape is read as one run, so the member order of BeamShape is part of the stored format;
    // reordering its fields would change the meaning of existing data.
    float* shape = d->mShape.Floats();
    for (int i = 0; i < 15; ++i)
        shape[i] = in.Float();
    Plexa::ReadDrawSettings(in, d->mDrawSettings);
    d->mOverrideSet = in.U8();
    // Success is asked once, after the last field, so a short stream discards the whole
    // description instead of returning a half-filled one.
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteBeamDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    // A description of another type is refused before a byte is written, leaving the stream
    // untouched.
    const auto* d = dynamic_cast<const cBeamDescription*>(&description);
    if (!d)
        return false;
    out.U32(d->mFlags);
    out.I32(d->mSegments);
    out.Floats(d->mAuxCurve);
    out.Float(d->mCycleTime);
    out.U16(d->mRepeatCount);
    out.Floats(d->mSizeCurve);
    out.Colors(d->mColorCurve);
    out.Floats(d->mAlphaCurve);
    out.Float(d->mTextureScroll);
    out.Float(d->mTextureRepeat);
    out.Float(d->mFadeInRate);
    out.Float(d->mFadeOutRate);
    out.Raw(d->mEndPointA.data(), 3);
    out.Raw(d->mEndPointB.data(), 3);
    const float* shape = d->mShape.Floats();
    for (int i = 0; i < 15; ++i)
        out.Float(shape[i]);
    Plexa::WriteDrawSettings(out, d->mDrawSettings);
    out.U8(d->mOverrideSet);
    return out.Ok();
}

void RegisterBeamScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The context is read at once, so it must already be set on the effect block, and as an
    // IDescriptionParser pointer, since a cast from void* checks nothing.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("beam", new Block(parser, cBeamDescription::kBlockId, kKeywords, std::size(kKeywords)));
    // The same word means two things: at the top level it opens a block that defines a beam,
    // inside an effect it uses one. The null builder makes the name compulsory there.
    effectBlock.AddCommand("beam", new cGroupCommand(cBeamDescription::kComponentType, nullptr));
}

} // namespace GameComponents
