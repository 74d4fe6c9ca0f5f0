/*
 * Takes the connection layer through start-up, connect, disconnect and shutdown, and reads its
 * state back through four-character query selectors. The state is global, so each test begins with
 * the layer stopped and relies on the fixture to stop it again. Adapter functions installed by the
 * tests make the machine id predictable, and a manual clock drives the idle pump.
 */
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fails without touching the address; the machine id then shows twelve zeros.
int NoAdapter(uint8_t*) { return -1; }

int KnownAdapter(uint8_t* address)
{
    const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    for (int i = 0; i < 6; ++i)
        address[i] = bytes[i];
    return 0;
}

void Count(void* data, uint32_t) { ++*static_cast<int*>(data); }

class KeldConnTest : public ::testing::Test
{
protected:
    // Undoes both pieces of global state, even after a failed assertion. The shutdown result is
    // ignored, since it is -1 when the test has already stopped the layer.
    void TearDown() override
    {
        KeldConnShutdown(0);
        KeldConnSetAdapterSourceForTest(nullptr);
    }
};

TEST_F(KeldConnTest, VersionAndOpenAnswerBeforeStartUp)
{
    EXPECT_EQ(uint32_t(KeldConnQuery(KeldFourCC("vers"), 0, nullptr, 0)), 0x08080200u);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("open"), 0, nullptr, 0), 0);
    // The cast restores the array type that KeldFourCC takes: each selector is four characters
    // plus the terminator, which fits char[5].
    for (const char* selector : {"onln", "type", "conn", "bbnd", "addr"})
        EXPECT_EQ(KeldConnQuery(KeldFourCC(*reinterpret_cast<const char(*)[5]>(selector)), 0, nullptr, 0), -1)
            << selector;
    EXPECT_EQ(KeldConnSet(KeldFourCC("xxxx"), 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(KeldConnShutdown(0), -1);
    // Even with a working adapter the id stays empty until start-up.
    KeldConnSetAdapterSourceForTest(KnownAdapter);
    EXPECT_STREQ(KeldConnMachineId(), "");
}

TEST_F(KeldConnTest, StartConnectDisconnectShutdown)
{
    ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
    // A second start-up is refused and leaves the running layer open, as the next query shows.
    EXPECT_EQ(KeldConnStartup(nullptr), -1);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("open"), 0, nullptr, 0), 1);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("type"), 0, nullptr, 0), 4);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("bbnd"), 0, nullptr, 0), 1);
    EXPECT_EQ(uint32_t(KeldConnQuery(KeldFourCC("conn"), 0, nullptr, 0)), KeldFourCC("-dsc"));
    EXPECT_EQ(KeldConnQuery(KeldFourCC("upnp"), 0, nullptr, 0), -1);
    // The peer port is taken from the option text and read back below through "pprt".
    EXPECT_EQ(KeldConnConnect(nullptr, "-noupnp peerport=3658", 0), 0);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("pprt"), 0, nullptr, 0), 3658);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("onln"), 0, nullptr, 0), 1);
    EXPECT_EQ(uint32_t(KeldConnQuery(KeldFourCC("conn"), 0, nullptr, 0)), KeldFourCC("+onl"));
    EXPECT_EQ(KeldConnDisconnect(), 0);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("onln"), 0, nullptr, 0), 0);
    EXPECT_EQ(KeldConnShutdown(0), 0);
    EXPECT_EQ(KeldConnQuery(KeldFourCC("open"), 0, nullptr, 0), 0);
    EXPECT_EQ(KeldConnShutdown(0), -1);
}

TEST_F(KeldConnTest, MachineIdFromTheHardwareAddress)
{
    ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
    KeldConnSetAdapterSourceForTest(NoAdapter);
    EXPECT_STREQ(KeldConnMachineId(), "$000000000000");
    KeldConnSetAdapterSourceForTest(KnownAdapter);
    EXPECT_STREQ(KeldConnMachineId(), "$001a2b3c4dfe");
    uint8_t address[6] = {};
    EXPECT_EQ(KeldConnQuery(KeldFourCC("macx"), 0, address, sizeof address), 0);
    EXPECT_EQ(address[5], 0xFE);
    KeldConnSetAdapterSourceForTest(nullptr);
    const std::string id = KeldConnMachineId(); // this machine's: "$" and 12 digits
    EXPECT_EQ(id.size(), 13u);
    EXPECT_EQ(id[0], '$');
}

TEST_F(KeldConnTest, TheIdlePumpRunsOnlyWhileStarted)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    int calls = 0;
    KeldIdleClear();
    // Added before start-up: the entry is kept but not called until the layer runs.
    ASSERT_EQ(KeldIdleAdd(Count, &calls), 0);
    KeldIdlePump();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
    // 10 ms is more than the pump's 5 ms spacing, so only the started state decides whether the
    // call happens.
    clock.AdvanceMilliseconds(10);
    KeldIdlePump();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(KeldConnShutdown(0), 0); // also empties the table
    clock.AdvanceMilliseconds(10);
    KeldIdlePump();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
    clock.AdvanceMilliseconds(10);
    KeldIdlePump();
    // The layer is running again, yet the count stays at 1, because shutdown removed the entry and
    // did not merely pause it.
    EXPECT_EQ(calls, 1);
    // The socket layer's threads sleep through the clock: stop them before it goes.
    EXPECT_EQ(KeldConnShutdown(0), 0);
}

} // namespace
