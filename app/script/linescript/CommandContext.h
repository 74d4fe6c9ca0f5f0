#pragma once
// LineScript::CommandContext: what a command handler needs of the object that runs it in
// order to print: the stream that receives its console output (null when it has none). The
// parser is one; LineScript::PrintToConsoleOutput takes any of them.

namespace Zo::IO {
class IStream;
}

namespace LineScript {

class CommandContext
{
public:
    virtual ~CommandContext() = default;
    virtual Zo::IO::IStream* GetOutputStream() = 0;
};

} // namespace LineScript
