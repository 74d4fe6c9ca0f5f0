#pragma once
// What the script commands of the game's description blocks share: colour and alpha key lists
// (the "...255" forms scaled by 1/255), vectors given as one value or three, and the group
// command that puts a use of a type into an effect definition: with one argument the named
// description, with none (for the types that allow it) a description built from the line's own
// options. Errors are thrown as Zo::LineScript::cError by the line accessors.

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/Description.h"
#include "effects/IDescriptionParser.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <vector>

namespace Plexa
{
class cEffectDescriptionParser;
}

namespace GameComponents
{

// Replaces keys with one colour per argument (at least one), each channel x 1/255 when scaled.
void ParseColorKeys(std::vector<Float3>& keys, LineScript::Parser& values, LineScript::Line& line, bool scaled);
// Replaces keys with one float per argument (at least minimum), x 1/255 when scaled.
void ParseFloatKeys(std::vector<float>& keys, LineScript::Parser& values, LineScript::Line& line, bool scaled,
                    int32_t minimum = 1);
Float3 ParseVector(LineScript::Parser& values, const char* text);
// The options of the option name, or null when it is absent; throws on a count outside the range.
const char* const* OptionRange(LineScript::Line& line, const char* name, int32_t& count, int32_t minimum,
                               int32_t maximum);
// The effects core's description parser behind the interface (null when it is another one).
Plexa::cEffectDescriptionParser* ConcreteParser(Plexa::IDescriptionParser* parser);

// Builds a description from an inline group line (one reference for the caller).
using InlineBuilder = Plexa::cDescription* (*)(LineScript::Parser& values, Plexa::IDescriptionParser* parser,
                                               LineScript::Line& line);

class cGroupCommand final : public LineScript::Command
{
public:
    // Without a builder the line must name a description.
    cGroupCommand(uint32_t type, InlineBuilder builder) : mType(type), mBuilder(builder) {}

    void SetParser(LineScript::Parser* parser, void* context) override;
    void ParseLine(LineScript::Line& line) override;

private:
    uint32_t mType;
    InlineBuilder mBuilder;
    Plexa::IDescriptionParser* mDescriptionParser = nullptr;
};

} // namespace GameComponents
