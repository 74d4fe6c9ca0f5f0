// Legal-document downloads against the loopback HTTP document server.

#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "Core/VardaSDK/include/VardaSDK/DocumentDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Varda;
using KeldTest::Answer;
using KeldTest::HttpResponse;

namespace {

class DocumentDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
    }
    void TearDown() override
    {
        mDownload.fail();
        mServer.Stop();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }
    DocumentDownload::Step run()
    {
        for (int i = 0; i < 5000; ++i) {
            const DocumentDownload::Step step = mDownload.step();
            if (step != DocumentDownload::kPending)
                return step;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return DocumentDownload::kPending;
    }
    static std::string Body(size_t size)
    {
        std::string body(size, 0);
        for (size_t i = 0; i < size; ++i)
            body[i] = char('a' + i % 26);
        return body;
    }

    KeldTest::cHttpTestServer mServer;
    DocumentDownload mDownload;
};

TEST(DocumentAddress, BaseAndPathAreJoinedAsTheyStandUpTo299Characters)
{
    struct Case
    {
        std::string base, path;
        bool ok;
        const char* joined;
    } cases[] = {
        {"http://docs.example/legal/", "tos.txt", true, "http://docs.example/legal/tos.txt"},
        {"http://docs.example/legal", "tos.txt", true, "http://docs.example/legaltos.txt"},
        {"http://docs.example/", "", true, "http://docs.example/"},
        {std::string(200, 'b'), std::string(99, 'p'), true, nullptr},
        {std::string(200, 'b'), std::string(100, 'p'), false, ""},
    };
    for (const Case& c : cases) {
        char address[DocumentDownload::kAddressSize];
        EXPECT_EQ(DocumentDownload::JoinAddress(address, c.base.c_str(), c.path.c_str()), c.ok) << c.base.size();
        EXPECT_EQ(std::string(address), c.joined ? std::string(c.joined) : c.ok ? c.base + c.path : std::string());
    }
}

TEST_F(DocumentDownloadTest, BodyIsReceivedInBlocksAndEndsInNul)
{
    struct Case
    {
        size_t size;
        uint32_t blocks;
    } cases[] = {{0, 1}, {1, 1}, {50000, 2}, {120000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string body = Body(c.size);
        mServer.Route("GET", "/legal/tos.txt", Answer(HttpResponse(200, "OK", body)));
        ASSERT_EQ(mDownload.start("tos.txt", (mServer.Base() + "/legal/").c_str(), false), 1);
        ASSERT_EQ(run(), DocumentDownload::kComplete);
        EXPECT_FALSE(mDownload.isRunning());
        EXPECT_EQ(mDownload.getBlocksUsed(), c.blocks);
        EXPECT_EQ(mDownload.getReceived(), c.size);
        const std::vector<char> document = mDownload.takeDocument();
        ASSERT_EQ(document.size(), c.size + 1);
        EXPECT_EQ(document.back(), 0);
        EXPECT_EQ(std::string(document.data(), c.size), body);
    }
    const auto seen = mServer.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].mMethod, "GET");
    EXPECT_EQ(seen[0].mPath, "/legal/tos.txt");
    EXPECT_EQ(seen[0].mHeader.find("Content-Type: text/plain"), std::string::npos);
}

TEST_F(DocumentDownloadTest, PlainTextIsAskedForWithTheAppendedLine)
{
    mServer.Route("GET", "/p.txt", Answer(HttpResponse(200, "OK", "Privacy")));
    ASSERT_EQ(mDownload.start("/p.txt", mServer.Base().c_str(), true), 1);
    ASSERT_EQ(run(), DocumentDownload::kComplete);
    const auto seen = mServer.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].mHeader.find("Content-Type: text/plain\r\n"), std::string::npos) << seen[0].mHeader;
}

TEST_F(DocumentDownloadTest, NotFoundFailsWithTheStatusCode)
{
    mServer.Route("GET", "/missing.txt", Answer(HttpResponse(404, "Not Found", "no such document here")));
    ASSERT_EQ(mDownload.start("/missing.txt", mServer.Base().c_str(), false), 1);
    EXPECT_EQ(run(), DocumentDownload::kFailed);
    EXPECT_EQ(mDownload.getFailureStatus(), 404);
    EXPECT_FALSE(mDownload.isRunning());
    EXPECT_TRUE(mDownload.getDocument().empty());
}

TEST_F(DocumentDownloadTest, BodiesAboveFourMebibytesAreRefused)
{
    const size_t limit = DocumentDownload::kMaxBody;
    mServer.Route("GET", "/big.txt", Answer(HttpResponse(200, "OK", Body(limit + 1))));
    ASSERT_EQ(mDownload.start("/big.txt", mServer.Base().c_str(), false), 1);
    EXPECT_EQ(run(), DocumentDownload::kFailed);
    EXPECT_EQ(mDownload.getFailureStatus(), -1);
    EXPECT_LE(mDownload.getReceived(), 0u); // everything freed

    mServer.Route("GET", "/edge.txt", Answer(HttpResponse(200, "OK", Body(limit))));
    ASSERT_EQ(mDownload.start("/edge.txt", mServer.Base().c_str(), false), 1);
    ASSERT_EQ(run(), DocumentDownload::kComplete);
    EXPECT_EQ(mDownload.getDocument().size(), limit + 1);
}

TEST_F(DocumentDownloadTest, OverlongAddressIsRefusedWithoutARequest)
{
    const std::string path = "/" + std::string(298 - mServer.Base().size(), 'x');
    mServer.Route("GET", path, Answer(HttpResponse(200, "OK", "fits")));
    ASSERT_EQ(mDownload.start((path + "y").c_str(), mServer.Base().c_str(), false), -1);
    EXPECT_FALSE(mDownload.isRunning());
    EXPECT_EQ(mDownload.getFailureStatus(), -1);
    ASSERT_EQ(mDownload.start(path.c_str(), mServer.Base().c_str(), false), 1);
    ASSERT_EQ(run(), DocumentDownload::kComplete);
    ASSERT_EQ(mServer.Requests().size(), 1u);
    EXPECT_EQ(mServer.Requests()[0].mPath, path);
}

} // namespace
