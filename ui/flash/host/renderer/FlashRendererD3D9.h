#pragma once
// cFlashRendererD3D9: the game's Direct3D 9 renderer for the Flash kit. It differs from the
// kit's stock renderer in four ways: the 3D perspective and view come from the game camera,
// seven draw switches turn kinds of drawing on and off each frame, masks are drawn into the
// stencil buffer with nesting levels, and it draws with its own shader set in which up to 27
// shapes of one state are batched into one draw call.
//
// Drawing happens on the main thread; textures and render targets may be created and released
// from any thread (their two lists are guarded by one lock).

#include "compat/d3d9/d3d9.h"
#include "compat/flashkit/KitRenderer.h"
#include "Core/AxlKernel/thread/Mutex.h"
#include "ui/flash/host/renderer/FlashShaders.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

struct Matrix4;

namespace FlashRenderer {

// The active camera's view and projection (row vectors); false when there is none. The host
// gives the mode manager's camera manager.
using CameraSource = bool (*)(Matrix4& view, Matrix4& projection);

// The blend record of a kit blend mode (0-14; others record 0), and the records' states.
struct cBlendRecord
{
    uint32_t op, source, destination, alphaSource, alphaDestination;
};
uint32_t BlendRecordOf(int32_t mode);
const cBlendRecord& BlendRecord(uint32_t record);

// The eight vertex declarations' elements (end marker included).
const D3DVERTEXELEMENT9* VertexLayout(uint32_t layout);

// The static quad index list: 2,048 quads of 0, 1, 2, 2, 1, 3 plus 4 a quad.
inline constexpr uint32_t kQuadCount = 2048;
void BuildQuadIndices(uint16_t* out);

// The pixel program of a fill under a blend mode.
enum class eFill : uint32_t
{
    kSolid,
    kTexture,
    kGouraudColour,
    kGouraudFactors,
    kGouraudTexture,
    kGouraudTwoTextures,
    kGlyphs,
};
uint32_t PixelProgramFor(eFill fill, int32_t blendMode);

} // namespace FlashRenderer

class cFlashRendererD3D9 final : public FlashKit::IRenderer
{
public:
    // Draw switches by number (1-based as the App properties give them).
    enum eSwitch : uint32_t
    {
        kSwitchHost = 0,
        kSwitchBatching = 1,
        kSwitchMasks = 2,
        kSwitchWireframe = 3,
        kSwitchTriangles = 4,
        kSwitchBitmaps = 5,
        kSwitchLines = 6,
    };
    // Bind flag bit 0: the caller brackets the scene itself.
    static constexpr uint32_t kBindOwnScene = 1;

    explicit cFlashRendererD3D9(FlashRenderer::CameraSource camera = nullptr);
    ~cFlashRendererD3D9();
    cFlashRendererD3D9(const cFlashRendererD3D9&) = delete;
    cFlashRendererD3D9& operator=(const cFlashRendererD3D9&) = delete;

    // IKitRenderer
    FlashKit::cKitTexture* CreateTexture(void* deviceTexture, uint32_t width, uint32_t height) override;
    void ReleaseResources() override { ResetVideoMode(); }
    // Binds again to the device given last (after a reset).
    void Bind(uint32_t width, uint32_t height) override;

    // IRenderer
    bool GetRenderCaps(FlashKit::cRenderCaps& caps) override;
    FlashKit::cKitTexture* CreateEmptyTexture() override;
    FlashKit::cKitTexture* CreateRenderTarget(uint32_t width, uint32_t height) override;
    bool InitTexture(FlashKit::cKitTexture* texture, uint32_t width, uint32_t height, const uint8_t* pixels,
                     uint32_t pitch, bool alphaOnly) override;
    void ReleaseTexture(FlashKit::cKitTexture* texture) override;
    bool IsBound() const override { return mBound; }
    void BeginDisplay(uint32_t background, const FlashKit::cDisplayTarget& target,
                      const FlashKit::cRenderRect& viewRect) override;
    void EndDisplay() override;
    void SetMatrix(const FlashKit::cRenderMatrix& matrix) override { mMatrix = matrix; }
    void SetUserMatrix(const FlashKit::cRenderMatrix& matrix) override { mUserMatrix = matrix; }
    void SetColorTransform(const FlashKit::cColorTransform& cx) override { mCx = cx; }
    void PushBlendMode(int32_t mode) override;
    void PopBlendMode() override;
    void SetWorld3D(const float* matrix) override;
    int32_t GetBlendMode() const override { return mBlendMode; }
    void SetPerspective3D(float* matrix) override;
    void SetView3D(float* matrix) override;
    void SetVertexData(const void* vertices, uint32_t count, FlashKit::eVertexFormat format) override;
    void SetIndexData(const void* indices, uint32_t count, FlashKit::eIndexFormat format) override;
    void LineStyleDisable() override { mLineOn = false; }
    void DrawIndexedTriList(int32_t baseVertex, uint32_t minVertex, uint32_t vertexCount, uint32_t startIndex,
                            uint32_t triangleCount) override;
    void DrawLineStrip(int32_t baseVertex, uint32_t lineCount) override;
    void LineStyleColor(uint32_t colour) override;
    void FillStyleDisable() override { mFill = eFillStyle::kNone; }
    void FillStyleColor(uint32_t colour) override;
    void FillStyleBitmap(const FlashKit::cFillTexture& fill) override;
    void FillStyleGouraud(FlashKit::eGouraudFill kind, const FlashKit::cFillTexture* first,
                          const FlashKit::cFillTexture* second) override;
    void DrawBitmaps(const FlashKit::cBitmapDesc* bitmaps, uint32_t start, uint32_t count,
                     FlashKit::cKitTexture* texture, const FlashKit::cRenderMatrix& matrix) override;
    void BeginSubmitMask(FlashKit::eMaskMode mode) override;
    void EndSubmitMask() override;
    void DisableMask() override;
    void GetRenderStats(FlashKit::cRenderStats& stats, bool reset) override;
    void ResetStats() override { mStats = FlashKit::cRenderStats{}; }
    void CheckTextureSize(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) override;
    void SetDrawSwitches(const uint8_t switches[7]) override;
    void GetDrawSwitches(uint8_t switches[7]) const override;
    bool SetDependentVideoMode(void* device, const void* presentParameters, uint32_t flags, void* window) override;
    void ResetVideoMode() override;
    void* GetDevice() const override { return mpDevice; }
    uint32_t GetTextureCount() const override;
    uint32_t GetRenderTargetCount() const override;
    const char* GetName() const override { return "the game's own"; }

