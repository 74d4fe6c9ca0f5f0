/*
 * Turns a camera pose and a view window into view, projection and inverse matrices, binds targets
 * and a viewport to the camera, and converts between screen points and world space. Setters for
 * pose, window, offset and clip distances rebuild the derived matrices at once through
 * UpdateMatrices, so picking sees the change before the next render. BeginUpdate adapts to a
 * resized target, rebuilds, begins the camera's update and only then publishes matrices and pass
 * record; EndUpdate withdraws the record.
 */
#include "graphics/world/Viewer.h"

#include "compat/d3d9/d3d9types.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kPassRecordId = 513;
constexpr uint32_t kInverseViewProjectionId = 552;
constexpr uint32_t kInverseProjectionId = 553;
constexpr float kDefaultFieldOfView = 38.5f;
constexpr float kPiExact = 3.14159265358979f;

// Shared by every viewer: the graphics core recomputes them from its own matrices when
// their flag is set.
ShaderLazyInverse gInverseViewProjection{};
ShaderLazyInverse gInverseProjection{};

IRenderTargetLookup* gTargetLookup = nullptr;

// The camera's view window lives beside its reciprocals: (width, height) then (1/w, 1/h).
float& WindowWidth(tz::graphics::Camera* c) { return c->unused[0]; }
float& WindowHeight(tz::graphics::Camera* c) { return c->unused[1]; }

void ToD3D(D3DMATRIX& out, const Matrix4& m) { std::memcpy(&out.m[0][0], m.m, sizeof m.m); }

// With row vectors, swapping two rows exchanges the input axes a matrix reads; swapping the same
// two columns of the matrix before it cancels that in their product.
void SwapRows(Matrix4& m, int a, int b)
{
    for (int j = 0; j < 4; ++j)
        std::swap(m.m[4 * a + j], m.m[4 * b + j]);
}

void SwapColumns(Matrix4& m, int a, int b)
{
    for (int i = 0; i < 4; ++i)
        std::swap(m.m[4 * i + a], m.m[4 * i + b]);
}

// [p 1] x m divided by w.
void TransformHomogeneous(const Matrix4& m, const float p[4], float out[3])
{
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * m.m[j] + p[1] * m.m[4 + j] + p[2] * m.m[8 + j] + p[3] * m.m[12 + j];
    // A w of exactly 0 yields (0, 0, 0) instead of infinities.
    const float inv = r[3] != 0.0f ? 1.0f / r[3] : 0.0f;
    for (int j = 0; j < 3; ++j)
        out[j] = r[j] * inv;
}

} // namespace

void SetRenderTargetLookup(IRenderTargetLookup* lookup) { gTargetLookup = lookup; }

cViewer::cViewer() = default;

cViewer::~cViewer()
{
    if (mCamera || mPassRecord)
        Shutdown();
}

bool cViewer::Initialize(bool parallel)
{
    if (mCamera)
        return false;
    tz::graphics::Camera* camera = CreateCamera();
    if (!camera)
        return false;
    // The starting values 255 and all ones differ from the default flag 0 and pass 0, so the first
    // BeginUpdate reports the record as changed.
    if (!mPassRecord) {
        mPassRecord = static_cast<ShaderPassRecord*>(AllocateGraphicsBlock(sizeof(ShaderPassRecord), 4));
        *mPassRecord = ShaderPassRecord{255, {0, 0, 0}, 0xFFFFFFFFu};
    }
    mCamera = camera;
    tz::graphics::DriverData& d = tz::graphics::Driver();
    camera->nearPlane = 1.0f;
    camera->farPlane = 1000.0f;
    const uint32_t bw = d.backBuffer.width, bh = d.backBuffer.height;
    camera->viewport = {0, 0, bw, bh, 0.0f, 1.0f};
    std::memset(&camera->frame, 0, sizeof camera->frame);
    for (int i = 0; i < 4; ++i)
        camera->frame.m[i][i] = 1.0f;
    mCameraMatrix = Matrix4{};
    SetColorTarget(&d.backBuffer);
    SetDepthTarget(&d.depthBuffer);
    if (parallel) {
        camera->projection = tz::graphics::kProjectionParallel;
        SetWindow(1.0f, 1.0f);
    } else {
        camera->projection = tz::graphics::kProjectionPerspective;
        // The window height is the tangent of half the vertical angle: 38.5 degrees gives
        // tan(19.25) = 0.349, and a 1600 x 900 back buffer then gives a width of 0.621.
        const float h = std::tan(kDefaultFieldOfView * kPiExact / 360.0f);
        SetWindow(bh ? float(bw) / float(bh) * h : h, h);
    }
    UpdateMatrices();
    return true;
}

