#pragma once
// The client feedback with scripted surroundings: a match world whose players, objects,
// options, tuning values and connection the test sets; the front end's fakes for the sound
// system (with its voice table), the game UI, the graphics, the movies, the telemetry and the
// online platform; a message server whose chat lines and mode-switch requests are recorded;
// and string tables the test fills.

#include "client/feedback/ClientFeedback.h"
#include "client/feedback/IFeedbackWorld.h"

#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class cFakeFeedbackWorld final : public IFeedbackWorld
{
public:
    uint64_t NowMs() override { return mNowMs; }
    uint8_t LocalPlayerIndex() override { return mLocalIndex; }
    bool FindPlayer(uint8_t index, cFeedbackPlayer& out) override;
    bool FindObject(uint32_t handle, cFeedbackObject& out) override;
    bool GetPersonaName(uint64_t userId, std::u16string& out) override;
    int32_t GetOptionValue(uint32_t optionId) override;
    float GetTuningValue(uint32_t propertyId) override;
    bool GetAppPropertyBool(uint32_t propertyId) override { return mAppProperties.count(propertyId) != 0; }
    bool IsLevelTimerOn(bool& second) override
    {
        second = mLevelTimerSecond;
        return mLevelTimerOn;
    }
    bool GetJoinedGameType(int32_t& type) override
    {
        type = mGameType;
        return mGameType >= 0;
    }
    bool GetGameCameraZoom(float& fraction) override
    {
        fraction = mZoom;
        return mHasCamera;
    }
    bool IsOffline() override { return mOffline; }
    bool IsConnected() override { return mConnected; }
    void Reconnect() override { mCalls.push_back("reconnect"); }
    void SetMatchJoinState(int32_t state) override { mCalls.push_back("matchJoin " + std::to_string(state)); }
    uint32_t GetActiveModeId() override { return mModeId; }
    void SetNextState(int32_t state) override { mCalls.push_back("state " + std::to_string(state)); }
    void SetObjectVisible(uint32_t handle, bool visible) override;
    void StartSplineCameraChain(uint32_t handle) override;

    // A player with its creature (an object made for it, player-controlled, on its team).
    cFeedbackPlayer& AddPlayer(uint8_t index, uint8_t team, uint32_t creature, uint64_t userId);
    cFeedbackObject& AddObject(uint32_t handle, uint8_t team);

    uint64_t mNowMs = 100000;
    uint8_t mLocalIndex = kNoPlayerIndex;
    std::map<uint8_t, cFeedbackPlayer> mPlayers;
    std::map<uint32_t, cFeedbackObject> mObjects;
    std::map<uint64_t, std::u16string> mNames;
    std::map<uint32_t, int32_t> mOptions;
    std::map<uint32_t, float> mTuning;
    std::map<uint32_t, bool> mAppProperties;
    bool mLevelTimerOn = false;
    bool mLevelTimerSecond = false;
    int32_t mGameType = -1;
    bool mHasCamera = false;
    float mZoom = 0.0f;
    bool mOffline = false;
    bool mConnected = true;
    uint32_t mModeId = 0;
    std::vector<std::string> mCalls;
};

class FeedbackFixture : public ::testing::Test
{
public:
    // The texts of the string tables (table, id).
    static std::map<std::pair<uint32_t, uint32_t>, std::u16string>& Texts();

protected:
    void SetUp() override;
    void TearDown() override;
    // The option whose id is the FNV-1 hash of the name set to 1 or 0.
    void SetOption(const char* name, bool shown);
    // The alerts shown, as "<kind> <text>" (8-bit).
    std::vector<std::string> Alerts() const;
    // The sound system's log lines that begin with the prefix.
    std::vector<std::string> LogLines(const std::string& prefix) const;
    cFakeSoundSystem& Sound() { return mFakes.mSound; }
    // Voices started for the sound.
    size_t Started(uint32_t sound) const;
    cClientFeedback& Feedback() { return *mFeedback; }

    cFakeNeighbours mFakes;
    cFakeFeedbackWorld mWorld;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    // Chat lines "<channel> <text>" and mode-switch requests "mode <hex>".
    std::vector<std::string> mMessages;
    class cRecorder;
    cRecorder* mRecorder = nullptr;
    cClientFeedback* mFeedback = nullptr;
};
