/*
 * Keeps objects, given by centre, radius and a 32-bit value, in a cube divided into levels of ever
 * smaller cells, and answers region queries with the values of candidate objects. The radius picks
 * the level and the centre the cell; objects centred outside the cube go to a separate list that
 * the queries append untested. Two bitsets per level, in Morton order, record which cells hold
 * entries and which have occupied cells beneath them, so that queries skip empty space. Results
 * are judged by cell, not by object, so callers must test them exactly. Queries share one output
 * cursor in the grid and cannot overlap.
 */
#include "graphics/world/HierarchicalGrid.h"

#include "graphics/world/Frustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A slot's state carries this top bit while the slot is free; the low 30 bits then hold the index
// of the next free slot, with kNoSlot ending the chain.
constexpr uint32_t kSlotFree = 0x80000000u;
constexpr uint32_t kNoSlot = 0x3FFFFFFFu;
constexpr uint32_t kSlotChunk = 128;
// A cell key packs x in bits 0-9, y in bits 10-19 and z in bits 20-29. This mask clears bits 9, 19
// and 31, the places where a shift by one would let a bit of one coordinate pass into its
// neighbour.
constexpr uint32_t kCoordinateMask = 0x7FF7FDFFu;
// Key offsets of the eight children in octant order: bit 0 of the octant steps x, bit 1 y and bit
// 2 z. The order must match the low three bits of MortonIndex, because VisitFrustum uses one
// number for both.
constexpr uint32_t kChildOffsets[8] = {0, 1, 0x400, 0x401, 0x100000, 0x100001, 0x100400, 0x100401};

// Selects how ScanLevels reads its two points: a sphere has its centre in a and no b, a box its
// minimum and maximum, a segment its start and end.
enum QueryKind
{
    kSphere,
    kBox,
    kSegment
};

// One bit for each of the 8^level cells, rounded up to a multiple of 4 bytes: level 1 needs 1 byte
// and gets 4, level 3 has 512 cells and gets 64.
uint32_t BitsetBytes(int32_t level) { return level == 0 ? 4u : ((1u << (3 * level - 3)) + 3u) & ~3u; }

// False for a level whose bitsets have not been allocated.
bool TestBit(const uint8_t* bits, uint32_t m) { return bits && (bits[m >> 3] >> (m & 7)) & 1; }
// The byte that holds bit m.
uint8_t ByteAt(const uint8_t* bits, uint32_t m) { return bits ? bits[m >> 3] : 0; }

// Halving all three coordinates at once; the mask drops the low bits of y and z that fall into the
// field below. In Morton order the same step is m >> 3.
uint32_t Parent(uint32_t key) { return (key >> 1) & kCoordinateMask; }

// Spreads five bits to positions 0, 3, 6, 9, 12.
constexpr uint32_t Spread5(uint32_t v)
{
    uint32_t r = 0;
    for (uint32_t j = 0; j < 5; ++j)
        r |= ((v >> j) & 1u) << (3 * j);
    return r;
}

struct SpreadTable
{
    uint32_t v[32];
    constexpr SpreadTable() : v()
    {
        for (uint32_t i = 0; i < 32; ++i)
            v[i] = Spread5(i);
    }
};
constexpr SpreadTable kSpread;

// Two table lookups, as the table covers five bits at a time: the upper five land 15 places
// higher, since each input bit takes up three output bits.
uint32_t Spread10(uint32_t c) { return kSpread.v[(c >> 5) & 31] << 15 | kSpread.v[c & 31]; }

// A cell bound computed in double: -1 below the level's cells (NaN included), cells + 1
// beyond them, so that no value outside the int32_t range is ever converted.
int32_t CellBound(double v, int32_t cells)
{
    if (!(v >= -1.0))
        return -1;
    if (v > double(cells) + 1.0)
        return cells + 1;
    return int32_t(v);
}

