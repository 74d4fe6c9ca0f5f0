/*
 * Draws a map around a tracked position: nearby navigation areas become flat floor polygons and
 * queued markers become textured quads. Build projects both to screen pixels and writes them into
 * one shared pair of buffers, floor first, and records how many indices each part took.
 * RenderFloor and RenderMarkers then draw their own ranges, so Build has to run before them.
 * Markers are queued anew for each round, because RenderMarkers empties the queue.
 */
#include "graphics/renderers/scene/MiniMapRenderer.h"

#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kDynamic = 1;
constexpr uint32_t kShaderDataObject = 518;
// Added under the square roots that serve as divisors, so a zero vector normalises to zero instead
// of NaN.
constexpr float kEpsilon = 1e-8f;

// Floor and markers use separate blocks because their first entry differs, and both have static
// storage so the pointer given to SetShaderData outlives the call.
float sFloorBlock[8] = {};
float sMarkerBlock[8] = {};

// Truncated to a pixel, held to the 16-bit range.
int16_t Pixel(float v)
{
    // The negated test sends NaN to the lower limit too. Clamping comes before the cast because
    // converting an out-of-range float to an integer is undefined; 12.9 becomes 12 and 40000
    // becomes 32767.
    if (!(v > -32768.0f))
        return -32768;
    return v >= 32767.0f ? int16_t(32767) : int16_t(v);
}

// Half the side of a marker quad in pixels, so quads are 32, 16 or 64 across. The small flag wins
// if both are set.
float HalfSize(uint32_t flags)
{
    if (flags & MiniMapRenderer::kMarkerSmall)
        return 16.0f;
    if (flags & MiniMapRenderer::kMarkerTiny)
        return 8.0f;
    return 32.0f;
}

} // namespace

MiniMapRenderer::MiniMapRenderer()
{
    mMarkers.reserve(32);
    mFormat = ParseVertexFormat("V2SC4B");
    // Without a format there is no vertex buffer; Build checks for that itself, as IsReady does
    // not cover the buffers.
    if (mFormat)
        mVertices = CreateVertexBuffer(mFormat, kMostVertices, kDynamic);
    mIndices = CreateIndexBuffer(&kIndex16, 0, kMostIndices, kDynamic, kTriangleList);
    TexturePtrAssign(mMarkerTexture, SceneRender::FindTexture(kMarkerTexture));
}

MiniMapRenderer::~MiniMapRenderer()
{
    TexturePtrAssign(mMarkerTexture, nullptr);
    DestroyIndexBuffer(mIndices);
    DestroyVertexBuffer(mVertices);
    DestroyVertexDeclaration(mFormat);
}

bool MiniMapRenderer::IsReady() const
{
    return mEnabled && mArea.IsValid() && mMarkerTexture != nullptr;
}

void MiniMapRenderer::AddMarker(const float position[3], int32_t colour, int32_t innerKind, int32_t edgeKind,
                                uint32_t flags)
{
    if (!mEnabled)
        return;
    // The oriented bit is stripped because no direction is stored here; a caller's stray flag
    // would otherwise make Build turn the quad by a zero vector.
    MinimapMarker m{{position[0], position[1], position[2]}, {0, 0, 0}, colour, innerKind, edgeKind,
                    flags & ~kMarkerOriented};
    mMarkers.push_back(m);
}

void MiniMapRenderer::AddOrientedMarker(const float position[3], const float direction[3], int32_t colour,
                                        int32_t innerKind, int32_t edgeKind, uint32_t flags)
{
    if (!mEnabled)
        return;
    // A direction of (3, 4, 0) is stored as about (0.6, 0.8, 0).
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2] + kEpsilon);
    MinimapMarker m{{position[0], position[1], position[2]},
                    {direction[0] / length, direction[1] / length, direction[2] / length},
                    colour,
                    innerKind,
                    edgeKind,
                    flags | kMarkerOriented};
    mMarkers.push_back(m);
}

// Gives the map's two horizontal unit axes: s follows the horizontal part of right, and f is s
// turned a quarter clockwise. Right (1, 0, 0) gives s = (1, 0) and f = (0, -1). If right is
// vertical both are zero, and every point falls on the map centre.
void MiniMapRenderer::Frame(const float right[3], float f[2], float s[2])
{
    // a = (0, 0, -1) x right, normalised.
    float a[3] = {right[1], -right[0], 0.0f};
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + kEpsilon);
    for (float& c : a)
        c /= la;
    const float lf = std::sqrt(a[0] * a[0] + a[1] * a[1] + kEpsilon);
    f[0] = a[0] / lf;
    f[1] = a[1] / lf;
    s[0] = -a[1] / lf;
    s[1] = a[0] / lf;
}

