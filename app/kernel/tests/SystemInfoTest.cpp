/*
 * Checks the helpers behind the system record (clock rounding, vendor flags, processor signature,
 * tracer text) on fixed inputs, then fills the record twice on the running machine. Gathered
 * values depend on the machine, so most of them are held to bounds, fixed strings or agreement
 * between the two records.
 */
#include "app/kernel/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, ClockRounding)
{
    // Pairs of measured and expected MHz. Some steps are cut multiples of 33 1/3 (133, 166, 233,
    // 266), so 217 goes up to 233 while 216 stays.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {1004, 1000}, {2990, 3000}, {166, 166}, {133, 133}, {97, 100}, {150, 150}, {120, 120},
        {216, 216},   {217, 233},   {260, 266}, {245, 250}, {290, 300}, {210, 200}, {1666, 1700},
    };
    for (const auto& [measured, expected] : cases)
        EXPECT_EQ(RoundCPUMHz(measured), expected) << measured;
}

TEST(SystemInfo, VendorClassification)
{
    struct Case
    {
        const char* vendor;
        bool amd, intel;
    };
    const Case cases[] = {{"AuthenticAMD", true, false}, {"GenuineIntel", false, true}, {"CentaurHauls", false, false}};
    for (const Case& c : cases)
    {
        cSystemInfo info;
        info.mCPUVendor = c.vendor;
        ClassifyCPUVendor(info);
        EXPECT_EQ(info.mIsAMD, c.amd) << c.vendor;
        EXPECT_EQ(info.mIsIntel, c.intel) << c.vendor;
    }
}

TEST(SystemInfo, NetBurstAndTracerProbes)
{
    // The family is in bits 8 to 11 and the model in bits 4 to 7, so 0xF29 reads as family 15,
    // model 2.
    EXPECT_TRUE(IsNetBurstSignature(0x00000F29));  // family 15, model 2
    EXPECT_TRUE(IsNetBurstSignature(0x00000F64));  // model 6
    EXPECT_FALSE(IsNetBurstSignature(0x00000F74)); // model 7
    EXPECT_FALSE(IsNetBurstSignature(0x000006F6)); // family 6
    EXPECT_TRUE(TracerPidFromStatus("Name:\tx\nTracerPid:\t4242\nUid:\t1\n"));
    EXPECT_FALSE(TracerPidFromStatus("Name:\tx\nTracerPid:\t0\n"));
    EXPECT_FALSE(TracerPidFromStatus("Name:\tx\n"));
    EXPECT_FALSE(IsMacCompatibilityLayer());
}

TEST(SystemInfo, DefaultsAndOneGathering)
{
    const cSystemInfo defaults;
    EXPECT_EQ(defaults.mCPUMHz, 1000.0f);
    EXPECT_EQ(defaults.mProcessorCount, 1u);
    EXPECT_EQ(defaults.mPageFileMB, 1000.0f);

    cSystemInfo first, second;
    FillSystemInfo(first);
    FillSystemInfo(second);
    // Compared exactly: a second gathering that measured the clock afresh and rounded it to
    // another step would fail here.
    EXPECT_EQ(first.mCPUMHz, second.mCPUMHz);
    EXPECT_EQ(first.mCPUArchitecture, second.mCPUArchitecture);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(first.mPlatform.rfind(kPlatformPrefix, 0), 0u) << first.mPlatform;
    EXPECT_GE(first.mProcessorCount, 1u);
    EXPECT_GT(first.mPhysicalMB, 0.0f);
    EXPECT_NE(first.mModulePath.find("AppKernelTests"), std::string::npos) << first.mModulePath;
    EXPECT_EQ(first.mFileVersion, "5.2.0.44");
    EXPECT_EQ(first.mWow64, 0u);
    EXPECT_EQ(first.mCPUVendor.size(), 12u);
    uint32_t cores = 0, packages = 0;
    CountCPUTopology(cores, packages);
    EXPECT_GE(cores, packages);
    EXPECT_GE(packages, 1u);
}

} // namespace
