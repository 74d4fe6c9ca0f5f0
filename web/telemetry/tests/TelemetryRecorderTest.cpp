#include "web/telemetry/TelemetryFile.h"
#include "web/telemetry/TelemetryRecorder.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class TelemetryRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = Zo::Test::ProcessScratchDirectory() / "qm-telemetry";
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::filesystem::path mFolder;
    Zo::Time::cManualClock mClock{1'000'000'000, 0};
    Zo::Time::cScopedClock mScoped{mClock};
};

} // namespace

TEST_F(TelemetryRecorderTest, ARecordIsTwentyFourBytesBigEndian)
{
    cTelemetryRecorder recorder(0x100000003ull, mFolder.u16string());
    recorder.SetEnabled(true);
    cTelemetryRecorder::cRecord* record = recorder.AddRecord(5, 7);
    ASSERT_NE(record, nullptr);
    cTelemetryRecorder::SetExtraCount(*record, 2);
    record->mExtra[0] = 1;
    record->mExtra[1] = 2;
    record->mTime.SetSeconds(0x0000000E12345678);
    recorder.Flush(-1);
    EXPECT_EQ(recorder.GetFilePath(), (mFolder / "3-telemetry.dat").string());
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x0E, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 5,
                                           0,    0,    0,    7,    0,    0,    0,    1,    0, 0, 0, 2};
    EXPECT_EQ(ReadFile(recorder.GetFilePath()), expected);

    // A second flush appends.
    recorder.AddRecord(0, 9)->mTime.SetSeconds(1);
    recorder.Flush(0);
    EXPECT_EQ(ReadFile(recorder.GetFilePath()).size(), 40u);
}

TEST_F(TelemetryRecorderTest, TheNewRecordFlushesItsOwnCategoryOnlyPast320Held)
{
    cTelemetryRecorder recorder(1, mFolder.u16string());
    recorder.SetEnabled(true);
    for (int i = 0; i < 320; ++i)
        recorder.AddRecord(i % 2 == 0 ? 5 : 2, uint32_t(i));
    // 320 held: the next record flushes nothing.
    recorder.AddRecord(2, 1000);
    EXPECT_EQ(recorder.GetHeldCount(), 321u);
    EXPECT_FALSE(std::filesystem::exists(recorder.GetFilePath()));
    // 321 held: category 5's 160 records are written and dropped first.
    recorder.AddRecord(5, 1001);
    EXPECT_EQ(recorder.GetHeldCount(), 321u - 160u + 1u);
    cTelemetryFileLayout layout;
    layout.mExtraCount[5] = 0;
    std::vector<cTelemetryFileRecord> records;
    const std::vector<uint8_t> bytes = ReadFile(recorder.GetFilePath());
    ASSERT_TRUE(ReadTelemetryFile(bytes.data(), bytes.size(), layout, records));
    ASSERT_EQ(records.size(), 160u);
    EXPECT_EQ(records.front().mValue, 0u);
    EXPECT_EQ(records.back().mValue, 318u);
}

TEST_F(TelemetryRecorderTest, ADisabledRecorderWritesNothingAndABadCategoryIsRefused)
{
    cTelemetryRecorder recorder(1, mFolder.u16string());
    recorder.AddRecord(1, 1);
    recorder.Flush(-1);
    EXPECT_EQ(recorder.GetHeldCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(recorder.GetFilePath()));
    EXPECT_EQ(recorder.AddRecord(7, 1), nullptr);
}

TEST(TelemetryFile, BadInputStopsWithTheRecordsBeforeIt)
{
    cTelemetryFileLayout layout;
    layout.mExtraCount[0] = 0;
    layout.mExtraCount[5] = 2;
    const std::vector<uint8_t> good = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4};
    struct cCase
    {
        std::vector<uint8_t> mTail;
        bool mOk;
    } const cases[] = {
        {{}, true},
        // Category 5 with its two extra values.
        {{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2}, true},
        // Cut inside the header, inside the extra values; category 9; category 3 not described.
        {{0, 0, 0, 0, 0, 0, 0, 2, 0, 0}, false},
        {{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 1}, false},
        {{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 7}, false},
        {{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 7}, false},
    };
    for (const cCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes.insert(bytes.end(), c.mTail.begin(), c.mTail.end());
        std::vector<cTelemetryFileRecord> records;
        EXPECT_EQ(ReadTelemetryFile(bytes.data(), bytes.size(), layout, records), c.mOk);
        ASSERT_GE(records.size(), 1u);
        EXPECT_EQ(records[0].mSeconds, 1);
        EXPECT_EQ(records[0].mValue, 4u);
        if (c.mOk && !c.mTail.empty()) {
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(records[1].mExtra, (std::vector<uint32_t>{1, 2}));
        }
    }
}
