#include "audio/game/layer/HandleRing.h"

namespace Audio
{

HandleRing::HandleRing(uint32_t first) : mFirst(first) {}

void HandleRing::Clear()
{
    mRead = mWrite = mCount = 0;
    mInRing.reset();
}

void HandleRing::Fill()
{
    Clear();
    for (uint32_t i = 0; i < kIds; ++i)
        Push(mFirst + i);
}

bool HandleRing::Push(uint32_t id)
{
    if (!InRange(id) || mInRing[id - mFirst])
        return false;
    mSlots[mWrite] = id;
    mInRing[id - mFirst] = true;
    mWrite = Next(mWrite);
    if (mWrite == mRead)
    {
        // Full: the oldest entry is dropped. With one bit per id this cannot happen, but the
        // ring stays consistent if it does.
        mInRing[mSlots[mRead] - mFirst] = false;
        mRead = Next(mRead);
    }
    else
        ++mCount;
    return true;
}

uint32_t HandleRing::Pop()
{
    if (mRead == mWrite)
        return 0;
    const uint32_t id = mSlots[mRead];
    mRead = Next(mRead);
    --mCount;
    mInRing[id - mFirst] = false;
    return id;
}

} // namespace Audio
