#pragma once
// A scratch folder for the stream, archive and picture tests, removed with its contents at
// the end of the test; and whole-file helpers.

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <fstream>
#include <sstream>
#include <string>

using ScratchFolder = Zo::Test::ScratchDirectory;

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}
