/*
 * Turns a camera's frame and lens values into view and projection matrices, binds its targets and
 * viewport to the Direct3D device, and clears them. The results live in Driver().camera, which the
 * shader uploads read and which also records what is bound, so that unchanged targets are not set
 * again. BeginUpdate and Clear both bind through BindTargets, while EndUpdate unbinds nothing.
 * ReleaseTargets and ResetTargets bring the record back in step when bindings change outside that
 * path.
 */
#include "platform/src/graphics/core/device/target/dx9/Camera.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::graphics {

namespace {

// The float epsilon, used as the tolerance when comparing viewport depth ranges; the integer
// fields must match exactly.
constexpr float kDepthEpsilon = 1.1920929e-7f;

// Both bits of the mask must be set; bit 8 alone does not qualify. The answer also decides
// ownership, since only surfaces fetched from such textures carry a reference to release.
bool IsRenderTexture(uint32_t flags) { return (flags & 9) == 9; }
bool IsDepthTexture(uint32_t flags) { return (flags & 10) == 10; }

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// The surface a colour slot binds: none, the level-0 surface of a render-target texture
// (a new reference), or the raster's own surface.
IDirect3DSurface9* TargetSurface(Raster* r)
{
    if (!r || !r->resource)
        return nullptr;
    if (IsRenderTexture(r->flags)) {
        // Starts as null, so a lookup that stores no surface is treated as an empty target.
        IDirect3DSurface9* s = nullptr;
        if (r->flags & kRasterCube)
            static_cast<IDirect3DCubeTexture9*>(r->Resource())->GetCubeMapSurface(r->face, 0, &s);
        else
            static_cast<IDirect3DTexture9*>(r->Resource())->GetSurfaceLevel(0, &s);
        return s;
    }
    return static_cast<IDirect3DSurface9*>(r->Resource());
}

// A colour slot owns one reference if its surface came from a render-target texture and none if it
// is the raster's own surface. That is why each slot stores flags beside the surface.
void BindTargets(const Camera& c)
{
    DriverData& d = Driver();
    CameraData& cache = d.camera;
    for (uint32_t i = 0; i < 4; ++i) {
        Raster* r = c.targets[i];
        IDirect3DSurface9* surface = TargetSurface(r);
        const uint32_t flags = r ? r->flags : 0;
        TargetSlot& slot = cache.targets[i];
        if (surface != slot.surface) {
            // The test uses the flags stored with the old surface, since the new raster's flags
            // say nothing about how that one was obtained.
            if (slot.surface && IsRenderTexture(slot.flags))
                slot.surface->Release();
            d.device->SetRenderTarget(i, surface);
            slot = {flags, surface};
        } else if (surface && IsRenderTexture(flags)) {
            surface->Release(); // the cache already holds one
        }
    }
    // The depth record holds the raster's resource, which for a depth texture is the texture and
    // not its surface. An unchanged depth target is therefore recognised without fetching the
    // surface, and no reference is kept.
    IDirect3DResource9* depth = (c.depth && c.depth->resource) ? c.depth->Resource() : nullptr;
    if (depth != cache.depth) {
        cache.depth = depth;
        if (depth && IsDepthTexture(c.depth->flags)) {
            IDirect3DSurface9* s = nullptr;
            static_cast<IDirect3DTexture9*>(depth)->GetSurfaceLevel(0, &s);
            d.device->SetDepthStencilSurface(s);
            // The device keeps its own reference to the bound surface, so the one from
            // GetSurfaceLevel can go at once.
            if (s)
                s->Release();
        } else {
            d.device->SetDepthStencilSurface(static_cast<IDirect3DSurface9*>(depth));
        }
    }
}

bool SetViewport(const D3DVIEWPORT9& v)
{
    CameraData& cache = Driver().camera;
    const D3DVIEWPORT9& c = cache.viewport;
    if (cache.viewportValid && v.X == c.X && v.Y == c.Y && v.Width == c.Width && v.Height == c.Height &&
        std::fabs(v.MinZ - c.MinZ) <= kDepthEpsilon && std::fabs(v.MaxZ - c.MaxZ) <= kDepthEpsilon)
        return true;
    cache.viewport = v;
    cache.viewportValid = true;
    if (Failed(Driver().device->SetViewport(&v))) {
        cache.viewportValid = false; // a refused viewport is not what the device holds
        return false;
    }
    return true;
}

uint32_t ToByte(float f)
{
    // Written as a negated test so that NaN also gives 0, as converting NaN to an integer is
    // undefined. Values between are truncated: 0.5 becomes 127.
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return uint32_t(f * 255.0f);
}

} // namespace