// Clips the segment a-b to the box [lo, hi] in double, writing the part inside to ca-cb; false
// when it misses the box. An end inside the box stays as it is and the coordinate on which
// the segment enters or leaves is the box's face exactly; error is a bound on how far the
// other coordinates computed may lie from the true line (far ends lose precision).
bool ClipSegment(const float a[3], const float b[3], const double lo[3], const double hi[3], float ca[3], float cb[3],
                 double& error)
{
    // Slab test: t0 and t1 bound the part still inside, and entry and exit remember which axis set
    // them, or stay -1 when that end of the segment was never cut.
    double t0 = 0.0, t1 = 1.0;
    int entry = -1, exit = -1;
    double d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = double(b[k]) - a[k];
        // A segment parallel to this pair of faces is never cut by them, and dividing by zero is
        // avoided; it either misses the box or leaves the interval alone.
        if (d[k] == 0.0) {
            if (a[k] < lo[k] || a[k] > hi[k])
                return false;
            continue;
        }
        const double u0 = ((d[k] > 0.0 ? lo[k] : hi[k]) - a[k]) / d[k];
        const double u1 = ((d[k] > 0.0 ? hi[k] : lo[k]) - a[k]) / d[k];
        if (u0 > t0)
            t0 = u0, entry = k;
        if (u1 < t1)
            t1 = u1, exit = k;
        if (t0 > t1)
            return false;
    }
    error = 0.0;
    for (int k = 0; k < 3; ++k) {
        // The axis that made the cut takes the face value itself rather than a + d * t0, which
        // could round to just outside the box.
        ca[k] = entry < 0 ? a[k] : k == entry ? float(d[k] > 0.0 ? lo[k] : hi[k]) : float(a[k] + d[k] * t0);
        cb[k] = exit < 0 ? b[k] : k == exit ? float(d[k] > 0.0 ? hi[k] : lo[k]) : float(a[k] + d[k] * t1);
        if (d[k] != 0.0 && ((entry >= 0 && k != entry) || (exit >= 0 && k != exit)))
            error = std::max(error, (std::fabs(double(a[k])) + std::fabs(d[k])) * 0x1p-50);
    }
    return true;
}

bool AnyNaN(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::isnan(v[i]))
            return true;
    return false;
}

bool AllFinite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

// Interleaves the bits of x, y and z so that the eight children of a cell are neighbours and share
// one byte. For x = 3, y = 1, z = 0 this gives 9 | 2 = 11, so byte 1, bit 3; the parent (1, 0, 0)
// has index 1, the number of that byte.
uint32_t cHierarchicalGrid::MortonIndex(uint32_t key)
{
    return Spread10(key & 0x3FF) | Spread10((key >> 10) & 0x3FF) << 1 | Spread10((key >> 20) & 0x3FF) << 2;
}

cHierarchicalGrid::~cHierarchicalGrid() { Clear(); }

// Sets up the per-level sizes and empty cell maps; bitsets wait until a level is first used. Slots
// and the outside list are left alone, so a grid that already holds objects must go through Clear
// first, or its slots would refer to cell lists dropped here.
bool cHierarchicalGrid::Init(const float origin[3], float size, int32_t, int32_t maxLevel)
{
    std::memcpy(mOrigin, origin, sizeof mOrigin);
    mSize = size;
    mInverseSize = size != 0.0f ? 1.0f / size : 0.0f;
    // A cube of no size, of a size whose inverse overflows or at a non-finite origin holds no
    // point: every object is kept outside it, where every query finds it.
    mCubeHoldsPoints = size > 0.0f && std::isfinite(size) && std::isfinite(mInverseSize) && AllFinite(origin, 3);
    // Out-of-range requests, zero and negative ones included, fall back to the deepest level
    // allowed.
    mMaxLevel = (maxLevel < 1 || maxLevel > kMaxLevels) ? kMaxLevels : maxLevel;
    // With the minimum above the maximum, ScanLevels has no level to visit; this pair stands for
    // an empty grid.
    mMinOccupied = 1000;
    mMaxOccupied = 0;
    mObjectCount = 0;
    mLevels.clear();
    mLevels.resize(size_t(mMaxLevel) + 1);
    for (int32_t i = 0; i <= mMaxLevel; ++i) {
        Level& l = mLevels[size_t(i)];
        l.cellSize = size / float(1u << i);
        l.halfCell = l.cellSize * 0.5f;
        l.inverseCellSize = float(1u << i) * mInverseSize;
        // Half the cell's diagonal plus one cell size, measured from the cell's centre: about
        // 1.866 cells. Below the top level an object's radius is less than half a cell, so this
        // sphere encloses whatever the cell's objects can reach.
        l.looseRadius = float((std::sqrt(3.0) * 0.5 + 1.0) * double(l.cellSize));
        for (int a = 0; a < 3; ++a)
            l.cellZeroCentre[a] = origin[a] + l.halfCell;
    }
    mLevels[0].cells.emplace(0u, EntryList{});
    return true;
}

