#include "web/telemetry/TelemetryCatalogue.h"

#include <gtest/gtest.h>

TEST(TelemetryCatalogue, CodesAndClassesOfListedAndUnknownNames)
{
    struct cCase
    {
        const char* mName;
        uint32_t mCodes[3];
        int32_t mClass;
    } const cases[] = {
        // "BOOT" "STRT" "XXXX" read as big-endian words.
        {"TARN_GAMESTART", {1112493908u, 1398035028u, 1482184792u}, 3},
        {"TARN_PATH", {0x544C4D33u, 0x50415448u, 0x494E464Fu}, 2},
        {"TARN_AFK_START", {0x544C4D33u, 0x494E464Fu, 0x41464B53u}, 1},
        {"TARN_AFFIX", {0x544C4D33u, 0x41464958u, 0x58585858u}, 0},
        // Unknown, and the exact comparison: "ERRO" "UNKN" "XXXX", class 0.
        {"TARN_gamestart", {1163022927u, 1431194446u, 1482184792u}, 0},
        {"TARN_local_FPS_INFO", {1163022927u, 1431194446u, 1482184792u}, 0},
    };
    for (const cCase& c : cases) {
        uint32_t codes[3] = {};
        GetTelemetryEventCodes(c.mName, codes);
        EXPECT_EQ(codes[0], c.mCodes[0]) << c.mName;
        EXPECT_EQ(codes[1], c.mCodes[1]) << c.mName;
        EXPECT_EQ(codes[2], c.mCodes[2]) << c.mName;
        EXPECT_EQ(GetTelemetryContextClass(c.mName), c.mClass) << c.mName;
    }
}

TEST(TelemetryCatalogue, RestrictedAndInternalNames)
{
    EXPECT_TRUE(IsRestrictedTelemetryEvent("TARN_LEVEL_END"));
    EXPECT_TRUE(IsRestrictedTelemetryEvent("TARN_CREATURE_COLLECTED"));
    EXPECT_FALSE(IsRestrictedTelemetryEvent("TARN_PACE"));
    EXPECT_FALSE(IsRestrictedTelemetryEvent("tarn_level_end"));
    EXPECT_TRUE(IsInternalTelemetryEvent("TARN_local_FPS_INFO"));
    EXPECT_FALSE(IsInternalTelemetryEvent("TARN_LOCAL_FPS_INFO"));
}
