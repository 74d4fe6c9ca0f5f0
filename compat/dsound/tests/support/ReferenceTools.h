#pragma once
// Test helpers for checking sound files with outside programs (sox, soxi, sndfile-info,
// python3): run a command line built from fixed text and temporary paths and read its
// output, read a whole file.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace compat::dsound::test {

// The command's standard output (its standard error too when the command says 2>&1).
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk;
        while (std::fgets(chunk.data(), int(chunk.size()), pipe))
            out += chunk.data();
        pclose(pipe);
    }
    return out;
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace compat::dsound::test
