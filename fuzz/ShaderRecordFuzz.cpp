// Shader records (compiled code handed to the device or stored in shader caches): the reader
// refuses what is malformed without reading past the bytes, and what it takes writes back to
// code it reads the same.
#include "compat/d3d9/ShaderRecord.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    compat::d3d9::ShaderRecord record;
    size_t length = 0;
    if (!compat::d3d9::ReadShaderRecord(words.data(), words.size(), record, &length))
        return 0;
    if (length > words.size())
        std::abort();
    const std::vector<uint32_t> again = compat::d3d9::WriteShaderRecord(record);
    compat::d3d9::ShaderRecord reread;
    if (!compat::d3d9::ReadShaderRecord(again.data(), again.size(), reread) || reread.spirv != record.spirv ||
        reread.registers.size() != record.registers.size() || reread.profile != record.profile)
        std::abort();
    for (size_t i = 0; i < record.registers.size(); ++i)
        if (reread.registers[i].name != record.registers[i].name || reread.registers[i].index != record.registers[i].index)
            std::abort();
    return 0;
}
