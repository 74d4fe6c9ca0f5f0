/*
 * Answers inventory queries straight from a public vector, computing each result on demand so that
 * edits by the test show at once.
 */
#pragma once
// A scripted inventory manager for tests: the entries are set by the test.

#include "editor/mode/IInventoryManager.h"

#include <vector>

class cScriptedInventoryManager final : public IInventoryManager
{
public:
    size_t GetEntryCount() const override { return mEntries.size(); }
    const cInventoryEntry* GetEntry(size_t index) const override
    {
        // The pointer refers into mEntries, so adding or removing entries can invalidate it.
        return index < mEntries.size() ? &mEntries[index] : nullptr;
    }
    const cLootRecord* FindLootRecord(uint64_t lootId) const override
    {
        for (const cInventoryEntry& entry : mEntries)
            if (entry.mLoot.mLootId == lootId)
                return &entry.mLoot;
        return nullptr;
    }
    size_t GetEquippedCount() const override
    {
        size_t count = 0;
        for (const cInventoryEntry& entry : mEntries)
            count += entry.mCreatureId != 0 ? 1 : 0;
        return count;
    }

    std::vector<cInventoryEntry> mEntries;
};
