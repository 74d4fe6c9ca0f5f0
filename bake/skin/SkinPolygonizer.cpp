/*
 * Meshes the zero surface of the skin field by walking from cell to cell: it starts at one seed
 * cell on the surface and queues each neighbour behind a face whose corners differ in sign. Values
 * of 0 and above count as inside. Hash tables of fixed size share cells, corner samples and edge
 * vertices between neighbouring cells, and a full table or a surface that leaves the grid sets an
 * overflow bit and ends the run. A begin call must succeed before each Polygonize, which drops the
 * field and mesh pointers when it ends; the mesh is written only after the whole walk has
 * succeeded.
 */
#include "bake/skin/SkinPolygonizer.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <cmath>
#include <cstring>

namespace Skinner {

namespace {

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr int32_t kLastCellCoordinate = 254; // a cell's far corners must stay within 255
constexpr uint32_t kYieldCheckCells = 16;

// A packed voxel uses only its low 24 bits, so a top byte of 0xFF can never be a real one. Reset
// relies on this when it fills the tables with 0xFF bytes.
bool IsEmpty(uint32_t voxel)
{
    return (voxel >> 24) == 0xFF;
}

// Bit 2 of the corner number steps in x, bit 1 in y and bit 0 in z: corner 5 of cell 0x020304 is
// voxel 0x030305. A cell coordinate of 255 would carry into the next axis.
uint32_t CornerVoxel(uint32_t cell, uint32_t k)
{
    return cell + (((k >> 2) & 1) << 16) + (((k >> 1) & 1) << 8) + (k & 1);
}

// The step is odd, so in a table whose size is a power of two the probe visits every slot once
// before it repeats.
uint32_t ProbeStep(uint32_t hash, uint32_t mask)
{
    return ((hash >> 17) * 2 + 1) & mask;
}

double NowMilliseconds()
{
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    // Without a clock frequency the time stays 0, the deadline is never reached and the
    // polygonizer does not yield.
    return frequency ? double(clock.PerformanceCounter()) * 1000.0 / double(frequency) : 0.0;
}

void Normalise(const float* v, float* out)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * inverse;
}

} // namespace

const uint8_t SkinCubeTables::kEdgeCorners[12][2] = {{0, 4}, {4, 6}, {2, 6}, {0, 2}, {0, 1}, {4, 5},
                                                     {6, 7}, {2, 3}, {1, 5}, {5, 7}, {3, 7}, {1, 3}};
// ProcessCell works out the axis and side from the face number, so the order is fixed: faces come
// in opposite pairs f and f ^ 1, along z, y and then x, with the lower side first.
const uint8_t SkinCubeTables::kFaceCorners[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 4, 5, 1},
                                                    {2, 6, 7, 3}, {0, 1, 3, 2}, {4, 5, 7, 6}};
// Indexed by directed edge id, which is twice the edge number, plus 1 when the edge runs from its
// second corner to its first. TriangulateCell takes the first of the three candidates whose edge
// is crossed, so their order matters.
const uint8_t SkinCubeTables::kWalk[24][3] = {
    {3, 4, 6},    {9, 17, 10},  {4, 6, 1},    {11, 19, 12}, {13, 20, 14}, {6, 1, 3},
    {15, 22, 8},  {1, 3, 4},    {17, 10, 0},  {7, 15, 22},  {19, 12, 2},  {0, 9, 17},
    {20, 14, 5},  {2, 11, 19},  {22, 8, 7},   {5, 13, 20},  {10, 0, 9},   {23, 21, 18},
    {12, 2, 11},  {16, 23, 21}, {18, 16, 23}, {14, 5, 13},  {21, 18, 16}, {8, 7, 15},
};

SkinCubeTables::SkinCubeTables()
{
    // An edge is crossed when exactly one of its ends is negative. With only corner 0 negative, m
    // = 1, edges 0, 3 and 4 are crossed and the entry is 0x19.
    for (uint32_t m = 0; m < 256; ++m)
    {
        uint16_t bits = 0;
        for (uint32_t e = 0; e < 12; ++e)
            if (((m >> kEdgeCorners[e][0]) & 1) != ((m >> kEdgeCorners[e][1]) & 1))
                bits = uint16_t(bits | 1u << e);
        mCrossingEdges[m] = bits;
    }
    for (int f = 0; f < 6; ++f)
    {
        uint8_t mask = 0;
        for (int i = 0; i < 4; ++i)
            mask = uint8_t(mask | 1u << kFaceCorners[f][i]);
        mFaceMask[f] = mask;
    }
}