bool cHierarchicalGrid::Clear()
{
    std::memset(mOrigin, 0, sizeof mOrigin);
    mSize = mInverseSize = 0.0f;
    mCubeHoldsPoints = false;
    mMinOccupied = 1000;
    mMaxOccupied = 0;
    mLevels.clear();
    mOutside.clear();
    mChunks.clear();
    mSlotsUsed = 0;
    mFreeHead = kNoSlot;
    mObjectCount = 0;
    return true;
}

// Takes the coarsest level whose half cell is no larger than the diameter, so below level 0 the
// diameter is under one cell. With a cube of 1024 the half cells are 512, 256, 128, 64: radius 50
// has diameter 100 and goes to level 3, where cells are 128 wide. Objects too small for every
// level stay at the finest.
int32_t cHierarchicalGrid::LevelForRadius(float radius) const
{
    if (mLevels.empty())
        return 0;
    const float d = 2.0f * radius;
    // A radius that is not a number may reach anywhere: the top level.
    if (std::isnan(d) || mLevels[0].halfCell <= d)
        return 0;
    for (int32_t i = 1; i <= mMaxLevel; ++i)
        if (mLevels[size_t(i)].halfCell <= d)
            return i;
    return mMaxLevel;
}

// Lower faces belong to the cube and upper faces do not. With origin 0, size 1024 and level 3, the
// point (300, 0, 1000) gives cells 2, 0 and 7, hence key 0x700002; a coordinate of 1024 gives 8
// and counts as outside.
uint32_t cHierarchicalGrid::CellKey(int32_t level, const float p[3]) const
{
    if (!mCubeHoldsPoints)
        return kOutsideKey;
    const float cells = float(1u << level);
    uint32_t key = 0;
    for (int a = 0; a < 3; ++a) {
        const float c = std::floor((p[a] - mOrigin[a]) * cells * mInverseSize);
        // Written as a negated range test so that NaN also ends up outside, before the conversion
        // to an integer.
        if (!(c >= 0.0f && c < cells))
            return kOutsideKey;
        key |= uint32_t(c) << (10 * a);
    }
    return key;
}

// Slots are reused, so a handle kept after Remove can become valid again and then refers to a
// different object.
bool cHierarchicalGrid::ValidHandle(uint32_t handle) const
{
    return handle < mSlotsUsed && !(SlotAt(handle).state & kSlotFree);
}

int32_t cHierarchicalGrid::GetObjectLevel(uint32_t handle) const { return ValidHandle(handle) ? SlotAt(handle).level : -1; }
uint32_t cHierarchicalGrid::GetObjectCell(uint32_t handle) const
{
    return ValidHandle(handle) ? SlotAt(handle).key : kOutsideKey;
}

// Allocates zeroed bitsets from this level upwards and stops at the first level that has them. A
// level with bitsets therefore implies that all coarser levels have them too, which the walks in
// Place and Unlink depend on.
void cHierarchicalGrid::AllocateBitsets(int32_t level)
{
    for (int32_t i = level; i >= 0 && !mLevels[size_t(i)].direct; --i) {
        const uint32_t bytes = BitsetBytes(i);
        mLevels[size_t(i)].direct.reset(new uint8_t[bytes]());
        mLevels[size_t(i)].descendants.reset(new uint8_t[bytes]());
    }
}

