#pragma once
// A render-state block: a compiled, self-contained bundle of everything a material or draw
// pass sets (world matrix, vertex declaration, pipeline, shader-data items, fixed-function
// parameters, render states, textures, stage and sampler states, palette) plus the masks
// of the states it overrides. Applying a block writes its contents straight into the
// current values and onto the device and records the overrides, so that the next flush
// restores the requested state. Also the stored form of blocks in loaded data: a 28-byte
// header, then data from byte 32; every pointer word holds a slot (GraphicsSlot.h) while
// live and a reference in loaded data (the pipeline word a stored pipeline id).

#include "platform/src/core/MemoryRequirement.h"

#include <cstdint>

struct D3DMATRIX;

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

struct RenderStateDescription;
struct Raster;
struct VertexDeclaration;

inline constexpr uint32_t kRenderStateBlockType = 0x2000B;
inline constexpr uint32_t kBlockDataOffset = 32;
inline constexpr uint32_t kBlockHasGeometry = 0x200000; // in a draw list: a geometry follows

struct RenderStateBlock
{
    uint32_t size;
    int32_t primitiveType;
    uint32_t sections;         // bits 0-20 and the matrix kind in bits 28-30
    uint32_t sectionOverrides; // bits 0-19 except 0x2
    uint32_t stateFlags;
    uint32_t overrideFlags;
    uint32_t pipeline; // slot of the pipeline; a stored pipeline id in loaded data

    static core::MemoryRequirement GetSizeRequirements(const RenderStateDescription* description);
    static RenderStateBlock* Compile(void* storage, const RenderStateDescription* description);
    // Applies the block; returns the address past the data it consumed.
    const uint8_t* Apply();
    static void Release(void* object);
    static int Load(void* object, core::ArenaContext* context);

    // Checks a block found in available bytes of untrusted data: every section, list and
    // record inside the block and its size, ids, state numbers and stages in range.
    static bool Validate(const void* block, uint32_t available);

    void SetMatrix(const D3DMATRIX* matrix, uint32_t kind);
    const D3DMATRIX* GetMatrix() const;
    // The vertex layout the block binds, or null when it binds none.
    const VertexDeclaration* GetDeclaration() const;
    uint8_t* GetData();
    void SetColour(const float colour[4]);
    void* GetShaderDataPointer(uint32_t id);
    // Calls visit(context, id) for each item of the shader-data list in order; returns the
    // address just past the list's end record, or the block itself when it has no list.
    const uint8_t* VisitShaderDataIds(void (*visit)(void* context, uint32_t id), void* context);
    // Calls visit(context, word) for each pointer word of the block, in order: the external
    // matrix, the pointer-form items, the lights, the palette and the stage records' textures.
    // A live block's words hold slots; a stored block's, references.
    void VisitPointerWords(void (*visit)(void* context, uint8_t* word), void* context);
    bool CopyShaderData(uint32_t id, void* destination);
    int HasInlineShaderData(uint32_t id);
    void SetShaderData(uint32_t id, const void* source, uint32_t length);
    void SetRenderState(uint32_t state, uint32_t value);
    void SetTexture(uint32_t stage, Raster* raster);
    Raster* GetTexture(uint32_t stage);
    void SetSamplerState(uint32_t stage, uint32_t type, uint32_t value);
};
static_assert(sizeof(RenderStateBlock) == 28);

// Binds a driver declaration as the current one: a declaration that is not equal to the
// current one by value marks changed bit 0x100000; it becomes current and is set.
void BindVertexDeclaration(VertexDeclaration* declaration);

// The per-stage coordinate bytes in effect, their derived mask and maximum.
struct CoordinateState
{
    uint8_t bytes[17];
    uint32_t mask;
    uint8_t maximum;
};
const CoordinateState& GetCoordinateState();
// The current lights grouped by type 0 to 4, and the number of lights present.
struct LightGroups
{
    uint32_t count[5];
    const void* lights[5][8];
    uint32_t total;
};
const LightGroups& GetLightGroups();

void RegisterRenderStateBlockType();

} // namespace tz::graphics
