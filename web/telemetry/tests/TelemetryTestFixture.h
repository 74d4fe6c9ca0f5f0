#pragma once
// A telemetry system on virtual time with the App properties, a message server, a recording
// poster, the online-services lines caught and scripted game-client answers.

#include "web/telemetry/TelemetrySystem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TelemetryTest {

struct cPost
{
    std::string mId;
    std::string mData;
    std::string mSession;
};

struct cRecordingPoster final : ITelemetryPoster
{
    std::vector<cPost> mPosts;
    bool PostEvent(const char* id, const char* data, const char* session) override
    {
        mPosts.push_back({id, data, session});
        return true;
    }
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (const cPost& post : mPosts)
            ids.push_back(post.mId);
        return ids;
    }
    // The data of the last post of the event ("" when none).
    std::string DataOf(const std::string& id) const
    {
        // The search runs from the newest post back, so a repeated event yields its latest data.
        for (auto it = mPosts.rbegin(); it != mPosts.rend(); ++it)
            if (it->mId == id)
                return it->mData;
        return "";
    }
};

struct cScriptedQueries final : ITelemetryGameQueries
{
    bool mHasPosition = false;
    float mPosition[3] = {};
    bool mHasChallenge = false;
    int32_t mChallenge = 0;
    bool mHurt = false;
    bool GetPlayerPosition(float& x, float& y, float& z) override
    {
        // The coordinates are written even when the answer is false, so a caller has to go by the
        // return value.
        x = mPosition[0];
        y = mPosition[1];
        z = mPosition[2];
        return mHasPosition;
    }
    bool GetHostileChallenge(int32_t& total) override
    {
        total = mChallenge;
        return mHasChallenge;
    }
    bool IsPlayerHealthBelowHalf() override { return mHurt; }
};

struct cLineCatcher final : Zo::Messaging::IHandler
{
    std::vector<std::string> mLines;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        // A message of another type or without a string is kept as "", so the number of lines
        // still equals the number of messages; building a std::string from null would be
        // undefined.
        mLines.push_back(basic && basic->GetStringParam(0) ? basic->GetStringParam(0) : "");
        return true;
    }
};

inline uint32_t Id(const char* name)
{
    // The hash ignores case, so the spelling of a property name may differ in case and still find
    // the same property.
    return Zo::StdC::FNV1HashString8NoCase(name);
}

class TelemetryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppPropertyList(mApp.get());
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mServer.AddHandler(&mLines, kMsgTelemetryLine);
        mSystem.SetPoster(&mPoster);
        mSystem.SetGameQueries(&mQueries);
        mApp->SetBool(Id("TelemetryUseHarlo"), true);
        ProgramRandomState() = 1;
    }
    void TearDown() override
    {
        // The session ends first because GameExit can still log its exit event, which needs the
        // poster, the properties and the message server in place.
        mSystem.GameExit();
        SetMessageManager(nullptr);
        mServer.Shutdown();
        SetAppPropertyList(nullptr);
    }
    // A full-mode session with an account id.
    void StartFull(uint64_t account = 7)
    {
        // A rate of 100 lies above the generator's draws, so setting 2 gives mode 2 here whatever
        // the seed.
        mSystem.SetConfig(2, 100.0f);
        mSystem.Start();
        mSystem.SetAccountId(account);
    }

    Zo::Time::cManualClock mClock{1'000'000'000, 0};
    // Members are built in this order and destroyed in reverse: the virtual clock is in force
    // before mSystem is built, and mSystem goes before the poster and queries it was given.
    Zo::Time::cScopedClock mScoped{mClock};
    KernelTest::Held<cDirectPropertyList> mApp{8u};
    Zo::Messaging::MessageServer mServer;
    cLineCatcher mLines;
    cRecordingPoster mPoster;
    cScriptedQueries mQueries;
    cTelemetrySystem mSystem;
};

} // namespace TelemetryTest
