#pragma once
// The few pieces of the driver's shared state that the shader parts of the driver (shader
// data, pipelines, generated shaders, blocks, draws, device lifetime) read and write,
// reached through one narrow set of accessors.

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace tz::graphics {
struct Pipeline;
}

namespace tz::graphics::link {

inline constexpr uint32_t kShaderDataIds = 2048;

IDirect3DDevice9* Device();
// The state cache's changed mask.
uint32_t& ChangedMask();
// The device shadow's vertex and pixel shader.
IDirect3DVertexShader9*& ShadowVertexShader();
IDirect3DPixelShader9*& ShadowPixelShader();
// The pipeline bound last (SetPipeline).
Pipeline* CurrentPipeline();
void SetCurrentPipeline(Pipeline* pipeline);
// The current data pointer per shader-data id and the pending set (64 words).
const void** ShaderDataPointers();
uint32_t* ShaderDataPending();
inline bool IsShaderDataPending(uint32_t id)
{
    return id < kShaderDataIds && (ShaderDataPending()[id >> 5] >> (id & 31) & 1u);
}
// The device's pixel-shader version (device information record).
uint32_t PixelShaderVersion();
// The frame number counted at every EndScene.
uint32_t FrameNumber();
uint32_t& FrameCounter();

// Integer (count registers of four ints) and boolean (count values) shader constants of the
// vertex or pixel stage, sent to the device; nothing without a device.
void SetShaderConstantI(bool vertex, uint32_t first, const int32_t* data, uint32_t count);
void SetShaderConstantB(bool vertex, uint32_t first, const int32_t* data, uint32_t count);

// Driver trace output.
void Trace(const char* text);

// The pixel-shader version the generators assume when set (0: read the device's).
void SetPixelShaderVersion(uint32_t version);

} // namespace tz::graphics::link

namespace tz::graphics::link {
// The current camera's frame (16 floats, rows right, up, at, position), or null.
const float* CameraFrame();
// The view matrix (16 floats).
const float* ViewMatrix();
// The current world matrix (16 floats, identity when none) and its kind.
const float* WorldMatrix();
uint32_t WorldKind();
// The current light slots (null when empty).
const void* LightSlot(uint32_t slot);
} // namespace tz::graphics::link