// Builds the camera in storage supplied by the caller, which must hold at least sizeof(Camera)
// bytes and stays the caller's. The viewport starts with zero width and height, so it has to be
// set before drawing.
Camera* Camera::Init(void* storage)
{
    if (!storage)
        return nullptr;
    auto* c = static_cast<Camera*>(storage);
    std::memset(c, 0, sizeof *c);
    for (int i = 0; i < 4; ++i)
        c->frame.m[i][i] = 1.0f;
    c->unused[0] = c->unused[1] = 1.0f;
    c->scaleX = c->scaleY = 1.0f;
    c->projection = kProjectionPerspective;
    c->nearPlane = 1.0f;
    c->farPlane = 10.0f;
    c->viewport = {0, 0, 0, 0, 0.0f, 1.0f};
    return c;
}

// Indices 0 to 3 are colour targets, 4 is depth, and higher ones are ignored. Only the pointer is
// stored, so the raster must outlive its use here, and the device sees the change at the next
// BeginUpdate or Clear.
void Camera::SetTarget(uint32_t index, Raster* raster)
{
    if (index < 4)
        targets[index] = raster;
    else if (index == 4)
        depth = raster;
}

// The view is the inverse of the frame, formed by transposing the axes and projecting the position
// onto them, which holds only while the axes are unit length and perpendicular. With identity axes
// and a position of 0, 0, 5, a point at z = 8 gets view depth 3.
void Camera::ComputeMatrices(D3DMATRIX* view, D3DMATRIX* proj) const
{
    const float* r = frame.m[0];
    const float* u = frame.m[1];
    const float* a = frame.m[2];
    const float* p = frame.m[3];
    D3DMATRIX v{};
    for (int i = 0; i < 3; ++i) {
        v.m[i][0] = r[i];
        v.m[i][1] = u[i];
        v.m[i][2] = a[i];
    }
    v.m[3][0] = -(p[0] * r[0] + p[1] * r[1] + p[2] * r[2]);
    v.m[3][1] = -(p[0] * u[0] + p[1] * u[1] + p[2] * u[2]);
    v.m[3][2] = -(p[0] * a[0] + p[1] * a[1] + p[2] * a[2]);
    for (int i = 0; i < 4; ++i)
        v.m[i][0] = -v.m[i][0]; // mirror x
    v.m[0][3] = v.m[1][3] = v.m[2][3] = 0.0f;
    v.m[3][3] = 1.0f;
    *view = v;

    D3DMATRIX m{};
    m.m[0][0] = scaleX;
    m.m[1][1] = scaleY;
    // The offset terms in rows 2 and 3 cancel at view depth 1, so the offset shifts nothing there
    // and grows with distance from that plane.
    m.m[2][0] = offsetX * scaleX;
    m.m[2][1] = offsetY * scaleY;
    m.m[3][0] = -m.m[2][0];
    m.m[3][1] = -m.m[2][1];
    if (projection == kProjectionParallel) {
        // Depth runs linearly from 0 at the near plane to 1 at the far plane: with planes 1 and
        // 10, z = 5.5 gives 0.5. The planes must differ here and in the perspective case.
        m.m[2][2] = 1.0f / (farPlane - nearPlane);
        m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
    } else if (projection == kProjectionInfiniteFar) {
        // After the divide by w, depth is 1 - near / z: with near 1, z = 2 gives 0.5, and 1 is
        // approached but not reached.
        m.m[2][2] = 1.0f;
        m.m[2][3] = 1.0f;
        m.m[3][3] = 0.0f;
    } else {
        m.m[2][2] = farPlane / (farPlane - nearPlane);
        m.m[2][3] = 1.0f;
        m.m[3][3] = 0.0f;
    }
    // Shared by all three projections, so it must follow the branches that set m[2][2]. It places
    // the near plane at depth 0.
    m.m[3][2] = -m.m[2][2] * nearPlane;
    *proj = m;
}

