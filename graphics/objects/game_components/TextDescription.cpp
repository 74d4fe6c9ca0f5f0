/*
 * Builds text descriptions from script lines or a stored stream, and writes them back to a stream.
 * The keyword table maps each word of a "text" block to a handler that changes the description it
 * is passed, so a field whose option is absent keeps its earlier value. A "text" line inside an
 * effect can instead build a description from its own options. Reader and writer have to handle
 * the same fields in the same order, since nothing in the stream names them.
 */
#include "graphics/objects/game_components/TextDescription.h"

#include "graphics/objects/game_components/DescriptionCommands.h"
#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include <iterator>

namespace GameComponents
{

namespace
{

using Line = LineScript::Line;
using Values = LineScript::Parser;
using Parser = Plexa::IDescriptionParser;
using Text = cTextDescription;

std::u16string Widen(const char* text)
{
    std::u16string out;
    // The step through uint8_t stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9. Each byte gives one unit, so no multi-byte encoding is decoded.
    for (const char* c = text; *c; ++c)
        out.push_back(char16_t(uint8_t(*c)));
    return out;
}

void ParseOffset(Text& d, Values& v, const char* text)
{
    v.ParseVector2(d.mOffset, text);
}

void String(Text& d, Values& v, Parser* parser, Line& line)
{
    d.mText = Widen(line.GetArguments(1)[0]);
    // With no parser to look the id up, the key becomes kNoResource; with no "id" option, the key
    // is left as it was.
    if (const char* const* id = line.GetOption("id", 1))
        d.mTextKey = parser ? parser->FindResourceId(Text::kTextKeyKind, id[0]) : Plexa::kNoResource;
    if (const char* const* size = line.GetOption("size", 1))
        d.mPointSize = v.ParseFloat(size[0]);
    if (const char* const* offset = line.GetOption("offset", 1))
        ParseOffset(d, v, offset[0]);
    // Both options write mOffset, so "screen" wins when a line has both, because it is read
    // second.
    if (const char* const* screen = line.GetOption("screen", 1)) {
        ParseOffset(d, v, screen[0]);
        d.mFlags |= Text::kFlagScreen;
    }
}

void Font(Text& d, Values& v, Parser* parser, Line& line)
{
    const char* name = line.GetArguments(1)[0];
    d.mFontKey = parser ? parser->FindResourceId(Text::kFontKeyKind, name) : Plexa::kNoResource;
    // "size" takes precedence here; "pointSize" is looked at only when "size" is absent.
    if (const char* const* size = line.GetOption("size", 1))
        d.mPointSize = v.ParseFloat(size[0]);
    else if (const char* const* point = line.GetOption("pointSize", 1))
        d.mPointSize = v.ParseFloat(point[0]);
}

void PointSize(Text& d, Values& v, Parser*, Line& line)
{
    d.mPointSize = v.ParseFloat(line.GetArguments(1)[0]);
    if (line.HasFlag("parentScale"))
        d.mFlags |= Text::kFlagParentScale;
}

void Position(Text& d, Values& v, Parser*, Line& line)
{
    line.GetArguments(0);
    // Alignment words come before the screen case below, which tests the kFlagAligned bit they
    // set.
    ParseTextAlignment(d.mFlags, line);
    if (const char* const* offset = line.GetOption("offset", 1))
        ParseOffset(d, v, offset[0]);
    if (const char* const* screen = line.GetOption("screen", 1)) {
        ParseOffset(d, v, screen[0]);
        d.mFlags |= Text::kFlagScreen;
        // Left is only a fallback. Right and above are stored as clear bits, so kFlagAligned is
        // what tells a chosen "right" from no choice at all, and it keeps "right" from being
        // turned into left here.
        if (!(d.mFlags & Text::kFlagAligned))
            d.mFlags |= Text::kFlagLeft;
    }
}

void Life(Text& d, Values& v, Parser*, Line& line)
{
    const float life = v.ParseFloat(line.GetArguments(1)[0]);
    // Stored as a rate: a life of 4 gives 0.25. A life of zero, below zero or too small to divide
    // by gives 0, which means no ageing.
    d.mLifeRate = life > 0.000001f ? 1.0f / life : 0.0f;
    // "sustain" wins when a line carries both words.
    if (line.HasFlag("sustain"))
        d.mFlags |= Text::kFlagSustain;
    else if (line.HasFlag("loop"))
        d.mFlags |= Text::kFlagLoop;
}

void Color(Text& d, Values& v, Parser*, Line& line)
{
    ParseColorKeys(d.mColorCurve, v, line, false);
}
void Color255(Text& d, Values& v, Parser*, Line& line)
{
    ParseColorKeys(d.mColorCurve, v, line, true);
}
void Alpha(Text& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mAlphaCurve, v, line, false);
}
void Alpha255(Text& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mAlphaCurve, v, line, true);
}
void Size(Text& d, Values& v, Parser*, Line& line)
{
    ParseFloatKeys(d.mSizeCurve, v, line, false, 0);
    if (line.HasFlag("parentScale"))
        d.mFlags |= Text::kFlagParentScale;
}

using Block = GameEffects::tDescriptionBlock<Text>;
// Several words share a handler: "style" acts as "font", and the "colour" spellings as the "color"
// ones. The blocks are given a pointer to this table, so it has to outlive them.
const Block::Keyword kKeywords[] = {
    {"string", &String},  {"font", &Font},          {"style", &Font},         {"pointSize", &PointSize},
    {"position", &Position}, {"life", &Life},       {"color", &Color},        {"color255", &Color255},
    {"colour", &Color},   {"colour255", &Color255}, {"alpha", &Alpha},        {"alpha255", &Alpha255},
    {"size", &Size},
};

