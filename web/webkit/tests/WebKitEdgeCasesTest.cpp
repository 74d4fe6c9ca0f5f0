// Edge cases of the web views' update rectangle, redirect reading and temporary files.
#include "web/webkit/HttpTransportHeaders.h"
#include "web/webkit/WebKitFileSystem.h"
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZoWebKit;

namespace {

namespace fs = std::filesystem;

// The steps share one view and build on each other, so their order matters and each expected
// rectangle is the running total. In the fourth step the area ends at 40+10=50 and 50+10=60, which
// widens the earlier 30 by 30.
TEST(WebViewUpdateRectTest, KindOneOnlyClipsAndKindTwoGrowsFromTheCorner)
{
    cWebView view(800, 600, false);
    // Clearing leaves the rectangle at all zeros, not at a special empty value. That is why the
    // first growth starts at the corner: joining (0,0,0,0) with (10,10,30,30) gives (0,0,30,30).
    view.ClearChangedRect();
    struct Step
    {
        int32_t x, y, w, h, kind;
        WebViewRect expected;
    } steps[] = {
        {10, 10, 20, 20, 1, {0, 0, 0, 0}},         // nothing changed: nothing to copy
        {10, 10, 20, 20, 2, {0, 0, 30, 30}},       // after a clear it grows from (0, 0)
        {500, 400, 100, 100, 1, {0, 0, 30, 30}},   // kind 1 does not grow it
        {40, 50, 10, 10, 2, {0, 0, 50, 60}},
        {790, 590, 50, 50, 2, {0, 0, 800, 600}},   // partly outside: cut to the view
        {-100, -100, 50, 50, 1, {0, 0, 800, 600}},
    };
    for (const Step& s : steps)
    {
        view.ImageUpdated(s.x, s.y, s.w, s.h, s.kind);
        const WebViewRect& r = view.ChangedRect();
        // Putting the four edges in vectors compares them in one check and prints them all when it
        // fails.
        EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int32_t>{s.expected.left, s.expected.top, s.expected.right, s.expected.bottom}))
            << s.x << "," << s.y << " kind " << s.kind;
    }
}

struct Seen final : IWebTransportJobSink
{
    void HeadersReady(WebTransportJob&) override {}
    void Data(WebTransportJob&, const void*, size_t) override {}
    void Error(WebTransportJob&, const std::string&, int32_t) override {}
    void Location(WebTransportJob&, const std::string& to) override { location = to; }
    void Redirect(WebTransportJob&, const std::string& to) override { redirect = to; }
    std::string location, redirect;
};

// A refused target is reported through neither callback, so both strings stay empty. In the last
// row the base folder of /a/b/c is /a/b/, and "../" climbs to /a/, giving /a/d.
TEST(HttpRedirectReadingTest, RedirectsStayOnHttpsAndKeepTheScheme)
{
    struct Case
    {
        const char16_t* request;
        const char* location;
        const char* expected; // "" when nothing is reported
    } cases[] = {
        {u"https://host/a/b", "http://host/x", ""},                   // a downgrade is refused
        {u"https://host/a/b", "HTTP://host/x", ""},                   // whatever its case
        {u"https://host/a/b", "//other/x", "https://other/x"},        // a network-path reference
        {u"http://host/a/b", "https://host/x", "https://host/x"},     // an upgrade is fine
        {u"http://host/a/b/c", "../d", "http://host/a/d"},
    };
    for (const Case& c : cases)
    {
        // A fresh sink for each row; a target left over from an earlier row would otherwise hide a
        // missing report.
        Seen sink;
        WebTransportJob job;
        job.uri.text = c.request;
        job.sink = &sink;
        const std::string text = std::string("HTTP/1.1 302 Found\r\nLocation: ") + c.location + "\r\n\r\n";
        ReadResponseHeaders(text.data(), text.size(), 302, job);
        // The status is stored even when the target is refused.
        EXPECT_EQ(job.status, 302);
        EXPECT_EQ(sink.redirect, c.expected) << c.location;
        EXPECT_EQ(sink.location, c.expected) << c.location;
    }
}

// Temporary files are named after the current second, so a clock set by hand makes their names
// predictable. Files are written to a real folder, emptied before each test.
class WebKitTempFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mFiles.SetRoots({mFolder + "/"});
        mClock.SetWallTimeMicroseconds(1'700'000'000'000'000); // 1,700,000,000 s
    }
    void TearDown() override { fs::remove_all(mFolder); }
    std::string Name(uint32_t seconds) const { return mFolder + "/ZoTemp" + std::to_string(seconds) + ".tmp"; }

    const Zo::Test::ScratchDirectory mScratch; // removed with the fixture
    // The members build on one another: the folder's path comes from mScratch, and mScoped refers
    // to mClock. They must stay in this order, which also makes mScoped go before the clock it
    // uses.
    const std::string mFolder = mScratch / "temp";
    cWebKitFileSystem mFiles;
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScoped{mClock};
};

// The clock stands still between the calls, so the second finds 1700000000 taken and moves down to
// 1699999999.
TEST_F(WebKitTempFileTest, TwoCallsInOneSecondGiveTwoFilesCountingDown)
{
    char first[256], second[256];
    WebFile* a = mFiles.OpenTempFile(mFolder.c_str(), first, sizeof first);
    WebFile* b = mFiles.OpenTempFile(mFolder.c_str(), second, sizeof second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(first), Name(1700000000));
    EXPECT_EQ(std::string(second), Name(1699999999));
    // Writing to one file and finding the other still empty proves that the two handles do not
    // share a file.
    ASSERT_TRUE(mFiles.WriteFile(a, "abc", 3));
    EXPECT_EQ(fs::file_size(first), 3u);
    EXPECT_EQ(fs::file_size(second), 0u) << "two files, not one opened twice";
    mFiles.DestroyFileObject(a);
    mFiles.DestroyFileObject(b);
}

TEST_F(WebKitTempFileTest, SixtyFourTakenNamesFailUntilTheNextSecond)
{
    // Every name from 1,700,000,000 down to 1,699,999,937, 64 of them, is taken.
    for (uint32_t n = 1699999937; n <= 1700000000; ++n)
        std::ofstream(Name(n)) << "taken";
    // Filled beforehand to show that a failed call leaves the caller's buffer alone.
    char path[256] = "untouched";
    EXPECT_EQ(mFiles.OpenTempFile(mFolder.c_str(), path, sizeof path), nullptr);
    EXPECT_EQ(std::string(path), "untouched");
    EXPECT_FALSE(fs::exists(Name(1699999936))) << "no 65th try";

    // One second later the search starts from 1700000001, which is free, so the first try succeeds
    // although the 64 older files are still there.
    mClock.AdvanceMilliseconds(1000);
    WebFile* file = mFiles.OpenTempFile(mFolder.c_str(), path, sizeof path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(path), Name(1700000001));
    EXPECT_EQ(fs::file_size(path), 0u);
    mFiles.DestroyFileObject(file);
}

} // namespace
