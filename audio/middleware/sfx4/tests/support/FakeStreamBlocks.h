#pragma once
// A scripted stream queue: hands out its blocks in order, with dry spells where the script
// says so (each dry entry answers one request with "none ready"), records every release,
// and reports the frames available that a test sets.

#include "audio/middleware/sfx4/StreamBlocks.h"

#include <deque>
#include <optional>
#include <vector>

namespace tz::audio::test {

class FakeStreamBlocks final : public sfx4::StreamBlocks
{
public:
    struct Released
    {
        int32_t stream;
        uint32_t channel;
        uint32_t frames;
        bool operator==(const Released&) const = default;
    };

    void Add(const std::vector<uint8_t>& bytes, uint32_t frames, bool continued = false)
    {
        mStorage.push_back(bytes);
        mScript.push_back(sfx4::StreamBlock{nullptr, bytes.size(), frames, continued});
        mScript.back()->data = nullptr; // resolved when handed out (storage may move)
        mIndexes.push_back(mStorage.size() - 1);
    }
    void AddDrySpell()
    {
        mScript.push_back(std::nullopt);
        mIndexes.push_back(0);
    }

    bool NextStreamBlock(int32_t stream, uint32_t channel, sfx4::StreamBlock& block) override
    {
        mRequests.push_back({stream, channel, 0});
        if (mScript.empty())
            return false;
        const std::optional<sfx4::StreamBlock> next = mScript.front();
        const size_t index = mIndexes.front();
        mScript.pop_front();
        mIndexes.pop_front();
        if (!next)
            return false;
        block = *next;
        block.data = mStorage[index].data();
        return true;
    }
    void ReleaseStreamFrames(int32_t stream, uint32_t channel, uint32_t frames) override
    {
        mReleased.push_back({stream, channel, frames});
    }
    uint32_t FramesAvailable(int32_t, uint32_t) override { return mAvailable; }

    std::deque<std::vector<uint8_t>> mStorage;
    std::deque<std::optional<sfx4::StreamBlock>> mScript;
    std::deque<size_t> mIndexes;
    std::vector<Released> mReleased;
    std::vector<Released> mRequests;
    uint32_t mAvailable = 0;
};

} // namespace tz::audio::test
