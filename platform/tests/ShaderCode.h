#pragma once
// The smallest whole shader records of each stage, compiled through the D3DX layer, for tests
// that need a shader every back end of the device takes.

#include "compat/d3dx9/d3dx9.h"

#include <cstring>
#include <string>

namespace TestShaders {

// The record of a vertex shader passing its position on, or of a pixel shader answering white;
// empty when the compiler refuses it.
inline std::string ShaderCode(bool vertex)
{
    const char* text = vertex ? "float4 main(float4 p : POSITION) : POSITION { return p; }"
                              : "float4 main() : COLOR { return float4(1, 1, 1, 1); }";
    ID3DXBuffer* buffer = nullptr;
    std::string code;
    if (D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", vertex ? "vs_3_0" : "ps_3_0",
                          0, &buffer, nullptr, nullptr) == D3D_OK &&
        buffer)
        code.assign(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
    if (buffer)
        buffer->Release();
    return code;
}

} // namespace TestShaders
