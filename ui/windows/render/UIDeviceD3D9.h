#pragma once
// The UI quad renderer's device in the running program: the graphics driver's Direct3D 9
// device, with the UI shader program (compiled at start: it transforms each vertex by the
// transform of its constant set, tints it by the set's colour and the vertex colour, samples
// stage 0 for textured vertices and drops pixels outside the set's clip rectangle), a
// 24-byte vertex declaration, the dynamic vertex buffer and the static quad index buffer.
// States go through the driver's state cache, so that what the driver draws next sees them.
// The buffers live in the device's default pool: they go before a device reset and come back
// after it.

#include "ui/windows/render/UIRenderDevice.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

class IViewer;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace OV::UI {

// The first vertex constant register of the UI constant sets.
inline constexpr uint32_t kUIConstantRegister = 8;

class UIDeviceD3D9 final : public IUIRenderDevice
{
public:
    UIDeviceD3D9() = default;
    ~UIDeviceD3D9() override;

    // The viewer the next Begin draws through (the frame's main viewer; null: none).
    void SetViewer(IViewer* viewer) { mpViewer = viewer; }
    IDirect3DPixelShader9* GetUIPixelShader() const { return mpPixelShader; }

    bool CreateResources() override;
    void ReleaseResources() override;
    bool BeginViewer() override;
    void EndViewer() override;
    bool BindStream() override;
    void GetScissor(bool& enabled, int32_t rect[4]) override;
    void SetScissorEnabled(bool enabled) override;
    void SetScissorRect(const int32_t rect[4]) override;
    void ApplyState(const UIFlushState& state) override;
    UIVertex* Lock(uint32_t first, uint32_t count, bool discard) override;
    void Unlock() override;
    bool DrawPrimitive(uint32_t kind, uint32_t first, uint32_t primitives) override;
    bool DrawIndexed(uint32_t baseVertex, uint32_t vertexCount, uint32_t firstIndex, uint32_t primitives) override;

private:
    class cResetHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cResetHandler(UIDeviceD3D9& owner) : mOwner(owner) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

    private:
        UIDeviceD3D9& mOwner;
    };
    void ListenForResets(bool on);

    cResetHandler mResetHandler{*this};
    Zo::Messaging::MessageServer* mpResetServer = nullptr;
    bool mReleasedForReset = false;
    IViewer* mpViewer = nullptr;
    bool mViewerBegun = false;
    IDirect3DVertexBuffer9* mpVertices = nullptr;
    IDirect3DIndexBuffer9* mpIndices = nullptr;
    IDirect3DVertexDeclaration9* mpDeclaration = nullptr;
    IDirect3DVertexShader9* mpVertexShader = nullptr;
    IDirect3DPixelShader9* mpPixelShader = nullptr;
    // Shader data 518 while a material variant draws: the UI material's 16 parameters in the
    // first four of its sixteen vectors.
    float mVariantParameters[16][4] = {};
};

} // namespace OV::UI
