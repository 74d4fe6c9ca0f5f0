/*
 * Provides test doubles that answer from public fields and count or store calls they get, and a
 * fixture that owns them. A test sets fields such as mSession or mOpenResult, drives mClient, then
 * reads the counters and lists. The fixture holds the doubles by value, so they last for the whole
 * test and need no freeing.
 */
#pragma once
// A game client made with recording neighbours: the front end's fakes for the web services
// and telemetry, the online platform, the game graphics and the online object's session
// face, plus the game client's own neighbours: an online object with a scripted local player
// index and session, a content-sharing cache and a replay playback whose open result is set.

#include "client/game/GameClient.h"

#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakeGraphics.h"
#include "app/shell/states/tests/support/FakeTransport.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "sharing/ISharedAssetCache.h"
#include "ai/replay/IReplayState.h"
#include "src/online/GameServerMessages.h"
#include "src/online/OrvelOnline.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// Plays both the online object and its session's transport, so bytes sent over the session land in
// the same object the test inspects.
class cTestOnlineObject final : public nOrvelNet::cOrvelOnline, public nOrvelNet::IGameServerTransport
{
public:
    uint8_t GetLocalPlayerIndex() const override { return mIndex; }
    bool IsOffline() const override { return mOffline; }
    bool HasReceivedObject(uint32_t) const override { return false; }
    void ClearReceivedObjects() override { ++mClears; }
    void ReinitializeForReplay() override { ++mReinits; }
    void CloseSession() override { ++mCloses; }
    // Null until the test sets mSession, which is how a client without a session is shown.
    nOrvelNet::IGameServerTransport* GetSessionTransport() override { return mSession ? this : nullptr; }
    void DeliverModifierEntry(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void DeliverAnimationState(uint32_t, uint32_t, uint32_t) override {}
    void DeliverAbilityEvent(uint32_t, uint32_t, uint32_t) override {}
    void Send(const uint8_t* bytes, size_t length, int32_t priority, int32_t reliability) override
    {
        // Copies the bytes, as the caller's buffer need not outlive the call. Every message is
        // kept, but priority and reliability only for the last one.
        mSent.emplace_back(bytes, bytes + length);
        mPriority = priority;
        mReliability = reliability;
    }

    uint8_t mIndex = nOrvelNet::cOrvelOnline::kNoLocalPlayer;
    bool mOffline = false;
    bool mSession = false;
    int mClears = 0;
    int mReinits = 0;
    int mCloses = 0;
    std::vector<std::vector<uint8_t>> mSent;
    int32_t mPriority = -1;
    int32_t mReliability = -1;
};

class cTestSharedAssets final : public ISharedAssetCache
{
public:
    bool Lookup(uint64_t id, Zo::ResourceKey* out) override
    {
        auto found = mMetadata.find(id);
        if (found == mMetadata.end())
            return false;
        // A null out asks only whether the id is stored.
        if (out)
            *out = found->second;
        return true;
    }
    bool LookupByKey(uint64_t id, uint32_t, Zo::ResourceKey* out) override { return Lookup(id, out); }
    bool IsPending(uint64_t id) override { return mPending.count(id) != 0; }
    // Leaves mPending alone: an id can be stored and still pending until the test removes it.
    void Store(uint64_t id, const Zo::ResourceKey& metadata) override { mMetadata[id] = metadata; }
    void Refresh(uint64_t id) override { mRefreshed.push_back(id); }

    std::map<uint64_t, Zo::ResourceKey> mMetadata;
    std::set<uint64_t> mPending;
    std::vector<uint64_t> mRefreshed;
};

class cTestReplay final : public IReplayPlayback, public IReplayPlaybackFactory
{
public:
    // Factory and playback are one object, so each playback created shares the same flags and
    // counters. Destroy therefore only counts; the fixture owns the object.
    IReplayPlayback* CreatePlayback() override
    {
        ++mCreated;
        return this;
    }
    int32_t Open(Zo::IO::IStream*) override { return mOpenResult; }
    void FeedPendingMessages() override { ++mFeeds; }
    void Rewind() override {}
    void Destroy() override { ++mDestroyed; }
    uint32_t GetLevelId() override { return 0; }
    uint64_t GetLevelSeed() override { return 0; }
    const char* GetPersonaName(uint64_t) override { return nullptr; }
    void ListCreatureContents(std::vector<cCreatureContent>& out) override { out = mContents; }
    bool IsAtEnd() override { return mAtEnd; }
    // Reports fixed values that do not follow mAtEnd: 30.5 of 120 is a little over a quarter of
    // the way through.
    void GetProgress(int32_t& version, float& length, float& elapsed) override
    {
        version = 3;
        length = 120.0f;
        elapsed = 30.5f;
    }
    bool mAtEnd = false;

    int32_t mOpenResult = 0;
    int mCreated = 0;
    int mDestroyed = 0;
    int mFeeds = 0;
    std::vector<cCreatureContent> mContents;
};

class GameClientFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Drives the client's state machine (without its states) to the state, through sign-in.
    void GoToState(int32_t state);
    // The events the telemetry received, in order.
    const std::vector<std::string>& Events() const { return mWeb.mEvents; }

    Zo::Time::cManualClock mClock;
    // Declared after mClock so that it is built after, and destroyed before, the clock it is
    // given.
    Zo::Time::cScopedClock mClockScope{mClock};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    // Must stay above the fakes constructed with it, since members are built in declaration order.
    cCallLog mLog;
    cFakeWebServices mWeb;
    cFakeOnlinePlatform mPlatform{mLog};
    cFakeGameGraphics mGraphics{mLog};
    cFakeTransport mTransport{mLog};
    cTestOnlineObject mOnline;
    cTestSharedAssets mCache;
    cTestReplay mReplay;
    cGameClient* mClient = nullptr;
};