int Camera::BeginUpdate()
{
    DriverData& d = Driver();
    CameraData& cache = d.camera;
    // The matrices are refreshed before the device test, so they are up to date even when the call
    // returns 0 for want of a device.
    ComputeMatrices(&cache.view, &cache.projection);
    cache.viewProjection = Multiply(cache.view, cache.projection);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cache.viewProjectionTransposed.m[i][j] = cache.viewProjection.m[j][i];
    d.changed |= kChangedCamera;
    if (!d.device)
        return 0;
    BindTargets(*this);
    if (!SetViewport(viewport))
        return 0;
    // Draws without a vertex shader go through the device's fixed-function transforms: they see
    // the camera as the shaders do (the world transform stays the draw's own).
    d.device->SetTransform(D3DTS_VIEW, &cache.view);
    d.device->SetTransform(D3DTS_PROJECTION, &cache.projection);
    // Set last, so a camera whose viewport was refused does not become current, although its
    // targets are already bound by then.
    cache.current = this;
    return 1;
}

int Camera::EndUpdate()
{
    Driver().camera.current = nullptr;
    return 1;
}

int Camera::Clear(const float colour[4], uint32_t flags)
{
    DriverData& d = Driver();
    if (!d.device)
        return 0;
    uint32_t clear = 0;
    D3DCOLOR argb = 0;
    if ((flags & kClearColour) && colour) {
        clear |= D3DCLEAR_TARGET;
        // The input is ordered red, green, blue, alpha and the packed value has alpha on top: 1,
        // 0.5, 0, 1 becomes 0xFFFF7F00.
        argb = ToByte(colour[3]) << 24 | ToByte(colour[0]) << 16 | ToByte(colour[1]) << 8 | ToByte(colour[2]);
    }
    // Direct3D fails the whole clear if depth or stencil is requested with no depth surface bound,
    // or stencil on a format without stencil bits, so those flags are dropped.
    if (depth) {
        if (flags & kClearDepth)
            clear |= D3DCLEAR_ZBUFFER;
        const D3DFORMAT f = d.present.AutoDepthStencilFormat;
        if ((flags & kClearStencil) &&
            (f == D3DFMT_D15S1 || f == D3DFMT_D24S8 || f == D3DFMT_D24X4S4 || f == D3DFMT_D24FS8))
            clear |= D3DCLEAR_STENCIL;
    }
    BindTargets(*this);
    SetViewport(viewport);
    return Failed(d.device->Clear(0, nullptr, clear, argb, 1.0f, stencilClear)) ? 0 : 1;
}

Camera* GetCurrentCamera() { return Driver().camera.current; }

bool BindBackBuffer()
{
    DriverData& d = Driver();
    if (!d.device || !d.backBuffer.resource)
        return false;
    // A temporary camera serves only to carry targets into BindTargets. Its empty slots 1 to 3
    // unbind any extra colour targets, and the current camera and matrices are not touched.
    Camera c{};
    c.targets[0] = &d.backBuffer;
    c.depth = d.present.EnableAutoDepthStencil ? &d.depthBuffer : nullptr;
    BindTargets(c);
    return SetViewport({0, 0, d.backBuffer.width, d.backBuffer.height, 0.0f, 1.0f});
}

void ReleaseTargets()
{
    DriverData& d = Driver();
    CameraData& cache = d.camera;
    for (uint32_t i = 0; i < 4; ++i) {
        TargetSlot& slot = cache.targets[i];
        if (!slot.surface)
            continue;
        // Direct3D 9 does not accept a null render target 0, so only the other slots are unbound
        // on the device; slot 0 is just forgotten in the record.
        if (i > 0 && d.device)
            d.device->SetRenderTarget(i, nullptr);
        if (IsRenderTexture(slot.flags))
            slot.surface->Release();
        slot = {0, nullptr};
    }
    if (cache.depth) {
        if (d.device)
            d.device->SetDepthStencilSurface(nullptr);
        cache.depth = nullptr;
    }
}

// Records the back buffer and depth buffer as bound without calling the device, so it fits only
// when the device already has them bound. Old entries are overwritten without a release, so
// ReleaseTargets must come first if a slot owns a reference.
void ResetTargets()
{
    DriverData& d = Driver();
    d.camera.targets[0] = {d.backBuffer.flags, d.backBuffer.Surface()};
    d.camera.depth = d.depthBuffer.Resource();
}

} // namespace tz::graphics
