/*
 * Parses key lists and vectors for the description blocks, and adds components to an effect from a
 * group line. The list helpers build their result aside and move it into place at the end, so a
 * line that throws midway leaves the old keys intact. A group command needs SetParser before
 * ParseLine, which otherwise adds nothing.
 */
#include "graphics/objects/game_components/DescriptionCommands.h"

#include "effects/core/EffectDescriptionParser.h"

namespace GameComponents
{

void ParseColorKeys(std::vector<Float3>& keys, LineScript::Parser& values, LineScript::Line& line, bool scaled)
{
    int32_t count = 0;
    // The upper limit is the largest int32_t, so in practice a curve may have as many keys as the
    // line holds.
    const char* const* arguments = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
    std::vector<Float3> parsed(size_t(count), Float3{});
    for (int32_t i = 0; i < count; ++i) {
        values.ParseColorRGB(parsed[size_t(i)].data(), arguments[i]);
        if (scaled)
            for (float& channel : parsed[size_t(i)])
                channel *= kByteScale;
    }
    keys = std::move(parsed);
}

void ParseFloatKeys(std::vector<float>& keys, LineScript::Parser& values, LineScript::Line& line, bool scaled,
                    int32_t minimum)
{
    int32_t count = 0;
    // With a minimum of 0 a bare line is accepted and empties the curve.
    const char* const* arguments = line.GetArgumentsRange(&count, minimum, 0x7FFFFFFF);
    std::vector<float> parsed(size_t(count), 0.0f);
    for (int32_t i = 0; i < count; ++i)
        parsed[size_t(i)] = values.ParseFloat(arguments[i]) * (scaled ? kByteScale : 1.0f);
    keys = std::move(parsed);
}

Float3 ParseVector(LineScript::Parser& values, const char* text)
{
    Float3 v{};
    values.ParseVector3(v.data(), text);
    return v;
}

const char* const* OptionRange(LineScript::Line& line, const char* name, int32_t& count, int32_t minimum,
                               int32_t maximum)
{
    // Cleared first so that callers can test the count even when the option is absent.
    count = 0;
    return line.GetOptionRange(name, &count, minimum, maximum);
}

Plexa::cEffectDescriptionParser* ConcreteParser(Plexa::IDescriptionParser* parser)
{
    return dynamic_cast<Plexa::cEffectDescriptionParser*>(parser);
}

void cGroupCommand::SetParser(LineScript::Parser* parser, void* context)
{
    LineScript::Command::SetParser(parser, context);
    // The cast from void* is unchecked: the context must have been stored as an IDescriptionParser
    // pointer.
    mDescriptionParser = static_cast<Plexa::IDescriptionParser*>(context);
}

void cGroupCommand::ParseLine(LineScript::Line& line)
{
    int32_t count = 0;
    // The count is checked before the parsers are, so a wrong number of arguments is reported even
    // when nothing could be added.
    const char* const* arguments = line.GetArgumentsRange(&count, mBuilder ? 0 : 1, 1);
    if (!mDescriptionParser || !mpParser)
        return;
    // A name takes precedence over the builder, even for types that allow inline descriptions.
    if (count == 1) {
        mDescriptionParser->AddNamedComponent(line, arguments[0], mType, false);
        return;
    }
    // Here the count is 0, which the range above permits only with a builder, so mBuilder is not
    // null. A null result adds no component.
    Plexa::cDescription* description = mBuilder(*mpParser, mDescriptionParser, line);
    if (!description)
        return;
    mDescriptionParser->AddInlineComponent(line, mType, description, false);
    description->Release(); // the collection keeps its own reference
}

} // namespace GameComponents
