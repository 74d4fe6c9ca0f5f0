/*
 * Orders and measures the zero-terminated opcode strings that serve as shader cache keys, and
 * compiles the text currently held in the shared shader text buffer.
 */
#include "platform/src/graphics/core/device/target/dx9/ShaderGeneratorCommon.h"

namespace tz::graphics {

int CompareShaderOpcodes(const uint8_t* a, const uint8_t* b)
{
    for (uint32_t i = 0; i < 32; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
    // Thirty-two equal bytes without a terminator count as equal, so the scan stays inside the
    // array.
    return 0;
}

uint32_t ShaderOpcodeCount(const uint8_t* opcodes)
{
    uint32_t n = 0;
    while (n < 32 && opcodes[n])
        ++n;
    return n;
}

ID3DXBuffer* CompileShaderText(uint32_t length, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXCompileShader(GetShaderText(), length, nullptr, nullptr, "main", profile,
                                         D3DXSHADER_SKIPVALIDATION, &code, &messages, nullptr);
    // Messages can arrive with a successful compile too, so they are released before the result is
    // judged.
    if (messages)
        messages->Release();
    if (Failed(hr) || !code)
    {
        if (code)
            code->Release();
        return nullptr;
    }
    return code;
}

} // namespace tz::graphics