// Files the value under the cell for its radius and centre, or in the outside list, and records
// where in the slot. The bitsets and the occupied range change only when the cell was empty
// before. The object count is left to Insert and Remove, since Update also comes through here.
void cHierarchicalGrid::Place(Slot& slot, float radius, const float centre[3], uint32_t value)
{
    const int32_t level = LevelForRadius(radius);
    const uint32_t key = CellKey(level, centre);
    if (key == kOutsideKey) {
        slot.level = -1;
        slot.key = kOutsideKey;
        slot.entry = mOutside.insert(mOutside.end(), value);
        return;
    }
    slot.level = level;
    slot.key = key;
    Level& l = mLevels[size_t(level)];
    EntryList& cell = l.cells[key];
    const bool wasEmpty = cell.empty();
    slot.entry = cell.insert(cell.end(), value);
    if (!wasEmpty)
        return;
    mMaxOccupied = std::max(mMaxOccupied, level);
    mMinOccupied = std::min(mMinOccupied, level);
    AllocateBitsets(level);
    const uint32_t m = MortonIndex(key);
    // The byte covers this cell and its seven siblings. If it already has a bit in either set, the
    // parent is marked as having descendants, and so are its ancestors, so there is nothing to
    // pass up. It must be read before the new bit goes in.
    const bool alone = ByteAt(l.direct.get(), m) == 0 && ByteAt(l.descendants.get(), m) == 0;
    l.direct[m >> 3] |= uint8_t(1u << (m & 7));
    if (!alone)
        return;
    uint32_t k = key;
    for (int32_t i = level - 1; i >= 0 && mLevels[size_t(i)].direct; --i) {
        Level& up = mLevels[size_t(i)];
        k = Parent(k);
        const uint32_t pm = MortonIndex(k);
        // Same reasoning one level up: a byte that was not empty before this mark means the levels
        // above are already marked.
        const bool zero = ByteAt(up.direct.get(), pm) == 0 && ByteAt(up.descendants.get(), pm) == 0;
        up.descendants[pm >> 3] |= uint8_t(1u << (pm & 7));
        if (!zero)
            break;
    }
}

// Takes the entry out of its list and returns its value, leaving the slot itself unchanged for
// Place or the free list. When the cell becomes empty, its direct bit, the ancestors' descendant
// bits and the occupied range are brought back in step.
uint32_t cHierarchicalGrid::Unlink(Slot& slot)
{
    if (slot.level < 0) {
        const uint32_t value = *slot.entry;
        mOutside.erase(slot.entry);
        return value;
    }
    Level& l = mLevels[size_t(slot.level)];
    auto found = l.cells.find(slot.key);
    if (found == l.cells.end())
        return 0;
    // Read before the erase, which invalidates the iterator.
    const uint32_t value = *slot.entry;
    found->second.erase(slot.entry);
    if (!found->second.empty())
        return value;
    uint32_t k = slot.key;
    uint32_t m = MortonIndex(k);
    l.direct[m >> 3] &= uint8_t(~(1u << (m & 7)));
    for (int32_t i = slot.level; i > 0; --i) {
        const Level& here = mLevels[size_t(i)];
        Level& up = mLevels[size_t(i - 1)];
        // A parent keeps its descendant bit while any of its eight children has entries or
        // descendants. The first such byte ends the walk, because everything above it is still
        // correctly marked.
        if (ByteAt(here.direct.get(), m) != 0 || ByteAt(here.descendants.get(), m) != 0 || !up.descendants)
            break;
        k = Parent(k);
        m = MortonIndex(k);
        up.descendants[m >> 3] &= uint8_t(~(1u << (m & 7)));
    }
    l.cells.erase(found);
    if (l.cells.empty()) {
        const int32_t level = slot.level;
        // The level lost its last cell, so the range may shrink. If levels 2 and 5 were in use and
        // 5 empties, the maximum steps over the empty 4 and 3 to 2; the opposite end of the range
        // stops the search.
        if (level == mMaxOccupied && level == mMinOccupied) {
            mMaxOccupied = 0;
            mMinOccupied = 1000;
        } else if (level == mMaxOccupied) {
            while (mMaxOccupied > mMinOccupied && mLevels[size_t(mMaxOccupied)].cells.empty())
                --mMaxOccupied;
        } else if (level == mMinOccupied) {
            while (mMinOccupied < mMaxOccupied && mLevels[size_t(mMinOccupied)].cells.empty())
                ++mMinOccupied;
        }
    }
    return value;
}