// Both sizes stay 0 when there is no renderer.
void MiniMapRenderer::ScreenSize(uint32_t& width, uint32_t& height) const
{
    width = height = 0;
    if (const cRenderer* renderer = RenderPipeline::ServiceRenderer()) {
        width = renderer->GetBackBufferSize()[0];
        height = renderer->GetBackBufferSize()[1];
    }
}

void MiniMapRenderer::Build(uint32_t, int32_t, cViewer** viewers, cDrawStatistics*)
{
    if (!IsReady() || !viewers || !viewers[0]) {
        // The queue must be dropped here, because RenderMarkers returns before its own clear when
        // the map is not ready and markers would pile up.
        mMarkers.clear();
        return;
    }
    uint32_t width = 0, height = 0;
    ScreenSize(width, height);
    // The map centre lies an eighth of the way in from the left and top: (240, 135) on a 1920 by
    // 1080 screen.
    mCentre[0] = float(width) * 0.125f;
    mCentre[1] = float(height) * 0.125f;
    float eye[3], forward[3], up[3], right[3];
    viewers[0]->GetAxes(eye, forward, up, right);
    float f[2], s[2];
    Frame(right, f, s);

    const int32_t areaCount = Navigation::NavAreaQuery(mTracked, mArea, mQueryRadius, int32_t(kMostAreas), mAreas);

    // Zeroed before the exits below, so a failed lock leaves the render calls with nothing to draw
    // instead of last round's ranges.
    mFloorIndexCount = mMarkerIndexCount = 0;
    mVertexCount = 0;
    if (!mVertices || !mIndices)
        return;
    // Discarding gives up the old contents, so everything that will be drawn has to be written
    // again on each call.
    auto* vertices =
        static_cast<MinimapVertex*>(mVertices->Lock(tz::graphics::kBufferWrite | tz::graphics::kBufferDiscard, 0, 0));
    tz::graphics::IndexBufferLock lock{};
    const bool indexed =
        mIndices->Lock(tz::graphics::kBufferWrite | tz::graphics::kBufferDiscard, &lock) != nullptr && lock.data;
    if (!vertices || !indexed) {
        // Nothing is drawn from buffers that could not be written.
        if (vertices)
            mVertices->Unlock();
        if (indexed)
            mIndices->Unlock(&lock);
        return;
    }
    auto* indices = static_cast<uint16_t*>(lock.data);
    uint32_t v = 0, n = 0;
    // Puts the tracked position at the map centre. With scale 2, centre (240, 135), s = (1, 0) and
    // f = (0, -1), a point 10 further in x and 5 further in y lands at (260, 125).
    const auto point = [&](const float p[3], int16_t& x, int16_t& y) {
        const float dx = mTracked[0] - p[0], dy = mTracked[1] - p[1];
        x = Pixel(mCentre[0] - mScale * (s[0] * dx + s[1] * dy));
        y = Pixel(mCentre[1] - mScale * (f[0] * dx + f[1] * dy));
    };

    for (int32_t a = 0; a < areaCount; ++a) {
        const Navigation::NavAreaHandle& area = mAreas[a];
        if (area.GetFlags() & kAreaLeftOut)
            continue;
        float centre[3];
        if (!area.GetCentre(centre))
            continue;
        const float dz = centre[2] - mTracked[2];
        // Comparing squares handles heights above and below alike; a window of 5 keeps a
        // difference of -4, as 16 is not above 25.
        if (dz * dz > mFloorWindow * mFloorWindow)
            continue;
        const int32_t corners = area.GetCornerCount();
        if (corners < 1)
            continue;
        // A polygon of 5 corners takes 3 triangles and 9 indices. The test keeps the unsigned
        // result from wrapping for a single corner.
        const uint32_t triangles = corners >= 2 ? uint32_t(corners - 2) : 0u;
        // An area that would overrun the buffers ends the floor.
        if (v + uint32_t(corners) > kMostVertices || n + 3 * triangles > kMostIndices)
            break;
        const uint32_t first = v;
        for (int32_t i = 0; i < corners; ++i) {
            float c[3] = {0, 0, 0};
            area.GetCorner(i, c);
            MinimapVertex& out = vertices[v++];
            point(c, out.x, out.y);
            out.value = kFloorValue;
            if (i >= 2) {
                // Each corner from the third on closes a triangle with the first and the previous
                // one, a fan that fills a convex area: 0, 1, 2 and then 0, 2, 3.
                indices[n++] = uint16_t(first);
                indices[n++] = uint16_t(first + uint32_t(i) - 1);
                indices[n++] = uint16_t(first + uint32_t(i));
            }
        }
    }
    // Markers continue in the same index buffer from here, so this count is also the start index
    // RenderMarkers uses.
    mFloorIndexCount = int32_t(n);

    const float edge = mQueryRadius * 0.25f;
    for (const MinimapMarker& m : mMarkers) {
        const float dz = m.position[2] - mTracked[2];
        if (dz * dz > mMarkerWindow * mMarkerWindow)
            continue;
        float d[2] = {mTracked[0] - m.position[0], mTracked[1] - m.position[1]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        int32_t kind = m.innerKind;
        bool oriented = (m.flags & kMarkerOriented) != 0;
        float dir[2] = {m.direction[0], m.direction[1]};
        // Beyond the edge radius a marker shows its edge kind at the edge, or nothing for -1.
        if (dist > edge) {
            kind = m.edgeKind;
            // Shortens the offset to the edge radius while keeping its direction: at distance 50
            // with an edge of 20 the scale is 0.4.
            const float scale = edge / std::sqrt(dist * dist + kEpsilon);
            d[0] *= scale;
            d[1] *= scale;
            // Edge kind 1 points outwards. d runs from the marker to the tracked position, so its
            // negative aims at the marker.
            if (m.edgeKind == 1) {
                oriented = true;
                dir[0] = -d[0];
                dir[1] = -d[1];
            }
        }
        // Applies to the inner kind as well, so a marker can be made to show only beyond the edge.
        if (kind == -1)
            continue;
        if (v + 4 > kMostVertices || n + 6 > kMostIndices)
            break;
        // Markers sit three quarters of the screen width to the right of the floor's coordinates;
        // RenderMarkers shifts its centre to match.
        const float g = float(width) * 0.75f + mCentre[0] - mScale * (s[0] * d[0] + s[1] * d[1]);
        const float h = mCentre[1] - mScale * (f[0] * d[0] + f[1] * d[1]);
        const float half = HalfSize(m.flags);
        float xp = 0, yp = 0;
        if (oriented) {
            const float lu = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + kEpsilon);
            const float u[2] = {dir[0] / lu, dir[1] / lu};
            // The minus signs here cancel against those in the corner formula below. The quad's
            // first axis ends up along the direction as seen on the map, and a direction that
            // points right gives the same corners as an unturned marker.
            xp = -(s[0] * u[0] + s[1] * u[1]);
            yp = -(f[0] * u[0] + f[1] * u[1]);
        }
        const float corners[4][2] = {{-half, -half}, {-half, half}, {half, -half}, {half, half}};
        const uint32_t k = v;
        for (uint32_t c = 0; c < 4; ++c) {
            const float a = corners[c][0], b = corners[c][1];
            MinimapVertex& out = vertices[v++];
            if (oriented) {
                out.x = Pixel(g - (a * xp - b * yp));
                out.y = Pixel(h - (a * yp + b * xp));
            } else {
                out.x = Pixel(g + a);
                out.y = Pixel(h + b);
            }
            // Packs the colour in the low 24 bits, the corner in bits 24 and 25, the kind from bit
            // 26, and bit 28 for markers that have an edge kind. Kind 1 with edge kind 1, colour
            // 0x336699 and corner 2 gives 0x16336699.
            out.value = (uint32_t(kind) << 26) | (m.edgeKind != -1 ? 0x10000000u : 0u) |
                        (uint32_t(m.colour) & 0xFFFFFFu) | (c << 24);
        }
        const uint16_t quad[6] = {uint16_t(k),     uint16_t(k + 1), uint16_t(k + 2),
                                  uint16_t(k + 2), uint16_t(k + 3), uint16_t(k + 1)};
        std::memcpy(indices + n, quad, sizeof quad);
        n += 6;
        mMarkerIndexCount += 6;
    }
    mVertexCount = v;
    mVertices->Unlock();
    mIndices->Unlock(&lock);
}

