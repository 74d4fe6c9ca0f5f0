/*
 * Passes the shader parts through to the shared driver record, mostly without logic of its own.
 * Accessors that return references or pointers expose the live state, so a write through them
 * takes effect at once. Only the pixel-shader version override and the frame counter are stored
 * here.
 */
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/trace/TraceHelper.h"
#include "bake/trace/TraceChannel.h"

#include <atomic>

namespace tz::graphics::link {
namespace {

// 0 means no override; PixelShaderVersion then asks the device record.
uint32_t gPixelShaderVersion = 0;
const BakeTrace::TraceChannel kPixelShaderChannel{"PixelShaderVersion"};
uint32_t gFrame = 0;

} // namespace

IDirect3DDevice9* Device() { return Driver().device; }
uint32_t& ChangedMask() { return Driver().changed; }
IDirect3DVertexShader9*& ShadowVertexShader() { return Driver().shadow.vertexShader; }
IDirect3DPixelShader9*& ShadowPixelShader() { return Driver().shadow.pixelShader; }
// The shadow holds the pipeline as an untyped const pointer, so both casts are needed to get it
// back.
Pipeline* CurrentPipeline() { return static_cast<Pipeline*>(const_cast<void*>(Driver().shadow.ff.pipeline)); }
void SetCurrentPipeline(Pipeline* pipeline) { Driver().shadow.ff.pipeline = pipeline; }
const void** ShaderDataPointers() { return Driver().shaderData; }
uint32_t* ShaderDataPending() { return Driver().shaderDataPending; }

// An override wins over the device record. Without a valid record the answer is 0xFFFF0000, which
// is not stored, so a later call looks at the record again.
uint32_t PixelShaderVersion()
{
    uint32_t version = gPixelShaderVersion;
    if (!version) {
        // The device information record, with the adapter quirks applied.
        const DeviceInfo* info = GetDevice();
        version = info && info->valid ? info->caps.PixelShaderVersion : 0xFFFF0000u;
    }
    // Each new answer is reported once on the trace channel.
    static std::atomic<uint32_t> reported{0};
    // The exchange stores and compares in one step, so threads that get the same new version print
    // it once. Changing to another version and back prints both changes.
    if (reported.exchange(version) != version)
        BakeTrace::TraceChannelPrint(kPixelShaderChannel, 1, "pixel shader version 0x%08X", version);
    return version;
}

uint32_t FrameNumber() { return gFrame; }
uint32_t& FrameCounter() { return gFrame; }

void SetShaderConstantI(bool vertex, uint32_t first, const int32_t* data, uint32_t count)
{
    IDirect3DDevice9* device = Device();
    if (!device || !data)
        return;
    if (vertex)
        device->SetVertexShaderConstantI(first, data, count);
    else
        device->SetPixelShaderConstantI(first, data, count);
}

void SetShaderConstantB(bool vertex, uint32_t first, const int32_t* data, uint32_t count)
{
    IDirect3DDevice9* device = Device();
    if (!device || !data)
        return;
    // BOOL is a 32-bit int on Windows, so the values go through unconverted.
    if (vertex)
        device->SetVertexShaderConstantB(first, data, count);
    else
        device->SetPixelShaderConstantB(first, data, count);
}

// The text is passed as an argument, so percent signs in it are not read as formats.
void Trace(const char* text) { ZO_TRACE("TzGraphics", 100, "%s", text); }

void SetPixelShaderVersion(uint32_t version) { gPixelShaderVersion = version; }

} // namespace tz::graphics::link

namespace tz::graphics::link {

const float* CameraFrame()
{
    const Camera* camera = Driver().camera.current;
    return camera ? &camera->frame.m[0][0] : nullptr;
}

const float* ViewMatrix() { return &Driver().camera.view.m[0][0]; }

// The identity is static, so the pointer stays valid after the return and callers need no null
// check.
const float* WorldMatrix()
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const D3DMATRIX* world = Driver().shadow.ff.world;
    return world ? &world->m[0][0] : kIdentity;
}

// Kind 4 goes with the identity that WorldMatrix returns when no world matrix is set.
uint32_t WorldKind() { return Driver().shadow.ff.world ? Driver().shadow.ff.matrixKind : 4u; }

const void* LightSlot(uint32_t slot) { return slot < 8 ? Driver().shadow.ff.lights[slot] : nullptr; }

} // namespace tz::graphics::link
