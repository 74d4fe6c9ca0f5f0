#pragma once
// What the UI quad renderer needs of the graphics device: the viewer bracket, its vertex
// stream, the scissor state, one dynamic vertex buffer of 4096 UI vertices, the state of a
// flush (primitive, textures, filtering, blending, the published constant block) and the
// draws. The program's device goes to the graphics driver (UIDeviceD3D9.h); tests record.

#include <cstdint>

namespace Materials {
struct cMaterial;
}

namespace OV::UI {

struct UIConstantBlock;

// The vertex the UI shader reads (24 bytes): position x and y, the framework's vertex colour
// (ARGB) in the place of the depth word, the command word (byte 0: 255 when textured; byte 1:
// the first constant register of the vertex's set), texture u and v.
struct UIVertex
{
    float mX;
    float mY;
    uint32_t mColor;
    uint32_t mCommand;
    float mU;
    float mV;
};
static_assert(sizeof(UIVertex) == 24);

inline constexpr uint32_t kUIVertexCapacity = 4096;
inline constexpr uint32_t kUIQuadCapacity = 1024;

// The state of one flush.
struct UIFlushState
{
    uint32_t mPrimitiveKind = 1;   // 0 lines, 1 triangles, 2 quads
    void* mTextures[2] = {};       // rasters of stages 0 and 1, or null
    bool mLinearFilter = false;    // with a texture: linear, else nearest point
    bool mPremultiplied = false;   // source blend one, else source alpha
    bool mScissor = false;         // the scissor variant of the UI pass
    uint32_t mMaterialId = 0;      // the begun material (0: the default)
    const float* mParameters = nullptr; // its 16 parameters (published with a material variant)
    // The material manager's record of mMaterialId, or null: when it has a variant for the
    // render pass being drawn, the flush draws with that variant's state.
    const Materials::cMaterial* mpMaterialRecord = nullptr;
    const UIConstantBlock* mConstants = nullptr;
};

class IUIRenderDevice
{
public:
    virtual ~IUIRenderDevice() = default;
    // Makes the vertex declaration, the dynamic vertex buffer and the quad index buffer.
    virtual bool CreateResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual bool BeginViewer() = 0;
    virtual void EndViewer() = 0;
    // The vertex buffer as stream 0, streams 1-3 unbound; false when that fails.
    virtual bool BindStream() = 0;
    virtual void GetScissor(bool& enabled, int32_t rect[4]) = 0;
    virtual void SetScissorEnabled(bool enabled) = 0;
    virtual void SetScissorRect(const int32_t rect[4]) = 0;
    // The flush's state and constants, before its draws.
    virtual void ApplyState(const UIFlushState& state) = 0;
    // count vertices at first; discard at position 0, no-overwrite otherwise; null on failure.
    virtual UIVertex* Lock(uint32_t first, uint32_t count, bool discard) = 0;
    virtual void Unlock() = 0;
    // kind 0: line list, kind 1: triangle list, from first; false when the draw failed.
    virtual bool DrawPrimitive(uint32_t kind, uint32_t first, uint32_t primitives) = 0;
    // Indexed triangles over the quad index buffer.
    virtual bool DrawIndexed(uint32_t baseVertex, uint32_t vertexCount, uint32_t firstIndex, uint32_t primitives) = 0;
};

} // namespace OV::UI
