#pragma once
// The "light" script block that defines a named light description, and the "light" line of an
// effect definition that adds a use of one.
//
//   light name [x base]        opens a definition (a third argument copies the light named so)
//     type kind                ambient, dir, directional, point, spot, area, hemisphere, line,
//                              user1 to user4
//     life seconds [-single | -loop [n] | -sustain [n]]
//     color c1 [c2 ...]        one colour: the diffuse colour; more: the colour curve
//     strength s1 [s2 ...]     size s1 [s2 ...]          (curves; the light becomes animated)
//     diffuseColor c           specularColor c           baseColor(s) c1 [c2 [c3]]
//     range r [-constant a] [-linear b] [-quadratic c]
//     spotWidth w1 [w2 ...] [-penumbra p] [-falloff f]   (more than one: the size curve)
//     texture name [-tile u [v]]
//     frames [-speed s] [-count n] [-start n] [-random n]
//   end                        registers the light under its name (the first one wins)

#include "effects/resources/LightData.h"

#include "app/script/linescript/CommandBlock.h"

#include <string>

namespace LineScript
{
class Parser;
}

namespace Plexa
{

class IDescriptionParser;

class LightDescription final : public LineScript::CommandBlock
{
public:
    explicit LightDescription(IDescriptionParser* parser) : mDescriptionParser(parser) {}

    void ParseLine(LineScript::Line& line) override;
    // Creates the block's keyword commands; they find this block as their context.
    void SetParser(LineScript::Parser* parser, void* context) override;
    void EndBlock(bool cancelled) override;

    IDescriptionParser* DescriptionParser() const { return mDescriptionParser; }
    LightData& Light() { return mLight; }

private:
    IDescriptionParser* mDescriptionParser;
    LightData mLight;
    std::string mName;
};

// Adds "light" to the top level (the definition block) and to the effect-definition block (a
// use of a named light, type 10, with the line's common options). The effect block's context
// is the description parser.
void RegisterLightCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace Plexa