bool cViewer::Shutdown()
{
    if (mPassRecord) {
        // The shader data may still point at this record, so it is withdrawn before the memory is
        // freed; a record bound by another viewer is left alone.
        if (GetShaderData(kPassRecordId) == mPassRecord)
            SetShaderData(kPassRecordId, nullptr, true);
        FreeGraphicsBlock(mPassRecord);
        mPassRecord = nullptr;
    }
    if (!mCamera)
        return false;
    if (tz::graphics::GetCurrentCamera() == mCamera)
        mCamera->EndUpdate();
    DestroyCamera(mCamera);
    mCamera = nullptr;
    mRecordedTarget = nullptr;
    mRecordedWidth = mRecordedHeight = 0;
    return true;
}

// Width and height are half extents, in perspective those at distance 1 from the eye.
// BuildProjection reads only the reciprocals, so both pairs change together and neither size may
// be 0. The caller must follow with UpdateMatrices.
void cViewer::SetWindow(float width, float height)
{
    WindowWidth(mCamera) = width;
    WindowHeight(mCamera) = height;
    mCamera->scaleX = 1.0f / width;
    mCamera->scaleY = 1.0f / height;
}

// Builds a row-vector projection for a space with z forward, with depth 0 at the near plane;
// UpdateMatrices adapts it to the viewer's y-forward space. Near and far must differ for the kinds
// that divide by f - n.
void cViewer::BuildProjection(Matrix4& p) const
{
    std::memset(p.m, 0, sizeof p.m);
    const float iw = mCamera->scaleX, ih = mCamera->scaleY;
    const float ox = mCamera->offsetX, oy = mCamera->offsetY;
    const float n = mCamera->nearPlane, f = mCamera->farPlane;
    p.m[0] = iw;
    p.m[5] = ih;
    switch (mCamera->projection) {
    case tz::graphics::kProjectionParallel:
        p.m[10] = 1.0f / (f - n);
        p.m[12] = ox * iw;
        p.m[13] = oy * ih;
        p.m[14] = -n / (f - n);
        p.m[15] = 1.0f;
        break;
    // Depth becomes (z - n) / z, which nears 1 without reaching it: near 1 gives 0.9 at z = 10.
    // The far plane plays no part.
    case tz::graphics::kProjectionInfiniteFar:
        p.m[10] = 1.0f;
        p.m[11] = 1.0f;
        p.m[14] = -n;
        break;
    // w takes the view depth, so after the divide the offset shifts the image equally at every
    // depth. Near 1 and far 1000 give depth 0 at z = 1, about 0.901 at z = 10 and 1 at z = 1000.
    default:
        p.m[8] = ox * iw;
        p.m[9] = oy * ih;
        p.m[10] = f / (f - n);
        p.m[11] = 1.0f;
        p.m[14] = -n * f / (f - n);
        break;
    }
}

// The order matters: the inverse projection is taken before the row swap and so leads back to
// z-forward space, while mProjection ends up accepting the y-forward, z-up view space. The
// view-projection and its inverse need the swapped form.
void cViewer::UpdateMatrices()
{
    InvertMatrix4(mView, mCameraMatrix);
    BuildProjection(mProjection);
    InvertMatrix4(mInverseProjection, mProjection);
    SwapRows(mProjection, 1, 2);
    Matrix4::Multiply(mViewProjection, mView, mProjection);
    InvertMatrix4(mInverseViewProjection, mViewProjection);
}

