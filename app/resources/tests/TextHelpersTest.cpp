#include "app/resources/package/Crc64.h"

#include <gtest/gtest.h>

#include <string>

TEST(Crc64Test, EcmaCheckValues)
{
    const char* check = "123456789";
    // The catalogued check values of CRC-64/ECMA-182 (start 0) and CRC-64/WE (start and
    // final complement all ones).
    EXPECT_EQ(Crc64Update(check, 9, 0, false), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(Crc64Update(check, 9, ~0ull, true), 0x62EC59E3F1A4F00Aull);
    // In two pieces.
    EXPECT_EQ(Crc64Update(check + 4, 5, Crc64Update(check, 4, 0, false), false), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(Crc64Update(nullptr, 0, 0x1234, false), 0x1234ull);
    EXPECT_EQ(Crc64Update(nullptr, 0, 0x1234, true), ~0x1234ull);
}
