#pragma once
// HLSL of the Direct3D 9 profiles into the device's shader record, through glslang's HLSL
// front end: the D3DX layer's compiler, and the device's for the shaders it makes itself.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace compat::d3d9 {

struct HlslSource
{
    std::string text;
    std::string entry;
    uint32_t profile = 0; // the version token of the profile
    std::vector<std::pair<std::string, std::string>> defines;
};

// The record words on success; false with the messages as D3DX writes them
// ("memory(LINE): error X3000: ...", one a line) on failure.
bool CompileHlsl(const HlslSource& source, std::vector<uint32_t>& record, std::string& messages);

} // namespace compat::d3d9
