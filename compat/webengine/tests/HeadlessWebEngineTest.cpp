/*
 * Drives the headless engine through its public interface, with in-memory fakes around it for the
 * transport, the notifications, the files and the clock. The fixture connects the fakes before
 * each test, and a load then runs from the view through the notifications to the transport or the
 * file system. The tests compare what the fakes recorded, what the engine logged and which pixels
 * were painted. The header map is tested by itself at the end.
 */
#include "compat/webengine/HeadlessWebEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace ZoWebKit;

namespace {

// The engine reads this through Clock, so time moves only when a stalled transfer pushes it. It is
// shared by the tests, and SetUp puts it back to 1000.
double gNow = 1000.0;
double Clock()
{
    return gNow;
}

// Serves fixed documents; a stalled address never finishes and moves the clock.
struct FixedTransport : IWebTransportHandler
{
    bool Init(WebTransportJob& job) override
    {
        // A marker: finding it in the recorded request shows that Init ran on the job and that its
        // change was kept.
        job.requestHeaders.Set("X-Seen", "1");
        return true;
    }
    bool Connect(WebTransportJob& job) override { return job.uri.text.find(u"refuse") == std::u16string::npos; }
    WebTransferState Transfer(WebTransportJob& job) override
    {
        if (job.uri.text.find(u"stall") != std::u16string::npos)
        {
            // Each call moves the clock by 1.0, so the engine reaches its timeout without any real
            // waiting.
            gNow += 1.0;
            return WebTransferState::kContinue;
        }
        job.status = 200;
        job.sink->Data(job, mBody.data(), mBody.size());
        return WebTransferState::kDone;
    }
    void Shutdown(WebTransportJob&) override { ++mShutdowns; }
    std::string mBody = "a";
    int mShutdowns = 0;
};

// Writes each notification down as one line, so a test can compare their order as well as their
// content. The two flags choose the answers given to the engine.
struct Notes : IWebViewNotification
{
    void ImageUpdated(IWebEngineView&, int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind) override
    {
        mLines.push_back("image " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                         std::to_string(h) + "," + std::to_string(kind));
    }
    void LoadState(IWebEngineView&, int32_t state) override { mLines.push_back("state " + std::to_string(state)); }
    bool FirstNotification(IWebEngineView&) override
    {
        mLines.push_back("first");
        return mLetLoad;
    }
    bool Navigation(IWebEngineView&, WebTransportJob& job) override
    {
        job.requestHeaders.Set("X-Token", "t");
        mLines.push_back("navigate");
        return mNavigationAnswer;
    }
    bool mLetLoad = true;
    bool mNavigationAnswer = true;
    void ScriptCall(IWebEngineView&, const std::string& name, const std::vector<WebJSValue>& arguments,
                    WebJSValue& result) override
    {
        mLines.push_back("call " + name + " " + std::to_string(arguments.size()));
        // A fixed answer that the script test looks for, to show that the result travels back to
        // the caller.
        result.type = WebJSType::kNumber;
        result.number = 7;
    }
    std::vector<std::string> mLines;
};

// A file system held in a map from path to content. The engine sees only opaque WebFile pointers,
// which are really Handle objects, so a pointer must come from CreateFileObject and go back to
// DestroyFileObject of this same class.
struct MemoryFiles : IWebFileSystem
{
    struct Handle
    {
        std::string data;
        size_t at = 0;
    };
    WebFile* CreateFileObject() override { return reinterpret_cast<WebFile*>(new Handle); }
    int32_t DestroyFileObject(WebFile* file) override
    {
        delete reinterpret_cast<Handle*>(file);
        return 0;
    }
    bool OpenFile(WebFile* file, const char* path, int32_t) override
    {
        auto it = mFiles.find(path);
        if (it == mFiles.end())
            return false;
        reinterpret_cast<Handle*>(file)->data = it->second;
        return true;
    }
    int64_t ReadFile(WebFile* file, void* buffer, size_t size) override
    {
        Handle& h = *reinterpret_cast<Handle*>(file);
        // Limited to what is left, so a read at the end copies nothing and returns 0. For the
        // content "a", a read of 16 bytes returns 1 and the next returns 0.
        const size_t n = std::min(size, h.data.size() - h.at);
        std::memcpy(buffer, h.data.data() + h.at, n);
        h.at += n;
        return int64_t(n);
    }
    std::map<std::string, std::string> mFiles;
};

uint32_t PixelAt(IWebEngineSurface& s, int x, int y)
{
    uint32_t v = 0;
    // Rows lie Stride bytes apart, padding included, and a pixel takes 4 bytes. With a stride of
    // 20, pixel (2,1) starts at 20 + 8 = 28. Copying with memcpy avoids reading the byte buffer
    // through a uint32_t pointer.
    std::memcpy(&v, s.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(s.Stride()) + static_cast<size_t>(x) * 4, 4);
    return v;
}

class HeadlessWebEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000.0;
        mEngine.SetTimeSource(&Clock);
        mEngine.SetNotification(&mNotes);
        mEngine.SetFileSystem(&mFiles);
        ASSERT_TRUE(mEngine.AddTransportHandler(&mTransport, u"HTTP"));
        mView = mEngine.CreateView();
    }
    HeadlessWebEngine mEngine;
    FixedTransport mTransport;
    Notes mNotes;
    MemoryFiles mFiles;
    IWebEngineView* mView = nullptr;
};

