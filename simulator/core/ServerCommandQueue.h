#pragma once
// The server command queue of a server-mode simulator: a chained hash map of 292-byte commands
// keyed by their first word. It starts with one bucket (a shared, always empty bucket array),
// no elements, a maximum load factor of 1.0 and a growth factor of 2.0: an insert that would
// take the count past buckets x load factor first multiplies the bucket count by the growth
// factor into a new array. The shared empty array is never written; a grown array is freed
// when the map grows again or is destroyed.

#include <cstdint>

class cGameSimulator;

struct cServerCommand
{
    uint32_t mKey;
    uint8_t mData[288];
};
static_assert(sizeof(cServerCommand) == 292);

class cServerCommandQueueGlobals
{
public:
    static constexpr float kMaxLoadFactor = 1.0f;
    static constexpr float kGrowthFactor = 2.0f;

    cServerCommandQueueGlobals() = default;
    ~cServerCommandQueueGlobals();
    cServerCommandQueueGlobals(const cServerCommandQueueGlobals&) = delete;
    cServerCommandQueueGlobals& operator=(const cServerCommandQueueGlobals&) = delete;

    // Adds the command, or replaces the one with its key; false when memory ran out (nothing changed).
    bool Insert(const cServerCommand& command);
    // Null when no command has the key.
    const cServerCommand* Find(uint32_t key) const;
    bool Erase(uint32_t key);

    uint32_t GetBucketCount() const { return mBucketCount; }
    uint32_t GetSize() const { return mSize; }
    float GetMaxLoadFactor() const { return mMaxLoadFactor; }
    float GetGrowthFactor() const { return mGrowthFactor; }
    // Whether the map still uses the shared empty bucket array.
    bool UsesSharedBuckets() const;
    // True while every slot of the shared empty bucket array is empty.
    static bool SharedBucketsEmpty();

private:
    struct cNode
    {
        cServerCommand mValue;
        cNode* mNext;
    };
    bool Grow();
    uint32_t BucketOf(uint32_t key, uint32_t count) const { return key % count; }

    cNode** mBuckets = SharedBuckets();
    uint32_t mBucketCount = 1;
    uint32_t mSize = 0;
    float mMaxLoadFactor = kMaxLoadFactor;
    float mGrowthFactor = kGrowthFactor;

    static cNode** SharedBuckets();
};

// The server command of a player's action command: keyed by the player's index, its data the
// player index (u32, little-endian) and then the command's record (header and payload area).
cServerCommand MakeServerCommand(uint32_t playerIndex, const uint8_t* record, uint32_t size);

// Server mode only: makes the simulator's queue (the member stays null when memory runs out).
void CreateServerCommandQueue(cGameSimulator& simulator);
// Frees every command and the queue, and clears the member; nothing without one.
void DestroyServerCommandQueue(cGameSimulator& simulator);
