/*
 * Hands out and takes back byte ranges of a package by best fit over an ordered map of holes and
 * an end mark. Reset must come first, since the end starts at -1. Allocate and Reserve shrink or
 * split holes; Free joins them again, which keeps them apart from each other and from the end.
 */
#include "app/resources/package/FreeSpaceMap.h"

void FreeSpaceMap::Reset(int64_t end)
{
    mHoles.clear();
    mEnd = end;
}

int64_t FreeSpaceMap::Allocate(uint64_t size)
{
    auto best = mHoles.end();
    for (auto it = mHoles.begin(); it != mHoles.end(); ++it)
    {
        if (it->second < size)
            continue;
        if (best == mHoles.end() || it->second < best->second)
            best = it;
        if (it->second == size)
            break;
    }
    // No hole is large enough, so smaller holes stay and the data grows.
    if (best == mHoles.end())
    {
        const int64_t offset = mEnd;
        mEnd += int64_t(size);
        return offset;
    }
    const int64_t offset = best->first;
    const uint64_t holeSize = best->second;
    mHoles.erase(best);
    if (holeSize > size)
        mHoles.emplace(offset + int64_t(size), holeSize - size);
    return offset;
}

void FreeSpaceMap::Free(int64_t offset, uint64_t size)
{
    if (size == 0)
        return;
    // The predecessor is merged first, so a block reaching the end takes the hole before it along:
    // hole 100+20, end 150, Free(120, 30) leaves end 100 and no hole.
    auto successor = mHoles.lower_bound(offset);
    if (successor != mHoles.begin())
    {
        auto predecessor = std::prev(successor);
        if (predecessor->first + int64_t(predecessor->second) == offset)
        {
            offset = predecessor->first;
            size += predecessor->second;
            mHoles.erase(predecessor);
        }
    }
    if (successor == mHoles.end())
    {
        if (offset + int64_t(size) == mEnd)
        {
            mEnd = offset;
            return;
        }
    }
    else if (successor->first == offset + int64_t(size))
    {
        size += successor->second;
        mHoles.erase(successor);
    }
    mHoles.emplace(offset, size);
}

bool FreeSpaceMap::Reserve(int64_t offset, uint64_t size)
{
    if (size == 0)
        return true;
    const int64_t end = offset + int64_t(size);
    if (end > mEnd)
    {
        if (offset < mEnd)
            return false;
        // The end moves before Free runs, so the gap stops short of it and stays a hole: end 100,
        // Reserve(150, 20) gives end 170 and hole 100+50.
        const int64_t oldEnd = mEnd;
        mEnd = end;
        if (offset > oldEnd)
            Free(oldEnd, uint64_t(offset - oldEnd));
        return true;
    }
    auto it = mHoles.upper_bound(offset);
    if (it == mHoles.begin())
        return false;
    --it;
    const int64_t holeStart = it->first;
    const int64_t holeEnd = holeStart + int64_t(it->second);
    if (end > holeEnd)
        return false;
    mHoles.erase(it);
    if (offset > holeStart)
        mHoles.emplace(holeStart, uint64_t(offset - holeStart));
    if (holeEnd > end)
        mHoles.emplace(end, uint64_t(holeEnd - end));
    return true;
}

void FreeSpaceMap::MergeFrom(FreeSpaceMap& other)
{
    for (const auto& [offset, size] : other.mHoles)
        Free(offset, size);
    other.mHoles.clear();
}

uint64_t FreeSpaceMap::FreeBytes() const
{
    uint64_t total = 0;
    for (const auto& hole : mHoles)
        total += hole.second;
    return total;
}