bool cViewer::BeginUpdate()
{
    if (!mCamera)
        return false;
    tz::graphics::Raster* target = mCamera->targets[0];
    // A target without a size cannot give an aspect: refused like a missing one.
    if (!target || target->width == 0 || target->height == 0)
        return false;
    const uint32_t w = target->width, h = target->height;
    // Only a size change of the same raster counts as a resize; a raster newly bound through
    // SetColorTarget had its size recorded there.
    if ((w != mRecordedWidth || h != mRecordedHeight) && target == mRecordedTarget && mRecordedWidth &&
        mRecordedHeight) {
        // The viewport follows the target while the window keeps its height, and so the vertical
        // angle. From 800 x 600 to 1600 x 600, sx = 2 and sy = 1: a viewport width of 800 becomes
        // 1600 and a 0.4 x 0.3 window becomes 0.8 x 0.3.
        const float sx = float(w) / float(mRecordedWidth);
        const float sy = float(h) / float(mRecordedHeight);
        D3DVIEWPORT9& v = mCamera->viewport;
        v.Width = uint32_t(std::lround(float(v.Width) * sx)) & 0xFFFF;
        v.Height = uint32_t(std::lround(float(v.Height) * sy)) & 0xFFFF;
        v.MinZ = 0.0f;
        v.MaxZ = 1.0f;
        SetWindow(WindowWidth(mCamera) / sy * sx, WindowHeight(mCamera));
    }
    // Recorded before the camera's own begin, so that a begin which fails and is tried again does
    // not scale the window a second time.
    mRecordedWidth = w;
    mRecordedHeight = h;
    mRecordedTarget = target;
    // The lock refits the window width to the viewport's shape, tolerating a difference of 0.01; a
    // viewport of zero height has no ratio and is skipped.
    if (mAspectLock && mCamera->viewport.Height) {
        const float a = float(mCamera->viewport.Width) / float(mCamera->viewport.Height);
        if (std::fabs(WindowWidth(mCamera) / WindowHeight(mCamera) - a) > 0.01f)
            SetWindow(WindowHeight(mCamera) * a, WindowHeight(mCamera));
    }
    UpdateMatrices();
    if (!mCamera->BeginUpdate())
        return false;
    PublishMatrices();
    // The core's matrices have just been replaced, so both shared inverses are flagged for
    // recomputation.
    gInverseProjection.recompute = 1;
    gInverseViewProjection.recompute = 1;
    SetShaderData(kInverseProjectionId, &gInverseProjection, true);
    SetShaderData(kInverseViewProjectionId, &gInverseViewProjection, true);
    // Compared before the record is overwritten, since afterwards the difference would be lost.
    const bool changed = int32_t(mPassRecord->pass) != mPassNumber || mPassRecord->flags != mPassFlag;
    mPassRecord->pass = uint32_t(mPassNumber);
    mPassRecord->flags = uint8_t(mPassFlag);
    SetShaderData(kPassRecordId, mPassRecord, changed);
    return true;
}

// Hands the core a z-forward view and the projection without its row swap. The two swaps cancel in
// the product, so core.viewProjection equals mViewProjection apart from rounding.
void cViewer::PublishMatrices()
{
    tz::graphics::CameraData& core = tz::graphics::Driver().camera;
    Matrix4 view = mView;
    SwapColumns(view, 1, 2);
    Matrix4 projection = mProjection;
    SwapRows(projection, 1, 2);
    Matrix4 product, transposed;
    Matrix4::Multiply(product, view, projection);
    Matrix4::Transpose(transposed, product);
    ToD3D(core.view, view);
    ToD3D(core.projection, projection);
    ToD3D(core.viewProjection, product);
    ToD3D(core.viewProjectionTransposed, transposed);
}

bool cViewer::ClearTargets(uint32_t flags)
{
    if (!mCamera)
        return false;
    return mCamera->Clear(mClearColor, flags) != 0;
}

void cViewer::EndUpdate()
{
    if (mCamera)
        mCamera->EndUpdate();
    SetShaderData(kPassRecordId, nullptr, false);
}

