#pragma once
// Shared pieces of the export tests: the expected texts are written with "\n" and compared
// against files whose lines end in CR LF.

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdio>
#include <string>

namespace BakeExportTest {

inline std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The output of a command line (the outside checkers), with its exit status.
inline std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
    {
        *status = -1;
        return out;
    }
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    *status = ::pclose(pipe);
    return out;
}

} // namespace BakeExportTest
