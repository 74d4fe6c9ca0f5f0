/*
 * Packs a table of rows into one stream, each row becoming an element of N * sizeof(T) bytes.
 */
#pragma once
// Test fixtures' mesh streams, filled from a table of values.

#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

template <class T, size_t N>
RefSlot32 MakeStream(int32_t usage, int32_t type, int32_t domain, const std::vector<std::array<T, N>>& values)
{
    RefSlot32 slot;
    slot.mUsage = usage;
    slot.mType = type;
    slot.mDomain = domain;
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(slot.mData.Allocate(int64_t(values.size()), uint16_t(N * sizeof(T))));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(slot.mData.At(i), values[i].data(), N * sizeof(T));
    return slot;
}
