#pragma once
// cSkinPolygonizer: turns the skin field into a closed triangle mesh by following the surface
// from a seed cell through a voxel grid of one cell size, one cell at a time. Only the cells
// the surface crosses are visited; every grid corner is sampled once, and every corner owns at
// most one vertex, placed at the average of the edge crossings it was given.
//
// Voxel coordinates are packed into one word (x in bits 16-23, y in 8-15, z in 0-7), so the
// grid is at most 255 corners on an axis; a walk that would leave it fails as a full table
// does, and the caller retries with larger cells. The tables are made once and reset by filling
// bytes, so a run allocates nothing per cell.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

namespace Skinner {

class cSkinMesh;
class cSkinSurface;

inline constexpr uint32_t kPolygonizerCellSlots = 16384;
inline constexpr uint32_t kPolygonizerCornerSlots = 32768;
inline constexpr uint32_t kPolygonizerEdgeSlots = 32768;
inline constexpr int32_t kPolygonizerSeedSteps = 128;
// The job yields its thread after each slice of this many milliseconds.
inline constexpr double kPolygonizerSliceMs = 2.0;

// Overflow bits: which table ran out.
enum : uint32_t
{
    kPolygonizerCellsFull = 0x1,
    kPolygonizerCornersFull = 0x2,
    kPolygonizerEdgesFull = 0x4,
    kPolygonizerLeftGrid = 0x8, // a neighbour cell beyond the packed coordinates
};

// The fixed cube tables.
struct SkinCubeTables
{
    static const uint8_t kEdgeCorners[12][2];
    static const uint8_t kFaceCorners[6][4];
    static const uint8_t kWalk[24][3]; // three candidate directed edges for each directed edge
    uint16_t mCrossingEdges[256];      // bit e: edge e has exactly one corner in the mask
    uint8_t mFaceMask[6];              // the corners of each face as a mask

    SkinCubeTables();
};
const SkinCubeTables& CubeTables();

// Packs a voxel (each coordinate 0..255).
inline uint32_t PackVoxel(uint32_t x, uint32_t y, uint32_t z)
{
    return x << 16 | y << 8 | z;
}
// FNV-1 over the bytes x, y, z of a packed voxel.
uint32_t HashVoxel(uint32_t voxel);

class cSkinPolygonizer : public Zo::AtomicRefCounted
{
public:
    explicit cSkinPolygonizer(float cellSize = 1.0f);
    ~cSkinPolygonizer() override;
    cSkinPolygonizer(const cSkinPolygonizer&) = delete;
    cSkinPolygonizer& operator=(const cSkinPolygonizer&) = delete;

    // Resets the tables and finds the seed cell of the field's surface. False when the grid is
    // too large for the cell size, no ball centre reaches the inside, or the inside runs on for
    // more than 128 cells above it; the field and mesh are then let go. On success the mesh is
    // emptied. Field and mesh stay the caller's and must live until Polygonize returns.
    bool BeginPolygonize(const cSkinSurface* field, cSkinMesh* mesh, float cellSize);
    // The same over a grid from another origin (tools and tests; the grid must still hold the
    // surface, else the walk leaves it and fails).
    bool BeginPolygonizeAt(const cSkinSurface* field, cSkinMesh* mesh, float cellSize, const float origin[3]);
    // Walks the surface into the mesh. With yielding, the thread is yielded (through the clock
    // seam) after every 2 ms slice. False when a table overflows (see OverflowBits).
    bool Polygonize(bool allowYield);

    uint32_t OverflowBits() const { return mOverflow; }
    float CellSize() const { return mCellSize; }
    const float* Origin() const { return mOrigin; }
    uint32_t CellsQueued() const { return mCellsQueued; }
    uint32_t CellsProcessed() const { return mCellsProcessed; }
    // Times the thread was yielded by the last Polygonize.
    uint32_t YieldCount() const { return mYields; }

private:
    struct Cell
    {
        uint32_t mVoxel;
        uint8_t mFaces;    // faces already handled
        uint8_t mKnown;    // corners whose sign is known
        uint8_t mNegative; // corners outside the skin
        uint8_t mPad;
    };
    struct CellSlot
    {
        uint32_t mVoxel;
        uint32_t mCell;
    };
    struct CornerSlot
    {
        uint32_t mVoxel;
        float mValue;
        uint32_t mCorner;
    };
    struct EdgeSlot
    {
        uint32_t mFirst;
        uint32_t mSecond;
        uint32_t mVertex;
    };
    struct Corner
    {
        uint32_t mVoxel;
        float mPosition[3];
        int32_t mVertex;
    };

    void Reset();
    void Release();
    void GridPoint(uint32_t voxel, float out[3]) const;
    // The cell index of the voxel, or -1.
    int32_t FindCell(uint32_t voxel) const;
    // Appends a cell; -1 (and the overflow bit) when the list or the hash is full.
    int32_t AddCell(uint32_t voxel);
    // Samples a grid corner through the hash; false (and the overflow bit) when full.
    bool SampleCorner(uint32_t voxel, float& value, uint32_t& corner);
    // The vertex of the walked edge from corner s (inside) to corner n (outside); -1 on overflow.
    int32_t EdgeVertex(uint32_t sVoxel, uint32_t nVoxel);
    bool ProcessCell(uint32_t index);
    bool TriangulateCell(uint32_t index);
    void FinishVertices();
    bool FindSeed(uint32_t& seed);

    float mOrigin[3] = {0, 0, 0};
    float mCellSize = 1.0f;
    float mInverseCellSize = 1.0f;
    uint32_t mOverflow = 0;
    uint32_t mCellsProcessed = 0;
    uint32_t mCellsQueued = 0;
    uint32_t mYields = 0;
    std::vector<Cell> mCells;
    std::vector<CellSlot> mCellHash;
    std::vector<CornerSlot> mCornerHash;
    std::vector<EdgeSlot> mEdgeHash;
    std::vector<Corner> mCorners;
    uint32_t mCornerCount = 0;
    const cSkinSurface* mField = nullptr;
    cSkinMesh* mMesh = nullptr;
    std::vector<float> mSums;            // accumulated crossings, three per vertex
    std::vector<uint32_t> mCounts;       // crossings per vertex
    std::vector<uint32_t> mVertexCorner; // the corner record owning each vertex
    std::vector<uint32_t> mIndices;
};

} // namespace Skinner
