#pragma once
// The shader-data table: per item id (0 to 2047) the callbacks that store, relocate and
// load the item's data in stored images and the upload that writes the item into shader
// constant registers; the mapping of stored ids at load time; the matrices the driver
// derives from the current world matrix (inverse, normal matrix, average scale); and the
// uploads of the built-in items that express lights, the camera and fog in object or view
// space.

#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

struct Pipeline;

inline constexpr uint32_t kShaderDataCount = 2048;
inline constexpr uint32_t kFirstNamedShaderData = 1024;

using ShaderDataUnfixFn = core::ArenaContext* (*)(void* data, core::ArenaContext* context);
using ShaderDataRefixFn = void (*)(void* data, uint32_t baseOffset, core::ArenaContext* context);
using ShaderDataFixupFn = int (*)(void* data, core::ArenaContext* context);
// (first register, reserved register count, vertex flag: nonzero vertex-shader constants).
using ShaderDataUploadFn = void (*)(uint32_t firstRegister, uint32_t count, uint32_t vertex);

struct ShaderDataEntry
{
    uint16_t id; // 0 while unregistered
    uint32_t value;
    uint8_t flagA;
    uint8_t flagB;
    const void* defaultData;
    ShaderDataUnfixFn unfix;
    ShaderDataRefixFn refix;
    ShaderDataFixupFn fixup;
    ShaderDataUploadFn upload;
};

// The entry of id (ids at or above 2048 get a zeroed scratch entry).
ShaderDataEntry* GetShaderDataEntry(uint32_t id);

void RegisterShaderData(uint32_t id, ShaderDataUnfixFn unfix, ShaderDataRefixFn refix, ShaderDataFixupFn fixup,
                        ShaderDataUploadFn upload);
// Clears the table, registers the built-in items 3 to 44 and returns the default pipeline.
Pipeline* InitShaderData();
// Stored ids 1024 to 2047 become 1024 + the remapped name index; others stay. A name that
// cannot be remapped into the named range gives 0.
uint32_t MapShaderDataId(uint32_t storedId, core::ArenaContext* context);

// Object-space transforms through the current world matrix (x, y, z written only).
void TransformToObjectSpace(float* out, const float* point);
void RotateToObjectSpace(float* out, const float* direction);

// Derived matrices of the current world matrix (16 floats each), recomputed when the world
// matrix or its kind changed since they were made.
const float* GetInverseWorldMatrix();
const float* GetNormalMatrix();
float GetWorldScale();
void ForgetDerivedMatrices();

// The first light: slot 0 when set, else the first set slot among 1 to 7; null with none.
const struct Light* GetFirstLight();

// Uploads of this table's built-in items.
void UploadLightPositionObject(uint32_t first, uint32_t count, uint32_t vertex);  // 20
void UploadLightPositionView(uint32_t first, uint32_t count, uint32_t vertex);    // 22
void UploadLightDirectionObject(uint32_t first, uint32_t count, uint32_t vertex); // 23
void UploadLightDirectionView(uint32_t first, uint32_t count, uint32_t vertex);   // 25
void UploadLightRangeObject(uint32_t first, uint32_t count, uint32_t vertex);     // 26
void UploadLightRangeView(uint32_t first, uint32_t count, uint32_t vertex);       // 28
void UploadCameraPositionObject(uint32_t first, uint32_t count, uint32_t vertex); // 30
void UploadCameraAxisObject(uint32_t first, uint32_t count, uint32_t vertex);     // 32
void UploadFogParameters(uint32_t first, uint32_t count, uint32_t vertex);        // 37
void UploadInverseWorld(uint32_t first, uint32_t count, uint32_t vertex);         // 41
void UploadInverseWorldTransposed(uint32_t first, uint32_t count, uint32_t vertex); // 42
void UploadLightFlags(uint32_t first, uint32_t count, uint32_t vertex);           // 43

// Sends count float4 registers to vertex (nonzero) or pixel shader constants.
void UploadFloatConstants(uint32_t first, const float* data, uint32_t count, uint32_t vertex);

} // namespace tz::graphics