// The core's frame orders its rows as negated right, up, forward, eye, so rows 1 and 2 trade
// places. An identity matrix gives (-1,0,0,0), (0,0,1,0), (0,1,0,0), (0,0,0,1).
void cViewer::SetCameraMatrix(const Matrix4& m)
{
    mCameraMatrix = m;
    float* f = &mCamera->frame.m[0][0];
    for (int j = 0; j < 4; ++j) {
        f[j] = j < 3 ? -m.m[j] : m.m[j];
        f[4 + j] = m.m[8 + j];
        f[8 + j] = m.m[4 + j];
        f[12 + j] = m.m[12 + j];
    }
    UpdateMatrices();
}

void cViewer::SetCameraTransform(const Transform& transform)
{
    Matrix4 m;
    transform.ToMatrix4(m);
    SetCameraMatrix(m);
}

// The members are written directly, so the flags and the change count are updated by hand. The
// count wraps in 16 bits: 65535 becomes 1. Whatever else out holds stays as it was.
void cViewer::GetCameraTransform(Transform& out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.mRotation.m[3 * r + c] = mCameraMatrix.m[4 * r + c];
    for (int c = 0; c < 3; ++c)
        out.mPosition[c] = mCameraMatrix.m[12 + c];
    out.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
    out.mChangeCount = uint16_t(out.mChangeCount + 2);
}

void cViewer::GetAxes(float eye[3], float forward[3], float up[3], float right[3]) const
{
    float* outs[4] = {right, forward, up, eye};
    for (int r = 0; r < 4; ++r)
        if (outs[r])
            std::memcpy(outs[r], mCameraMatrix.m + 4 * r, 3 * sizeof(float));
}

void cViewer::SetNearClip(float distance)
{
    mCamera->nearPlane = distance;
    UpdateMatrices();
}

void cViewer::SetFarClip(float distance)
{
    mCamera->farPlane = distance;
    UpdateMatrices();
}

float cViewer::GetNearClip() const { return mCamera->nearPlane; }
float cViewer::GetFarClip() const { return mCamera->farPlane; }

// Switches to perspective and keeps the window's ratio: a 0.8 x 0.4 window set to 90 degrees gets
// h = tan(45) = 1 and a width of 2.
void cViewer::SetFieldOfView(float degrees)
{
    mCamera->projection = tz::graphics::kProjectionPerspective;
    const float h = std::tan(degrees * kPiExact / 360.0f);
    SetWindow(WindowWidth(mCamera) / WindowHeight(mCamera) * h, h);
    UpdateMatrices();
}

float cViewer::GetFieldOfView() const { return std::atan(WindowHeight(mCamera)) * 360.0f / kPiExact; }

// While the aspect lock is on, as it is by default, BeginUpdate replaces this ratio with the
// viewport's when the two differ by more than 0.01.
void cViewer::SetAspectRatio(float ratio)
{
    SetWindow(WindowHeight(mCamera) * ratio, WindowHeight(mCamera));
    UpdateMatrices();
}

void cViewer::SetViewWindow(float width, float height)
{
    SetWindow(width, height);
    UpdateMatrices();
}

// The projection kind is set first, because SetViewWindow rebuilds the matrices from it.
void cViewer::SetParallelViewWindow(float width, float height)
{
    mCamera->projection = tz::graphics::kProjectionParallel;
    SetViewWindow(width, height);
}

void cViewer::GetViewWindow(float* width, float* height) const
{
    if (width)
        *width = WindowWidth(mCamera);
    if (height)
        *height = WindowHeight(mCamera);
}

void cViewer::SetViewOffset(float x, float y)
{
    mCamera->offsetX = x;
    mCamera->offsetY = y;
    UpdateMatrices();
}

uint32_t cViewer::GetProjectionType() const { return mCamera->projection; }

// Recording the size along with the raster keeps BeginUpdate from taking a newly bound target for
// a resized one.
void cViewer::SetColorTarget(tz::graphics::Raster* raster)
{
    mCamera->SetTarget(0, raster);
    mRecordedTarget = raster;
    mRecordedWidth = raster ? raster->width : 0;
    mRecordedHeight = raster ? raster->height : 0;
}

tz::graphics::Raster* cViewer::GetColorTarget() const { return mCamera->targets[0]; }