    // What tests read back.
    uint32_t GetTextureSizeRule() const { return mSizeRule; }
    const float* GetView3D() const { return mView3D; }
    const float* GetProjection3D() const { return mProjection3D; }
    bool Is3DChanged() const { return m3DChanged; }
    int32_t GetStencilLevel() const { return mStencilLevel; }
    bool IsSubmittingMask() const { return mSubmittingMask; }
    size_t GetBlendDepth() const { return mBlendStack.size(); }
    // Declarations, vertex and pixel programs made by the last successful bind.
    uint32_t GetDeclarationCount() const;
    uint32_t GetVertexProgramCount() const;
    uint32_t GetPixelProgramCount() const;

private:
    enum class eFillStyle : uint32_t
    {
        kNone,
        kColour,
        kBitmap,
        kGouraud,
    };
    struct cResource
    {
        FlashKit::cKitTexture* kit = nullptr;
        IDirect3DTexture9* texture = nullptr;
        bool target = false;
        uint32_t width = 0, height = 0;
    };
    // The state a batch shares.
    struct cBatchKey
    {
        uint32_t layout = ~0u; // the plain vertex layout (0-3)
        uint32_t pixel = ~0u;
        int32_t blend = 0;
        IDirect3DBaseTexture9* texture0 = nullptr;
        IDirect3DBaseTexture9* texture1 = nullptr;
        bool wrap = false; // the first texture repeats beyond its edges
        bool operator==(const cBatchKey&) const = default;
    };
    // One shape: its vertices in the plain layout, its indices (from 0), its constants.
    struct cShape
    {
        cBatchKey key;
        const uint8_t* vertices = nullptr;
        uint32_t vertexCount = 0;
        const uint16_t* indices = nullptr; // null: quads in the quad list's order
        uint32_t indexCount = 0;
        float entry[FlashRenderer::kBatchEntryRegisters][4] = {};
        float texgen1[2][4] = {};
        float colour[4] = {};
        bool alone = false;
    };

