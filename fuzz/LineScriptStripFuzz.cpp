// Fuzz target: comment removal of LineScript lines. The input is a script; it is cut into
// lines that share one block-comment depth, as a file is read. Unmatched block ends must come
// back as LineScript errors, never as crashes.
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    int32_t depth = 0;
    size_t start = 0;
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        std::string out;
        const int32_t before = depth;
        try
        {
            const bool kept = LineScript::StripComments(line.c_str(), out, depth);
            if (kept != !out.empty() || out.size() > line.size() || depth < 0)
                std::abort();
            if (before == 0 && depth == 0 && line.find('#') == std::string::npos &&
                line.find_first_not_of(" \t\r\v\f") == std::string::npos && kept)
                std::abort();
        }
        catch (const Zo::LineScript::cError& error)
        {
            if (std::string(error.GetMessage()) != "'#>' without matching '#<'")
                std::abort();
            depth = 0;
        }
        start = end + 1;
    }

    size_t length = 0;
    const char* token = LineScript::NextToken(input.c_str(), &length, " ,#");
    if (token && (length == 0 || token + length > input.c_str() + input.size()))
        std::abort();
    return 0;
}
