#pragma once
// Places in the effect scripts: "path:line" texts, split at their last colon.
//
// Locations come from effect data, so no program is ever started on them: the location is
// printed for the user to open, and the open answers false.

#include <string>

namespace LineScript
{
class CommandContext;
}

namespace Plexa
{

// The path before the last colon and the line text after it (empty without a colon).
void SplitScriptLocation(const std::string& location, std::string& path, std::string& line);
// Prints "path:line" to the console output of context (when it has one); always false.
bool OpenInTextEditor(const std::string& path, const std::string& line, LineScript::CommandContext* context);
bool OpenScriptLocation(const std::string& location, LineScript::CommandContext* context);

} // namespace Plexa
