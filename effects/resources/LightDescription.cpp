/*
 * Builds light descriptions from script blocks and installs the script's two light commands. The
 * opening line resets the block's working light, or copies a named one into it, and pushes the
 * block; each keyword line then reaches a free function through a small command object and edits
 * that same working light. When the block ends, a heap copy is registered under the name. Some
 * keywords write the same field, so the order of lines within a block can matter.
 */
#include "effects/resources/LightDescription.h"

#include "effects/IDescriptionParser.h"
#include "effects/UseNamedComponent.h"

#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace Plexa
{

namespace
{

// Two names may share a value, as dir and directional both give 1. The entry with the null name
// ends the table and has to stay last.
const LineScript::EnumEntry kLightTypes[] = {
    {"ambient", 0}, {"dir", 1},   {"directional", 1}, {"point", 2},  {"spot", 3},   {"area", 4},  {"hemisphere", 5},
    {"line", 6},    {"user1", 32}, {"user2", 33},     {"user3", 34}, {"user4", 35}, {nullptr, 0},
};

using KeywordFunction = void (*)(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line);

// One keyword of the block; its context is the owning definition.
class cLightKeyword final : public LineScript::Command
{
public:
    explicit cLightKeyword(KeywordFunction function) : mFunction(function) {}

    // The context arrives untyped, and the cast back is valid only because
    // LightDescription::SetParser passes its own this pointer. Passing a pointer to a base class
    // or to another block would make mOwner wrong without any error.
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mOwner = static_cast<LightDescription*>(context);
    }
    void ParseLine(LineScript::Line& line) override
    {
        // A keyword line is ignored when there is no owner or no description parser. This check is
        // what lets the keyword functions take both by reference and use them without testing.
        if (mOwner && mOwner->DescriptionParser())
            mFunction(*mOwner, *mOwner->DescriptionParser(), line);
    }

private:
    KeywordFunction mFunction;
    LightDescription* mOwner = nullptr;
};

// A count argument of an option that may have none: -1 when absent or given without one.
int32_t OptionalCount(IDescriptionParser& parser, LineScript::Line& line, const char* name, bool& present)
{
    // The flag separates two cases that both return -1: option absent, and option given without a
    // number. Callers must therefore look at it before they interpret the count.
    present = line.HasOption(name);
    if (!present)
        return -1;
    int32_t count = 0;
    const char* const* a = line.GetOptionRange(name, &count, 0, 1);
    return count > 0 && a ? parser.ParseInt(a[0]) : -1;
}

void ParseType(LightDescription& owner, IDescriptionParser&, LineScript::Line& line)
{
    owner.Light().mLightType = uint8_t(LineScript::EnumLookup(line.GetArguments(1)[0], kLightTypes));
}

void ParseLife(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    LightData& light = owner.Light();
    light.mLife = parser.ParseFloat(line.GetArguments(1)[0]);
    bool present = false;
    // The options are tried in the order single, loop, sustain, and the first one found decides.
    // With none of them the repeat count keeps its value, which may come from a copied base light.
    if (line.HasFlag("single")) {
        light.mRepeat = 1;
        return;
    }
    int32_t n = OptionalCount(parser, line, "loop", present);
    if (present) {
        // "-loop 3" stores 3, while a bare "-loop" yields -1 and so stores 0, which means endless.
        light.mRepeat = n > 0 ? uint16_t(n) : 0;
        return;
    }
    n = OptionalCount(parser, line, "sustain", present);
    if (present) {
        light.mFlags |= LightData::kFlagSustain;
        // Unlike loop, a bare "-sustain" falls back to 1, a single run, because 0 would mean
        // endless.
        light.mRepeat = n > 0 ? uint16_t(n) : 1;
    }
}

// Shared by the strength, size and spotWidth keywords, which pass 1 to 1024 as the accepted number
// of values. The order on the line is the order of the curve.
std::vector<float> Values(IDescriptionParser& parser, LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 1024);
    std::vector<float> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(parser.ParseFloat(a[i]));
    return values;
}

Float3 Color(IDescriptionParser& parser, const char* text)
{
    // Starts from zeros, so the colour is black if the parser writes nothing into it.
    Float3 c{};
    parser.ParseVector3(c.data(), text);
    return c;
}

void ParseColor(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 1024);
    LightData& light = owner.Light();
    // A single colour is a constant and goes to the diffuse colour. The curve is emptied too, or
    // one copied from a base light would remain beside it.
    if (count == 1) {
        light.mDiffuseColor = Color(parser, a[0]);
        light.mColors.clear();
        return;
    }
    // Emptied first because a base light or an earlier color line may have filled it; the new
    // colours replace the curve rather than extend it.
    light.mColors.clear();
    for (int32_t i = 0; i < count; ++i)
        light.mColors.push_back(Color(parser, a[i]));
    light.mFlags |= LightData::kFlagAnimated;
}

void ParseStrength(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    owner.Light().mStrengths = Values(parser, line);
    // Set even for one value: "strength 2" gives a curve with one entry and an animated light.
    owner.Light().mFlags |= LightData::kFlagAnimated;
}

void ParseSize(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    owner.Light().mSizes = Values(parser, line);
    owner.Light().mFlags |= LightData::kFlagAnimated;
}

void ParseDiffuse(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    owner.Light().mDiffuseColor = Color(parser, line.GetArguments(1)[0]);
}

void ParseSpecular(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    owner.Light().mSpecularColor = Color(parser, line.GetArguments(1)[0]);
}