// FNV-1 (32-bit) worked out by a small script: "http://h/" → 0x109B3AC0, "a" → 0x050C5D7E.
TEST_F(HeadlessWebEngineTest, LoadedPagePaintsItsPatternIntoPaddedRows)
{
    mEngine.SetRowPadding(8);
    ASSERT_TRUE(mView->Init({3, 2, false}));
    ASSERT_EQ(mView->Surface().Stride(), 3 * 4 + 8);
    ASSERT_TRUE(mView->LoadURL("http://h/"));
    // The address hash combined with the document hash gives 0x159767BE, so the first pixel is
    // 0xFF9767BE once the top byte is replaced.
    const uint32_t base = 0x109B3AC0u ^ 0x050C5D7Eu;
    EXPECT_EQ(PixelAt(mView->Surface(), 0, 0), 0xFF000000u | (base & 0xFFFFFFu));
    // Pixel (2,1) is number 1 * 3 + 2 = 5 when the visible pixels are counted row by row, which
    // gives 0xFF9767C3. Padding does not enter the count.
    EXPECT_EQ(PixelAt(mView->Surface(), 2, 1), 0xFF000000u | ((base + 5) & 0xFFFFFFu));
    // The padding stays untouched.
    uint32_t pad = 1;
    // Byte 12 is the first one after the three visible pixels of row 0.
    std::memcpy(&pad, mView->Surface().Pixels() + 12, 4);
    EXPECT_EQ(pad, 0u);
    EXPECT_TRUE(mView->Tick());
    // The first Tick used up the pending change, so a second one has nothing to report.
    EXPECT_FALSE(mView->Tick());
    EXPECT_EQ(mNotes.mLines, (std::vector<std::string>{"first", "navigate", "image 0,0,3,2,2", "state 5"}));
    EXPECT_TRUE(mEngine.LastNavigationAnswer());
    // The handler saw the notification's header and added its own; the scheme matched without case.
    ASSERT_EQ(mEngine.Requests().size(), 1u);
    ASSERT_NE(mEngine.Requests()[0].Get("x-token"), nullptr);
    EXPECT_NE(mEngine.Requests()[0].Get("X-SEEN"), nullptr);
    // A job that finished normally is shut down exactly once.
    EXPECT_EQ(mTransport.mShutdowns, 1);
}

