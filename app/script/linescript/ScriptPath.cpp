/*
 * Splits and classifies script paths by their characters alone, without asking the file system.
 */
#include "app/script/linescript/ScriptPath.h"

#include "app/script/linescript/CharClass.h"

namespace LineScript {

std::string DirectoryOfPath(const char* path)
{
    if (!path)
        return "./";
    const char* slash = nullptr;
    for (const char* p = path; *p; ++p)
    {
        if (*p == '\\' || *p == '/')
            slash = p;
    }
    // The separator is kept, so "a/b.txt" gives "a/" and a file name can be appended directly.
    return slash ? std::string(path, size_t(slash - path) + 1) : std::string("./");
}

bool IsAbsoluteScriptPath(const char* path)
{
    return path && ((IsScriptLetter(path[0]) && path[1] == ':') || path[0] == '\\' || path[0] == '/');
}

} // namespace LineScript
