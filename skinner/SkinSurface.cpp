/*
 * Collects blobs into packed blocks, then copies them into per-cell lists so that a point query
 * reads one short list. AddBlob fills mBlocks and widens the bounds; BuildCells turns the bounds
 * into a point-to-cell mapping, asks QueryCell which blobs matter to each cell and stores their
 * copies in memory from AllocCellList. Queries go through CellIndexOf and CellList and never touch
 * mBlocks, so added blobs stay invisible until the next build. The chunks in mChunks own the
 * lists, while mCells only points into them, so the two must be emptied together.
 */
#include "skinner/SkinSurface.h"

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/SimdLevel.h"
#include "skinner/AlignedBlockHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Skinner {

namespace {

constexpr const char* kSurfaceTag = "OV_Skinner/Surface";
constexpr const char* kAlignedTag = "OV_Skinner/AlignedAlloc";
constexpr float kLargestFloat = 3.4028235e38f;
// Used in two ways by BuildCells: as a fraction of the extent when the mapping is widened, and as
// a plain length when a cell's box is.
constexpr float kCellMargin = 0.0001f;

// The kernel weight of one lane at squared distance d2 (0 outside the sphere or for R2 = 0).
inline float LaneWeight(const SkinBlobBlock& block, int lane, float d2)
{
    const float r2 = block.mRow[kBlobRowRadiusSq][lane];
    if (r2 == 0.0f || !(r2 > d2))
        return 0.0f;
    // t runs from -1 at the centre to 0 at the sphere, and the even power removes its sign.
    // Halfway in squared distance, t is -0.5 and the weight is 0.0625 of the strength. The weight
    // only falls with distance, which QueryCell relies on.
    const float t = d2 * block.mRow[kBlobRowInvRadiusSq][lane] - 1.0f;
    const float t2 = t * t;
    return block.mRow[kBlobRowStrength][lane] * t2 * t2;
}

} // namespace

cSkinSurface::cSkinSurface(float iso) : cSkinSurface(iso, GetSimdLevel()) {}

cSkinSurface::cSkinSurface(float iso, int32_t simdLevel)
{
    mTolerance = 0.001f;
    mIso = iso;
    uint32_t bits;
    std::memcpy(&bits, &iso, sizeof(bits));
    // Flipping the sign bit negates the value exactly.
    bits ^= 0x80000000u;
    std::memcpy(&mNegIso, &bits, sizeof(bits));
    mBlobCount = 0;
    mBlockCapacity = kInitialBlockCapacity;
    SelectEvaluator(simdLevel);
    mCellMapping = static_cast<float*>(AllocAligned16(8 * sizeof(float), 0, kAlignedTag));
    mBlocks = static_cast<SkinBlobBlock*>(
        AllocAligned16(size_t(mBlockCapacity) * sizeof(SkinBlobBlock), 0, kAlignedTag));
    mCells = static_cast<SkinBlobBlock**>(Zo::TaggedAlloc(kCellCount * sizeof(SkinBlobBlock*), kSurfaceTag, 0));
    if (!mCellMapping || !mBlocks || !mCells)
        Zo::ReportAllocationFailure(sizeof(SkinBlobBlock) * size_t(mBlockCapacity), kSurfaceTag);
    ClearCellTable();
    // Reset writes to the blocks, their header and the cell table, so it can run only after all of
    // them are allocated.
    Reset(false);
}

cSkinSurface::~cSkinSurface()
{
    // Has to come first, because it still writes to mBlocks and mCells, which are freed next.
    Reset(true);
    Zo::TaggedFree(mCells);
    FreeAligned16(mCellMapping);
    FreeAligned16(mBlocks);
}

int32_t cSkinSurface::SelectEvaluator(int32_t simdLevel)
{
#if defined(__x86_64__) || defined(__i386__)
    if (simdLevel >= 2)
    {
        mEvaluate = &EvaluateSSE2;
        mEvaluatorLevel = 2;
        return 2;
    }
    if (simdLevel == 1)
    {
        mEvaluate = &EvaluateSSE;
        mEvaluatorLevel = 1;
        return 1;
    }
#else
    (void)simdLevel;
#endif
    // The fallback also takes negative levels. The function and its level are set as a pair in
    // every branch, so EvaluatorLevel names the function that Evaluate calls.
    mEvaluate = &EvaluateScalar;
    mEvaluatorLevel = 0;
    return 0;
}