TEST_F(HeadlessWebEngineTest, TheFirstNotificationCanKeepAPageFromLoadingAndTheNavigationAnswerIsKept)
{
    ASSERT_TRUE(mView->Init({2, 2, false}));
    mNotes.mLetLoad = false;
    EXPECT_FALSE(mView->LoadURL("http://h/"));
    // Refusing at the first notification stops the load before the navigation notice and before
    // any request is made.
    EXPECT_EQ(mNotes.mLines, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(mEngine.Requests().empty());
    mNotes.mLetLoad = true;
    mNotes.mNavigationAnswer = false;
    // A false answer to the navigation notice does not stop the load; the engine only remembers
    // it, and the next load replaces it.
    EXPECT_TRUE(mView->LoadURL("http://h/"));
    EXPECT_FALSE(mEngine.LastNavigationAnswer());
    mNotes.mNavigationAnswer = true;
    EXPECT_TRUE(mView->LoadURL("http://h/"));
    EXPECT_TRUE(mEngine.LastNavigationAnswer());
}

// Each address fails at a different stage: no handler for the scheme, a refused connection, a
// transfer that never ends, and a file that is not in the map.
TEST_F(HeadlessWebEngineTest, FailedFetchesReportAndLeaveThePage)
{
    ASSERT_TRUE(mView->Init({2, 2, false}));
    struct Case
    {
        const char* url;
        const char* error;
    } cases[] = {
        {"gopher://x/", "No transport for gopher://x/|3|0"},
        {"http://refuse/", "Cannot connect to http://refuse/|3|0"},
        {"http://stall/", "Timeout on http://stall/|1|0"},
        {"file:///missing.html", "Cannot read file:///missing.html|3|404"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(mView->LoadURL(c.url)) << c.url;
        ASSERT_FALSE(mEngine.Errors().empty());
        EXPECT_EQ(mEngine.Errors().back(), c.error);
    }
    // After four failed loads there is still nothing to show and the surface keeps its zero
    // pixels.
    EXPECT_FALSE(mView->Tick());
    EXPECT_EQ(PixelAt(mView->Surface(), 0, 0), 0u);
}

TEST_F(HeadlessWebEngineTest, FileDocumentsComeThroughTheFileSystem)
{
    mFiles.mFiles["/data/p.html"] = "a";
    ASSERT_TRUE(mView->Init({1, 1, false}));
    // The file system is asked for "/data/p.html": the scheme and two slashes go, while the third
    // slash stays as the root of the path.
    ASSERT_TRUE(mView->LoadURL("file:///data/p.html"));
    auto& view = static_cast<HeadlessWebView&>(*mView);
    EXPECT_EQ(view.Document(), "a");
}

TEST_F(HeadlessWebEngineTest, ScriptEvaluationsAndCalls)
{
    ASSERT_TRUE(mView->Init({1, 1, false}));
    WebJSValue answer;
    answer.type = WebJSType::kString;
    answer.string.text = u"yes";
    mEngine.AnswerEvaluation(u"ask()", answer);
    WebJSValue result;
    // The answer was stored under UTF-16 text and is asked for here with narrow text, so both
    // forms have to lead to the same entry.
    ASSERT_TRUE(mView->Evaluate("ask()", 5, &result));
    EXPECT_EQ(result.type, WebJSType::kString);
    EXPECT_EQ(result.string.text, u"yes");
    // result still holds the string from the call before, so an evaluation without a stored answer
    // must reset it to undefined.
    ASSERT_TRUE(mView->Evaluate(u"other()", 7, &result));
    EXPECT_EQ(result.type, WebJSType::kUndefined);

    auto& view = static_cast<HeadlessWebView&>(*mView);
    WebJSValue out;
    // A call reaches the notification object only while its name is bound; before Bind and after
    // Unbind it is refused.
    EXPECT_FALSE(view.FireScriptCall("play", {}, out));
    mView->BindScriptName("play");
    EXPECT_TRUE(view.FireScriptCall("play", {WebJSValue{}, WebJSValue{}}, out));
    EXPECT_EQ(out.number, 7.0);
    mView->UnbindScriptName("play");
    EXPECT_FALSE(view.FireScriptCall("play", {}, out));
    const auto& log = mEngine.CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Evaluate(ask())"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Bind(play)"), log.end());
}

