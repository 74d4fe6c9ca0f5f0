#pragma once
// cSkinSurface: the creature's skin as an implicit surface, the iso-surface of a sum of
// weighted spherical blobs. A blob with centre c, squared radius R2 and strength s weighs
// s * t^4 with t = |p - c|^2 / R2 - 1 inside its sphere and 0 outside; the field at p is the
// sum over the blobs of p's cell minus the iso value (positive inside the skin).
//
// The blobs are kept four to a 16-byte aligned SkinBlobBlock. BuildCells fixes a voxel box over
// the blobs' bounds and an 8 x 8 x 8 grid of cells over it; each cell keeps a copy of the blobs
// that can reach it (when together they can reach the iso value), cut from a bump pool of
// chunks of at least 32 KB. Every evaluation and query looks only at its point's cell; a point
// outside the grid, or in a cell without a list, has no blobs and the value -iso.
//
// Until BuildCells succeeds (after construction, after Reset, after a failed BuildCells) there
// are no cells: every point evaluates to -iso and has no contributions.
//
// The field evaluator is chosen by SIMD level: 2 or more the SSE2 variant (cell index in packed
// integer arithmetic), 1 the SSE variant, 0 the scalar one; all three sum the same weights.

#include "Core/AxlKernel/memory/InlineVector.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "skinner/SkinBlobBlock.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Skinner {

inline constexpr int kCellGrid = 8;
inline constexpr int kCellCount = kCellGrid * kCellGrid * kCellGrid;
inline constexpr uint32_t kCellChunkBytes = 32768;
inline constexpr int32_t kInitialBlockCapacity = 100;
inline constexpr int kMaxVoxelsPerAxis = 255;
// The most bytes the cells' copies of the blobs may take (a creature's field takes a few MB).
inline constexpr uint64_t kMaxCellListBytes = uint64_t(64) << 20;

// One blob acting at a point: its tag and its weight there.
using SkinBlobContribution = std::pair<uint32_t, float>;

class cSkinSurface : public Zo::RefCounted
{
public:
    using EvaluateFunction = void (*)(const cSkinSurface& surface, const float* p, float* result);

    // A surface of the given iso value whose evaluator follows the processor's SIMD level.
    explicit cSkinSurface(float iso);
    // The same with the evaluator of a given level (tests compare the variants).
    cSkinSurface(float iso, int32_t simdLevel);
    ~cSkinSurface() override;
    cSkinSurface(const cSkinSurface&) = delete;
    cSkinSurface& operator=(const cSkinSurface&) = delete;

    // Chooses the evaluator: level 2 or more SSE2, 1 SSE, else scalar (SSE and SSE2 only on
    // x86; elsewhere every level gives the scalar one). Returns the level taken (2, 1 or 0).
    int32_t SelectEvaluator(int32_t simdLevel);
    int32_t EvaluatorLevel() const { return mEvaluatorLevel; }

    // Appends a blob (negative strength and radius count as 0) and grows the bounds by its
    // sphere. The cells are not updated until the next BuildCells.
    void AddBlob(const float* centre, float strength, float radius, uint32_t tag);

    // Forgets the blobs, empties the bounds and the grid size. The cell grid answers no blob
    // from here on; with freeCells the pool chunks are also given back at once (else they are
    // kept until the next BuildCells).
    void Reset(bool freeCells);

    // Fixes the voxel box (bounds snapped to multiples of voxelSize) and fills the cells. False
    // for a non-positive voxel size, empty bounds, fewer than 1 or more than 255 voxels on an
    // axis, or cell lists past kMaxCellListBytes (logged) or beyond the memory to be had; the
    // surface then has no cells.
    bool BuildCells(float voxelSize);

    // *result = field at p minus iso.
    void Evaluate(const float* p, float* result) const { mEvaluate(*this, p, result); }

    // Appends (tag, weight) for every blob of p's cell whose weight at p is above 0, in the
    // order of the cell list. Nothing outside the grid.
    void GetContributions(const float* p, std::vector<SkinBlobContribution>& out) const;

    // Copies the bounds; false for an empty surface (max.x < min.x).
    bool GetBounds(float* boundsMin, float* boundsMax) const;
    void GetGridSize(float* result) const;

