#pragma once
// The thumbnail jobs of the bake manager. cThumbnailLayer is the fixed path: the creature
// drawn into "LargeThumbnailRTT", optionally its silhouette measured in "ThumbnailBoundsRect"
// to zoom onto it, the background style chain, and the thumbnail target read back into the
// result texture. cScriptThumbnailLayer hands the drawing to the "editorThumbnail" render
// script. Each request keeps its own targets in its output record and gives them back at
// its own completion.

#include "graphics/lighting/bake/BakeJob.h"
#include "graphics/lighting/bake/BakeManager.h"

#include <cstdint>
#include <memory>
#include <vector>

class cModelWorld;
class cTexture;
class cViewer;

namespace Bake {

class cQuadPassList;

// What a fixed-path thumbnail draws with and into.
struct ThumbnailOutput
{
    RenderTargetHandle drawTarget; // "LargeThumbnailRTT"
    cQuadPassList* list = nullptr;  // one reference
    cTexture* result = nullptr;     // one use
    bool autoFit = false;
    int32_t style = 0;
    bool editor = false;
    float fitScale = 0.8f, fitLift = 0.0f;
    ThumbnailTargets targets;       // this request's own targets
    ~ThumbnailOutput();
};

class cThumbnailLayer final : public cBakeJob
{
public:
    // Takes the drawable (referenced), the viewer's camera and the output; with auto-fit the
    // bounds target and a buffer of its pixels.
    void SetUp(cModelWorld* drawable, cViewer* viewer, std::unique_ptr<ThumbnailOutput> output);
    // Frees the buffer, the output (its list reset and released) and the own viewer.
    void TearDown();
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;
    // The zoom of the silhouette found in the bounds buffer, written into the first pass.
    void AutoFit();

    bool IsSetUp() const { return mSetUp; }
    ThumbnailOutput* GetOutput() const { return mOutput.get(); }
    std::vector<uint8_t>& GetBoundsBuffer() { return mBounds; }
    void SetBoundsSize(int32_t width, int32_t height) { mBoundsWidth = width, mBoundsHeight = height; }
    cViewer* GetViewer() const { return mViewer.get(); }

private:
    ~cThumbnailLayer() override;

    bool mSetUp = false;
    cModelWorld* mDrawable = nullptr;
    std::unique_ptr<cViewer> mViewer;
    RenderTargetHandle mBoundsTarget;
    int32_t mBoundsWidth = 0, mBoundsHeight = 0;
    std::vector<uint8_t> mBounds;
    std::unique_ptr<ThumbnailOutput> mOutput;
};

class cScriptThumbnailLayer final : public cBakeJob
{
public:
    cScriptThumbnailLayer(cBakeManager* manager, cModelWorld* drawable, uint32_t cameraId, const Boxes& boxes,
                          uint32_t size, uint32_t doneId, cTexture* result);
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;

private:
    ~cScriptThumbnailLayer() override;
    static void ExportThumbnail(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                                FrameStatistics* statistics);
    static void DrawThumbnailModels(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers,
                                    FrameStatistics* statistics);

    cBakeManager* mManager;
    cModelWorld* mDrawable;
    uint32_t mCameraId;
    Boxes mBoxes;
    uint32_t mSize;
    uint32_t mDoneId;
    cTexture* mResult = nullptr;
};

// The script of the scripted path, when the material manager publishes one.
inline constexpr const char* kThumbnailScriptName = "editorThumbnail";
inline constexpr uint32_t kExportTextureGroup = 0x40212A00;

// Level 0 of a target copied into a raster of its size and format 21; false otherwise.
bool ReadTargetInto(const RenderTargetHandle& key, tz::graphics::Raster* raster);

} // namespace Bake
