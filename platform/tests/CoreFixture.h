#pragma once
// Starts the TzWare core for a test with its own registry block and id table; and the image
// sink the arena tests write through.

#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/Core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// An arena writer's sink that appends the image (fillers as zero bytes) to a byte vector.
inline void Sink(const void* data, uint32_t length, uint32_t filler, void* user)
{
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), filler, 0);
    if (length)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
}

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