// Returns a handle that stays the same when Update moves the object. The most recently freed slot
// is reused first; otherwise a new one is taken. Zero is an ordinary handle, the first one given
// out.
uint32_t cHierarchicalGrid::Insert(float radius, const float centre[3], uint32_t value)
{
    uint32_t handle;
    if (mFreeHead != kNoSlot) {
        handle = mFreeHead;
        mFreeHead = SlotAt(handle).state & kNoSlot;
    } else {
        handle = mSlotsUsed++;
        // Handles grow one by one, so a new chunk is due exactly at 0, 128, 256 and so on. Adding
        // a chunk leaves existing slots where they are in memory.
        if ((handle & (kSlotChunk - 1)) == 0)
            mChunks.emplace_back(new Slot[kSlotChunk]);
    }
    Slot& slot = SlotAt(handle);
    slot.state = kNoSlot;
    ++mObjectCount;
    if (mLevels.empty()) { // not initialised: kept aside like an object outside the cube
        slot.level = -1;
        slot.key = kOutsideKey;
        slot.entry = mOutside.insert(mOutside.end(), value);
        return handle;
    }
    Place(slot, radius, centre, value);
    return handle;
}

// Refiles the object only if its level or cell changes, so small movements cost one key
// computation. Invalid handles are ignored.
void cHierarchicalGrid::Update(uint32_t handle, float radius, const float centre[3])
{
    if (!ValidHandle(handle) || mLevels.empty())
        return;
    Slot& slot = SlotAt(handle);
    if (slot.level >= 0) {
        const float d = 2.0f * radius;
        const Level& l = mLevels[size_t(slot.level)];
        // The level still fits while halfCell <= diameter < cellSize, the same range
        // LevelForRadius assigns to it. The finest level also keeps anything smaller and level 0
        // anything larger. With cells of 128, diameters from 64 up to but not including 128 stay.
        const bool resize = (l.halfCell > d && slot.level != mMaxLevel) ||
                            ((d >= l.cellSize || std::isnan(d)) && slot.level != 0);
        if (!resize && CellKey(slot.level, centre) == slot.key)
            return;
    }
    const uint32_t value = Unlink(slot);
    Place(slot, radius, centre, value);
}

// Returns the stored value, or 0 for an invalid handle, which looks the same as a stored 0.
uint32_t cHierarchicalGrid::Remove(uint32_t handle)
{
    if (!ValidHandle(handle))
        return 0;
    Slot& slot = SlotAt(handle);
    // Pushes the slot on the free list; Unlink reads only level, key and entry, so changing the
    // state first does no harm.
    slot.state = kSlotFree | mFreeHead;
    mFreeHead = handle;
    --mObjectCount;
    if (mLevels.empty() && slot.level >= 0)
        return 0;
    return Unlink(slot);
}

// mFull is raised as the last place is filled, not at the next attempt, so that the walks stop at
// once. A result count equal to the capacity may therefore mean that more objects matched.
bool cHierarchicalGrid::Write(uint32_t value)
{
    if (mCursor >= mEnd) {
        mFull = true;
        return false;
    }
    *mCursor++ = value;
    if (mCursor >= mEnd)
        mFull = true;
    return true;
}

bool cHierarchicalGrid::WriteCell(const Level& level, uint32_t key)
{
    auto found = level.cells.find(key);
    if (found == level.cells.end())
        return true;
    for (uint32_t value : found->second)
        if (!Write(value))
            return false;
    return !mFull;
}