const SkinCubeTables& CubeTables()
{
    static const SkinCubeTables tables;
    return tables;
}

uint32_t HashVoxel(uint32_t voxel)
{
    uint32_t hash = kFnvBasis;
    for (int shift = 16; shift >= 0; shift -= 8)
    {
        hash *= kFnvPrime;
        hash ^= (voxel >> shift) & 0xFF;
    }
    return hash;
}

namespace {

// The result depends on the order of the two voxels, so EdgeVertex sorts them first; otherwise two
// cells that walk an edge in opposite directions would miss each other's entry.
uint32_t HashEdge(uint32_t a, uint32_t b)
{
    uint32_t hash = kFnvBasis;
    for (uint32_t voxel : {a, b})
        for (int shift = 16; shift >= 0; shift -= 8)
        {
            hash *= kFnvPrime;
            hash ^= (voxel >> shift) & 0xFF;
        }
    return hash;
}

// The corners of a directed edge id: from, to.
void EdgeEnds(uint32_t id, uint32_t& from, uint32_t& to)
{
    const uint8_t* corners = SkinCubeTables::kEdgeCorners[id >> 1];
    from = (id & 1) ? corners[1] : corners[0];
    to = (id & 1) ? corners[0] : corners[1];
}

} // namespace

cSkinPolygonizer::cSkinPolygonizer(float cellSize)
    : mCellSize(cellSize), mInverseCellSize(1.0f / cellSize), mCells(kPolygonizerCellSlots),
      mCellHash(kPolygonizerCellSlots), mCornerHash(kPolygonizerCornerSlots), mEdgeHash(kPolygonizerEdgeSlots),
      mCorners(kPolygonizerCornerSlots)
{
    (void)CubeTables();
    Reset();
}

cSkinPolygonizer::~cSkinPolygonizer() = default;

// Empties the tables for a new walk but keeps their memory. The corner records need no clearing,
// since SampleCorner fills each one as it is handed out; the overflow bits are cleared by
// BeginPolygonizeAt instead.
void cSkinPolygonizer::Reset()
{
    std::memset(mCells.data(), 0, mCells.size() * sizeof(Cell));
    std::memset(mCellHash.data(), 0xFF, mCellHash.size() * sizeof(CellSlot));
    std::memset(mCornerHash.data(), 0xFF, mCornerHash.size() * sizeof(CornerSlot));
    std::memset(mEdgeHash.data(), 0xFF, mEdgeHash.size() * sizeof(EdgeSlot));
    mCornerCount = 0;
    mCellsProcessed = 0;
    mCellsQueued = 0;
    mSums.clear();
    mCounts.clear();
    mVertexCorner.clear();
    mIndices.clear();
}

void cSkinPolygonizer::Release()
{
    mField = nullptr;
    mMesh = nullptr;
}

void cSkinPolygonizer::GridPoint(uint32_t voxel, float out[3]) const
{
    out[0] = mOrigin[0] + mCellSize * float((voxel >> 16) & 0xFF);
    out[1] = mOrigin[1] + mCellSize * float((voxel >> 8) & 0xFF);
    out[2] = mOrigin[2] + mCellSize * float(voxel & 0xFF);
}

int32_t cSkinPolygonizer::FindCell(uint32_t voxel) const
{
    const uint32_t mask = kPolygonizerCellSlots - 1;
    const uint32_t hash = HashVoxel(voxel);
    const uint32_t step = ProbeStep(hash, mask);
    uint32_t slot = hash & mask;
    for (uint32_t probe = 0; probe < kPolygonizerCellSlots; ++probe, slot = (slot + step) & mask)
    {
        const CellSlot& entry = mCellHash[slot];
        // Entries are never removed during a walk, so the first empty slot on the probe path
        // proves that the voxel is absent.
        if (IsEmpty(entry.mVoxel))
            return -1;
        if (entry.mVoxel == voxel)
            return int32_t(entry.mCell);
    }
    return -1;
}