void cSkinSurface::AddBlob(const float* centre, float strength, float radius, uint32_t tag)
{
    // The negated comparison turns NaN into 0 as well as negative values.
    if (!(strength > 0.0f))
        strength = 0.0f;
    if (!(radius > 0.0f))
        radius = 0.0f;
    if (mBlobCount == 4 * mBlockCapacity)
    {
        // Capacity counts blocks, not blobs: 100 blocks hold 400 blobs, and the next blob raises
        // the capacity to 201.
        const int32_t capacity = 2 * mBlockCapacity + 1;
        auto* blocks = static_cast<SkinBlobBlock*>(
            AllocAligned16(size_t(capacity) * sizeof(SkinBlobBlock), 0, kAlignedTag));
        if (!blocks)
            Zo::ReportAllocationFailure(size_t(capacity) * sizeof(SkinBlobBlock), kAlignedTag);
        std::memcpy(blocks, mBlocks, size_t(mBlockCapacity) * sizeof(SkinBlobBlock));
        // The count lives in the header in front of the blocks, outside the range memcpy moved, so
        // it is carried over separately.
        HeaderOfAligned(blocks)->mCount = HeaderOfAligned(mBlocks)->mCount;
        FreeAligned16(mBlocks);
        mBlocks = blocks;
        mBlockCapacity = capacity;
    }
    SkinBlobBlock& block = mBlocks[mBlobCount / 4];
    const int lane = mBlobCount % 4;
    const float r2 = radius * radius;
    block.mRow[kBlobRowCentreX][lane] = centre[0];
    block.mRow[kBlobRowCentreY][lane] = centre[1];
    block.mRow[kBlobRowCentreZ][lane] = centre[2];
    block.mRow[kBlobRowRadiusSq][lane] = r2;
    // A blob of radius 0 reaches no point; its reciprocal rows stay 0 instead of infinite.
    block.mRow[kBlobRowInvRadiusSq][lane] = r2 > 0.0f ? 1.0f / r2 : 0.0f;
    block.mRow[kBlobRowStrength][lane] = strength;
    block.mRow[kBlobRowStrengthOverRadiusSq][lane] = r2 > 0.0f ? strength / r2 : 0.0f;
    block.SetTag(lane, tag);
    // Taken before the increment: the fifth blob arrives with mBlobCount 4 and gives 2 blocks in
    // use.
    HeaderOfAligned(mBlocks)->mCount = uint32_t(mBlobCount / 4 + 1);
    ++mBlobCount;
    for (int axis = 0; axis < 3; ++axis)
    {
        mBoundsMin[axis] = std::min(mBoundsMin[axis], centre[axis] - radius);
        mBoundsMax[axis] = std::max(mBoundsMax[axis], centre[axis] + radius);
    }
}

void cSkinSurface::Reset(bool freeCells)
{
    std::memset(mBlocks, 0, size_t(mBlockCapacity) * sizeof(SkinBlobBlock));
    HeaderOfAligned(mBlocks)->mCount = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Inverted limits make the first blob's sphere replace both bounds, and they are how
        // GetBounds and BuildCells recognise an empty surface.
        mBoundsMin[axis] = kLargestFloat;
        mBoundsMax[axis] = -kLargestFloat;
        mGridSize[axis] = 0.0f;
    }
    mBlobCount = 0;
    if (freeCells)
        ReleaseCellLists();
    // The cell lists hold copies of the blobs just forgotten: they answer nothing from here on,
    // whether or not their memory goes back yet.
    ClearCellTable();
}

void cSkinSurface::ClearCellTable()
{
    // Drops only the pointers; the lists' memory belongs to mChunks and is returned by
    // ReleaseCellLists.
    std::memset(mCells, 0, kCellCount * sizeof(SkinBlobBlock*));
}

