#pragma once
// The spatial index of a model world: a loose octree stored level by level. Level i cuts the
// world cube into 2^i cells per axis and keeps only its occupied cells, keyed by their packed
// coordinates; per level two bitsets in Morton order say which cells hold objects directly
// and which have objects below them, so queries skip empty regions and levels. An object
// (the centre and radius of its bounding sphere and a 32-bit value) lives in one cell of the
// level that fits its size, or in the outside list when its centre is not in the cube.
// Queries are conservative: every object whose cell may touch the region is returned, and
// objects outside the cube are returned by every query. Infinite or huge query bounds reach
// the cube's faces; a query with a coordinate or radius that is not a number bounds no region
// and returns only the objects outside. A cube of no size (or a non-finite one) holds no
// point, so all its objects are outside; an object whose radius is not a number goes to the
// top level.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class cFrustum;

class cHierarchicalGrid
{
public:
    static constexpr uint32_t kOutsideKey = 0xFFFFFFFFu;
    static constexpr int32_t kMaxLevels = 6;

    cHierarchicalGrid() = default;
    ~cHierarchicalGrid();
    cHierarchicalGrid(const cHierarchicalGrid&) = delete;
    cHierarchicalGrid& operator=(const cHierarchicalGrid&) = delete;

    // The cube from origin with edge size; a max level outside 1..6 becomes 6.
    bool Init(const float origin[3], float size, int32_t minLevel, int32_t maxLevel);
    // Back to the empty state without levels; every handle becomes invalid.
    bool Clear();

    // The handle of the object, valid until Remove.
    uint32_t Insert(float radius, const float centre[3], uint32_t value);
    void Update(uint32_t handle, float radius, const float centre[3]);
    // The value stored for the object.
    uint32_t Remove(uint32_t handle);

    // Each returns the number of values written to out (at most capacity).
    int32_t QueryFrustum(const cFrustum& frustum, int32_t capacity, uint32_t* out);
    int32_t QuerySphere(float radius, const float centre[3], int32_t capacity, uint32_t* out);
    int32_t QueryBox(const float min[3], const float max[3], int32_t capacity, uint32_t* out);
    int32_t QuerySegment(const float start[3], const float end[3], int32_t capacity, uint32_t* out);

    int32_t GetMinOccupiedLevel() const { return mMinOccupied; }
    int32_t GetMaxOccupiedLevel() const { return mMaxOccupied; }
    int32_t GetObjectCount() const { return mObjectCount; }
    int32_t GetLevelCount() const { return int32_t(mLevels.size()); }
    // The level (-1 outside) and cell key of an object.
    int32_t GetObjectLevel(uint32_t handle) const;
    uint32_t GetObjectCell(uint32_t handle) const;
    // The level an object of this radius goes to.
    int32_t LevelForRadius(float radius) const;
    // The cell key of a point at a level (kOutsideKey when outside the cube).
    uint32_t CellKey(int32_t level, const float point[3]) const;

    static uint32_t MortonIndex(uint32_t key);

private:
    using EntryList = std::list<uint32_t>;

    struct Level
    {
        float cellSize = 0;
        float halfCell = 0;
        float inverseCellSize = 0;
        float looseRadius = 0;
        float cellZeroCentre[3] = {};
        std::unordered_map<uint32_t, EntryList> cells;
        std::unique_ptr<uint8_t[]> direct;
        std::unique_ptr<uint8_t[]> descendants;
    };

    struct Slot
    {
        uint32_t state = 0; // bit 31 free; bits 0-29 next free slot
        int32_t level = -1;
        uint32_t key = kOutsideKey;
        EntryList::iterator entry;
    };

    Slot& SlotAt(uint32_t handle) { return mChunks[handle >> 7][handle & 127]; }
    const Slot& SlotAt(uint32_t handle) const { return mChunks[handle >> 7][handle & 127]; }
    bool ValidHandle(uint32_t handle) const;
    void Place(Slot& slot, float radius, const float centre[3], uint32_t value);
    uint32_t Unlink(Slot& slot);
    void AllocateBitsets(int32_t level);
    bool Write(uint32_t value);
    bool WriteCell(const Level& level, uint32_t key);
    void VisitFrustum(const cFrustum& frustum, int32_t level, uint32_t key, uint32_t flags);
    bool Begin(int32_t capacity, uint32_t* out);
    // Appends the outside objects while room remains; the number written.
    int32_t Finish(uint32_t* out);
    // The level-by-level scan of the sphere, box and segment queries.
    void ScanLevels(int32_t kind, const float* a, const float* b, float radius);

    float mOrigin[3] = {};
    float mSize = 0;
    float mInverseSize = 0;
    bool mCubeHoldsPoints = false;
    int32_t mMaxLevel = 0;
    int32_t mMinOccupied = 1000;
    int32_t mMaxOccupied = 0;
    int32_t mObjectCount = 0;
    std::vector<Level> mLevels;
    EntryList mOutside;
    uint32_t* mCursor = nullptr;
    uint32_t* mEnd = nullptr;
    bool mFull = false;
    std::vector<std::unique_ptr<Slot[]>> mChunks;
    uint32_t mSlotsUsed = 0; // slots handed out so far (free ones included)
    uint32_t mFreeHead = 0x3FFFFFFF;
};