bool cHierarchicalGrid::Begin(int32_t capacity, uint32_t* out)
{
    if (capacity <= 0 || !out || mLevels.empty())
        return false;
    mCursor = out;
    mEnd = out + capacity;
    mFull = false;
    return true;
}

// Outside objects come last, so they are the first to be left out when the buffer is short.
int32_t cHierarchicalGrid::Finish(uint32_t* out)
{
    for (uint32_t value : mOutside)
        if (!Write(value))
            break;
    const int32_t written = int32_t(mCursor - out);
    mCursor = mEnd = nullptr;
    return written;
}

// Descends from one cell through occupied children only, writing each visited cell's entries. The
// flags carry the frustum state down: once a box no longer crosses the frustum's boundary, the
// cells beneath it are not classified again.
void cHierarchicalGrid::VisitFrustum(const cFrustum& frustum, int32_t level, uint32_t key, uint32_t flags)
{
    if (mFull)
        return;
    const Level& l = mLevels[size_t(level)];
    if (flags & cFrustum::kCrossing) {
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const float c = float((key >> (10 * a)) & 0x3FF);
            // The box tested is the cell with one cell size added on each side, three cells wide,
            // because objects extend past the cell that holds their centre.
            lo[a] = mOrigin[a] + c * l.cellSize - l.cellSize;
            hi[a] = lo[a] + 3.0f * l.cellSize;
        }
        flags = frustum.ClassifyBox(lo, hi, flags);
        // Level 0 takes objects of any large radius, which can reach past even the widened box, so
        // the root is not rejected.
        if ((flags & cFrustum::kOutsideBit) && level > 0)
            return;
    }
    const uint32_t m = MortonIndex(key);
    if (TestBit(l.direct.get(), m) && !WriteCell(l, key))
        return;
    if (level >= mMaxOccupied || level + 1 >= int32_t(mLevels.size()))
        return;
    const Level& next = mLevels[size_t(level) + 1];
    // Byte m of the next level holds the octant bits of this cell's children.
    const uint8_t bits = next.direct ? uint8_t(next.direct[m] | next.descendants[m]) : 0;
    // Doubling the key doubles all three coordinates, giving the first child; the mask keeps a top
    // bit of x or y from carrying into the next field.
    const uint32_t c = (key & kCoordinateMask) * 2;
    for (uint32_t o = 0; o < 8 && !mFull; ++o)
        if (bits & (1u << o))
            VisitFrustum(frustum, level + 1, c + kChildOffsets[o], flags);
}

int32_t cHierarchicalGrid::QueryFrustum(const cFrustum& frustum, int32_t capacity, uint32_t* out)
{
    if (!Begin(capacity, out))
        return 0;
    VisitFrustum(frustum, 0, 0, cFrustum::kCrossing);
    return Finish(out);
}

