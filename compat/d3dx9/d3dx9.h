#pragma once
// D3DX 9: the version check, the shader compiler, the constant table and the vector and
// matrix helpers the graphics driver calls, with the values of the real library. The
// compiler turns HLSL into SPIR-V with glslang's HLSL front end and answers the device's
// shader record (compat/d3d9/ShaderRecord.h); every compile is recorded (D3DX9Control.h).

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
// the code and *constantTable, when asked for, the table of the constants the code uses; on
// failure the result is D3DXERR_INVALIDDATA (E_FAIL for bad arguments) and *errors, when
// asked for, holds the message text ("memory(LINE): error X....: ..." a line). Warnings of a
// successful compile come back in *errors too.
HRESULT D3DXCompileShader(const char* source, uint32_t length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* function, const char* profile, uint32_t flags, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constantTable);

using D3DXHANDLE = const char*;

enum D3DXREGISTER_SET : uint32_t { D3DXRS_BOOL = 0, D3DXRS_INT4 = 1, D3DXRS_FLOAT4 = 2, D3DXRS_SAMPLER = 3 };
enum D3DXPARAMETER_CLASS : uint32_t
{
    D3DXPC_SCALAR = 0, D3DXPC_VECTOR = 1, D3DXPC_MATRIX_ROWS = 2, D3DXPC_MATRIX_COLUMNS = 3, D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

struct D3DXCONSTANTTABLE_DESC
{
    const char* Creator;
    uint32_t Version;   // the profile's version token
    uint32_t Constants; // the number of top-level constants
};

struct D3DXCONSTANT_DESC
{
    const char* Name;
    D3DXREGISTER_SET RegisterSet;
    uint32_t RegisterIndex;
    uint32_t RegisterCount;
    D3DXPARAMETER_CLASS Class;
    uint32_t Rows, Columns, Elements, StructMembers, Bytes;
    const void* DefaultValue;
};

class IDirect3DDevice9;
struct D3DXVECTOR4;
using D3DXMATRIX = D3DMATRIX;

// Where each constant of compiled code lives; the setters write the device's registers of
// the code's stage (a matrix of column packing transposed as the compiler packed it).
class ID3DXConstantTable
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    // desc points at *count entries; one is written.
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, uint32_t* count) = 0;
    // The sampler register of a sampler constant, ~0u for another handle.
    virtual uint32_t GetSamplerIndex(D3DXHANDLE constant) = 0;
    // Top-level constants only: parent must be null. Null past the last or for an unknown name.
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, uint32_t index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values,
                                  uint32_t count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, int32_t value) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;

protected:
    virtual ~ID3DXConstantTable() = default;
};

// The constant table of compiled code; D3DERR_INVALIDCALL when the code is not a well-formed
// shader record.
HRESULT D3DXGetShaderConstantTable(const uint32_t* function, ID3DXConstantTable** table);

// Vectors and matrices (rows; a row vector multiplies on the left).
struct D3DXVECTOR3
{
    float x, y, z;
};
struct D3DXVECTOR4
{
    float x, y, z, w;
};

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
