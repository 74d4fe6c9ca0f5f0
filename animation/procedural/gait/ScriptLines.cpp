/*
 * Cuts a text buffer at each LF and copies the pieces into one reused string, giving the parser
 * zero-terminated lines; null or empty text counts as success.
 */
#include "animation/procedural/gait/ScriptLines.h"

#include "app/script/linescript/Parser.h"

#include <string>

namespace ProceduralAnim {

bool ParseScriptLines(LineScript::Parser& parser, const char* text, size_t length)
{
    std::string line;
    for (size_t start = 0; text && start < length;)
    {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        line.assign(text + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        // An embedded zero would end the C string early and hide the rest.
        if (line.find('\0') != std::string::npos || !parser.TryParseLine(line.c_str()))
            return false;
    }
    return true;
}

} // namespace ProceduralAnim
