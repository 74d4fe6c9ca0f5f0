/*
 * Checks which message types an event mask lets through and how the parameters of a WinMessage
 * hold values of different kinds. The accepted types are written out in full for each mask, so a
 * type that moves to another mask, or into two, shows up as a difference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/WinMessage.h"

namespace Zo::AxlWin {
namespace {

// The types each mask lets through among 0..31 and a few larger ones.
std::vector<uint32_t> Accepted(uint32_t mask)
{
    std::vector<uint32_t> types;
    for (uint32_t type = 0; type < 32; ++type)
        if (MaskAccepts(mask, type))
            types.push_back(type);
    // 0x1000 and 0x1001 pass every mask in the table, even 0, while the other two pass only with
    // 0x80.
    for (uint32_t type : {0x1000u, 0x1001u, 0x287259F6u, 0x4ECD5687u})
        if (MaskAccepts(mask, type))
            types.push_back(type);
    return types;
}

TEST(WinMessageTest, EventMasksSelectTheirTypes)
{
    struct Case
    {
        uint32_t mMask;
        std::vector<uint32_t> mTypes;
    };
    const Case cases[] = {
        {0x0, {0x1000, 0x1001}},
        {0x8, {14, 15, 0x1000, 0x1001}},
        {0x100, {15, 0x1000, 0x1001}},
        {0x1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 23, 24, 25, 0x1000, 0x1001}},
        {0x40, {10, 11, 26, 27, 0x1000, 0x1001}},
        {0x20, {19, 21, 0x1000, 0x1001}},
        {0x400, {16, 17, 0x1000, 0x1001}},
        {0x2, {12, 0x1000, 0x1001}},
        {0x4, {13, 0x1000, 0x1001}},
        {0x10, {18, 0x1000, 0x1001}},
        {0x200, {20, 0x1000, 0x1001}},
        {0x80, {28, 29, 30, 31, 0x1000, 0x1001, 0x287259F6, 0x4ECD5687}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accepted(c.mMask), c.mTypes) << std::hex << c.mMask;
    EXPECT_EQ(EventMaskForType(0), 0u);
    // Type 15 belongs to two masks, 0x8 and 0x100, and either bit alone admits it.
    EXPECT_EQ(EventMaskForType(15), 0x108u);
    EXPECT_EQ(EventMaskForType(0xFFFFFFFFu), 0x80u);
}

TEST(WinMessageTest, ParametersKeepTheirTypes)
{
    int marker = 0;
    WinMessage message = MakeMessage(kMsgMouseDown);
    message.SetFloat(0, 12.5f).SetFloat(1, -3.25f).SetUInt(2, 0x8).SetInt(3, kMouseButtonPrimary);
    const WinMessage copy = message;
    EXPECT_EQ(copy.mType, 6u);
    EXPECT_EQ(copy.GetFloat(0), 12.5f);
    EXPECT_EQ(copy.GetFloat(1), -3.25f);
    EXPECT_EQ(copy.GetUInt(2), 0x8u);
    EXPECT_EQ(copy.GetInt(3), 1000);
    message.SetInt(0, -1).SetPointer(3, &marker);
    EXPECT_EQ(message.GetInt(0), -1);
    // Signed and unsigned access read the same 32 bits, so -1 comes back as 0xFFFFFFFF.
    EXPECT_EQ(message.GetUInt(0), 0xFFFFFFFFu);
    EXPECT_EQ(message.Get<int>(3), &marker);
    EXPECT_EQ(message.mpSource, nullptr);
    EXPECT_EQ(message.mpTarget, nullptr);
}

} // namespace
} // namespace Zo::AxlWin
