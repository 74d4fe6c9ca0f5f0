#pragma once
// The Direct3D 9 shader helpers every shader owner of the graphics core uses: compiling HLSL
// into device shaders, making device shaders from stored byte code, reading byte code back
// and setting float constants. All work on the driver's device; each reports failure as
// false and leaves its out shader unset.

#include <cstdint>
#include <string>

class ID3DXBuffer;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace GraphicsCore {

// Shader-object option bit: compile with partial precision.
inline constexpr uint32_t kShaderOptionPartialPrecision = 0x4;

// The compile target for a shader version (major in the high byte, minor in the low byte):
// prefix "_" major "_" minor, the minor as a digit, or as its own value when it is 10 or more
// ("vs_2_a" for minor 0x61). Version 0x0300 with "vs" gives "vs_3_0".
std::string ShaderProfile(const char* prefix, uint16_t version);

// Compiles length bytes of source (entry "main", macros WINDOWS and D3D9 both "1", skipped
// validation and column-major matrices, partial precision with the option bit) for the
// vertex version and makes the device shader. The compiled code is handed to the caller
// through code (may be null: then it is released). True when both steps succeeded.
bool CompileVertexShader(const char* source, uint32_t length, uint16_t version, uint32_t options,
                         ID3DXBuffer** code, IDirect3DVertexShader9** shader);
// The same for pixel shaders: no macros, column-major matrices; the code is released.
bool CompilePixelShader(const char* source, uint32_t length, uint16_t version, uint32_t options,
                        IDirect3DPixelShader9** shader);

bool CreateVertexShaderFromCode(const uint32_t* code, IDirect3DVertexShader9** shader);
bool CreatePixelShaderFromCode(const uint32_t* code, IDirect3DPixelShader9** shader);

// The byte size of a device shader's code (0 when it cannot be read), and the code itself
// into buffer (false when buffer is smaller than the code).
uint32_t GetShaderFunctionSize(IDirect3DVertexShader9* shader);
uint32_t GetShaderFunctionSize(IDirect3DPixelShader9* shader);
bool GetShaderFunction(IDirect3DVertexShader9* shader, void* buffer, uint32_t size);
bool GetShaderFunction(IDirect3DPixelShader9* shader, void* buffer, uint32_t size);

// Sends count float4 registers from first to the vertex (vertex non-zero) or pixel constants;
// null data sends zeros.
void SetShaderConstants(const float* data, uint32_t first, uint32_t count, uint32_t vertex);

} // namespace GraphicsCore
