#pragma once
// UIQuadRenderer: the one renderer of the UI's 2D geometry. Between Begin and End of a
// material it queues the commands of the renderables it is given (at most 64 commands and 16
// constant sets: colour, transform and clip of each Submit) and flushes them into one dynamic
// vertex buffer of 4096 vertices, one draw per chunk, when the primitive kind, the texture,
// the filtering or the blending change, when the queue is full and at End. Only materials on
// the layer being drawn (SetCurrentUILayer, set by the layer manager) are kept.
//
// Main thread only.

#include "ui/windows/render/UIRenderDevice.h"
#include "ui/windows/render/UIShaderConstants.h"

#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinRect.h"
#include "ui/controls/framework/WinTransform.h"

#include <cstdint>
#include <vector>

class IViewer;

namespace OV::UI {

class UIMaterial;

inline constexpr uint32_t kMaxQueuedCommands = 64;

// The draws and vertices of the UI drawing.
struct UIDrawStatistics
{
    uint32_t mDraws = 0;
    uint32_t mVertices = 0;
};

// What one Submit draws with: the transform to clip space, the colour (ARGB), the clip
// rectangle and the offset and scale that take it to clip space.
struct UISubmitContext
{
    const Zo::AxlWin::WinTransform* mpTransform = nullptr;
    uint32_t mColor = 0xFFFFFFFFu;
    Zo::AxlWin::WinRect mClip;
    float mOffset[2] = {0.0f, 0.0f};
    float mScale[2] = {1.0f, 1.0f};
};

// The item a Submit queues: a command of a renderable.
using UIDrawItem = Zo::AxlWin::CommandInfo;

class UIQuadRenderer
{
public:
    explicit UIQuadRenderer(IUIRenderDevice& device);
    ~UIQuadRenderer();
    UIQuadRenderer(const UIQuadRenderer&) = delete;
    UIQuadRenderer& operator=(const UIQuadRenderer&) = delete;

    // The GPU resources exist while the use count is above 0.
    bool AddUser();
    void RemoveUser();

    void Begin(UIMaterial* material);
    // The items of one Submit.
    void Submit(const UISubmitContext& context, const UIDrawItem* items, uint32_t count);
    // A renderable of the framework, iterated command by command (a glyph the atlas lacks
    // flushes the queue first).
    void SubmitRenderable(const UISubmitContext& context, const Zo::AxlWin::Renderable2D* renderable);
    void End();
    void Flush();

    // Hardware scissoring instead of the shader's clip test (the App's direct property 46).
    void SetScissorMode(bool on) { mScissorMode = on; }
    void SetStatistics(UIDrawStatistics* statistics) { mpStatistics = statistics; }

    bool IsActive() const { return mActive; }
    uint32_t GetCommandCount() const { return mCommandCount; }
    uint32_t GetConstantSetCount() const { return mConstants.mCount; }
    IUIRenderDevice& GetDevice() { return mDevice; }

private:
    struct Command
    {
        uint32_t mWord;
        UIDrawItem mItem;
    };
    bool Accepts() const;
    void SubmitItems(const UISubmitContext& context, const UIDrawItem* items, uint32_t count, bool& setAppended);
    void AppendConstantSet(const UISubmitContext& context);
    void ClearQueue();
    void DrawChunk(uint32_t kind, uint32_t count);

    IUIRenderDevice& mDevice;
    bool mActive = false;
    uint32_t mCommandCount = 0;
    uint32_t mVertexTotal = 0;
    uint32_t mFlags = 0;
    void* mpCurrentTexture = nullptr;
    Command mCommands[kMaxQueuedCommands] = {};
    // The items of the renderable being submitted, kept so that each submission reuses the storage.
    std::vector<UIDrawItem> mItems;
    UIConstantBlock mConstants = {};
    uint32_t mWritePosition = 0;
    bool mScissorMode = false;
    bool mScissorActive = false;
    int32_t mScissor[4] = {-1, -1, -1, -1};
    int32_t mSavedScissor[4] = {};
    bool mSavedScissorEnabled = false;
    uint32_t mUseCount = 0;
    UIMaterial* mpBegun = nullptr;
    const Materials::cMaterial* mpMaterialRecord = nullptr;
    UIDrawStatistics* mpStatistics = nullptr;
};

// Where Begin finds the material manager's record of a begun material's id (0 never asks):
// the program's material manager (a record it has loaded) unless a test replaces it; null
// restores the program's.
using UIMaterialRecordSource = const Materials::cMaterial* (*)(uint32_t materialId);
void SetUIMaterialRecordSource(UIMaterialRecordSource source);

// The layer the layer manager is drawing (-1 outside UI drawing).
void SetCurrentUILayer(int32_t layer);
int32_t GetCurrentUILayer();
// The viewer the UI is drawn through this frame (the frame's main viewer, set by the layer
// manager; null outside UI drawing).
void SetCurrentUIViewer(IViewer* viewer);
IViewer* GetCurrentUIViewer();

// The program's renderer (null before CreateUIRenderer and after DestroyUIRenderer).
UIQuadRenderer* GetUIRenderer();
// The set-up's renderer over the device (the caller keeps the device alive until
// DestroyUIRenderer): the GPU resources, the default material as the framework's
// render-services object and the framework's 2D drawing started; false when a step fails.
bool CreateUIRenderer(IUIRenderDevice& device);
void DestroyUIRenderer();

} // namespace OV::UI
