#pragma once
// A fixture of the API objects' tests: a hub on a held clock and the fake network module,
// with user 0's component manager bound to a recording RPC connection that the test answers.

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "FakeNetworkModule.h"
#include "FakeRpcConnection.h"
#include "HubTestSupport.h"

#include <gtest/gtest.h>

namespace VardaTest {

class HubWithFakeConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Varda::VardaHub::initialize(&mHub, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
        mHub->getComponentManager(0)->bind(&mConnection, 0);
    }
    void TearDown() override { Varda::VardaHub::destroy(&mHub); }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    Varda::VardaHub* mHub = nullptr;
};

} // namespace VardaTest