bool cSkinSurface::BuildCells(float voxelSize)
{
    // A failed build leaves no cells: every point then has no blobs, rather than the blobs of
    // an earlier build.
    auto fail = [this] {
        ReleaseCellLists();
        ClearCellTable();
        return false;
    };
    // The x axis can stand for all three, since AddBlob widens them together. Negated comparisons
    // also refuse NaN.
    if (!(voxelSize > 0.0f) || !(mBoundsMin[0] <= mBoundsMax[0]))
        return fail();
    float voxels[3];
    // The snapped minimum is written back, so GetBounds reports it from now on and later builds
    // start from it; the maximum stays as it was. With voxelSize 0.5, bounds of -1.2 to 1.3 become
    // -1.5 to 1.3, which is 5.6 voxels, rounded up to 6 and a grid size of 3.
    for (int axis = 0; axis < 3; ++axis)
        mBoundsMin[axis] = std::floor(mBoundsMin[axis] / voxelSize) * voxelSize;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float q = (mBoundsMax[axis] - mBoundsMin[axis]) / voxelSize;
        if (!(q > 0.0f) || !(q <= float(kMaxVoxelsPerAxis)))
            return fail();
        voxels[axis] = std::ceil(q);
    }
    float extent[3];
    float* scale = mCellMapping;
    float* origin = mCellMapping + 4;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float min = mBoundsMin[axis];
        mGridSize[axis] = voxels[axis] * voxelSize;
        // Measured between the rounded corners, so it can differ from mGridSize in the last bits.
        extent[axis] = (min + voxels[axis] * voxelSize) - min;
        origin[axis] = min - extent[axis] * kCellMargin;
        // The mapping is stretched slightly so that points on the box's faces still land in a
        // cell. With an extent of 8, the minimum maps to about 0.0008 and the maximum to about
        // 7.9992, which is cell 7.
        scale[axis] = 8.0f / (extent[axis] + 2.0f * extent[axis] * kCellMargin);
    }
    scale[3] = 0.0f;
    origin[3] = 0.0f;

    ReleaseCellLists();
    ClearCellTable();
    // Each cell copies the blobs that reach it: a field of many overlapping blobs copies each
    // of them into every cell. The copies are refused past the budget, with one line, rather
    // than growing without bound.
    uint64_t listBytes = 0;
    // QueryCell scans whole blocks and may report up to three lanes past the last blob: 5 blobs
    // mean 8 lanes, within the 9 entries here.
    std::vector<uint32_t> indices(size_t(mBlobCount) + 4);
    float half[3], centre[3];
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = extent[axis] * 0.0625f + kCellMargin;
    for (int x = 0; x < kCellGrid; ++x)
        for (int y = 0; y < kCellGrid; ++y)
            for (int z = 0; z < kCellGrid; ++z)
            {
                // Must match the order CellIndexOf builds: x = 1, y = 2, z = 3 is cell 83 in both.
                const int cell = x * 64 + y * 8 + z;
                const int at[3] = {x, y, z};
                for (int axis = 0; axis < 3; ++axis)
                    centre[axis] = mBoundsMin[axis] + (float(at[axis]) + 0.5f) * extent[axis] / 8.0f;
                const uint32_t n = QueryCell(half, centre, indices.data());
                if (n == 0)
                    continue;
                const uint32_t blocks = (n + 3) / 4;
                listBytes += uint64_t(blocks) * sizeof(SkinBlobBlock);
                // Checked before the allocation, so the list that would break the budget is never
                // made.
                if (listBytes > kMaxCellListBytes)
                {
                    AppLog("skin surface: %d blobs need more than %u MB of cell lists; no cells built",
                           int(mBlobCount), unsigned(kMaxCellListBytes >> 20));
                    return fail();
                }
                SkinBlobBlock* list = AllocCellList(blocks * uint32_t(sizeof(SkinBlobBlock)), blocks);
                if (!list)
                    return fail(); // a cell without its blobs would be a hole in the skin
                // Only the last block can have unfilled lanes. With 5 blobs, lanes 1 to 3 of the
                // second block stay zero, and a squared radius of 0 gives them no weight.
                std::memset(&list[blocks - 1], 0, sizeof(SkinBlobBlock));
                for (uint32_t k = 0; k < n; ++k)
                {
                    const uint32_t blob = indices[k];
                    CopyBlobLane(list[k / 4], int(k % 4), mBlocks[blob / 4], int(blob % 4));
                }
                mCells[cell] = list;
            }
    return true;
}

uint32_t cSkinSurface::QueryCell(const float* halfExtent, const float* centre, uint32_t* indices) const
{
    const int32_t blocks = (mBlobCount + 3) / 4;
    uint32_t n = 0;
    float total = 0.0f;
    for (int32_t b = blocks - 1; b >= 0; --b)
    {
        const SkinBlobBlock& block = mBlocks[b];
        for (int lane = kBlobLanes - 1; lane >= 0; --lane)
        {
            float d2 = 0.0f;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Distance from the blob's centre to the box along one axis, 0 when the centre
                // lies within its span. Using axis as the row number requires the centre rows to
                // be rows 0, 1 and 2.
                const float d = std::max(std::fabs(block.mRow[axis][lane] - centre[axis]) - halfExtent[axis], 0.0f);
                d2 += d * d;
            }
            // The weight at the box's nearest point is the most the blob can have anywhere in it.
            // For a half extent of 0.5 and a blob of radius 2 whose centre is 2 away along x, d2
            // is 2.25 and the bound about 0.037 of the strength.
            const float bound = LaneWeight(block, lane, d2);
            if (bound > 0.0f)
            {
                indices[n++] = uint32_t(b * 4 + lane);
                total += bound;
            }
        }
    }
    // The bounds may be reached at different points, so a kept cell need not reach iso, but a
    // dropped one cannot. The indices array may have been written even when 0 is returned.
    return total >= mIso ? n : 0;
}

