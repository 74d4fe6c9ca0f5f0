#pragma once
// Shader pipelines and shader programs. A pipeline decides at draw time how the current
// state becomes shaders and constants: its prepare callback runs before every draw. The
// default pipeline binds the precompiled programs held in shader-data slots 1 (vertex)
// and 2 (pixel) and uploads their bound constants; generated pipelines build shaders from
// fragments. Pipelines are kept by id in a registry of 128 buckets.

#include <cstdint>

namespace tz::graphics {

struct Geometry;

using PipelinePrepareFn = int (*)(Geometry* geometry);

struct Pipeline
{
    uint32_t valueA, valueB, valueC;
    uint16_t vertexVersionLow;
    uint16_t vertexProfile; // major * 256 + minor, minor 0x61 for the "a" variants
    uint16_t pixelVersionLow;
    uint16_t pixelProfile;
    PipelinePrepareFn prepare;
    uint32_t vertexTrigger;
    uint32_t vertexCount;
    const uintptr_t* vertexList; // below 256: opcodes; else producer functions
    uint32_t pixelTrigger;
    uint32_t pixelCount;
    const uintptr_t* pixelList;
    uint32_t id;
    uint32_t references;
    Pipeline* next;
};

inline constexpr uint32_t kDefaultPipelineId = 0x80000000u;
inline constexpr uint32_t kPipelineBuckets = 128;
inline constexpr uint32_t kPipelineTypeId = 0x2000A;

Pipeline* InitPipeline(void* storage, uint32_t id, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                       uint16_t vertexVersionLow, uint16_t vertexProfile, uint16_t pixelVersionLow,
                       uint16_t pixelProfile);
Pipeline* GetDefaultPipeline();
void ReleaseDefaultPipeline();
void ReleasePipeline(Pipeline* pipeline);
void SetPipeline(Pipeline* pipeline);

void InitPipelineRegistry();
void AddPipeline(uint32_t id, Pipeline* pipeline);
Pipeline* FindPipeline(uint32_t id);
Pipeline* RemovePipeline(uint32_t id);
void ReleaseAllPipelines();
uint32_t GetPipelineCount();

int PrepareDefaultPipeline(Geometry* geometry);
// The prepare callback of generated pipelines: the vertex part, then the pixel part of the
// shader generator; always 1.
int PrepareGeneratedPipeline(Geometry* geometry);

// The pipeline object type's callbacks (stored pipelines are not loadable).
int LoadPipeline(void* object, void* context);
void ReleasePipelineObject(void* object);
// Registers type 0x2000A with the object-type registry.
bool RegisterPipelineType();

// Shader programs (the data of shader-data slot 1 for the vertex stage, 2 for the pixel
// stage). A shader object holds a header word, the Direct3D shader (created on first use)
// and, after the record, the shader's code tokens.
struct ShaderObject
{
    uint32_t header;
    void* shader; // IDirect3DVertexShader9 or IDirect3DPixelShader9
    const uint32_t* Code() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};

struct ConstantBinding
{
    uint16_t id; // 0 ends a list
    uint8_t firstRegister;
    uint8_t count;
};
static_assert(sizeof(ConstantBinding) == 4);

// The record a callback of a named item (ids 1024 to 2047) receives.
struct NamedCallbackRecord
{
    uint8_t firstRegister;
    uint8_t count;
    uint32_t value; // the id's shader-data table word
    uint8_t vertex; // 1 vertex stage, 0 pixel stage
};
using ProgramCallbackFn = void (*)(uint32_t firstRegister, uint32_t count, uint32_t vertex);
using NamedProgramCallbackFn = void (*)(const NamedCallbackRecord* record);

struct CallbackBinding
{
    void* callback; // ProgramCallbackFn, or NamedProgramCallbackFn for ids 1024 to 2047
    uint16_t id;    // 0 ends the list
    uint8_t firstRegister;
    uint8_t count;
};

// The program record, in order: the shader object, the callback trigger, (vertex programs
// only) one further word, the float, integer and boolean binding lists, then, at the next
// pointer boundary, the callback bindings.
struct ShaderProgramView
{
    ShaderObject* object = nullptr;
    uint32_t trigger = 0;
    const ConstantBinding* floats = nullptr;
    const ConstantBinding* integers = nullptr;
    const ConstantBinding* booleans = nullptr;
    const CallbackBinding* callbacks = nullptr;
};
// Reads a program record; vertex tells whether it has the vertex programs' extra word.
ShaderProgramView ReadShaderProgram(const void* program, bool vertex);

// Binds the program in slot 1 (vertex) or 2 (pixel) and uploads its bound constants.
void BindVertexProgram();
void BindPixelProgram();

} // namespace tz::graphics