// Appends a cell to the queue and enters it in the hash. It does not look for an existing entry,
// so the caller must have found the voxel absent first.
int32_t cSkinPolygonizer::AddCell(uint32_t voxel)
{
    if (mCellsQueued >= kPolygonizerCellSlots)
    {
        mOverflow |= kPolygonizerCellsFull;
        return -1;
    }
    const uint32_t mask = kPolygonizerCellSlots - 1;
    const uint32_t hash = HashVoxel(voxel);
    const uint32_t step = ProbeStep(hash, mask);
    uint32_t slot = hash & mask;
    for (uint32_t probe = 0; probe < kPolygonizerCellSlots; ++probe, slot = (slot + step) & mask)
    {
        CellSlot& entry = mCellHash[slot];
        if (!IsEmpty(entry.mVoxel))
            continue;
        const uint32_t index = mCellsQueued++;
        entry.mVoxel = voxel;
        entry.mCell = index;
        mCells[index] = Cell{voxel, 0, 0, 0, 0};
        return int32_t(index);
    }
    mOverflow |= kPolygonizerCellsFull;
    return -1;
}

// Evaluates the field at a grid point the first time it is asked for and answers later calls from
// the table, so the cells around a corner agree on its value. False, with the overflow bit set,
// when there is no room for another corner.
bool cSkinPolygonizer::SampleCorner(uint32_t voxel, float& value, uint32_t& corner)
{
    const uint32_t mask = kPolygonizerCornerSlots - 1;
    const uint32_t hash = HashVoxel(voxel);
    const uint32_t step = ProbeStep(hash, mask);
    uint32_t slot = hash & mask;
    for (uint32_t probe = 0; probe < kPolygonizerCornerSlots; ++probe, slot = (slot + step) & mask)
    {
        CornerSlot& entry = mCornerHash[slot];
        if (entry.mVoxel == voxel)
        {
            value = entry.mValue;
            corner = entry.mCorner;
            return true;
        }
        if (!IsEmpty(entry.mVoxel))
            continue;
        if (mCornerCount >= kPolygonizerCornerSlots)
            break;
        Corner& record = mCorners[mCornerCount];
        record.mVoxel = voxel;
        GridPoint(voxel, record.mPosition);
        record.mVertex = -1;
        mField->Evaluate(record.mPosition, &value);
        entry.mVoxel = voxel;
        entry.mValue = value;
        entry.mCorner = corner = mCornerCount++;
        return true;
    }
    mOverflow |= kPolygonizerCornersFull;
    return false;
}

