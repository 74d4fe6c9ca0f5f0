#pragma once
// Generated pixel shaders: the pixel half of the fragment-based shader generator. The key
// is the texture-coordinate number each of the 17 stages samples plus a string of pixel
// fragment opcodes; it selects a shader from a sorted 256-entry cache or writes, compiles
// and creates one. Fragment constants get registers from 0 upward in key order.

#include "platform/src/graphics/core/device/target/dx9/ShaderKey.h"
#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"

#include <cstdint>

class IDirect3DPixelShader9;

namespace tz::graphics {

struct PixelShaderKey;

inline constexpr uint32_t kTextureStages = 17;

// Input bits of pixel fragments (bits 16-23: coordinates the fragment declares itself).
inline constexpr uint32_t kPixelPosition = 0x2, kPixelNormal = 0x4, kPixelTangent = 0x8, kPixelBinormal = 0x10,
                          kPixelColour = 0x20, kPixelSpecularFog = 0x40, kPixelSpecularFogB = 0x100,
                          kPixelIndices = 0x80;
// Output bits.
inline constexpr uint32_t kPixelOutColour = 0x2, kPixelOutColour1 = 0x4, kPixelOutColour2 = 0x8,
                          kPixelOutColour3 = 0x10, kPixelOutDepth = 0x20;

struct PixelBodyContext
{
    uint32_t opcode;
    uint32_t firstCoordinate;
    uint32_t firstStage;
    const uint8_t* stageCoordinates; // the 17 working stage bytes
};

using PixelDeclarationWriter = char* (*)(char* end, uint32_t opcode, uint32_t firstRegister, uint32_t firstStage);
using PixelBodyWriter = char* (*)(char* end, const PixelBodyContext* context);
using PixelProducerFn = void (*)(PixelShaderKey* key);

struct PixelFragment
{
    uint32_t inputs;
    uint32_t outputs;
    PixelDeclarationWriter writeDeclarations;
    PixelBodyWriter writeBody;
};

struct PixelFragmentTables
{
    PixelFragment fragments[256];
    uint8_t stageCount[256];
    uint8_t constantCount[256];
    uint32_t constantGroups[256];
    FragmentUploadFn upload[256];
};
PixelFragmentTables& GetPixelFragmentTables();

struct PixelShaderCacheEntry
{
    uint8_t stageCoordinates[kTextureStages];
    uint8_t opcodes[32];
    IDirect3DPixelShader9* shader;
    uint32_t lastUsed;
    uint32_t kept;
};

struct PixelShaderKey : tShaderKey<IDirect3DPixelShader9, PixelShaderCacheEntry>
{
    uint8_t stageCoordinates[kTextureStages];
};

PixelShaderKey& GetPixelShaderKey();
PixelShaderCacheEntry* GetPixelShaderCache();

bool AppendPixelOpcode(PixelShaderKey* key, uint8_t opcode);

uint32_t BeginPixelKey();
void AssignPixelRegisters(PixelShaderKey* key);
uint32_t ComputePixelConstantGroups(PixelShaderKey* key, const void* previous);
void SelectPixelShader();
IDirect3DPixelShader9* FindPixelShader(PixelShaderKey* key);
int32_t SearchPixelShaderCache(uint32_t count, const PixelShaderKey* key, const PixelShaderCacheEntry* entries);
IDirect3DPixelShader9* CompilePixelShader(PixelShaderKey* key);
void UploadPixelFragmentConstants(PixelShaderKey* key, uint32_t changedMask);
void ResetPixelKey();
void SuspendPixelShader();
void ResumePixelShader();

// Writes the HLSL text of key into the shader text buffer; the length without the
// terminator, or -1 when it does not fit.
int32_t WritePixelShaderText(const PixelShaderKey* key);

void PrepareGeneratedPixelPart(Pipeline* pipeline);
void ClearPixelShaderCache();

} // namespace tz::graphics
