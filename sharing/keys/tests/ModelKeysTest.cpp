// Origin codes of model keys.

#include "sharing/keys/ModelKeys.h"


#include <gtest/gtest.h>

namespace {

constexpr uint32_t kCreature = 0x2B978C46u;

TEST(ModelKeys, TheOriginCodeIsBits24To28OfTheGroup)
{
    struct Case
    {
        uint32_t mGroup;
        uint32_t mCode;
    };
    // 0x40626200: 0100 0000 -> 0; 0x41...: 1 (shared); 0x42...: 2; 0x5F...: 31; 0xE2...: 2 (the
    // top bits are not part of it).
    for (const Case& c : {Case{0x40626200u, 0}, Case{0x41626200u, 1}, Case{0x42626200u, 2}, Case{0x5F000000u, 31},
                          Case{0xE2000000u, 2}})
        EXPECT_EQ(Sharing::KeyOriginCode({1, kCreature, c.mGroup}), c.mCode) << std::hex << c.mGroup;
}

} // namespace