void cViewer::SetDepthTarget(tz::graphics::Raster* raster) { mCamera->SetTarget(4, raster); }

tz::graphics::Raster* cViewer::GetDepthTarget() const { return mCamera->depth; }

tz::graphics::Raster* cViewer::GetTarget(uint32_t index) const
{
    return index < 4 ? mCamera->targets[index] : index == 4 ? mCamera->depth : nullptr;
}

// Slot 0 goes through SetColorTarget so that its size is recorded. A null raster leaves the
// viewport as it was, even when setViewport is true.
void cViewer::SetRenderTargetRaster(tz::graphics::Raster* raster, bool setViewport, uint32_t index)
{
    if (index == 0)
        SetColorTarget(raster);
    else
        mCamera->SetTarget(index, raster);
    if (raster && setViewport)
        SetViewport(0, 0, raster->width, raster->height);
}

void cViewer::SetRenderTargetTexture(cTexture* texture, bool setViewport, uint32_t index)
{
    SetRenderTargetRaster(texture ? texture->GetRaster() : nullptr, setViewport, index);
}

void cViewer::SetRenderTargetByKey(uint32_t key0, uint32_t key1, bool setViewport, uint32_t index)
{
    if (key0 == 0xFFFFFFFFu || key1 == 0xFFFFFFFFu || !gTargetLookup) {
        SetRenderTargetRaster(nullptr, false, index);
        return;
    }
    // The viewport comes from the key's rectangle, not the raster's full size, since a target may
    // occupy only part of its raster; without a rectangle the viewport stays.
    SetRenderTargetRaster(gTargetLookup->FindTarget(key0, key1), false, index);
    int32_t rect[4];
    if (setViewport && gTargetLookup->GetTargetRect(key0, key1, rect))
        SetViewport(rect[0], rect[1], rect[2], rect[3]);
}

// Takes edges, not sizes: left 100 and right 740 store X = 100 and Width = 640. Only the low 16
// bits of each extent are kept, and the depth range returns to 0 to 1.
void cViewer::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mCamera->viewport = {uint32_t(left), uint32_t(top), uint32_t(right - left) & 0xFFFF,
                         uint32_t(bottom - top) & 0xFFFF, 0.0f, 1.0f};
}

void cViewer::SetViewportXYWH(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetViewport(x, y, x + width, y + height);
}

void cViewer::GetViewportRect(int32_t rect[4]) const
{
    const D3DVIEWPORT9& v = mCamera->viewport;
    rect[0] = int32_t(v.X);
    rect[1] = int32_t(v.Y);
    rect[2] = int32_t(v.X + v.Width);
    rect[3] = int32_t(v.Y + v.Height);
}

void cViewer::SetClearColor(float r, float g, float b, float a)
{
    mClearColor[0] = r;
    mClearColor[1] = g;
    mClearColor[2] = b;
    mClearColor[3] = a;
}

void cViewer::SetRenderPass(int32_t pass, int32_t flag)
{
    mPassNumber = pass;
    mPassFlag = uint32_t(flag);
}

void cViewer::SetDistances(const float distances[4]) { std::memcpy(mDistances, distances, sizeof mDistances); }
void cViewer::GetDistances(float out[4]) const { std::memcpy(out, mDistances, sizeof mDistances); }

// Both viewers must be initialised. The clear colour and the distances are not copied.
bool cViewer::CopyFrom(const cViewer& other, bool keepDepth, bool keepExtraTargets)
{
    tz::graphics::Camera* c = mCamera;
    const tz::graphics::Camera* o = other.mCamera;
    mAspectLock = other.mAspectLock;
    mPassNumber = other.mPassNumber;
    mPassFlag = other.mPassFlag;
    c->projection = o->projection;
    c->nearPlane = o->nearPlane;
    c->farPlane = o->farPlane;
    c->offsetX = o->offsetX;
    c->offsetY = o->offsetY;
    c->frame = o->frame;
    mCameraMatrix = other.mCameraMatrix;
    // This also records the target's size, so the viewport copied below is not rescaled at the
    // next BeginUpdate unless the raster really changes size.
    SetColorTarget(o->targets[0]);
    if (!keepDepth)
        c->depth = o->depth;
    if (!keepExtraTargets)
        for (int i = 1; i < 4; ++i)
            c->targets[i] = o->targets[i];
    c->viewport = o->viewport;
    c->viewport.MinZ = 0.0f;
    c->viewport.MaxZ = 1.0f;
    SetWindow(other.mCamera->unused[0], other.mCamera->unused[1]);
    UpdateMatrices();
    return true;
}

