#pragma once
// cQuadPass: one image filter of the bake manager, a textured quad drawn with a material from
// a source render target (or raster) into a destination target, with four constant vectors
// for the material's shader (shader data 518; c2 becomes the source size (w, h, 1/w, 1/h)
// when a source is bound). cQuadPassList: passes drawn in order, all at once (step 0) or a
// step of them per frame, re-queued on the renderer between steps and posting its completion
// message after the last. Both are bake jobs (BakeJob.h), drawn queued or at once.
//
// A pass: construct, SetUp (its own viewer), configure, add to a list (the list takes a
// reference), release; the list's Reset tears its passes down and lets them go.

#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/lighting/bake/BakeJob.h"

#include <cstdint>
#include <vector>

class cViewer;
namespace tz::graphics {
struct Raster;
}
namespace Zo::Messaging {
class IMessageRC;
}

namespace Bake {

inline constexpr RenderTargetHandle kNoTarget{};

class cQuadPass final : public cBakeJob
{
public:
    // Shader-data id of the four constants.
    static constexpr uint32_t kConstantsId = 518;
    // The immediate drawer's slot of the quad's vertices (position, colour, coordinate).
    static constexpr uint32_t kQuadFormat = 2;

    cQuadPass() = default;

    // Makes the own viewer (perspective, no depth target), empties the extra sources, zeroes
    // the constants; nothing when already set up.
    void SetUp();
    void SetUpCopy(uint32_t material, const RenderTargetHandle& source, const RenderTargetHandle& destination);
    // Deletes the own viewer, drops the raster and the extra sources; idempotent.
    void TearDown();
    void SetMaterial(uint32_t material) { mMaterial = material; }
    void SetSource(const RenderTargetHandle& source) { mSource = source; }
    void SetSourceRaster(tz::graphics::Raster* raster) { mSourceRaster = raster; }
    void SetDestination(const RenderTargetHandle& destination) { mDestination = destination; }
    void SetClear(float r, float g, float b, float a);
    void SetViewportQuadrant(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    // Offsets of the corners (-1, -1), (1, -1), (1, 1), (-1, 1), two floats each; the shear is
    // taken from corner 3's x and added to corner 4's.
    void SetCornerOffsets(const float c1[2], const float c2[2], const float c3[2], const float c4[2], float shear);
    void SetConstant(uint32_t index, float x, float y, float z, float w);
    void AddSource(const RenderTargetHandle& key) { mExtraSources.push_back(key); }
    void SetKeepViewport(bool keep) { mKeepViewport = keep; }

    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;

    // The clip-space corners (x, z), in drawing order, before the pixel-offset correction.
    void GetCorners(float out[4][2]) const;
    // The quad's four vertices (position (x, 0, z) less 2 px / width and 2 py / height,
    // colour 0xFFFFFFFF, coordinates (0, 1), (1, 1), (1, 0), (0, 0)), stride bytes apart.
    static void WriteVertices(const float corners[4][2], const float pixelOffset[2], float width, float height,
                              void* out, uint32_t stride);

    bool IsSetUp() const { return mSetUp; }
    cViewer* GetViewer() const { return mViewer; }
    uint32_t GetMaterial() const { return mMaterial; }
    const RenderTargetHandle& GetSource() const { return mSource; }
    const RenderTargetHandle& GetDestination() const { return mDestination; }
    const std::vector<RenderTargetHandle>& GetExtraSources() const { return mExtraSources; }
    const float* GetConstant(uint32_t index) const { return mConstants[index & 3]; }
    bool Clears() const { return mClear; }
    const float* GetClearColour() const { return mClearColour; }
    bool HasViewport() const { return mViewportFlag; }
    const int32_t* GetViewport() const { return mViewport; }
    int32_t GetQuadrantMode() const { return mQuadrant; }

private:
    ~cQuadPass() override;

    uint32_t mMaterial = 0;
    RenderTargetHandle mSource;
    tz::graphics::Raster* mSourceRaster = nullptr;
    RenderTargetHandle mDestination;
    std::vector<RenderTargetHandle> mExtraSources;
    cViewer* mViewer = nullptr;
    float mConstants[4][4] = {};
    bool mSetUp = false, mClear = false, mViewportFlag = false;
    int32_t mViewport[4] = {};
    int32_t mQuadrant = 0;
    float mClearColour[4] = {};
    bool mKeepViewport = false;
    float mOffsets[4][2] = {};
    float mShear = 0.0f;
};

// A new copy pass (SetUpCopy) holding one reference for the caller.
cQuadPass* NewCopyPass(uint32_t material, const RenderTargetHandle& source, const RenderTargetHandle& destination);

class cQuadPassList final : public cBakeJob
{
public:
    cQuadPassList() = default;

    // Appends the pass with a reference; its index.
    int32_t Add(cQuadPass* pass);
    // Appends the pass and takes over the caller's reference; its index (-1 for none).
    int32_t Adopt(cQuadPass* pass);
    // Every pass in order with the same arguments.
    void DrawAll(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context);
    // When started: tears down and lets go of every pass, clears the started flag.
    void Reset();
    // When not started: started, from the first pass.
    void Start();
    void SetStep(uint32_t step) { mStep = step; }
    // The message posted after the last pass of a stepped list (a reference is taken).
    void SetCompletion(uint32_t id, Zo::Messaging::IMessageRC* message);

    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;

    const std::vector<cQuadPass*>& GetPasses() const { return mPasses; }
    bool IsStarted() const { return mStarted; }
    uint32_t GetNextIndex() const { return mNext; }
    // The renderer's sequence number of the list's latest queueing (0: none).
    uint32_t GetQueuedJob() const { return mQueuedJob; }
    void SetQueuedJob(uint32_t sequence) { mQueuedJob = sequence; }

private:
    ~cQuadPassList() override;

    std::vector<cQuadPass*> mPasses;
    bool mStarted = false;
    uint32_t mStep = 0;
    uint32_t mNext = 0;
    uint32_t mCompletionId = 0;
    Zo::Messaging::IMessageRC* mCompletion = nullptr;
    uint32_t mQueuedJob = 0;
};

} // namespace Bake
