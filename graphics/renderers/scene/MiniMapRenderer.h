#pragma once
// MiniMapRenderer: the in-match minimap in a corner of the screen. Its floor is the
// navigation areas around the tracked object seen from above and turned with the camera;
// its markers (icons or arrows) are what the game object graphics reports each frame, drawn
// at their place inside the edge radius and at the edge beyond it. The pipeline builds the
// buffers once a frame (buildMinimap), then draws the floor and the markers, which forgets
// them. What it follows, whether it shows and its zoom come from the tracking operations. One
// instance, made by the game graphics hub; main thread only.

#include "ai/navigation/NavAreaQueries.h"
#include "compat/navpower/navpower.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cTexture;
class cViewer;
struct cDrawStatistics;
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

struct MinimapMarker
{
    float position[3];
    float direction[3]; // (0, 0, 0) without one
    int32_t colour;     // the low 24 bits are drawn
    int32_t innerKind;  // -1: not drawn inside the edge radius
    int32_t edgeKind;   // -1: not drawn beyond it
    uint32_t flags;
};

// The "V2SC4B" vertex: screen pixels and the packed value.
struct MinimapVertex
{
    int16_t x;
    int16_t y;
    uint32_t value;
};
static_assert(sizeof(MinimapVertex) == 8 && offsetof(MinimapVertex, value) == 4);

class MiniMapRenderer
{
public:
    static constexpr uint32_t kMarkerSmall = 0x02;
    static constexpr uint32_t kMarkerTiny = 0x04;
    static constexpr uint32_t kMarkerOriented = 0x08;
    static constexpr uint32_t kAreaLeftOut = 0x04;
    static constexpr uint32_t kMostAreas = 512;
    static constexpr uint32_t kMostVertices = 2048;
    static constexpr uint32_t kMostIndices = 6144;
    static constexpr uint32_t kFloorValue = 0x00FFFFFF;
    static constexpr uint32_t kFloorMaterial = 0xD9269462;  // "minimap"
    static constexpr uint32_t kMarkerMaterial = 0x4E47716F; // "marker"
    static constexpr uint32_t kMarkerTexture = 0xEBDEE28C;  // "nodes"
    static constexpr uint32_t kAppPropZoom = 0x6BAAF0EA;

    MiniMapRenderer();
    ~MiniMapRenderer();
    MiniMapRenderer(const MiniMapRenderer&) = delete;
    MiniMapRenderer& operator=(const MiniMapRenderer&) = delete;

    // Markers (nothing while disabled).
    void AddMarker(const float position[3], int32_t colour, int32_t innerKind, int32_t edgeKind, uint32_t flags);
    void AddOrientedMarker(const float position[3], const float direction[3], int32_t colour, int32_t innerKind,
                           int32_t edgeKind, uint32_t flags);
    void ClearMarkers() { mMarkers.clear(); }
    size_t GetMarkerCount() const { return mMarkers.size(); }

    // Pipeline callbacks.
    void Build(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);
    void RenderFloor(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);
    void RenderMarkers(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);
    void SetMinimapData(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);

    // Tracking: an invalid mover tracks nothing (the origin, no area).
    void SetTrackedObject(compat::navpower::MoverHandle mover);
    // Tracks a position in an area directly (what SetTrackedObject asks of the kit).
    void SetTrackedPosition(const float position[3], const Navigation::NavAreaHandle& area);
    void SetZoom(float zoom) { mZoom = zoom; }
    // Disabling forgets the tracked position and area.
    void SetEnabled(bool enabled);
    void GetTrackedPosition(float out[3]) const;
    bool IsEnabled() const { return mEnabled; }
    float GetZoom() const { return mZoom; }
    bool IsReady() const;

    // What the last build wrote.
    int32_t GetFloorIndexCount() const { return mFloorIndexCount; }
    int32_t GetMarkerIndexCount() const { return mMarkerIndexCount; }
    uint32_t GetVertexCount() const { return mVertexCount; }
    const float* GetCentre() const { return mCentre; }
    tz::graphics::VertexBuffer* GetVertexBuffer() const { return mVertices; }
    tz::graphics::IndexBuffer* GetIndexBuffer() const { return mIndices; }
    // The minimap's frame from a camera's right axis: forward f and side s (unit, on the ground).
    static void Frame(const float right[3], float f[2], float s[2]);

private:
    void FillDataBlock(float block[8]) const;
    void ScreenSize(uint32_t& width, uint32_t& height) const;

    float mTracked[3] = {0, 0, 0};
    Navigation::NavAreaHandle mArea;
    float mCentre[2] = {100, 100};
    float mScale = 1.75f;
    float mQueryRadius = 70.0f;
    float mRadiusA = 30.0f;
    float mRadiusB = 100.0f;
    float mFloorWindow = 11.0f;
    float mMarkerWindow = 5.0f;
    bool mEnabled = false;
    float mZoom = 0.5f;
    int32_t mFloorIndexCount = 0;
    int32_t mMarkerIndexCount = 0;
    uint32_t mVertexCount = 0;
    std::vector<MinimapMarker> mMarkers;
    Navigation::NavAreaHandle mAreas[kMostAreas];
    tz::graphics::VertexDeclaration* mFormat = nullptr;
    tz::graphics::VertexBuffer* mVertices = nullptr;
    tz::graphics::IndexBuffer* mIndices = nullptr;
    cTexture* mMarkerTexture = nullptr;
    float mDataBlock[8] = {};
};
