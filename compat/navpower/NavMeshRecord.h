#pragma once
// The nav-mesh record, little-endian:
//   header   u32 magic 'QNVM' (0x4D564E51), u32 version (1), u32 layer count, u32 total size
//   per layer f32 agent radius, f32 agent height, f32 climb, f32 slope degrees, u32 tile count,
//            then per tile: u32 byte count, the tile's Detour data, padded to 4 bytes
// A tile is Detour's own tile data; the reader checks its header and that its byte count is the
// one Detour computes from the header's counts, and that every index inside stays in range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::navpower {

inline constexpr uint32_t kNavMeshMagic = 0x4D564E51u;
inline constexpr uint32_t kNavMeshVersion = 1;
inline constexpr uint32_t kNavMeshHeaderSize = 16;

struct NavMeshTileView
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

struct NavMeshLayerView
{
    float radius = 0, height = 0, climb = 0, slope = 0;
    std::vector<NavMeshTileView> tiles;
};

// Checks the whole record and lists its layers; false, with the reason, when malformed.
bool ReadNavMeshRecord(const void* data, size_t size, std::vector<NavMeshLayerView>& layers, std::string& error);

// One layer's agent and its tiles, for the writer.
struct NavMeshLayerData
{
    float radius = 0, height = 0, climb = 0, slope = 0;
    std::vector<std::vector<uint8_t>> tiles;
};
std::vector<uint8_t> WriteNavMeshRecord(const std::vector<NavMeshLayerData>& layers);

// The walkable geometry, in the game's frame (Z up), triangles counter-clockwise from above.
struct NavMeshGeometry
{
    std::vector<float> vertices; // x, y, z
    std::vector<int32_t> triangles;
};
struct NavMeshLayerSettings
{
    float radius = 0.5f, height = 2.0f, climb = 0.5f, slope = 45.0f;
    float cellSize = 0.25f, cellHeight = 0.1f;
};
// Builds one single-tile layer per setting with Recast; empty with error set on failure.
std::vector<uint8_t> BuildNavMeshRecord(const NavMeshGeometry& geometry,
                                        const std::vector<NavMeshLayerSettings>& layers, std::string& error);

} // namespace compat::navpower