void MiniMapRenderer::FillDataBlock(float block[8]) const
{
    // The two radii are stored squared, so a radius of 100 goes in as 10000.
    const float values[8] = {mCentre[0], mCentre[1], mRadiusA * mRadiusA, mRadiusB * mRadiusB, 0, 0, 0, mZoom};
    std::memcpy(block, values, sizeof values);
}

void MiniMapRenderer::RenderFloor(uint32_t, int32_t, cViewer**, cDrawStatistics* statistics)
{
    if (!IsReady())
        return;
    PushShaderDataScope("Minimap");
    FillDataBlock(sFloorBlock);
    SetShaderData(kShaderDataObject, sFloorBlock, true);
    if (Materials::cMaterial* material = SceneRender::FindOrCreateMaterial(kFloorMaterial))
        if (mFloorIndexCount > 0)
            OV::Draw1(GameRender::SelectMaterialPass(material, 0), mVertices, mIndices, nullptr, 0, 0,
                      uint32_t(mFloorIndexCount), statistics);
    if (statistics) {
        statistics->mVertices += uint32_t(mFloorIndexCount);
        statistics->mIndices += uint32_t(mFloorIndexCount);
        statistics->mDrawCalls += 2;
    }
    PopShaderDataScope("Minimap");
}

void MiniMapRenderer::RenderMarkers(uint32_t, int32_t, cViewer**, cDrawStatistics* statistics)
{
    if (!IsReady())
        return;
    PushShaderDataScope("Minimap");
    uint32_t width = 0, height = 0;
    ScreenSize(width, height);
    FillDataBlock(sMarkerBlock);
    // Overrides the centre after FillDataBlock has written it, so the block agrees with the
    // shifted quads from Build.
    sMarkerBlock[0] = float(width * 3 / 4) + mCentre[0];
    SetShaderData(kShaderDataObject, sMarkerBlock, true);
    if (Materials::cMaterial* material = SceneRender::FindOrCreateMaterial(kMarkerMaterial))
        if (mMarkerIndexCount > 0) {
            tz::graphics::Raster* texture[1] = {mMarkerTexture->GetRaster()};
            OV::Draw1(GameRender::SelectMaterialPass(material, 0), mVertices, mIndices, texture, 1,
                      uint32_t(mFloorIndexCount), uint32_t(mMarkerIndexCount), nullptr);
        }
    if (statistics) {
        statistics->mVertices += uint32_t(mMarkerIndexCount);
        statistics->mIndices += uint32_t(mMarkerIndexCount);
        statistics->mDrawCalls += 2;
    }
    // Anything queued between Build and this point is discarded without being drawn, so markers
    // must be added before Build.
    mMarkers.clear();
    PopShaderDataScope("Minimap");
}

