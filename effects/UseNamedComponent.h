#pragma once
// The script command that uses a named description of one component type inside an effect
// definition ("light name", "ovSkinPaintParticle name", ...): the description parser the
// effect block carries as its context appends the use, with the line's common options.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "effects/IDescriptionParser.h"

#include <cstdint>

namespace Plexa
{

class cUseNamedComponent final : public LineScript::Command
{
public:
    explicit cUseNamedComponent(uint32_t type) : mType(type) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mParser = static_cast<IDescriptionParser*>(context);
    }
    void ParseLine(LineScript::Line& line) override
    {
        const char* const* arguments = line.GetArguments(1);
        if (mParser)
            mParser->AddNamedComponent(line, arguments[0], mType, false);
    }

private:
    uint32_t mType;
    IDescriptionParser* mParser = nullptr;
};

} // namespace Plexa
