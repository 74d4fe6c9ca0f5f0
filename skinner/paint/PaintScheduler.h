#pragma once
// cPaintScheduler: a paint run as a numbered stage machine that advances by at most one job
// per Step (one Step a frame):
//   0-1 start; 2 wait for the wait list's textures; 3 stamp pass; 4 part layers; 5 wait for
//   the ambient occlusion; 6 apply it; 7-9 bleed the diffuse, specular-bump and mask
//   targets; 10 copy the tint mask; 11 part tint masks; 12 specular combine; 13 mask swap;
//   14 nothing; 15-17 capture the diffuse, specular and mask outputs; then -1, idle.
// A stage that draws makes its job, queues it and waits for its done flag.
//
// A texture of the wait list whose load failed does not hold the run (it is logged once).

#include "skinner/paint/PaintJob.h"

#include <cstdint>
#include <vector>

class cPropertyList;
class cTexture;

namespace Skinner {

class cPaintStampMesh;
class IPaintContext;

struct PaintCaptureSettings
{
    int32_t mCode = -1;          // 500-599 DXT5, 300-499 DXT3, 100-299 DXT1; others uncompressed
    int32_t mDropTopLevel = 0;   // not 0: the largest level goes before compression
    uint8_t mMipOption = 0;      // the mip-chain variant
    uint8_t mCompressOption = 0; // handed to the compressor
    bool operator==(const PaintCaptureSettings&) const = default;
};

// Part layer names and their property ids.
inline constexpr uint32_t kLayerDiffuse = 0x02424655, kLayerSpecBump = 0x02424656, kLayerTintMask = 0x02424657,
                          kLayerShinyMask = 0x09781136, kLayerEffectsMask = 0x09781137;
inline constexpr uint32_t kPropLayerBaseKey = 0x09781138;
inline constexpr uint32_t kRasterType = 0x2F4E681C;

class cPaintScheduler
{
public:
    explicit cPaintScheduler(IPaintContext* context);
    virtual ~cPaintScheduler();
    cPaintScheduler(const cPaintScheduler&) = delete;
    cPaintScheduler& operator=(const cPaintScheduler&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    void Start(cPaintStampMesh* mesh, bool doPartLayers, bool drawTintMask, int32_t outputInstance,
               int32_t diffuseGroup, int32_t specularGroup, int32_t maskGroup, int32_t captureCode, int32_t dropFlag,
               bool saveOutputs);
    void Step();
    void Reset();
    void CollectWaitTextures(bool doPartLayers);

    // A part's layer texture: with the list's key 0x09781138, that key with its instance
    // replaced by FNV-1 of the lower-cased name started from it; else the list's key
    // property id. Null when there is no key or no such texture.
    static cTexture* GetPartLayerTexture(const cPropertyList* list, uint32_t propertyId, const char* layerName,
                                         uint32_t loadFlags);

    int32_t GetStage() const { return mStage; }
    int32_t GetWaitCount() const { return mWaitCount; }
    int32_t GetStepCount() const { return mStepCount; }
    const std::vector<cTexture*>& GetWaitList() const { return mWaitList; }
    const PaintCaptureSettings& GetCaptureSettings(int32_t output) const { return mCapture[output]; }
    cPaintJob* GetCurrentJob() const { return mJob; }

protected:
    // The job of a drawing stage (one reference for the scheduler), or null to skip it.
    virtual cPaintJob* CreateJob(int32_t stage);
    // Whether the stage runs in this run.
    bool StageRuns(int32_t stage) const;

    IPaintContext* mContext;
    cPaintStampMesh* mMesh = nullptr;
    int32_t mOutputInstance = 0;
    int32_t mDiffuseGroup = 0, mSpecularGroup = 0, mMaskGroup = 0;
    PaintCaptureSettings mCapture[3];
    bool mDoPartLayers = false, mDrawTintMask = false, mAOEnabled = false, mSaveOutputs = false;

private:
    void DropWaitList();
    bool StillLoading();

    int32_t mRefCount = 0;
    std::vector<cTexture*> mWaitList;
    std::vector<cTexture*> mReported; // failed loads already logged
    cPaintJob* mJob = nullptr;
    int32_t mStage = -1;
    int32_t mWaitCount = 0;
    int32_t mStepCount = 0;
};

} // namespace Skinner
