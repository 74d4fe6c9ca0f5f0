#pragma once
// Headless D3DX 9: the version check, the shader compiler and the vector and matrix helpers
// the graphics driver calls, with the values of the real library. The compiler does not
// parse HLSL: it records what it was given (see D3DX9Control.h) and answers byte code made
// of the profile's version token, a hash of the text and the end token.

#include "compat/d3d9/d3d9types.h"

#include <cstdint>

inline constexpr uint32_t D3DX_SDK_VERSION = 27;

inline constexpr uint32_t D3DXSHADER_DEBUG = 0x1;
inline constexpr uint32_t D3DXSHADER_SKIPVALIDATION = 0x2;
inline constexpr uint32_t D3DXSHADER_SKIPOPTIMIZATION = 0x4;

inline constexpr HRESULT D3DXERR_INVALIDDATA = int32_t(0x88760B59u);

// True when the Direct3D and D3DX versions the caller was built against are the ones this
// library serves (D3D_SDK_VERSION 32, D3DX_SDK_VERSION 27).
bool D3DXCheckVersion(uint32_t d3dSdkVersion, uint32_t d3dxSdkVersion);

// A reference-counted block of bytes (compiled code or compiler messages).
class ID3DXBuffer
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual void* GetBufferPointer() = 0;
    virtual uint32_t GetBufferSize() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

struct D3DXMACRO
{
    const char* Name;
    const char* Definition;
};

class ID3DXInclude;
class ID3DXConstantTable;

// Compiles length bytes of text for profile ("vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0",
// "ps_1_1" to "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"). On success *shader holds
// the code; on failure the result is D3DXERR_INVALIDDATA (E_FAIL for bad arguments) and
// *errors, when asked for, holds the message text. A constant table is never produced.
HRESULT D3DXCompileShader(const char* source, uint32_t length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* function, const char* profile, uint32_t flags, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constantTable);

// Vectors and matrices (rows; a row vector multiplies on the left).
struct D3DXVECTOR3
{
    float x, y, z;
};
struct D3DXVECTOR4
{
    float x, y, z, w;
};
using D3DXMATRIX = D3DMATRIX;

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a x b; out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// out may be m.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// The general 4x4 inverse; null (out untouched) when m is singular. determinant may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Length(const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector stays zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (x, y, z, 1) x m, all four components.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) x m divided by its w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) x m: the upper 3x3 only.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
