#pragma once
// LineScript::CommandBlock: a command that opens a block ("name ... end") with sub-commands of
// its own. While the block is open (the handler calls Parser::PushBlock), the parser looks
// names up in the block before its global table. Destroying the block releases every
// sub-command.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandTable.h"

namespace LineScript {

class CommandBlock : public Command
{
public:
    CommandBlock() = default;
    ~CommandBlock() override = default;

    // Stores parser and context; sub-commands added later get the same.
    void SetParser(Parser* parser, void* context) override;
    // Called when "end" closes the block (false) or parsing is abandoned (true).
    virtual void EndBlock(bool abandoned);
    // Stores the command under the lower-cased name, then hands it the block's parser and
    // context.
    virtual void AddCommand(const char* name, Command* command);
    // The sub-command under exactly this lower-case name, or null.
    virtual Command* FindCommand(const char* name);

    void* GetContext() const { return mpContext; }

protected:
    void* mpContext = nullptr;
    CommandTable mCommands;
};

} // namespace LineScript