    // The field gradient at p; true when its squared length exceeds 1e-8.
    bool GetGradient(const float* p, float* gradient) const;

    // Bisection from the inside point a towards the outside point b: at most 20 evaluations,
    // ending when |value| is at most min(0.1 * iso, tolerance). Writes the last point evaluated
    // to result (and its parameter to t when given) and returns result.
    float* FindCrossing(float* result, const float* a, const float* b, float* t = nullptr) const;

    // Newton iteration moving p (in place) onto the surface so that q - p lies along the
    // gradient (q is p's start when null); each step at most maxStep long. True when converged;
    // false on a singular system or after 40 iterations. gradientOut receives the last gradient.
    bool ProjectToSurface(float maxStep, float* p, const float* q = nullptr, float* gradientOut = nullptr) const;

    // One Newton step of ProjectToSurface: converged (the right-hand side is below 1e-10 in
    // squared length, p is not moved), singular (zero, infinite, NaN or subnormal determinant,
    // p is not moved), or moved (p -= the solved step, cut to maxStep).
    enum class eProjectionStep
    {
        kConverged,
        kSingular,
        kMoved,
    };
    eProjectionStep ProjectionStep(float maxStep, float* p, const float* q, float* gradientOut = nullptr) const;

    // One linearisation of the projection at p towards q: a 3 x 3 system (row-major) and its
    // right-hand side; gradientOut (when given) receives the gradient at p.
    void BuildProjectionSystem(const float* p, const float* q, float* matrix, float* rhs,
                               float* gradientOut = nullptr) const;

    // The field value minus iso, gradient and the six accumulated second-derivative entries
    // (xx, xy, xz, yy, yz, zz) at p; any output may be null.
    void EvaluateDerivatives(const float* p, float* value, float* gradient, float* hessian) const;

    // Introspection for tests and tools.
    float Iso() const { return mIso; }
    float NegIso() const { return mNegIso; }
    float Tolerance() const { return mTolerance; }
    int32_t BlobCount() const { return mBlobCount; }
    int32_t BlockCapacity() const { return mBlockCapacity; }
    const SkinBlobBlock* Blocks() const { return mBlocks; }
    // The cell index of p (ix * 64 + iy * 8 + iz), or -1 outside the grid.
    int32_t CellIndexOf(const float* p) const;
    // The blocks of cell c and their count (0 and null for a cell without a list).
    const SkinBlobBlock* CellList(int32_t cell, uint32_t* blockCount) const;
    size_t ChunkCount() const { return mChunks.size(); }
    const float* CellScale() const { return mCellMapping; }
    const float* CellOrigin() const { return mCellMapping + 4; }

    // The three evaluators (exposed so that they can be compared on one surface).
    static void EvaluateScalar(const cSkinSurface& surface, const float* p, float* result);
    static void EvaluateSSE(const cSkinSurface& surface, const float* p, float* result);
    static void EvaluateSSE2(const cSkinSurface& surface, const float* p, float* result);

private:
    // The blob indices of the lanes that can reach the box (highest first) into indices; the
    // count, or 0 when their bounds together stay below iso.
    uint32_t QueryCell(const float* halfExtent, const float* centre, uint32_t* indices) const;
    SkinBlobBlock* AllocCellList(uint32_t bytes, uint32_t blockCount);
    void ReleaseCellLists();
    void ClearCellTable();

    EvaluateFunction mEvaluate = nullptr;
    int32_t mEvaluatorLevel = 0;
    float mIso = 0.0f;
    float mNegIso = 0.0f;
    int32_t mBlobCount = 0;
    int32_t mBlockCapacity = 0;
    SkinBlobBlock* mBlocks = nullptr;
    float mBoundsMin[3] = {};
    float mBoundsMax[3] = {};
    float mGridSize[3] = {};
    float mTolerance = 0.001f;
    float* mCellMapping = nullptr; // cellScale (4 floats, lane 3 = 0), then cellOrigin (4 floats)
    SkinBlobBlock** mCells = nullptr;
    tInlineVector<void*, 32> mChunks;
    unsigned char* mPoolCursor = nullptr;
    uint32_t mPoolRemaining = 0;
};

} // namespace Skinner