// "text" inside an effect without a name: a description of the line's own options.
Plexa::cDescription* BuildInlineText(Values& v, Parser*, Line& line)
{
    auto* d = new Text;
    // The reference taken here goes to the caller along with the pointer.
    d->AddRef();
    if (const char* const* s = line.GetOption("string", 1))
        d->mText = Widen(s[0]);
    // The precedence is the reverse of the "font" line: "pointSize" is tried first, then "size".
    if (const char* const* p = line.GetOption("pointSize", 1))
        d->mPointSize = v.ParseFloat(p[0]);
    else if (const char* const* s = line.GetOption("size", 1))
        d->mPointSize = v.ParseFloat(s[0]);
    ParseTextAlignment(d->mFlags, line);
    if (line.HasFlag("parentScale"))
        d->mFlags |= Text::kFlagParentScale;
    // One key makes a curve with a single colour; without the option the curve stays empty.
    if (const char* const* c = line.GetOption("color", 1))
        d->mColorCurve.push_back(ParseVector(v, c[0]));
    return d;
}

} // namespace

// Adds a horizontal part (0 to 2) and a vertical part (0, 4 or 8). Centre is tested first, so it
// wins if the left or below bit is set too. Centre with below gives 1 + 8 = 9; no bits at all
// gives 0, right and above.
uint32_t cTextDescription::AlignmentCode() const
{
    const uint32_t h = (mFlags & kFlagCentreH) ? 1 : (mFlags & kFlagLeft) ? 2 : 0;
    const uint32_t v = (mFlags & kFlagCentreV) ? 4 : (mFlags & kFlagBelow) ? 8 : 0;
    return h + v;
}

void ParseTextAlignment(uint32_t& flags, LineScript::Line& line)
{
    // Centres both axes and skips the other alignment words on the line.
    if (line.HasFlag("center") || line.HasFlag("centre")) {
        flags = (flags | Text::kFlagCentreH | Text::kFlagCentreV | Text::kFlagAligned) &
                ~(Text::kFlagLeft | Text::kFlagBelow);
        return;
    }
    // The horizontal words touch only the horizontal bits, and the first match wins. On flags of
    // 0, "left" and "below" together give 0x20 + 0x80 + 0x100 = 0x1A0, alignment code 10.
    if (line.HasFlag("right"))
        flags = (flags & ~(Text::kFlagCentreH | Text::kFlagLeft)) | Text::kFlagAligned;
    else if (line.HasFlag("middle") || line.HasFlag("centreH"))
        flags = (flags & ~Text::kFlagLeft) | Text::kFlagCentreH | Text::kFlagAligned;
    else if (line.HasFlag("left"))
        flags = (flags & ~Text::kFlagCentreH) | Text::kFlagLeft | Text::kFlagAligned;
    // The vertical axis is set on its own, so a line with only "below" keeps the horizontal choice
    // made earlier.
    if (line.HasFlag("above"))
        flags = (flags & ~(Text::kFlagCentreV | Text::kFlagBelow)) | Text::kFlagAligned;
    else if (line.HasFlag("through") || line.HasFlag("centreV"))
        flags = (flags & ~Text::kFlagBelow) | Text::kFlagCentreV | Text::kFlagAligned;
    else if (line.HasFlag("below"))
        flags = (flags & ~Text::kFlagCentreV) | Text::kFlagBelow | Text::kFlagAligned;
}

Plexa::cDescription* ReadTextDescription(Plexa::cStreamReader& in, uint32_t)
{
    auto* d = new cTextDescription;
    d->AddRef();
    // The mask drops bits that have no meaning here, so they never reach the description.
    d->mFlags = in.U32() & cTextDescription::kStoredFlagMask;
    const uint32_t length = in.Count(2);
    d->mText.assign(length, u'\0');
    for (char16_t& c : d->mText)
        c = char16_t(in.U16());
    d->mTextKey = in.U64();
    d->mPointSize = in.Float();
    d->mFontKey = in.U64();
    in.Raw(d->mOffset, 2);
    d->mLifeRate = in.Float();
    in.Colors(d->mColorCurve);
    in.Floats(d->mAlphaCurve);
    in.Floats(d->mSizeCurve);
    // Errors are checked once, after the last field. On failure the release gives up the reference
    // taken above and the caller gets null, not a half-filled description.
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteTextDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    // A description of another type is refused before anything is written, so the stream is left
    // as it was.
    const auto* d = dynamic_cast<const cTextDescription*>(&description);
    if (!d)
        return false;
    // The order from here on has to match ReadTextDescription; a field added to one needs adding
    // to the other.
    out.U32(d->mFlags);
    out.U32(uint32_t(d->mText.size()));
    for (char16_t c : d->mText)
        out.U16(uint16_t(c));
    out.U64(d->mTextKey);
    out.Float(d->mPointSize);
    out.U64(d->mFontKey);
    out.Raw(d->mOffset, 2);
    out.Float(d->mLifeRate);
    out.Colors(d->mColorCurve);
    out.Floats(d->mAlphaCurve);
    out.Floats(d->mSizeCurve);
    return out.Ok();
}

void RegisterTextScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The cast is unchecked, so the effect block's context has to be an IDescriptionParser.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("text", new Block(parser, cTextDescription::kBlockId, kKeywords, std::size(kKeywords)));
    effectBlock.AddCommand("text", new cGroupCommand(cTextDescription::kComponentType, &BuildInlineText));
}

} // namespace GameComponents
