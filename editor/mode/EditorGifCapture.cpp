/*
 * Decides at each edit step which atlas tile, if any, takes the next picture, and later tells the
 * GIF's writer how many frames there are and in which order. Step first fills the tiles in step
 * order, then reuses tiles from mFreeTiles, while mTileOrder keeps each tile's playback position.
 * Reset starts a new capture, and GetFrames reads the counters that Step leaves. MakeName uses
 * none of that state.
 */
#include "editor/mode/EditorGifCapture.h"

#include "editor/mode/PathSafeName.h"
#include "editor/ui/EditorNameDetokenizer.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstdio>

namespace {

const char16_t kFallbackName[] = u"GIF Name (PLACEHOLDER)";

} // namespace

void cEditorGifCapture::Reset(uint32_t grid)
{
    mGrid = grid;
    mStepCount = 0;
    mRecycledTile = 0;
    mCapacity = grid * grid;
    mRecycling = 0;
    mInterval = 1;
    mTileOrder.clear();
    mFreeTiles.clear();
    mLastCapturedStep = 0;
    for (uint32_t i = 0; i < mCapacity; ++i)
        mTileOrder.push_back(i);
}

bool cEditorGifCapture::Step(bool force, uint32_t& tile)
{
    if (mbPending)
        return false;
    const uint32_t tiles = GetTileCount();
    // Step 0 needs its own test: mLastCapturedStep also starts at 0, so the difference is 0 and
    // not the interval of 1.
    const bool due = mStepCount - mLastCapturedStep == mInterval || mStepCount == 0;
    bool render = false;
    if (due || force)
    {
        bool choose = true;
        if (force && mRecycling != 0)
        {
            // The final picture overwrites the last reused tile.
            tile = mRecycledTile;
            choose = false;
        }
        if (choose)
        {
            if (mRecycling == 0)
            {
                tile = mStepCount;
            }
            else if (!mFreeTiles.empty())
            {
                tile = mFreeTiles.front();
                mFreeTiles.erase(mFreeTiles.begin());
                mRecycledTile = tile;
                // mTileOrder is indexed by tile and holds positions. With 4 tiles in order 0, 1,
                // 2, 3, reusing tile 1 lowers positions 2 and 3 to 1 and 2 and gives tile 1
                // position 3: 0, 3, 1, 2. Counting q upwards keeps a position just lowered from
                // being matched again.
                const uint32_t p = tile < mTileOrder.size() ? mTileOrder[tile] : tiles;
                for (uint32_t q = p + 1; q < tiles; ++q)
                    for (uint32_t& position : mTileOrder)
                        if (position == q)
                        {
                            position = q - 1;
                            break;
                        }
                if (tile < mTileOrder.size())
                    mTileOrder[tile] = tiles - 1;
            }
            else
            {
                // Every freed tile was taken: this step has no tile of its own.
                tile = tiles;
            }
        }
        if (!force)
            mLastCapturedStep = mStepCount;
        // A tile past the atlas is not drawn; the bookkeeping goes on.
        render = tile < tiles;
    }
    ++mStepCount;
    // With grid 2 the capacity is 4: the fifth step makes the count 5, the tiles at positions 1
    // and 3 are freed, the interval becomes 2 and the capacity 8.
    if (mCapacity < mStepCount)
    {
        for (uint32_t i = 1; i < tiles; i += 2)
        {
            const auto it = std::find(mTileOrder.begin(), mTileOrder.end(), i);
            if (it != mTileOrder.end())
                mFreeTiles.push_back(uint32_t(it - mTileOrder.begin()));
        }
        mRecycling = mCapacity;
        mCapacity *= 2;
        mInterval *= 2;
    }
    return render;
}

bool cEditorGifCapture::GetFrames(int32_t& frameCount, bool& useOrder) const
{
    if (mStepCount == 0 || mbPending)
        return false;
    const uint32_t tiles = GetTileCount();
    // With 36 tiles, 36 steps give 36 frames in atlas order. A 37th step gets no tile, so the
    // count stays 36 and the tile order applies from there.
    useOrder = mStepCount - 1 >= tiles;
    frameCount = int32_t(useOrder ? tiles : mStepCount);
    return true;
}

std::string cEditorGifCapture::MakeName(cEditorNameDetokenizer& tokens, const char16_t* templateText, uint32_t year,
                                        uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                                        uint32_t second)
{
    char buffer[32];
    const std::u16string prefix = u"Editor_GIF_";
    std::snprintf(buffer, sizeof buffer, "%04u", year);
    const std::u16string yearText = ConvertToString16(buffer);
    std::snprintf(buffer, sizeof buffer, "%02u", month);
    const std::u16string monthText = ConvertToString16(buffer);
    std::snprintf(buffer, sizeof buffer, "%02u", day);
    const std::u16string dayText = ConvertToString16(buffer);
    // Hyphens part the time because Windows file names cannot hold colons.
    std::snprintf(buffer, sizeof buffer, "%02u-%02u-%02u", hour, minute, second);
    const std::u16string timeText = ConvertToString16(buffer);
    tokens.mText5 = prefix.c_str();
    tokens.mText1 = yearText.c_str();
    tokens.mText2 = monthText.c_str();
    tokens.mText3 = dayText.c_str();
    tokens.mText4 = timeText.c_str();
    std::u16string text;
    tokens.DetokenizeToString(templateText && *templateText ? templateText : kFallbackName, text);
    // The texts above live only for this call.
    tokens.mText1 = tokens.mText2 = tokens.mText3 = tokens.mText4 = tokens.mText5 = nullptr;
    return PathSafeName8(ConvertToString8FromString16(text));
}
