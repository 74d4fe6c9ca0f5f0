#pragma once
// Test helpers: run an outside program (nm, addr2line, objdump, xmllint, gdb) on a command line
// built from fixed text and temporary paths and read its output; read a whole file.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace crashtest {

// The command's standard output (its standard error too when the command says 2>&1).
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// True when the program is on the PATH.
inline bool HaveProgram(const std::string& name)
{
    return !RunCommand("command -v " + name + " 2>/dev/null").empty();
}

} // namespace crashtest