// Goes through the occupied levels from coarse to fine, turning the region into a range of cells
// on each one. Stops when the buffer is full or when a scanned level shows nothing beneath the
// cells it visited.
void cHierarchicalGrid::ScanLevels(int32_t kind, const float* a, const float* b, float radius)
{
    for (int32_t i = std::max(mMinOccupied, 0); i <= mMaxOccupied && !mFull; ++i) {
        const Level& l = mLevels[size_t(i)];
        if (l.cells.empty() || !l.direct)
            continue;
        const int32_t cells = int32_t(1u << i);
        const float inv = l.inverseCellSize;
        uint8_t descendants = 0;
        auto visit = [&](int32_t x, int32_t y, int32_t z) {
            const uint32_t key = uint32_t(x) | uint32_t(y) << 10 | uint32_t(z) << 20;
            const uint32_t m = MortonIndex(key);
            // Noted before the entry and distance tests, so that a cell without entries of its
            // own, or out of reach, still lets the scan go on to finer levels.
            descendants |= uint8_t(TestBit(l.descendants.get(), m));
            if (!TestBit(l.direct.get(), m))
                return true;
            if (kind == kSphere) {
                double d2 = 0.0;
                for (int k = 0; k < 3; ++k) {
                    const double c =
                        double(l.cellZeroCentre[k]) + double((key >> (10 * k)) & 0x3FF) * l.cellSize - a[k];
                    d2 += c * c;
                }
                // Compares centre distance with the sum of both radii, which drops the corner
                // cells of the cubic range.
                const double reach = double(l.looseRadius) + radius;
                if (!(d2 < reach * reach))
                    return true;
            }
            return WriteCell(l, key);
        };
        if (kind != kSegment) {
            int32_t lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                if (kind == kSphere) {
                    const double d = (double(a[k]) - mOrigin[k]) * inv;
                    const double t = (double(l.looseRadius) + radius) * inv;
                    // With origin 0, cells of 128, a centre at 600 and radius 50, d is 4.69 and t
                    // 2.26, so the range is 2 up to but not including 7.
                    lo[k] = CellBound(std::floor(d - t), cells);
                    hi[k] = CellBound(std::ceil(d + t), cells);
                } else {
                    // Rounding shifts a bound by at most half a cell, which the 1.866 cells of
                    // margin absorb. With cells of 128 and a minimum of 600 the bound is 2.82,
                    // rounded to 3; objects of cell 2 end at 448 at the latest, well short of the
                    // box.
                    lo[k] = CellBound(std::round((double(a[k]) - mOrigin[k] - l.looseRadius) * inv), cells);
                    hi[k] = CellBound(std::round((double(b[k]) - mOrigin[k] + l.looseRadius) * inv), cells);
                }
            }
            // A bound beyond the level's cells: lower bounds go to 0, upper bounds to the end.
            for (int k = 0; k < 3; ++k) {
                // The cell count is a power of two, so any bit outside cells - 1 marks a value
                // that is negative or too large: with 8 cells, -1 and 9 are caught and 7 is not.
                if (uint32_t(lo[k]) & ~uint32_t(cells - 1))
                    lo[k] = 0;
                if (uint32_t(hi[k]) & ~uint32_t(cells - 1))
                    hi[k] = cells;
            }
            for (int32_t z = lo[2]; z < hi[2] && !mFull; ++z)
                for (int32_t y = lo[1]; y < hi[1] && !mFull; ++y)
                    for (int32_t x = lo[0]; x < hi[0]; ++x)
                        if (!visit(x, y, z))
                            return;
        } else {
            const float m = l.cellSize;
            // Cells whose objects can touch [vmin, vmax] on axis k, with one cell size of margin;
            // hi is exclusive, and false means that none are left.
            auto range = [&](float vmin, float vmax, int k, int32_t& lo, int32_t& hi) {
                lo = std::max(CellBound(std::floor((double(vmin) - mOrigin[k] - m) * inv), cells), 0);
                hi = std::min(CellBound(std::ceil((double(vmax) - mOrigin[k] + m) * inv), cells), cells);
                return lo < hi;
            };
            // The parameter interval of the segment where axis k lies in [v0, v1].
            auto interval = [&](int k, float v0, float v1, float& t0, float& t1) {
                const float d = b[k] - a[k];
                if (d == 0.0f) {
                    t0 = 0.0f;
                    t1 = 1.0f;
                    return;
                }
                float u0 = (v0 - a[k]) / d, u1 = (v1 - a[k]) / d;
                if (u0 > u1)
                    std::swap(u0, u1);
                t0 = std::clamp(u0, 0.0f, 1.0f);
                t1 = std::clamp(u1, 0.0f, 1.0f);
            };
            auto at = [&](int k, float t) { return a[k] + (b[k] - a[k]) * t; };
            int32_t z0, z1;
            // The margin shrinks with the cell size, so a segment that misses every layer here
            // misses those of the finer levels too.
            if (!range(std::min(a[2], b[2]), std::max(a[2], b[2]), 2, z0, z1))
                return;
            // For each z layer, only the part of the segment near that layer decides the y rows,
            // and for each row only the part near both decides the x cells. The cells visited thus
            // follow the line instead of filling its bounding box.
            for (int32_t z = z0; z < z1 && !mFull; ++z) {
                float t0, t1;
                // The layer's loose extent: its objects reach up to a cell size beyond it.
                interval(2, mOrigin[2] + float(z - 1) * m, mOrigin[2] + float(z + 2) * m, t0, t1);
                int32_t y0, y1;
                if (!range(std::min(at(1, t0), at(1, t1)), std::max(at(1, t0), at(1, t1)), 1, y0, y1))
                    continue;
                for (int32_t y = y0; y < y1 && !mFull; ++y) {
                    float s0, s1;
                    interval(1, mOrigin[1] + float(y - 1) * m, mOrigin[1] + float(y + 2) * m, s0, s1);
                    s0 = std::max(s0, t0);
                    s1 = std::min(s1, t1);
                    if (s0 > s1) // no overlap: the nearer end of the layer's interval
                        s0 = s1 = (s0 > t1) ? t1 : t0;
                    int32_t x0, x1;
                    if (!range(std::min(at(0, s0), at(0, s1)), std::max(at(0, s0), at(0, s1)), 0, x0, x1))
                        continue;
                    for (int32_t x = x0; x < x1; ++x)
                        if (!visit(x, y, z))
                            return;
                }
            }
        }
        // No visited cell has occupied cells beneath it, so finer levels have nothing to add near
        // this region.
        if (descendants == 0)
            return;
    }
}