// Publishes the block from a member rather than a local, so the pointer stays valid while the
// renderer lives.
void MiniMapRenderer::SetMinimapData(uint32_t, int32_t, cViewer**, cDrawStatistics*)
{
    FillDataBlock(mDataBlock);
    SetShaderData(kShaderDataObject, mDataBlock, true);
}

// Without a valid mover or a position, tracking falls back to a default area handle, and IsReady
// decides from that handle whether the map still draws.
void MiniMapRenderer::SetTrackedObject(compat::navpower::MoverHandle mover)
{
    float position[3] = {0, 0, 0};
    if (!mover.IsValid() || !compat::navpower::MoverGetPosition(mover, position)) {
        SetTrackedPosition(position, Navigation::NavAreaHandle{});
        return;
    }
    SetTrackedPosition(position, Navigation::NavAreaHandle(compat::navpower::MoverCurrentArea(mover)));
}

void MiniMapRenderer::SetTrackedPosition(const float position[3], const Navigation::NavAreaHandle& area)
{
    std::memcpy(mTracked, position, sizeof mTracked);
    mArea = area;
}

// Disabling also forgets the tracked position and area. Enabling does not bring them back, so
// tracking has to be set again afterwards.
void MiniMapRenderer::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled) {
        const float origin[3] = {0, 0, 0};
        SetTrackedPosition(origin, Navigation::NavAreaHandle{});
    }
}

void MiniMapRenderer::GetTrackedPosition(float out[3]) const
{
    std::memcpy(out, mTracked, sizeof mTracked);
}
