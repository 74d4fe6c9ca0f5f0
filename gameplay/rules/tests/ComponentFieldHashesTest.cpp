/*
 * Checks the hash of a run of zero bytes, given by its length alone, against fixed results and
 * against FNV1Hash over a real zeroed buffer.
 */
#include "gameplay/rules/ComponentFieldHashes.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Gameplay;

TEST(ComponentFieldHashes, ZeroBytesHashOfAnySize)
{
    // No bytes leave the hash at its starting value.
    EXPECT_EQ(ZeroBytesHash(0), 0x811c9dc5u);
    EXPECT_EQ(ZeroBytesHash(4), 0x4b95f515u);
    EXPECT_EQ(ZeroBytesHash(8), 0x9be17165u);
    // Past the 4,000 bytes a fixed zero buffer once allowed.
    EXPECT_EQ(ZeroBytesHash(5000), 0x4b7da765u);
    const std::vector<uint8_t> zeros(4001, 0);
    EXPECT_EQ(ZeroBytesHash(4001), Zo::StdC::FNV1Hash(zeros.data(), zeros.size()));
}
