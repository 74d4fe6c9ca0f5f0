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
    if (!InRange(id) || mInRing.test(id - mFirst))
        return false;
    mSlots[mWrite] = id;
    mInRing.set(id - mFirst);
    mWrite = (mWrite + 1) % kSlots;
    if (mWrite == mRead)
    {
        // Full: the oldest entry is dropped. With one bit per id this cannot happen, but the
        // ring stays consistent if it does.
        mInRing.reset(mSlots[mRead] - mFirst);
        mRead = (mRead + 1) % kSlots;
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
    mRead = (mRead + 1) % kSlots;
    --mCount;
    mInRing.reset(id - mFirst);
    return id;
}

} // namespace Audio
