#pragma once
// cEditorGifCapture: the frame bookkeeping of the editor's time-lapse. Small pictures of the
// model go into the tiles of a square atlas of grid by grid tiles at edit steps; once the budget
// of steps is used up, every second frame (by playback position) is freed and the interval
// between captures doubles, so that the frames stay spread over the whole edit. Freed tiles are
// reused first in, first out, each moving to the end of the playback order.
//
// The owner renders the tile Step hands out and clears the pending flag when the render is done.

#include <cstdint>
#include <string>
#include <vector>

class cEditorNameDetokenizer;

class cEditorGifCapture
{
public:
    // The grid the capture starts with before the App's grid property is read.
    static constexpr uint32_t kDefaultGrid = 6;

    cEditorGifCapture() { Reset(kDefaultGrid); }

    void Reset(uint32_t grid);
    // One edit step (force false) or the final picture (force true). True with the tile to render
    // when a frame is due and its tile lies inside the atlas; false while a render is pending
    // (then nothing, not even the step count, changes) or when nothing is to be rendered.
    bool Step(bool force, uint32_t& tile);

    bool IsPending() const { return mbPending; }
    void SetPending(bool pending) { mbPending = pending; }
    uint32_t GetGrid() const { return mGrid; }
    uint32_t GetTileCount() const { return mGrid * mGrid; }
    uint32_t GetStepCount() const { return mStepCount; }
    uint32_t GetLastCapturedStep() const { return mLastCapturedStep; }
    uint32_t GetRecycledTile() const { return mRecycledTile; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetRecycling() const { return mRecycling; }
    uint32_t GetInterval() const { return mInterval; }
    const std::vector<uint32_t>& GetTileOrder() const { return mTileOrder; }
    const std::vector<uint32_t>& GetFreeTiles() const { return mFreeTiles; }

    // What the GIF is written from: the frame count, and whether the tile order applies (the
    // atlas order when fewer steps than tiles were captured). False when there is nothing to
    // write yet (no steps, or a render pending).
    bool GetFrames(int32_t& frameCount, bool& useOrder) const;

    // The GIF's name: the template's text (or the fallback literal) with the tokens filled from
    // the source, with the prefix and the date and time given; made safe for a file name.
    static std::string MakeName(cEditorNameDetokenizer& tokens, const char16_t* templateText, uint32_t year,
                                uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);

private:
    uint32_t mGrid = kDefaultGrid;
    uint32_t mStepCount = 0;
    uint32_t mLastCapturedStep = 0;
    uint32_t mRecycledTile = 0;
    uint32_t mCapacity = 0;
    uint32_t mRecycling = 0;
    uint32_t mInterval = 1;
    std::vector<uint32_t> mTileOrder;
    std::vector<uint32_t> mFreeTiles;
    bool mbPending = false;
};
