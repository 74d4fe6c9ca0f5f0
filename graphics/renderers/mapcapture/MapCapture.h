#pragma once
// MapCapture: photographs the level from each of its map cameras, one camera a frame, inside
// the pipeline's "MapCapture" stage. setupCamera places the game camera where the current
// map camera stands; saveMap stores the frame's "main" and "depth" targets as
// "<camera>_color.tga" and "<camera>_depth.tga" and the camera's view and projection as
// "<camera>.xml" in "HeatMaps/<capture name>/" of the user-data folder, then moves on to the
// next map camera; after the last one the stage is switched off. A frame without both targets
// is tried again. Names come from level data and become file names: a capture name or a
// camera name with a path separator, a drive or parent part, or a control character is
// refused (the camera is skipped with one log line). One instance, owned by the game
// graphics hub; main thread only.

#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>
#include <string>

namespace OV {
struct cMapCamera;
}

class MapCapture final : public ICameraCapture
{
public:
    // FNV-1 (lower case) of "MapCapture", "main" and "depth".
    static constexpr uint32_t kOptionMapCapture = 0xBD91E3EDu;
    static constexpr uint32_t kTargetGroup = 0x40212A00u;

    // Starts a run over the current simulator's map cameras: false (idle, nothing switched)
    // when the capture name is refused or the level has no map camera; otherwise the stage of
    // the pipeline is switched on.
    bool Start(const char* captureName, uint32_t pipelineId);
    bool IsIdle() const { return mIndex == -1 && mCamera == nullptr; }

    // The pipeline callbacks.
    void SetupCamera(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics);
    void SaveMap(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) override;
    void Setup(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        SetupCamera(flags, spare, viewers, statistics);
    }

    // The projection text of a view and a projection matrix (sixteen values each, in memory
    // order).
    static std::string ProjectionText(const float worldToCamera[16], const float cameraToClip[16]);
    // Whether a name from level data may be a file or folder name.
    static bool IsSafeName(const std::string& name);
    // "HeatMaps/<capture name>" below the user-data folder (UTF-8, no final '/').
    std::string Folder() const;

    const std::string& CaptureName() const { return mName; }
    const OV::cMapCamera* CurrentCamera() const { return mCamera; }
    const float* WorldToCamera() const { return mWorldToCamera; }
    const float* CameraToClip() const { return mCameraToClip; }

private:
    // The first usable map camera at or after the pool index (refused names are skipped with
    // a log line); at the end the run stops and the stage is switched off.
    void Advance(int32_t from);
    // Whether the current map camera is still live (else the run moves on).
    bool Resolve();

    float mWorldToCamera[16] = {};
    float mCameraToClip[16] = {};
    std::string mName;
    int32_t mIndex = -1;
    OV::cMapCamera* mCamera = nullptr;
    uint32_t mHandle = 0;
    uint32_t mPipelineId = 0;
    uint32_t mMainId = 0;
    uint32_t mDepthId = 0;
};
