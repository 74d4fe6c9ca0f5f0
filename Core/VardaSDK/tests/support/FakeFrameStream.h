#pragma once
// FakeFrameStream: a scripted frame stream. Incoming bytes arrive in reads (each read hands
// out at most the rest of the current chunk, so one chunk is one TCP segment); sends are
// recorded and may be cut short or fail.

#include "Core/VardaSDK/include/VardaSDK/IFrameStream.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace VardaTest {

class FakeFrameStream final : public Varda::IFrameStream
{
public:
    struct Log
    {
        std::vector<uint8_t> sent;
        int connects = 0;
        int disconnects = 0;
        int largestRead = 0;
    };

    explicit FakeFrameStream(Log& log) : mLog(log) {}

    int connectResult = 0;
    int statusValue = 1;
    bool closed = false;    // reads return -1 once the chunks are used up
    int sendResult = 0;     // negative: every send fails
    int sendLimit = 1 << 30; // most bytes taken per send
    std::deque<std::vector<uint8_t>> chunks;

    void arrive(const std::vector<uint8_t>& bytes) { chunks.push_back(bytes); }

    int connect(bool, const char*, uint32_t, int) override
    {
        ++mLog.connects;
        return connectResult;
    }
    void disconnect() override { ++mLog.disconnects; }
    void pump() override {}
    int status() override { return statusValue; }
    int read(uint8_t* buffer, int size) override
    {
        mLog.largestRead = std::max(mLog.largestRead, size);
        while (!chunks.empty() && chunks.front().empty())
            chunks.pop_front();
        if (chunks.empty())
            return closed ? -1 : 0;
        auto& chunk = chunks.front();
        const int n = std::min(size, int(chunk.size()));
        std::memcpy(buffer, chunk.data(), size_t(n));
        chunk.erase(chunk.begin(), chunk.begin() + n);
        return n;
    }
    int send(const uint8_t* data, int size) override
    {
        if (sendResult < 0)
            return sendResult;
        const int n = std::min(size, sendLimit);
        mLog.sent.insert(mLog.sent.end(), data, data + n);
        return n;
    }

private:
    Log& mLog;
};

} // namespace VardaTest
