#pragma once
// The movie player as a recorder: a played movie runs until it is stopped by the test or
// skipped, and a skip takes effect only once the request's skip delay has passed on the clock
// seam.

#include "app/shell/states/tests/support/CallLog.h"
#include "sharing/IMovieManager.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <vector>

class cFakeMovieManager final : public IMovieManager
{
public:
    explicit cFakeMovieManager(cCallLog& log) : mLog(log) {}
    bool Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request) override
    {
        mLog.Add("movie.play");
        mPlayed.push_back(key);
        mRequests.push_back(request);
        mPlaying = true;
        mStartMs = Zo::Time::GetTickCount();
        return true;
    }
    bool IsPlaying() override { return mPlaying; }
    void Skip() override
    {
        mLog.Add("movie.skip");
        if (mPlaying && mRequests.size() &&
            Zo::Time::GetTickCount() - mStartMs >= uint32_t(mRequests.back().mSkipDelay * 1000.0f))
        {
            mPlaying = false;
            mLog.Add("movie.skipped");
        }
    }

    bool mPlaying = false;
    std::vector<Zo::ResourceKey> mPlayed;
    std::vector<cMoviePlayRequest> mRequests;

    void Stop() override
    {
        mLog.Add("movie.stop");
        mPlaying = false;
    }

private:
    cCallLog& mLog;
    uint32_t mStartMs = 0;
};
