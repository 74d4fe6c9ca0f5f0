#pragma once
// A client-mode simulator over the test doubles, current on this thread, on virtual time.

#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"

#include <gtest/gtest.h>

class SimFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime(); // the starting reading
        mOwner = new SimTest::cTestObjectManager();
        mNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, mClientMode, mNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
    }
    void TearDown() override
    {
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
    }

    // Moves virtual time and the wall time by ms (one wall step).
    void Wall(uint64_t ms)
    {
        mClock.AdvanceMilliseconds(ms);
        Gameplay::AdvanceWallTime();
    }
    // One frame of ms.
    void Tick(uint64_t ms, uint8_t localPlayer = 0)
    {
        Wall(ms);
        mSim->Tick(false, localPlayer);
    }

    bool mClientMode = true;
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    SimTest::cTestNeighbours mNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
};