// Projection kind, view offset, targets, viewport and pass stay this viewer's own.
void cViewer::CopyViewFrom(const cViewer& other)
{
    mAspectLock = other.mAspectLock;
    mCamera->frame = other.mCamera->frame;
    mCameraMatrix = other.mCameraMatrix;
    mCamera->nearPlane = other.mCamera->nearPlane;
    mCamera->farPlane = other.mCamera->farPlane;
    SetWindow(other.mCamera->unused[0], other.mCamera->unused[1]);
    UpdateMatrices();
}

void cViewer::ProjectPoint(const float point[3], float out[3]) const
{
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    TransformHomogeneous(mViewProjection, p, out);
}

// Takes x and y in target pixels, maps them through the viewport to -1 to 1 with y flipped, and
// returns to world space. In an 800 x 600 viewport at the origin, (0, 0) becomes (-1, 1) and (400,
// 300) becomes (0, 0). Depth 0 is the near plane. The viewport must not be empty.
void cViewer::UnprojectNdc(float x, float y, float depth, float out[3]) const
{
    const D3DVIEWPORT9& v = mCamera->viewport;
    const float nx = (x - float(v.X)) * 2.0f / float(v.Width) - 1.0f;
    const float ny = 1.0f - (y - float(v.Y)) * 2.0f / float(v.Height);
    const float p[4] = {nx, ny, depth, 1.0f};
    TransformHomogeneous(mInverseViewProjection, p, out);
}

bool cViewer::ScreenPointToRay(float x, float y, float origin[3], float direction[3]) const
{
    float far[3];
    UnprojectNdc(x, y, 1.0f, far);
    const float* eye = mCameraMatrix.m + 12;
    float d[3], len2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        origin[i] = eye[i];
        d[i] = far[i] - eye[i];
        len2 += d[i] * d[i];
    }
    // The small term keeps the division finite when the far point coincides with the eye.
    const float s = 1.0f / std::sqrt(len2 + 1e-8f);
    for (int i = 0; i < 3; ++i)
        direction[i] = d[i] * s;
    return true;
}

bool cViewer::ScreenPointToSegment(float x, float y, float nearPoint[3], float farPoint[3]) const
{
    UnprojectNdc(x, y, 0.0f, nearPoint);
    UnprojectNdc(x, y, 1.0f, farPoint);
    return true;
}

bool cViewer::CursorToRay(float origin[3], float direction[3]) const
{
    const float* screen = GetShaderScreenRecord(); // {width, height, cursor x, cursor y}
    return screen && ScreenPointToRay(screen[2], screen[3], origin, direction);
}

bool cViewer::CursorToSegment(float nearPoint[3], float farPoint[3]) const
{
    const float* screen = GetShaderScreenRecord();
    return screen && ScreenPointToSegment(screen[2], screen[3], nearPoint, farPoint);
}

bool cViewer::GetViewProjection(Matrix4& out)
{
    if (!mCamera)
        return false;
    out = mViewProjection;
    return true;
}

// This projection carries the row swap, so view x projection equals mViewProjection; it is not the
// form PublishMatrices gives the core.
bool cViewer::GetViewAndProjection(Matrix4& view, Matrix4& projection)
{
    if (!mCamera)
        return false;
    view = mView;
    projection = mProjection;
    return true;
}

bool cViewer::GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3])
{
    return mCamera && ScreenPointToSegment(x, y, nearPoint, farPoint);
}

bool cViewer::SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t)
{
    // The leading :: reaches the free helper, which this method's own name hides inside the class.
    return ::SegmentIntersectsBox(p0, p1, box, &t);
}
