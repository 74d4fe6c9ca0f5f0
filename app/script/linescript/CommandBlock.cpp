/*
 * Keeps a block's sub-commands in its own table and hands each non-null one the stored parser and
 * context.
 */
#include "app/script/linescript/CommandBlock.h"

namespace LineScript {

void CommandBlock::SetParser(Parser* parser, void* context)
{
    mpParser = parser;
    mpContext = context;
}

void CommandBlock::EndBlock(bool)
{
}

void CommandBlock::AddCommand(const char* name, Command* command)
{
    mCommands.Add(name, command);
    if (command)
        command->SetParser(mpParser, mpContext);
}

Command* CommandBlock::FindCommand(const char* name)
{
    // Find takes a std::string, which must not be built from null.
    return name ? mCommands.Find(name) : nullptr;
}

} // namespace LineScript
