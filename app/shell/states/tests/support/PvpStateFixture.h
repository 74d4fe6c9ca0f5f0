#pragma once
// A running state machine over the fake neighbours with the spaceship scene's tuning: each
// camera move of the scene plays one fake spline camera of one frame, named after its list,
// so a test can tell the room a state showed. The scene is reset before and after.

#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class cPvpStateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetSpaceshipScene() = cSpaceshipScene();
        for (int list = 1; list <= 13; ++list)
            mFakes.mSimulator.mCameraFrames[cSpaceshipTuningFolder::ListCamera(list)] = 1;
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
    }
    void TearDown() override
    {
        mMachine.Shutdown();
        GetSpaceshipScene() = cSpaceshipScene();
    }

    // Enters the state through sign-in; the log and the messages sent start with the entry, the telemetry after it
    // (the scene logs its own).
    void Reach(int32_t id)
    {
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
        mMachine.ApplyPendingChange();
        mFakes.mLog.Clear();
        mFakes.mClient.mWatchModes.clear();
        mFakes.mTransport.mSent.clear();
        ASSERT_TRUE(mMachine.SetNextState(id));
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), id);
        mFakes.mWeb.mEvents.clear();
    }
    // Leaves the current state for next (which the table must allow).
    void Leave(int32_t next)
    {
        ASSERT_TRUE(mMachine.SetNextState(next));
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), next);
    }
    void Frame()
    {
        mMachine.ApplyPendingChange();
        mMachine.Update();
        mMachine.PostUpdate();
    }
    size_t Count(const std::string& line) const { return mFakes.mLog.Count(line); }
    // The bytes of every message sent of the family.
    std::vector<std::vector<uint8_t>> SentOf(uint32_t family) const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& message : mFakes.mTransport.mSent)
            if (message.mFamily == family)
                sent.push_back(message.mBytes);
        return sent;
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    cSpaceshipTuningFolder mTuning;
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};