// Returns the vertex for a crossed edge, where s is the inside end and n the outside end.
// Crossings are grouped by the grid corner they lie nearer to, and a group becomes one vertex at
// their mean. Different edges can therefore return the same vertex, which is why TriangulateCell
// has to drop collapsed triangles. Returns -1 when the edge or corner table is full.
int32_t cSkinPolygonizer::EdgeVertex(uint32_t sVoxel, uint32_t nVoxel)
{
    const uint32_t first = sVoxel < nVoxel ? sVoxel : nVoxel;
    const uint32_t second = sVoxel < nVoxel ? nVoxel : sVoxel;
    const uint32_t mask = kPolygonizerEdgeSlots - 1;
    const uint32_t hash = HashEdge(first, second);
    const uint32_t step = ProbeStep(hash, mask);
    uint32_t slot = hash & mask;
    EdgeSlot* free = nullptr;
    for (uint32_t probe = 0; probe < kPolygonizerEdgeSlots; ++probe, slot = (slot + step) & mask)
    {
        EdgeSlot& entry = mEdgeHash[slot];
        if (IsEmpty(entry.mFirst))
        {
            free = &entry;
            break;
        }
        if (entry.mFirst == first && entry.mSecond == second)
            return int32_t(entry.mVertex);
    }
    if (!free)
    {
        mOverflow |= kPolygonizerEdgesFull;
        return -1;
    }
    float sValue = 0.0f, nValue = 0.0f;
    uint32_t sCorner = 0, nCorner = 0;
    if (!SampleCorner(sVoxel, sValue, sCorner) || !SampleCorner(nVoxel, nValue, nCorner))
        return -1;
    const float* s = mCorners[sCorner].mPosition;
    const float* n = mCorners[nCorner].mPosition;
    const float middle[3] = {0.5f * (s[0] + n[0]), 0.5f * (s[1] + n[1]), 0.5f * (s[2] + n[2])};
    float middleValue = 0.0f;
    mField->Evaluate(middle, &middleValue);
    float crossing[3];
    uint32_t owner;
    // The midpoint tells which half holds the crossing: if it is already outside, the surface lies
    // between s and the middle and belongs to s, otherwise to n. FindCrossing gets the inside
    // point first in both cases.
    if (middleValue < 0.0f)
    {
        mField->FindCrossing(crossing, s, middle);
        owner = sCorner;
    }
    else
    {
        mField->FindCrossing(crossing, middle, n);
        owner = nCorner;
    }
    Corner& corner = mCorners[owner];
    if (corner.mVertex < 0)
    {
        corner.mVertex = int32_t(mCounts.size());
        mSums.insert(mSums.end(), crossing, crossing + 3);
        mCounts.push_back(1);
        mVertexCorner.push_back(owner);
    }
    else
    {
        float* sum = &mSums[size_t(corner.mVertex) * 3];
        for (int i = 0; i < 3; ++i)
            sum[i] += crossing[i];
        ++mCounts[size_t(corner.mVertex)];
    }
    // The slot is claimed only now, so a failed corner sample leaves no half-made edge entry
    // behind.
    free->mFirst = first;
    free->mSecond = second;
    free->mVertex = uint32_t(corner.mVertex);
    return corner.mVertex;
}

// Looks for a cell the surface passes through, starting at the ball centres, where the field is
// likely to be inside. The grid must span more than 0 and fewer than 255 cells on each axis,
// because a packed coordinate has eight bits. The origin and cell size must already be set.
bool cSkinPolygonizer::FindSeed(uint32_t& seed)
{
    float grid[3];
    mField->GetGridSize(grid);
    for (int axis = 0; axis < 3; ++axis)
    {
        const float q = grid[axis] * mInverseCellSize;
        if (!(q > 0.0f) || !(q < 255.0f))
            return false;
    }
    const int32_t balls = mField->BlobCount();
    const SkinBlobBlock* blocks = mField->Blocks();
    for (int32_t b = 0; b < balls; ++b)
    {
        // Balls are stored four to a block: ball 6 is lane 2 of block 1.
        const SkinBlobBlock& block = blocks[b / 4];
        const int lane = b % 4;
        const float centre[3] = {block.mRow[kBlobRowCentreX][lane], block.mRow[kBlobRowCentreY][lane],
                                 block.mRow[kBlobRowCentreZ][lane]};
        int32_t at[3];
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The sign is tested on v itself because the conversion truncates towards zero: -0.5
            // would become cell 0 and pass.
            const float v = (centre[axis] - mOrigin[axis]) * mInverseCellSize;
            at[axis] = int32_t(v);
            inside = inside && v >= 0.0f && at[axis] <= kLastCellCoordinate;
        }
        if (!inside)
            continue;
        const uint32_t cell = PackVoxel(uint32_t(at[0]), uint32_t(at[1]), uint32_t(at[2]));
        for (uint32_t k = 0; k < 8; ++k)
        {
            uint32_t voxel = CornerVoxel(cell, k);
            float p[3], value = 0.0f;
            GridPoint(voxel, p);
            mField->Evaluate(p, &value);
            if (value < 0.0f)
                continue;
            // Up the z axis to the last grid point inside.
            for (int32_t step = 0;; ++step)
            {
                // From an inside corner the search climbs z until the next grid point is outside,
                // so the seed cell has its corner 0 inside and its corner 1 outside. Reaching the
                // step limit or the top of the grid fails the whole search instead of trying
                // another ball.
                if (step >= kPolygonizerSeedSteps || (voxel & 0xFF) >= uint32_t(kLastCellCoordinate))
                    return false;
                GridPoint(voxel + 1, p);
                mField->Evaluate(p, &value);
                if (value < 0.0f)
                    break;
                ++voxel;
            }
            // The inside corner may lie on the far side of its cell, at 255 in x or y, where no
            // cell can start.
            if (((voxel >> 16) & 0xFF) > uint32_t(kLastCellCoordinate) ||
                ((voxel >> 8) & 0xFF) > uint32_t(kLastCellCoordinate))
                return false;
            seed = voxel;
            return true;
        }
    }
    return false;
}