SkinBlobBlock* cSkinSurface::AllocCellList(uint32_t bytes, uint32_t blockCount)
{
    // Room for the header is added and the sum rounded up to 16, so every request starts at the
    // chunk's own alignment.
    const uint32_t request = (bytes + uint32_t(sizeof(AlignedBlockHeader)) + 15u) & ~15u;
    if (request > mPoolRemaining)
    {
        // A list too large for a normal chunk gets one of exactly its size. The unused tail of the
        // previous chunk is abandoned, but lists already cut from it stay valid until
        // ReleaseCellLists.
        const uint32_t size = std::max(request, kCellChunkBytes);
        void* chunk = Zo::TaggedAllocAligned(size, 16, 0, kSurfaceTag, 0);
        if (!chunk)
            return nullptr;
        mChunks.push_back(chunk);
        mPoolCursor = static_cast<unsigned char*>(chunk);
        mPoolRemaining = size;
    }
    void* data = mPoolCursor + sizeof(AlignedBlockHeader);
    // Lists are cut only from the newest chunk, so the last entry is the owner; CellList later
    // reads blockCount from this header.
    WriteAlignedHeader(data, mChunks.back(), blockCount);
    mPoolCursor += request;
    mPoolRemaining -= request;
    return static_cast<SkinBlobBlock*>(data);
}

void cSkinSurface::ReleaseCellLists()
{
    // Every pointer in mCells dangles after this, so each caller follows it with ClearCellTable.
    for (void* chunk : mChunks)
        Zo::TaggedFree(chunk);
    mChunks.clear();
    mPoolCursor = nullptr;
    mPoolRemaining = 0;
}

int32_t cSkinSurface::CellIndexOf(const float* p) const
{
    const float* scale = mCellMapping;
    const float* origin = mCellMapping + 4;
    int32_t index = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float f = (p[axis] - origin[axis]) * scale[axis];
        // Truncation towards zero: (-1, 8) gives the cells 0..7; NaN falls outside.
        if (!(f > -1.0f && f < 8.0f))
            return -1;
        index = index * 8 + int32_t(f);
    }
    return index;
}

const SkinBlobBlock* cSkinSurface::CellList(int32_t cell, uint32_t* blockCount) const
{
    // Accepts the -1 of CellIndexOf, so callers can chain the two without a test of their own.
    const SkinBlobBlock* list = (cell >= 0 && cell < kCellCount) ? mCells[cell] : nullptr;
    if (blockCount)
        *blockCount = list ? HeaderOfAligned(list)->mCount : 0;
    return list;
}

void cSkinSurface::GetContributions(const float* p, std::vector<SkinBlobContribution>& out) const
{
    uint32_t blocks = 0;
    const SkinBlobBlock* list = CellList(CellIndexOf(p), &blocks);
    for (uint32_t b = 0; b < blocks; ++b)
        for (int lane = 0; lane < kBlobLanes; ++lane)
        {
            const SkinBlobBlock& block = list[b];
            const float dx = p[0] - block.mRow[kBlobRowCentreX][lane];
            const float dy = p[1] - block.mRow[kBlobRowCentreY][lane];
            const float dz = p[2] - block.mRow[kBlobRowCentreZ][lane];
            const float w = LaneWeight(block, lane, dx * dx + dy * dy + dz * dz);
            // Drops padding lanes along with blobs that do not reach p. Results are appended, so
            // the caller clears out when it wants only this point's; the weights are not reduced
            // by iso.
            if (w > 0.0f)
                out.emplace_back(block.Tag(lane), w);
        }
}

bool cSkinSurface::GetBounds(float* boundsMin, float* boundsMax) const
{
    std::memcpy(boundsMin, mBoundsMin, sizeof(mBoundsMin));
    std::memcpy(boundsMax, mBoundsMax, sizeof(mBoundsMax));
    return mBoundsMax[0] >= mBoundsMin[0];
}

void cSkinSurface::GetGridSize(float* result) const
{
    // BuildCells sets the size before it fills the cells, so a non-zero size does not prove that
    // the build succeeded.
    std::memcpy(result, mGridSize, sizeof(mGridSize));
}

} // namespace Skinner
