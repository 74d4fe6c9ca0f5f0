#pragma once
// Generated vertex shaders: a generated pipeline's vertex list becomes a key (a string of
// fragment opcodes), the key selects a compiled shader from a sorted 256-entry cache, and
// a missing shader is written out as HLSL from the fragment table, compiled for the
// pipeline's vertex profile and created on the device. Fragment constants get registers
// from 4 upward in key order and are uploaded when their groups meet the changed mask.

#include "platform/src/graphics/core/device/target/dx9/ShaderKey.h"

#include <cstdint>

class IDirect3DVertexShader9;

namespace tz::graphics {

struct VertexShaderKey;

inline constexpr uint32_t kFirstVertexRegister = 4;

// Input and output bits of vertex fragments.
inline constexpr uint32_t kVertexPosition = 0x1, kVertexPositionB = 0x2, kVertexNormal = 0x4,
                          kVertexColour = 0x8, kVertexColourB = 0x10, kVertexSpecular = 0x20,
                          kVertexTexcoord0 = 0x40, kVertexIndices = 0x4000, kVertexWeights = 0x8000,
                          kVertexPointSize = 0x10000, kVertexPosition2 = 0x20000, kVertexNormal2 = 0x40000,
                          kVertexTangent = 0x80000, kVertexBinormal = 0x100000, kVertexFog = 0x200000,
                          kVertexIndices2 = 0x400000, kVertexWeights2 = 0x800000;

using VertexDeclarationWriter = char* (*)(char* end, uint32_t opcode, uint32_t firstRegister);
using VertexBodyWriter = char* (*)(char* end, uint32_t opcode, uint32_t firstCoordinate);
using FragmentUploadFn = void (*)(uint32_t opcode, uint32_t changedMask, uint32_t firstRegister);
using VertexProducerFn = void (*)(VertexShaderKey* key);

struct VertexFragment
{
    uint32_t inputs;
    uint32_t outputs;
    VertexDeclarationWriter writeDeclarations;
    VertexBodyWriter writeBody;
};

// The fragment table and its five per-opcode tables, indexed by opcode; all zero at
// start and filled by whoever supplies fragments.
struct VertexFragmentTables
{
    VertexFragment fragments[256];
    uint8_t coordinateCount[256];
    uint8_t coordinateWidth[256];
    uint8_t constantCount[256];
    uint32_t constantGroups[256];
    FragmentUploadFn upload[256];
};
VertexFragmentTables& GetVertexFragmentTables();

struct VertexShaderCacheEntry
{
    uint8_t key[32];
    IDirect3DVertexShader9* shader;
    uint32_t lastUsed;
    uint32_t kept;
};

struct VertexShaderKey : tShaderKey<IDirect3DVertexShader9, VertexShaderCacheEntry>
{
};

// The driver's one key and its cache (cacheCount entries in use).
VertexShaderKey& GetVertexShaderKey();
VertexShaderCacheEntry* GetVertexShaderCache();

// Appends one opcode to the key being built; refused (the key marked overflowing) past
// 31 opcodes. Producers append through this.
bool AppendVertexOpcode(VertexShaderKey* key, uint8_t opcode);

uint32_t BeginVertexKey();
void AssignVertexRegisters(VertexShaderKey* key);
uint32_t ComputeVertexConstantGroups(VertexShaderKey* key, const void* previous);
void SelectVertexShader();
IDirect3DVertexShader9* FindVertexShader(VertexShaderKey* key);
int32_t SearchVertexShaderCache(uint32_t count, const uint8_t* keyText, const VertexShaderCacheEntry* entries);
IDirect3DVertexShader9* CompileVertexShader(VertexShaderKey* key);
void UploadVertexFragmentConstants(VertexShaderKey* key, uint32_t changedMask);
void ResetVertexKey();
void SuspendVertexShader();
void ResumeVertexShader();

// Writes the HLSL text of key into the shader text buffer; pixelShaders tells whether the
// device runs pixel shaders (specular and fog then share the second colour output).
// Returns the length without the terminator, or -1 when the text does not fit.
int32_t WriteVertexShaderText(const VertexShaderKey* key, bool pixelShaders);

// The vertex part of the generated pipelines' prepare step (run by
// PrepareGeneratedPipeline): rebuilds the key when the changed mask meets the trigger,
// selects the shader and uploads stale fragment constants.
struct Pipeline;
void PrepareGeneratedVertexPart(Pipeline* pipeline);

// Empties the cache (releasing every shader not kept) and the key; for device destruction
// and tests.
void ClearVertexShaderCache();

} // namespace tz::graphics
