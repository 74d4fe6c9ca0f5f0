/*
 * Compiles HLSL source to Direct3D 9 shaders, reads their bytecode back and uploads float
 * constants. Both compile paths build a profile name and flags, run the shared compiler wrapper
 * and pass the bytecode to the matching creation function, which can also be called directly with
 * ready-made code. Creation and constant upload need the linked device and do nothing without one;
 * compiling alone does not use it.
 */
#include "graphics/core/system/ShaderHelpers.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <vector>

namespace GraphicsCore {

namespace {

constexpr uint32_t kColumnMajor = 0x10;
constexpr uint32_t kPartialPrecision = 0x20;

// Returns a buffer the caller must release, or null. The entry point must be named main. Messages
// are traced before the result is checked, so warnings from a successful compile show up too.
ID3DXBuffer* Compile(const char* source, uint32_t length, const D3DXMACRO* macros, const std::string& profile,
                     uint32_t flags)
{
    if (!source)
        return nullptr;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr =
        D3DXCompileShader(source, length, macros, nullptr, "main", profile.c_str(), flags, &code, &messages, nullptr);
    if (messages)
    {
        tz::graphics::link::Trace(static_cast<const char*>(messages->GetBufferPointer()));
        messages->Release();
    }
    if (Failed(hr) || !code)
    {
        if (code)
            code->Release();
        return nullptr;
    }
    return code;
}

template <class Shader>
uint32_t FunctionSize(Shader* shader)
{
    // With a null buffer, GetFunction only reports the bytecode's length in bytes; 0 stands for a
    // null shader or a failed query.
    uint32_t size = 0;
    if (!shader || Failed(shader->GetFunction(nullptr, &size)))
        return 0;
    return size;
}

template <class Shader>
bool Function(Shader* shader, void* buffer, uint32_t size)
{
    const uint32_t needed = FunctionSize(shader);
    if (needed == 0 || !buffer || size < needed)
        return false;
    uint32_t got = needed;
    return !Failed(shader->GetFunction(buffer, &got));
}

} // namespace

std::string ShaderProfile(const char* prefix, uint16_t version)
{
    // A part below 10 becomes a digit, a larger one is taken as a character code: with prefix
    // "ps", 0x0300 gives "ps_3_0" and 0x0261 gives "ps_2_a" (0x61 is 'a').
    auto part = [](uint32_t value) {
        return value >= 10 ? std::string(1, char(value)) : std::string(1, char('0' + value));
    };
    return std::string(prefix) + "_" + part(version >> 8) + "_" + part(version & 0xFFu);
}

bool CompileVertexShader(const char* source, uint32_t length, uint16_t version, uint32_t options,
                         ID3DXBuffer** code, IDirect3DVertexShader9** shader)
{
    static const D3DXMACRO kMacros[] = {{"WINDOWS", "1"}, {"D3D9", "1"}, {nullptr, nullptr}};
    uint32_t flags = D3DXSHADER_SKIPVALIDATION | kColumnMajor;
    if (options & kShaderOptionPartialPrecision)
        flags |= kPartialPrecision;
    ID3DXBuffer* compiled = Compile(source, length, kMacros, ShaderProfile("vs", version), flags);
    if (!compiled)
        return false;
    const bool made =
        CreateVertexShaderFromCode(static_cast<const uint32_t*>(compiled->GetBufferPointer()), shader);
    // The buffer is handed over even when creating the shader failed, so a caller that passed code
    // must release it on a false return as well. If compilation itself failed, *code is left
    // untouched.
    if (code)
        *code = compiled;
    else
        compiled->Release();
    return made;
}

bool CompilePixelShader(const char* source, uint32_t length, uint16_t version, uint32_t options,
                        IDirect3DPixelShader9** shader)
{
    uint32_t flags = kColumnMajor;
    if (options & kShaderOptionPartialPrecision)
        flags |= kPartialPrecision;
    ID3DXBuffer* compiled = Compile(source, length, nullptr, ShaderProfile("ps", version), flags);
    if (!compiled)
        return false;
    const bool made = CreatePixelShaderFromCode(static_cast<const uint32_t*>(compiled->GetBufferPointer()), shader);
    compiled->Release();
    return made;
}

bool CreateVertexShaderFromCode(const uint32_t* code, IDirect3DVertexShader9** shader)
{
    IDirect3DDevice9* device = tz::graphics::link::Device();
    IDirect3DVertexShader9* made = nullptr;
    // The checks run left to right, so the device is called only with usable arguments. *shader is
    // written only on success and then holds a reference the caller owns.
    if (!device || !code || !shader || Failed(device->CreateVertexShader(code, &made)) || !made)
        return false;
    *shader = made;
    return true;
}

bool CreatePixelShaderFromCode(const uint32_t* code, IDirect3DPixelShader9** shader)
{
    IDirect3DDevice9* device = tz::graphics::link::Device();
    IDirect3DPixelShader9* made = nullptr;
    if (!device || !code || !shader || Failed(device->CreatePixelShader(code, &made)) || !made)
        return false;
    *shader = made;
    return true;
}

uint32_t GetShaderFunctionSize(IDirect3DVertexShader9* shader) { return FunctionSize(shader); }
uint32_t GetShaderFunctionSize(IDirect3DPixelShader9* shader) { return FunctionSize(shader); }
bool GetShaderFunction(IDirect3DVertexShader9* shader, void* buffer, uint32_t size)
{
    return Function(shader, buffer, size);
}
bool GetShaderFunction(IDirect3DPixelShader9* shader, void* buffer, uint32_t size)
{
    return Function(shader, buffer, size);
}

// first and count are in registers of four floats, so a count of 3 reads 12 floats from data. A
// non-zero vertex selects the vertex shader's constants, 0 the pixel shader's.
void SetShaderConstants(const float* data, uint32_t first, uint32_t count, uint32_t vertex)
{
    static std::vector<float> zeros;
    IDirect3DDevice9* device = tz::graphics::link::Device();
    if (!device || count == 0)
        return;
    if (!data)
    {
        // Null data clears the registers. The zero block is kept between calls and grows to the
        // largest count requested, so later clears of that size or less allocate nothing; it must
        // never be written to.
        if (zeros.size() < size_t(count) * 4)
            zeros.resize(size_t(count) * 4, 0.0f);
        data = zeros.data();
    }
    if (vertex)
        device->SetVertexShaderConstantF(first, data, count);
    else
        device->SetPixelShaderConstantF(first, data, count);
}

} // namespace GraphicsCore
