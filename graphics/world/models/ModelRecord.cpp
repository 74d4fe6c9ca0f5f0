/*
 * Hands out model and group records from two block pools and turns them into 64-bit handles and
 * back. Taking a record resets it and binds it to a world, and HandleOf packs its pool index and
 * generation. The Find functions unpack a handle and refuse it when kind, generation or world does
 * not match. Giving a record back advances its generation, so handles made before that stop
 * resolving.
 */
#include "graphics/world/models/ModelRecord.h"

#include <memory>

namespace {

// Records live in blocks that never move, so a record's address stays valid while the pool
// grows; indices count across blocks.
template <typename Record>
class tRecordPool
{
public:
    static constexpr uint32_t kBlock = 256;

    Record* Take()
    {
        if (mFree.empty()) {
            const uint32_t base = uint32_t(mBlocks.size()) * kBlock;
            mBlocks.push_back(std::make_unique<Record[]>(kBlock));
            // Pushed from the block's end, so back() yields the lowest index first: the first
            // block gives out 0, 1, 2 and so on.
            for (uint32_t i = kBlock; i-- > 0;) {
                mBlocks.back()[i].poolIndex = base + i;
                mFree.push_back(&mBlocks.back()[i]);
            }
        }
        Record* record = mFree.back();
        mFree.pop_back();
        // Generation and index belong to the slot, not to its current user, so they are carried
        // across the reset below.
        const uint32_t generation = record->generation;
        const uint32_t index = record->poolIndex;
        *record = Record();
        record->generation = generation;
        record->poolIndex = index;
        record->inUse = true;
        ++mInUse;
        return record;
    }

    void GiveBack(Record* record)
    {
        const uint32_t generation = record->generation + 1;
        const uint32_t index = record->poolIndex;
        *record = Record();
        // A generation that wraps past 0xFFFFFFFF skips 0 and restarts at 1, the value a new
        // record has.
        record->generation = generation == 0 ? 1 : generation;
        record->poolIndex = index;
        record->world = nullptr;
        mFree.push_back(record);
        --mInUse;
    }

    Record* At(uint32_t index)
    {
        const uint32_t block = index / kBlock;
        // Checking the block is enough, since the remainder lies within it: with one block, index
        // 256 gives block 1 and so null.
        return block < mBlocks.size() ? &mBlocks[block][index % kBlock] : nullptr;
    }

    uint32_t InUse() const { return mInUse; }

private:
    std::vector<std::unique_ptr<Record[]>> mBlocks;
    std::vector<Record*> mFree;
    uint32_t mInUse = 0;
};

tRecordPool<ModelRecord>& Models()
{
    static tRecordPool<ModelRecord> pool;
    return pool;
}

tRecordPool<ModelGroupRecord>& Groups()
{
    static tRecordPool<ModelGroupRecord> pool;
    return pool;
}

template <typename Record>
Record* Find(tRecordPool<Record>& pool, ModelHandle handle, const cModelWorld* world, bool group)
{
    if (handle == kNoModel || ModelRecords::IsGroupHandle(handle) != group)
        return nullptr;
    // The low 31 bits hold the index plus one, so 1 means slot 0 and 0 names no slot.
    const uint32_t low = uint32_t(handle) & 0x7FFFFFFFu;
    if (low == 0)
        return nullptr;
    Record* record = pool.At(low - 1);
    if (!record || !record->inUse || record->generation != uint32_t(handle >> 32) || !record->world)
        return nullptr;
    if (world && record->world != world)
        return nullptr;
    return record;
}

} // namespace

namespace ModelRecords {

ModelRecord* TakeModel(cModelWorld* world)
{
    ModelRecord* record = Models().Take();
    record->world = world;
    return record;
}

void GiveBackModel(ModelRecord* record)
{
    if (record)
        Models().GiveBack(record);
}

ModelGroupRecord* TakeGroup(cModelWorld* world)
{
    ModelGroupRecord* record = Groups().Take();
    record->world = world;
    record->members.reserve(8);
    return record;
}

void GiveBackGroup(ModelGroupRecord* record)
{
    if (record)
        Groups().GiveBack(record);
}

ModelHandle HandleOf(const ModelRecord* record)
{
    return record ? (ModelHandle(record->generation) << 32) | (record->poolIndex + 1) : kNoModel;
}

ModelHandle HandleOf(const ModelGroupRecord* record)
{
    // Generation 1 at index 0 gives 0x0000000180000001 here and 0x0000000100000001 for a model.
    return record ? (ModelHandle(record->generation) << 32) | 0x80000000u | (record->poolIndex + 1) : kNoModel;
}

ModelRecord* FindModel(ModelHandle handle, const cModelWorld* world)
{
    return Find(Models(), handle, world, false);
}

ModelGroupRecord* FindGroup(ModelHandle handle, const cModelWorld* world)
{
    return Find(Groups(), handle, world, true);
}

ModelRecord* ModelAtIndex(uint32_t index)
{
    ModelRecord* record = Models().At(index);
    // No generation is compared here, so an index kept too long finds whichever live model holds
    // the slot now.
    return record && record->inUse && record->world ? record : nullptr;
}

uint32_t ModelsInUse() { return Models().InUse(); }
uint32_t GroupsInUse() { return Groups().InUse(); }

} // namespace ModelRecords
