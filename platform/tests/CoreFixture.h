#pragma once
// Starts the TzWare core for a test with its own registry block and id table.

#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"

#include <gtest/gtest.h>

class CoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTable.Init(mSlots, 64);
        ASSERT_TRUE(tz::core::Initialize(mRegistry, sizeof mRegistry, &mTable));
    }
    void TearDown() override { tz::core::Shutdown(); }

    alignas(16) unsigned char mRegistry[4096] = {};
    tz::core::ArenaIdTable::Slot mSlots[64];
    tz::core::ArenaIdTable mTable;
};
