#pragma once
// The viewer: the camera and view through which renderers, editor tools and bake jobs draw.
// It owns a graphics-core camera with its targets and viewport, keeps the camera matrix
// (rows: right, forward, up, eye; view space x right, y forward, z up) and the matrices
// derived from it, publishes them to the graphics core and the shader data when a render
// through it begins, and answers picking questions.
//
// Per render: BeginUpdate (false: draw nothing through it), optionally Clear, the draws,
// EndUpdate. Setters need an initialised viewer and take effect at the next BeginUpdate.

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/IViewer.h"

#include <cstdint>

struct ShaderPassRecord;
class cTexture;
namespace tz::graphics {
struct Camera;
struct Raster;
} // namespace tz::graphics

// The render-target lookup the viewer uses for keyed targets: the raster of a key and the
// rectangle (left, top, right, bottom) it occupies. The render-target manager installs one.
class IRenderTargetLookup
{
public:
    virtual tz::graphics::Raster* FindTarget(uint32_t key0, uint32_t key1) = 0;
    virtual bool GetTargetRect(uint32_t key0, uint32_t key1, int32_t rect[4]) = 0;

protected:
    ~IRenderTargetLookup() = default;
};
void SetRenderTargetLookup(IRenderTargetLookup* lookup);

class cViewer : public IViewer
{
public:
    cViewer();
    virtual ~cViewer();
    cViewer(const cViewer&) = delete;
    cViewer& operator=(const cViewer&) = delete;

    // Makes the camera (back buffer and depth buffer as targets, near 1, far 1000, a
    // back-buffer viewport) and the pass record; parallel gives a 1 x 1 parallel window,
    // otherwise a 38.5 degree vertical perspective. False when a camera already exists.
    bool Initialize(bool parallel);
    // Frees the pass record and the camera; whether a camera existed.
    bool Shutdown();

    bool BeginUpdate() override;
    // Bit 0 colour, bit 1 depth, bit 2 stencil (each only when its target can take it).
    bool ClearTargets(uint32_t flags);
    void EndUpdate() override;

    void SetCameraMatrix(const Matrix4& matrix);
    void GetAxes(float eye[3], float forward[3], float up[3], float right[3]) const override;
    float GetNearClip() const;
    float GetFarClip() const;
    float GetFieldOfView() const;
    void SetAspectRatio(float ratio);
    void SetViewWindow(float width, float height);
    void SetParallelViewWindow(float width, float height);
    void GetViewWindow(float* width, float* height) const;
    void SetViewOffset(float x, float y);
    uint32_t GetProjectionType() const;
    void SetAspectLock(bool on) { mAspectLock = on ? 1 : 0; }

    void SetColorTarget(tz::graphics::Raster* raster);
    tz::graphics::Raster* GetColorTarget() const;
    void SetDepthTarget(tz::graphics::Raster* raster);
    tz::graphics::Raster* GetDepthTarget() const;
    // Index 0-3 colour slots, 4 the depth slot. A key word of -1 clears the slot.
    void SetRenderTargetByKey(uint32_t key0, uint32_t key1, bool setViewport, uint32_t index);
    // A raster bound to a slot as SetRenderTargetByKey binds it; null clears the slot.
    void SetRenderTargetRaster(tz::graphics::Raster* raster, bool setViewport, uint32_t index);
    // The texture's raster bound as SetRenderTargetRaster binds it (its viewport the whole
    // raster); null clears the slot.
    void SetRenderTargetTexture(cTexture* texture, bool setViewport, uint32_t index);
    tz::graphics::Raster* GetTarget(uint32_t index) const;

    void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetViewportXYWH(int32_t x, int32_t y, int32_t width, int32_t height);
    void GetViewportRect(int32_t rect[4]) const;
    void SetClearColor(float r, float g, float b, float a);
    const float* GetClearColor() const { return mClearColor; }
    void SetDistances(const float distances[4]);
    void GetDistances(float out[4]) const;

    bool CopyFrom(const cViewer& other, bool keepDepth, bool keepExtraTargets);
    void CopyViewFrom(const cViewer& other);

    // [x y z 1] x view-projection, divided by w.
    void ProjectPoint(const float point[3], float out[3]) const override;
    bool ScreenPointToRay(float x, float y, float origin[3], float direction[3]) const;
    bool ScreenPointToSegment(float x, float y, float nearPoint[3], float farPoint[3]) const;
    // The same under the mouse cursor of the renderer's screen record; false without one.
    bool CursorToRay(float origin[3], float direction[3]) const;
    bool CursorToSegment(float nearPoint[3], float farPoint[3]) const;

    const Matrix4& GetCameraMatrix() const { return mCameraMatrix; }
    const Matrix4& GetView() const { return mView; }
    const Matrix4& GetProjection() const { return mProjection; }
    const Matrix4& GetViewProjection() const { return mViewProjection; }
    const Matrix4& GetInverseViewProjection() const { return mInverseViewProjection; }
    const Matrix4& GetInverseProjection() const { return mInverseProjection; }
    tz::graphics::Camera* GetCamera() const { return mCamera; }
    const ShaderPassRecord* GetPassRecord() const { return mPassRecord; }
    int32_t GetPassNumber() const { return mPassNumber; }
    void GetRecordedSize(uint32_t* width, uint32_t* height) const
    {
        *width = mRecordedWidth;
        *height = mRecordedHeight;
    }

    // IViewer
    void Clear(uint32_t flags) override { ClearTargets(flags); }
    void SetNearClip(float distance) override;
    void SetFarClip(float distance) override;
    void SetFieldOfView(float degrees) override;
    void SetCameraTransform(const Transform& transform) override;
    void GetCameraTransform(Transform& out) override;
    void SetClearColor(const float rgba[4]) override { SetClearColor(rgba[0], rgba[1], rgba[2], rgba[3]); }
    void SetRenderPass(int32_t pass, int32_t flag) override;
    void SetViewDistances(const float distances[4]) override { SetDistances(distances); }
    bool GetViewProjection(Matrix4& out) override;
    bool GetViewAndProjection(Matrix4& view, Matrix4& projection) override;
    bool GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3]) override;
    bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t) override;

private:
    void UpdateMatrices();
    void BuildProjection(Matrix4& out) const;
    void PublishMatrices();
    void SetWindow(float width, float height);
    void UnprojectNdc(float x, float y, float depth, float out[3]) const;

    Matrix4 mCameraMatrix;
    Matrix4 mView;
    Matrix4 mProjection;
    Matrix4 mViewProjection;
    Matrix4 mInverseViewProjection;
    Matrix4 mInverseProjection;
    float mClearColor[4] = {0, 0, 0, 0};
    int32_t mPassNumber = 0;
    uint32_t mPassFlag = 0;
    ShaderPassRecord* mPassRecord = nullptr;
    float mDistances[4] = {10000.0f, 10000.0f, 10000.0f, 10000.0f};
    uint8_t mAspectLock = 1;
    tz::graphics::Camera* mCamera = nullptr;
    tz::graphics::Raster* mRecordedTarget = nullptr;
    uint32_t mRecordedWidth = 0;
    uint32_t mRecordedHeight = 0;
};