bool cSkinPolygonizer::BeginPolygonize(const cSkinSurface* field, cSkinMesh* mesh, float cellSize)
{
    float boundsMin[3] = {0, 0, 0}, boundsMax[3];
    if (!field || !field->GetBounds(boundsMin, boundsMax))
    {
        Release();
        return false;
    }
    return BeginPolygonizeAt(field, mesh, cellSize, boundsMin);
}

bool cSkinPolygonizer::BeginPolygonizeAt(const cSkinSurface* field, cSkinMesh* mesh, float cellSize,
                                         const float origin[3])
{
    mField = field;
    mMesh = mesh;
    mCellSize = cellSize;
    mInverseCellSize = 1.0f / cellSize;
    mOverflow = 0;
    // FindSeed and AddCell below use the field, cell size, origin and empty tables, so all of
    // these are set first.
    Reset();
    for (int i = 0; i < 3; ++i)
        mOrigin[i] = origin[i];
    uint32_t seed = 0;
    if (!field || !mesh || !(cellSize > 0.0f) || !FindSeed(seed) || AddCell(seed) < 0)
    {
        Release();
        return false;
    }
    // The mesh is cleared only once a seed is queued; a begin that fails leaves it as it was.
    mesh->Clear();
    return true;
}

// Completes the signs of the cell's eight corners, then looks across each face not yet settled.
// Corners already known from a neighbour are not sampled again. A face of mixed signs has the
// surface running through it, so the cell behind it is queued if it is new. False on any overflow,
// which ends the walk.
bool cSkinPolygonizer::ProcessCell(uint32_t index)
{
    const SkinCubeTables& tables = CubeTables();
    Cell& cell = mCells[index];
    if (cell.mKnown != 0xFF)
    {
        for (uint32_t k = 0; k < 8; ++k)
        {
            if (cell.mKnown & (1u << k))
                continue;
            float value = 0.0f;
            uint32_t corner = 0;
            if (!SampleCorner(CornerVoxel(cell.mVoxel, k), value, corner))
                return false;
            if (value < 0.0f)
                cell.mNegative = uint8_t(cell.mNegative | 1u << k);
        }
        cell.mKnown = 0xFF;
    }
    for (uint32_t f = 0; f < 6; ++f)
    {
        Cell& self = mCells[index];
        if (self.mFaces & (1u << f))
            continue;
        const uint32_t axisShift = f < 2 ? 0 : f < 4 ? 8 : 16;
        const int32_t coordinate = int32_t((self.mVoxel >> axisShift) & 0xFF) + ((f & 1) ? 1 : -1);
        const uint8_t faceMask = tables.mFaceMask[f];
        const uint8_t faceNegative = uint8_t(self.mNegative & faceMask);
        const bool mixed = faceNegative != 0 && faceNegative != faceMask;
        const uint32_t cornerShift = f < 2 ? 1 : f < 4 ? 2 : 4;
        // Moves corner bits from this cell's face to the same grid points as the neighbour numbers
        // them. Across face 1, the upper z side, this cell's corner 3 is the neighbour's corner 2,
        // so the bits shift right by 1.
        auto shifted = [&](uint8_t bits) {
            return uint8_t((f & 1) ? (bits & faceMask) >> cornerShift : (bits & faceMask) << cornerShift);
        };
        if (coordinate < 0 || coordinate > kLastCellCoordinate)
        {
            // The packed coordinates cannot hold this neighbour: it would wrap into the next axis.
            if (mixed)
            {
                // The surface goes on beyond the grid, so the mesh would have a hole here.
                // Reporting it as an overflow lets PolygonizeSkin try again with larger cells,
                // which reach further.
                mOverflow |= kPolygonizerLeftGrid;
                return false;
            }
            continue;
        }
        const uint32_t neighbourVoxel =
            (self.mVoxel & ~(0xFFu << axisShift)) | uint32_t(coordinate) << axisShift;
        const int32_t neighbour = FindCell(neighbourVoxel);
        const uint32_t opposite = f ^ 1;
        if (neighbour >= 0)
        {
            self.mFaces = uint8_t(self.mFaces | 1u << f);
            Cell& other = mCells[size_t(neighbour)];
            // A higher index is still waiting in the queue, so it takes over the shared signs and
            // skips the shared face. A lower one has been processed and needs nothing.
            if (uint32_t(neighbour) > index)
            {
                other.mKnown = uint8_t(other.mKnown | shifted(0xFF));
                other.mNegative = uint8_t(other.mNegative | shifted(self.mNegative));
                other.mFaces = uint8_t(other.mFaces | 1u << opposite);
            }
        }
        else if (mixed)
        {
            // The signs are worked out before the new cell exists, and it starts with the four
            // shared corners known, leaving four to sample.
            const uint8_t known = shifted(0xFF), negative = shifted(self.mNegative);
            const int32_t added = AddCell(neighbourVoxel);
            if (added < 0)
                return false;
            Cell& other = mCells[size_t(added)];
            other.mKnown = known;
            other.mNegative = negative;
            other.mFaces = uint8_t(1u << opposite);
            mCells[index].mFaces = uint8_t(mCells[index].mFaces | 1u << f);
        }
    }
    return mOverflow == 0;
}

