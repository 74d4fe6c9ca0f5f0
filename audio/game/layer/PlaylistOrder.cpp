/*
 * Keeps a cursor over ids shuffled in place, wrapping at the end.
 */
#include "audio/game/layer/PlaylistOrder.h"

#include "Core/AxlKernel/time/ProgramRand.h"

#include <utility>

namespace Audio
{

bool PlaylistOrder::Clear()
{
    mIds.clear();
    mCursor = 0;
    return true;
}

void PlaylistOrder::Shuffle()
{
    for (size_t i = 1; i < mIds.size(); ++i)
    {
        const size_t j = size_t(Zo::StdC::ProgramRand()) % (i + 1);
        std::swap(mIds[i], mIds[j]);
    }
    mCursor = 0;
    // With {7, 9, 4} and 7 played last, the cursor starts at 1 and gives 9; 7 waits until the
    // order wraps.
    if (mIds.size() >= 2 && mIds[0] == mLastId)
        mCursor = 1;
}

uint32_t PlaylistOrder::Next()
{
    if (mIds.empty())
        return 0;
    if (mCursor >= mIds.size())
        mCursor = 0;
    mLastId = mIds[mCursor++];
    return mLastId;
}

} // namespace Audio
