#pragma once
// Helpers of the movie tests: the scratch folder (Zo::Test::ScratchDirectory), outside programs
// run with their output read, files read whole, little-endian fields, and a heap allocator that
// can refuse named blocks.

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MovieTest {

// The program's standard output; exitCode receives its status.
inline std::string RunProgram(const std::string& command, int* exitCode = nullptr)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        const int status = pclose(pipe);
        if (exitCode)
            *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (exitCode) {
        *exitCode = -1;
    }
    return out;
}

inline bool HaveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 > b.size() ? 0xDEADBEEF
                             : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                   uint32_t(b[at + 3]) << 24;
}

inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 > b.size() ? 0xBEEF : uint16_t(b[at] | b[at + 1] << 8);
}

inline std::string Code(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 > b.size() ? std::string("????") : std::string(b.begin() + long(at), b.begin() + long(at + 4));
}

// The heap, refusing blocks of one name when asked.
class TestAllocator final : public Zo::ICoreAllocator
{
public:
    std::string mRefuse;
    int mLive = 0;

    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char* name, int) override
    {
        if (name && mRefuse == name)
            return nullptr;
        ++mLive;
        return std::malloc(size ? size : 1);
    }
    void Free(void* block, size_t) override
    {
        if (block)
            --mLive;
        std::free(block);
    }
};

} // namespace MovieTest