void ParseBaseColors(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 3);
    // Arguments fill diffuse, specular and base colour in this order, and the limit of 3 above
    // matches the array's size. With two arguments the base colour keeps its value.
    Float3* targets[3] = {&owner.Light().mDiffuseColor, &owner.Light().mSpecularColor, &owner.Light().mBaseColor};
    for (int32_t i = 0; i < count; ++i)
        *targets[i] = Color(parser, a[i]);
}

void ParseRange(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    LightData& light = owner.Light();
    light.mRange = parser.ParseFloat(line.GetArguments(1)[0]);
    // Each name's position is its index in mAttenuation. "range 50 -linear 0.2" sets the range to
    // 50 and element 1 to 0.2, leaving elements 0 and 2 as they were.
    const char* terms[3] = {"constant", "linear", "quadratic"};
    for (int i = 0; i < 3; ++i)
        if (const char* const* a = line.GetOption(terms[i], 1))
            light.mAttenuation[size_t(i)] = parser.ParseFloat(a[0]);
}

void ParseSpotWidth(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    LightData& light = owner.Light();
    const std::vector<float> values = Values(parser, line);
    // "spotWidth 0.5" sets the width itself. "spotWidth 0.5 0.8" sets the width to 1 and stores
    // both values as the size curve, so it replaces an earlier size line, and a later size line
    // replaces it.
    if (values.size() == 1) {
        light.mSpotWidth = values[0];
    } else {
        light.mSpotWidth = 1.0f;
        light.mSizes = values; // not animated
    }
    if (const char* const* a = line.GetOption("penumbra", 1))
        light.mPenumbra = parser.ParseFloat(a[0]);
    if (const char* const* a = line.GetOption("falloff", 1))
        light.mFalloff = parser.ParseFloat(a[0]);
}

void ParseTexture(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    LightData& light = owner.Light();
    light.mTexture = parser.FindResourceId(kResourceTexture, line.GetArguments(1)[0]);
    int32_t count = 0;
    if (const char* const* a = line.GetOptionRange("tile", &count, 1, 2)) {
        light.mTileU = uint8_t(parser.ParseInt(a[0]));
        // "-tile 4" gives 4 by 1 and "-tile 4 2" gives 4 by 2. Without the option both factors
        // keep their values.
        light.mTileV = count > 1 ? uint8_t(parser.ParseInt(a[1])) : 1;
    }
}

void ParseFrames(LightDescription& owner, IDescriptionParser& parser, LineScript::Line& line)
{
    LightData& light = owner.Light();
    line.GetArguments(0);
    // Each option is independent, and one left out keeps the value from the defaults, the base
    // light or an earlier frames line.
    if (const char* const* a = line.GetOption("speed", 1))
        light.mFrameSpeed = parser.ParseFloat(a[0]);
    if (const char* const* a = line.GetOption("count", 1))
        light.mFrameCount = uint8_t(parser.ParseInt(a[0]));
    if (const char* const* a = line.GetOption("start", 1))
        light.mStartFrame = uint8_t(parser.ParseInt(a[0]));
    if (const char* const* a = line.GetOption("random", 1))
        light.mRandomFrame = uint8_t(parser.ParseInt(a[0]));
}

} // namespace

void LightDescription::ParseLine(LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 1, 3);
    mName = arguments[0];
    // One block object serves one definition after another, so the working light must be reset
    // here or settings of the previous light would carry over.
    mLight = LightData();
    // The cast yields null both for a name not found and for a description of another type, and
    // the light then starts from the defaults. Otherwise the fields are copied, so later keywords
    // don't alter the base light.
    if (count == 3 && mDescriptionParser)
        if (auto* base = dynamic_cast<LightData*>(
                mDescriptionParser->FindNamedDescription(arguments, count, LightData::kComponentType)))
            mLight = *base;
    if (mpParser)
        mpParser->PushBlock(this);
}

void LightDescription::SetParser(LineScript::Parser* parser, void*)
{
    // The incoming context is dropped and this block is passed in its place, which cLightKeyword
    // depends on.
    LineScript::CommandBlock::SetParser(parser, this);
    const struct
    {
        const char* mName;
        KeywordFunction mFunction;
    } keywords[] = {
        {"type", &ParseType},         {"life", &ParseLife},           {"color", &ParseColor},
        {"strength", &ParseStrength}, {"size", &ParseSize},           {"diffuseColor", &ParseDiffuse},
        {"specularColor", &ParseSpecular}, {"baseColor", &ParseBaseColors}, {"baseColors", &ParseBaseColors},
        {"range", &ParseRange},       {"spotWidth", &ParseSpotWidth}, {"texture", &ParseTexture},
        {"frames", &ParseFrames},
    };
    // A new keyword needs only a function and a row in the table above. Two rows may share a
    // function, as baseColor and baseColors do.
    for (const auto& keyword : keywords)
        AddCommand(keyword.mName, new cLightKeyword(keyword.mFunction));
}

void LightDescription::EndBlock(bool cancelled)
{
    if (!cancelled && mDescriptionParser) {
        // Registers a separate copy, because mLight is reused by the next definition. The
        // reference taken here keeps the copy alive during the call, whether or not the store
        // takes one of its own. A cancelled block registers nothing.
        auto* light = new LightData(mLight);
        light->AddRef();
        mDescriptionParser->RegisterNamedDescription(mName.c_str(), LightData::kComponentType, light);
        light->Release(); // the store's reference keeps it, unless the name was taken
    }
    mName.clear();
}

void RegisterLightCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The cast is unchecked, so the effect block must already have the description parser as its
    // context when this runs.
    auto* parser = static_cast<IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("light", new LightDescription(parser));
    effectBlock.AddCommand("light", new cUseNamedComponent(LightData::kComponentType));
}

} // namespace Plexa