    void ReleaseDeviceObjects();
    bool CreateDeviceObjects();
    void ApplyBlendRecord(uint32_t record, bool force);
    void SetBlendEffective(int32_t mode);
    void PositionRows(float rows[4][4]) const;
    FlashKit::cRenderMatrix GlyphMatrix(const FlashKit::cRenderMatrix& matrix) const;
    void ColourOf(uint32_t argb, float out[4]) const;
    void TexGen(const FlashKit::cFillTexture& fill, float rows[2][4]) const;
    IDirect3DBaseTexture9* DeviceTexture(FlashKit::cKitTexture* texture) const;
    bool DrawAllowed() const { return mBound && mInDisplay; }
    void Submit(cShape& shape);
    void Flush();
    void DrawShapeAlone(const cShape& shape);
    // The first vertex of room for count vertices of the stride in the vertex buffer; fresh
    // when the buffer starts again for them.
    uint32_t PlaceVertices(uint32_t count, uint32_t stride, bool& fresh);
    void Stage(const cShape& shape, uint32_t entryOffset);
    void ClearStaged();
    bool DrawStaged(const cBatchKey& key, bool batched, bool quads);
    void WriteConstants(uint32_t start, const float* data, uint32_t count);
    void UploadShadow();
    void SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) { mpDevice->SetRenderState(state, value); }
    void SetProgram(uint32_t layout, bool batched, uint32_t pixel);
    // Takes the camera's view and perspective; false when the source gives none (the last ones
    // stay).
    bool Camera();
    // The camera of the display under way, taken at its first use in the display (the kit asks
    // for both matrices of every movie placed in 3D, every frame); outside a display, taken at
    // each use.
    bool DisplayCamera();
    // The vertices [first, first + count) of the kit's data in the plain layout: the kit's own
    // bytes when its vertices are already laid out so (the same size), else copied into out.
    // Null when the range is outside the data.
    const uint8_t* ConvertVertices(uint32_t first, uint32_t count, uint32_t layout, std::vector<uint8_t>& out) const;

    FlashRenderer::CameraSource mCamera;
    IDirect3DDevice9* mpDevice = nullptr;
    D3DPRESENT_PARAMETERS mPresent{};
    uint32_t mBindFlags = 0;
    void* mpWindow = nullptr;
    bool mBound = false;
    bool mSeparateAlpha = false;
    uint32_t mSizeRule = 0;
    uint8_t mSwitches[7] = {0, 0, 1, 0, 1, 1, 1};

    FlashKit::cRenderMatrix mMatrix;
    FlashKit::cRenderMatrix mUserMatrix;
    FlashKit::cColorTransform mCx;
    int32_t mBlendMode = 0;
    uint32_t mBlendRecord = ~0u;
    std::vector<int32_t> mBlendStack;

    float mView3D[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mProjection3D[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mWorld3D[16] = {};
    bool m3D = false;
    bool m3DChanged = false;
    bool mCameraTaken = false; // this display's camera is taken (mHaveCamera says whether it gave one)
    bool mHaveCamera = false;

    bool mStencilAvailable = false;
    bool mSubmittingMask = false;
    int32_t mStencilLevel = 0;

    IDirect3DVertexDeclaration9* mDeclarations[8] = {};
    IDirect3DVertexShader9* mVertexPrograms[FlashRenderer::kVertexProgramCount] = {};
    IDirect3DPixelShader9* mPixelPrograms[FlashRenderer::kPixelProgramCount] = {};
    IDirect3DIndexBuffer9* mpQuadIndices = nullptr;
    IDirect3DIndexBuffer9* mpIndices = nullptr;
    IDirect3DVertexBuffer9* mpVertices = nullptr;
    IDirect3DVertexBuffer9* mpBatchBytes = nullptr;

    mutable Zo::Thread::Mutex mLock;
    // Device textures replaced or released while a batch may still draw them (under mLock); the
    // drawing thread releases them once the batch is drawn.
    std::vector<IDirect3DTexture9*> mRetired;
    std::atomic<bool> mAnyRetired{false};
    // The first sampler's address mode as last set: repeating or clamped.
    bool mSamplerWrap = false;
    void ReleaseRetired();
    // Hands a texture (none is fine) to the drawing thread to release; under mLock.
    void Retire(IDirect3DTexture9* texture);
    std::list<cResource> mTextures;
    std::list<cResource> mTargets;

    // The display.
    bool mInDisplay = false;
    FlashKit::cDisplayTarget mTarget;
    FlashKit::cRenderRect mView;

    // Vertex and index data of the kit.
    const uint8_t* mpVertexData = nullptr;
    uint32_t mVertexCount = 0;
    FlashKit::eVertexFormat mVertexFormat = FlashKit::eVertexFormat::kNone;
    const uint16_t* mpIndexData = nullptr;
    uint32_t mIndexCount = 0;

    // Styles.
    eFillStyle mFill = eFillStyle::kNone;
    uint32_t mFillColour = 0;
    FlashKit::cFillTexture mFillTextures[2];
    FlashKit::eGouraudFill mGouraud = FlashKit::eGouraudFill::kColour;
    bool mLineOn = false;
    uint32_t mLineColour = 0;

    // The batch being collected and the staging of vertices, indices and batch bytes.
    cBatchKey mBatchKey;
    uint32_t mBatchEntries = 0;
    bool mBatchQuads = true;
    float mSkin[FlashRenderer::kBatchSize * FlashRenderer::kBatchEntryRegisters][4] = {};
    std::vector<uint8_t> mStagedVertices;
    std::vector<uint16_t> mStagedIndices;
    std::vector<uint8_t> mStagedBatch;
    uint32_t mStagedVertexCount = 0;
    // The dynamic buffers fill from the front, each draw's data after the last one's (the
    // draws before it still read theirs); a draw that finds no room starts a buffer again.
    // The cursors: the vertex buffer's bytes, the end of the batch bytes written since that
    // buffer last started again, the index buffer's indices.
    uint32_t mVertexCursor = 0;
    uint32_t mBatchBytesEnd = ~0u;
    uint32_t mIndexCursor = 0;
    std::vector<uint8_t> mConverted;       // the shape's vertices in the plain layout
    std::vector<uint16_t> mIndexScratch; // the shape's indices from 0

    // c0-c11 while batching is on.
    float mShadow[12][4] = {};
    bool mShadowDirty = false;

    FlashKit::cRenderStats mStats;
};
