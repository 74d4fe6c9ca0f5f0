/*
 * Implements the keyword helpers that the description blocks share. ParseLifeLine turns the life
 * line into the life, repeat and flag fields that LifeTimer::Advance later works from, and the
 * remaining helpers turn argument text into values for the list keywords.
 */
#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

namespace GameEffects
{

std::vector<const char*> ListArguments(LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
    // Only the pointers are copied, not the text, so the result must be used while the line's
    // arguments still exist.
    return std::vector<const char*>(arguments, arguments + count);
}

namespace
{

// Whether the option is on the line, and its count (-1 when it has none).
bool OptionalCount(LineScript::Parser& values, LineScript::Line& line, const char* name, int64_t& count)
{
    count = -1;
    if (!line.HasOption(name))
        return false;
    int32_t n = 0;
    const char* const* arguments = line.GetOptionRange(name, &n, 0, 1);
    if (n > 0 && arguments)
        count = values.ParseUInt(arguments[0]);
    return true;
}

} // namespace

// The repeat count by option: -single gives 1, -loop without a count or with 0 gives 0 (forever),
// and -loop 3 gives 3. A bare -sustain gives 1, so one cycle plays and its end is held.
void ParseLifeLine(cTimedDescription& description, LineScript::Parser& values, LineScript::Line& line)
{
    description.mLife = values.ParseFloat(line.GetArguments(1)[0]);
    description.mFlags |= cTimedDescription::kFlagAnimated;
    int64_t count = -1;
    if (line.HasOption("single")) {
        line.MarkAllOptionsUsed();
        description.mRepeat = 1;
    } else if (OptionalCount(values, line, "loop", count)) {
        line.MarkAllOptionsUsed();
        description.mRepeat = count > 0 ? uint16_t(count) : 0;
    } else if (OptionalCount(values, line, "sustain", count)) {
        description.mFlags |= cTimedDescription::kFlagSustain;
        description.mRepeat = count >= 0 ? uint16_t(count) : 1;
    }
}

Float2 ParseFloat2(LineScript::Parser& values, const char* text)
{
    Float2 v{};
    values.ParseVector2(v.data(), text);
    return v;
}

// Goes through the colour parser, unlike the two- and four-value helpers, which read plain
// vectors.
Float3 ParseFloat3(LineScript::Parser& values, const char* text)
{
    Float3 v{};
    values.ParseColorRGB(v.data(), text);
    return v;
}

Float4 ParseFloat4(LineScript::Parser& values, const char* text)
{
    Float4 v{};
    values.ParseVector4(v.data(), text);
    return v;
}

} // namespace GameEffects