// Traces the crossed edges into closed loops and cuts each loop into a fan around its first
// vertex: a loop a, b, c, d gives the triangles abc and acd. A cell can hold several loops, so the
// outer loop restarts at the lowest edge not yet used. ProcessCell must have run first, because
// all eight signs are read here.
bool cSkinPolygonizer::TriangulateCell(uint32_t index)
{
    const SkinCubeTables& tables = CubeTables();
    const Cell cell = mCells[index];
    const uint8_t m = cell.mNegative;
    const uint16_t crossing = tables.mCrossingEdges[m];
    uint16_t c = crossing;
    while (c)
    {
        uint32_t e = 0;
        while (!(c & (1u << e)))
            ++e;
        // Directs the first edge from its inside corner to its outside one, the order EdgeVertex
        // expects.
        const uint32_t start = (m >> SkinCubeTables::kEdgeCorners[e][0]) & 1 ? 2 * e + 1 : 2 * e;
        uint32_t current = start;
        int32_t centre = -1, previous = -1;
        for (int32_t steps = 0; steps < 12; ++steps)
        {
            uint32_t from, to;
            EdgeEnds(current, from, to);
            const int32_t vertex = EdgeVertex(CornerVoxel(cell.mVoxel, from), CornerVoxel(cell.mVoxel, to));
            if (vertex < 0)
                return false;
            c = uint16_t(c & ~(1u << (current >> 1)));
            // The first vertex becomes the centre of the fan. Triangles in which two vertices were
            // merged into one have no area and are left out.
            if (centre < 0)
                centre = vertex;
            else if (previous >= 0 && centre != previous && centre != vertex && previous != vertex)
            {
                mIndices.push_back(uint32_t(centre));
                mIndices.push_back(uint32_t(previous));
                mIndices.push_back(uint32_t(vertex));
            }
            previous = vertex;
            int32_t next = -1;
            for (uint32_t candidate : SkinCubeTables::kWalk[current])
            {
                if (crossing & (1u << (candidate >> 1)))
                {
                    next = int32_t(candidate);
                    break;
                }
            }
            // The loop is closed when the walk returns to its start or meets an edge already used.
            // With only corner 0 negative that happens after three edges, giving one triangle at
            // most.
            if (next < 0 || uint32_t(next) == start || !(c & (1u << (uint32_t(next) >> 1))))
                break;
            current = uint32_t(next);
        }
    }
    return true;
}