int32_t cHierarchicalGrid::QuerySphere(float radius, const float centre[3], int32_t capacity, uint32_t* out)
{
    if (!Begin(capacity, out))
        return 0;
    // A centre or radius that is not a number bounds no region: only the objects outside.
    if (!AnyNaN(centre, 3) && !std::isnan(radius))
        ScanLevels(kSphere, centre, nullptr, radius);
    return Finish(out);
}

int32_t cHierarchicalGrid::QueryBox(const float min[3], const float max[3], int32_t capacity, uint32_t* out)
{
    if (!Begin(capacity, out))
        return 0;
    // Infinite bounds reach the cube's faces; a bound that is not a number bounds no region.
    if (!AnyNaN(min, 3) && !AnyNaN(max, 3))
        ScanLevels(kBox, min, max, 0.0f);
    return Finish(out);
}

// Chooses among three ways to scan: the bounding box for infinite ends, the clipped segment in the
// normal case, and a widened box when clipping is too imprecise.
int32_t cHierarchicalGrid::QuerySegment(const float start[3], const float end[3], int32_t capacity, uint32_t* out)
{
    if (!Begin(capacity, out))
        return 0;
    if (AnyNaN(start, 3) || AnyNaN(end, 3))
        return Finish(out);
    if (!AllFinite(start, 3) || !AllFinite(end, 3)) {
        // A segment reaching infinity has no usable direction: its bounding box stands in.
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(start[k], end[k]);
            hi[k] = std::max(start[k], end[k]);
        }
        ScanLevels(kBox, lo, hi, 0.0f);
    } else {
        // The part of the segment near the cube (its objects reach at most one cube size
        // beyond it), so that far ends keep the cell arithmetic in range.
        double lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = double(mOrigin[k]) - 2.0 * mSize;
            hi[k] = double(mOrigin[k]) + 3.0 * mSize;
        }
        float a[3], b[3];
        double error = 0.0;
        if (ClipSegment(start, end, lo, hi, a, b, error)) {
            // Ends so far that the clipped part is known only roughly: its box, widened by
            // the error, stands in once the error is more than an eighth of the finest cell.
            if (error <= double(mSize) / double(1u << mMaxLevel) / 8.0)
                ScanLevels(kSegment, a, b, 0.0f);
            else {
                float boxLo[3], boxHi[3];
                for (int k = 0; k < 3; ++k) {
                    // Widened by the error but held to the clipping box, beyond which the true
                    // segment part cannot lie.
                    boxLo[k] = float(std::max(double(std::min(a[k], b[k])) - error, lo[k]));
                    boxHi[k] = float(std::min(double(std::max(a[k], b[k])) + error, hi[k]));
                }
                ScanLevels(kBox, boxLo, boxHi, 0.0f);
            }
        }
    }
    return Finish(out);
}
