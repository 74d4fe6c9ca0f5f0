/*
 * Splits the location of an effect in its script into path and line text, then prints both to the
 * console for the user.
 */
#include "effects/console/ScriptLocation.h"

#include "app/script/linescript/CommandContext.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace Plexa
{

void SplitScriptLocation(const std::string& location, std::string& path, std::string& line)
{
    // Searching from the end keeps a drive letter in the path: "c:/fx/a.fx:7" gives "c:/fx/a.fx"
    // and "7".
    const size_t colon = location.rfind(':');
    if (colon == std::string::npos) {
        path = location;
        line.clear();
        return;
    }
    path = location.substr(0, colon);
    line = location.substr(colon + 1);
}

bool OpenInTextEditor(const std::string& path, const std::string& line, LineScript::CommandContext* context)
{
    LineScript::PrintToConsoleOutput(context, "Effect source: %s:%s\n", path.c_str(), line.c_str());
    return false;
}

bool OpenScriptLocation(const std::string& location, LineScript::CommandContext* context)
{
    std::string path, line;
    SplitScriptLocation(location, path, line);
    return OpenInTextEditor(path, line, context);
}

} // namespace Plexa
