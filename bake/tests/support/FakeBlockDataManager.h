#pragma once
// A block data manager for tests: scripted queued work and latest bake id, cancels recorded.

#include "bake/IBlockDataManager.h"

#include <vector>

class cFakeBlockDataManager final : public IBlockDataManager
{
public:
    bool HasQueuedWork() override { return mQueuedWork; }
    void CancelRequestGroup(uint32_t group) override { mCancelled.push_back(group); }
    uint32_t GetLastBakeId() override { return mLastBakeId; }

    bool mQueuedWork = false;
    uint32_t mLastBakeId = 0;
    std::vector<uint32_t> mCancelled;
};