// Turns the summed crossings into mean positions, finds a normal for each and writes the mesh.
// Positions and normals share one index list, so they must stay in the same order. It still needs
// the field, so it has to run before Release.
void cSkinPolygonizer::FinishVertices()
{
    cSkinMesh& mesh = *mMesh;
    const size_t count = mCounts.size();
    mesh.mPositions.resize(count);
    mesh.mNormals.resize(count);
    mesh.mCornerPosition = mIndices;
    mesh.mCornerNormal = mIndices;
    for (size_t v = 0; v < count; ++v)
    {
        const float inverse = 1.0f / float(mCounts[v]);
        float p[3] = {mSums[3 * v] * inverse, mSums[3 * v + 1] * inverse, mSums[3 * v + 2] * inverse};
        float gradient[3], normal[3] = {0, 0, 0};
        if (mField->GetGradient(p, gradient))
        {
            Normalise(gradient, normal);
        }
        else
        {
            // No usable gradient here: go back to the surface between the owning corner and the
            // vertex, then project onto it.
            const float* corner = mCorners[mVertexCorner[v]].mPosition;
            float cornerValue = 0.0f, vertexValue = 0.0f;
            mField->Evaluate(corner, &cornerValue);
            mField->Evaluate(p, &vertexValue);
            float crossing[3] = {p[0], p[1], p[2]};
            // FindCrossing is only called when the two points lie on different sides; otherwise
            // the mean position itself is the starting point for the projection.
            if ((cornerValue >= 0.0f) != (vertexValue >= 0.0f))
            {
                if (cornerValue >= 0.0f)
                    mField->FindCrossing(crossing, corner, p);
                else
                    mField->FindCrossing(crossing, p, corner);
            }
            float projected[3] = {crossing[0], crossing[1], crossing[2]};
            float direction[3];
            if (mField->ProjectToSurface(mCellSize, projected, nullptr, direction))
            {
                std::memcpy(p, projected, sizeof p);
                Normalise(direction, normal);
            }
            else
            {
                std::memcpy(p, crossing, sizeof p);
                // Last resort: the vertex stays at the crossing, and its normal remains zero if
                // there is no gradient here either.
                if (mField->GetGradient(p, gradient))
                    Normalise(gradient, normal);
            }
        }
        mesh.mPositions[v] = SkinVector3{p[0], p[1], p[2]};
        // The field grows towards the inside, so the gradient is negated to make the normal point
        // outwards.
        mesh.mNormals[v] = SkinVector3{-normal[0], -normal[1], -normal[2]};
    }
}

// Runs the queued cells to the end and then writes the mesh. The mesh's build stage is 1 meanwhile
// and 0 afterwards, whatever the result. The overflow bits outlast the call, and PolygonizeSkin
// reads them to decide on a retry.
bool cSkinPolygonizer::Polygonize(bool allowYield)
{
    if (!mField || !mMesh)
        return false;
    mMesh->mBuildStage = 1;
    mYields = 0;
    double deadline = allowYield ? NowMilliseconds() + kPolygonizerSliceMs : 0.0;
    bool ok = true;
    // The queue grows while it is read: ProcessCell appends neighbours, and the loop ends when no
    // unvisited cell is left. Only surface connected to the seed cell through such neighbours is
    // reached.
    for (uint32_t index = 0; index < mCellsQueued; ++index)
    {
        // The clock is read only once every 16 cells, so a slice can run somewhat past its
        // deadline.
        if (allowYield && index % kYieldCheckCells == 0 && index > 0)
        {
            const double now = NowMilliseconds();
            if (now >= deadline)
            {
                Zo::Time::Sleep(0);
                ++mYields;
                deadline = NowMilliseconds() + kPolygonizerSliceMs;
            }
        }
        if (!ProcessCell(index) || !TriangulateCell(index))
        {
            ok = false;
            break;
        }
        mCellsProcessed = index + 1;
    }
    // A walk that stopped early writes no vertices or indices, so the mesh stays as empty as the
    // begin call left it.
    if (ok && mOverflow == 0)
        FinishVertices();
    else
        ok = false;
    mMesh->mBuildStage = 0;
    Release();
    return ok;
}

} // namespace Skinner
