#pragma once
// A render-state description: a large plain record with one slot for every state the
// driver knows, filled by callers and compiled into a compact render-state block
// (RenderStateBlock.h). In memory only; callers also write its fields directly.

#include "platform/src/core/MemoryRequirement.h"

#include <cstdint>

struct PALETTEENTRY;
struct D3DMATRIX;

namespace tz::graphics {

struct Light;
struct Pipeline;
struct Raster;
struct VertexDeclaration;

// Section bits (shared with the blocks and the requested state).
inline constexpr uint32_t kSecWorld = 0x1, kSecMatrixPointer = 0x2, kSecPipeline = 0x4, kSecShaderData = 0x8,
                          kSecColour = 0x10, kSecVector = 0x20, kSecLight0 = 0x40, kSecLights = 0x3FC0,
                          kSecCamera = 0x4000, kSecCoordinates = 0x8000, kSecW = 0x10000, kSecX = 0x20000,
                          kSecY = 0x40000, kSecZ = 0x80000, kSecDeclaration = 0x100000;

// Shader-data item kinds.
inline constexpr uint32_t kItemPointer = 3;   // the data is a pointer owned by the caller
inline constexpr uint32_t kItemNoData = 4;    // a pointer item without data
inline constexpr uint32_t kItemCopy = 0;      // any other kind: a copy owned by the description

struct RenderStateItem
{
    uint32_t id;
    void* data;
    uint16_t length;
    uint16_t alignment;
    uint32_t value;
    uint32_t kind;
};

struct RenderStateDescription
{
    uint32_t sections;
    uint32_t kindMasks[3];
    uint32_t matrixKind;
    const D3DMATRIX* matrix;
    Pipeline* pipeline;
    float colour[4];
    float vector[3];
    const Light* lights[8];
    uint32_t renderStateMask[7];
    uint32_t renderStateFlags[7];
    uint32_t renderStateValues[210];
    uint8_t coordinateBytes[17];
    uint32_t textureMask;
    Raster* textures[17];
    uint32_t paletteSet;
    const PALETTEENTRY* palette;
    uint32_t stageMasks[17];   // bit t - 1: stage-state type t (1 to 32) is set
    uint32_t stageValues[17][33];
    uint32_t samplerMasks[17]; // bit t - 1: sampler-state type t (1 to 13) is set
    uint32_t samplerValues[17][14];
    uint32_t valueW;
    float valueY;
    float valueZ;
    float vectorX[3];
    int32_t primitiveType;
    VertexDeclaration* declaration;
    uint32_t itemCapacity;
    // itemCapacity items follow.

    RenderStateItem* Items() { return reinterpret_cast<RenderStateItem*>(this + 1); }
    const RenderStateItem* Items() const { return reinterpret_cast<const RenderStateItem*>(this + 1); }

    static core::MemoryRequirement GetSizeRequirements(uint32_t itemCapacity);
    static RenderStateDescription* Init(void* storage, uint32_t pipelineId, uint32_t itemCapacity);

    // state 7 to 209; others are ignored.
    void SetRenderState(uint32_t state, uint32_t value, bool flag);
    void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    void SetSamplerState(uint32_t stage, uint32_t type, uint32_t value);
    void SetTexture(uint32_t stage, Raster* raster);
    void SetPrimitiveType(int32_t type) { primitiveType = type; }
    int32_t GetPrimitiveType() const { return primitiveType; }
    VertexDeclaration* GetDeclaration() const { return declaration; }
    bool HasDeclaration() const { return (sections & kSecDeclaration) != 0; }
    void SetDeclaration(VertexDeclaration* declaration, uint32_t kind);
    void SetSectionKind(uint32_t sectionBits, uint32_t kind);
    // Stores an item; false when the id is new and no item slot is free.
    bool SetShaderData(uint32_t id, const void* data, uint32_t length, uint32_t alignment, uint32_t value,
                       uint32_t kind);
    void Clear();
};

// A cursor over a locked vertex buffer: the address and stride of one element.
struct VertexBuffer;
struct VertexCursor
{
    uint8_t* data;
    const VertexBuffer* buffer;

    struct Element
    {
        uint8_t* address;
        uint32_t stride;
    };
    // False when the buffer has no declaration or the element does not exist.
    bool Get(Element* out, uint32_t elementIndex) const;
};

} // namespace tz::graphics