TEST_F(HeadlessWebEngineTest, CallLogKeepsOnlyTheNewestLines)
{
    ASSERT_TRUE(mView->Init({1, 1, false}));
    // Ten keys more than the log can hold, so the oldest lines must drop out. The last index is
    // the limit + 9, which the newest line has to show.
    for (size_t i = 0; i < HeadlessWebEngine::kCallLogLimit + 10; ++i)
        mView->Key({static_cast<uint32_t>(i), false, true, {}});
    EXPECT_EQ(mEngine.CallLog().size(), HeadlessWebEngine::kCallLogLimit);
    EXPECT_EQ(mEngine.CallLog().back(), "Key(" + std::to_string(HeadlessWebEngine::kCallLogLimit + 9) + ",key,down,)");
}

TEST_F(HeadlessWebEngineTest, OneHandlerPerScheme)
{
    FixedTransport other;
    // SetUp has already registered mTransport for this scheme. A second handler is refused, and
    // only the registered one can be removed, after which the scheme is free again.
    EXPECT_FALSE(mEngine.AddTransportHandler(&other, u"http"));
    EXPECT_FALSE(mEngine.RemoveTransportHandler(&other, u"http"));
    EXPECT_TRUE(mEngine.RemoveTransportHandler(&mTransport, u"http"));
    EXPECT_TRUE(mEngine.AddTransportHandler(&other, u"http"));
}

TEST(WebHeaderMapTest, ParsesWritesAndRefuses)
{
    WebHeaderMap map;
    // Covers four rules at once: the status line is skipped, the indented line continues the value
    // before it ("1" and "2" become "1 2"), a repeated name joins with a comma to "1 2, 3", and
    // the blank line ends the headers.
    const char text[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-A:  1 \r\n  2\r\nx-a: 3\r\n\r\nbody: no";
    ASSERT_TRUE(map.Parse(text, sizeof(text) - 1));
    ASSERT_EQ(map.Entries().size(), 2u);
    EXPECT_EQ(*map.Get("content-type"), "text/html");
    EXPECT_EQ(*map.Get("X-A"), "1 2, 3");
    EXPECT_EQ(map.Get("body"), nullptr);

    char buffer[64];
    // The two lines take 25 and 13 characters, 38 together, and the terminating null is not
    // counted.
    EXPECT_EQ(map.Write(buffer, sizeof buffer), 38);
    EXPECT_STREQ(buffer, "Content-Type: text/html\r\nX-A: 1 2, 3\r\n");
    // The null needs a 39th byte, so 38 is one too few; the write fails and leaves an empty string
    // rather than a cut-off one.
    EXPECT_EQ(map.Write(buffer, 38), -1);
    EXPECT_STREQ(buffer, "");

    // An empty repeat adds no separator, so the value writes back and reads again unchanged.
    WebHeaderMap cookies;
    const char repeated[] = "Set-Cookie:\r\nSet-Cookie: a=b; Path=/\r\nSet-Cookie:\r\nSet-Cookie: c=d\r\n";
    ASSERT_TRUE(cookies.Parse(repeated, sizeof(repeated) - 1));
    EXPECT_EQ(*cookies.Get("Set-Cookie"), "a=b; Path=/, c=d");

    // A failed parse must leave the map as it was. The last text tests this hardest, since its
    // first line is valid and still must not be kept.
    for (const char* bad : {"no colon\r\n", ": empty name\r\n", " leading\r\n", "bad name: x\r\n", "A: 1\r\nHTTP/1.1: x\r\n"})
    {
        WebHeaderMap m;
        m.Set("Keep", "1");
        EXPECT_FALSE(m.Parse(bad, std::strlen(bad))) << bad;
        EXPECT_EQ(m.Entries().size(), 1u) << bad;
    }
}

} // namespace
