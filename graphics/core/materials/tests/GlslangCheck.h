#pragma once
// The outside reference for generated HLSL: glslangValidator (glslang-tools) compiles a text
// as a Direct3D 9 style vertex or pixel shader with entry "main".

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace MaterialTest {

// glslangValidator's verdict on an HLSL text: its exit status and messages.
inline int ValidateHlsl(const std::string& text, bool pixel, std::string& messages)
{
    // A file of its own for each call: the plain and Vulkan runs of a test program, and other
    // checkouts' runs, share the temporary folder at the same time.
    std::string path = testing::TempDir() + (pixel ? "generated_ps_XXXXXX.hlsl" : "generated_vs_XXXXXX.hlsl");
    const int fd = mkstemps(path.data(), 5);
    if (fd < 0)
        return -1;
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    const std::string command = std::string("glslangValidator -V -D -e main -S ") + (pixel ? "frag" : "vert") +
                                (pixel ? " --hlsl-dx9-compatible" : "") + " -o /dev/null '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        messages += buffer;
    const int status = pclose(pipe);
    std::remove(path.c_str());
    return status;
}

inline bool HaveHlslValidator()
{
    return std::system("command -v glslangValidator > /dev/null 2>&1") == 0;
}

} // namespace MaterialTest
