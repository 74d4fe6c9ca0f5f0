// The telemetry's posts: the body's bytes, the address the App properties choose, and whole
// posts over TLS to the document test server, which trusts only the test authority here.
#include "web/telemetry/TelemetryTransport.h"

#include "AxlNetwork/AxlInternet/HTTPMultipartBody.h"
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t Id(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

std::string ReadAll(HTTPMultipartBody* body)
{
    // The buffer is sized from what the body reports as available and then trimmed to the count
    // really read, so a short read leaves no zero bytes at the end.
    std::string bytes(body->GetAvailable(), '\0');
    const uint32_t read = body->Read(bytes.data(), uint32_t(bytes.size()));
    bytes.resize(read);
    return bytes;
}

// Collects the texts of failed posts. A message without a readable string still adds an empty
// entry, so the size counts the failures reported.
struct cFailureCatcher final : Zo::Messaging::IHandler
{
    std::vector<std::string> mTexts;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        mTexts.push_back(basic && basic->GetStringParam(0) ? basic->GetStringParam(0) : "");
        return true;
    }
};

class TelemetryTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppPropertyList(mApp.get());
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mServer.AddHandler(&mCatcher, kMsgTelemetryPostFailed);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the server shuts down, so nothing can reach a
        // stopped server through it.
        SetMessageManager(nullptr);
        mServer.Shutdown();
        SetAppPropertyList(nullptr);
    }
    // Switches to the live server and sets its address. A transport takes up its address when it
    // starts, so this has to run before Init.
    void UseLive(const std::string& address)
    {
        mApp->SetBool(Id("UseLiveTelemetryServer"), true);
        mApp->SetProperty(Id("TelemetryServerAddress"), ZoVariant().SetString8(&address));
    }

    KernelTest::Held<cDirectPropertyList> mApp{8u};
    Zo::Messaging::MessageServer mServer;
    cFailureCatcher mCatcher;
};

} // namespace

TEST(TelemetryBody, ThreeTextFieldsThenTheClosingDelimiter)
{
    HTTPMultipartBody* body = CreateTelemetryBody("TARN_CASHOUT", "data=empty&time=5", "193586733000000");
    ASSERT_NE(body, nullptr);
    const std::string b = "ZO_HTTP_REQUEST_SIMPLE_BOUNDARY";
    // The first delimiter also starts with a line break, and the last one ends in "--", which
    // marks the end of a multipart body. An exact comparison catches a single missing CR or LF.
    const std::string expected = "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"eventId\"\r\n\r\nTARN_CASHOUT" +
                                 "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"eventData\"\r\n\r\n" +
                                 "data=empty&time=5" + "\r\n--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"sessionId\"\r\n\r\n193586733000000" +
                                 "\r\n--" + b + "--\r\n";
    EXPECT_EQ(ReadAll(body), expected);
    // The caller owns the body it gets and has to release it.
    body->Release();
}

TEST(TelemetryBody, AValueHoldingTheBoundaryLineIsRefused)
{
    // A value with the delimiter inside would end its part early and change how the receiver
    // splits the body. Such a value and a null one both give a null body, so a caller must check
    // before using it.
    EXPECT_EQ(CreateTelemetryBody("TARN_X", "a\r\n--ZO_HTTP_REQUEST_SIMPLE_BOUNDARY--\r\n", "1"), nullptr);
    EXPECT_EQ(CreateTelemetryBody("TARN_X", nullptr, "1"), nullptr);
}

TEST_F(TelemetryTransportTest, TheAddressIsTheDevelopmentOneOrAnHttpsLiveOne)
{
    // This runs before UseLive, since the properties set there stay for the rest of the test.
    EXPECT_EQ(ChooseTelemetryAddress(), "http://127.0.0.1:8080/telemetryevent");
    struct cCase
    {
        const char* mLive;
        const char* mChosen;
    } const cases[] = {
        {"https://telemetry.quillmoor.test/telemetryevent", "https://telemetry.quillmoor.test/telemetryevent"},
        {"http://telemetry.quillmoor.test/telemetryevent", ""},
        {"ftp://telemetry.quillmoor.test/", ""},
        {"", ""},
    };
    // Once the live server is chosen, an address that is not https gives an empty result and does
    // not fall back to the development one.
    for (const cCase& c : cases) {
        UseLive(c.mLive);
        EXPECT_EQ(ChooseTelemetryAddress(), c.mChosen) << c.mLive;
    }
    // Without an address the transport does not start and posts nothing.
    cTelemetryTransport transport;
    // The last row left the live address empty, which is the state this transport meets.
    EXPECT_FALSE(transport.Init());
    EXPECT_FALSE(transport.PostEvent("TARN_X", "data=empty", "1"));
}

TEST_F(TelemetryTransportTest, PostsOverTlsAnd500IsReportedOn204NothingIs)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    ASSERT_TRUE(pki.mReady) << pki.mError;
    bool loaded = false;
    // The client side is given the test authority's certificate, so that it accepts the server
    // certificate signed for this run. This has to happen before the first https post.
    InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
    ASSERT_TRUE(loaded);
    AxlTest::cDocTestServer server;
    const uint16_t port = server.Start(pki.Pem("good"), pki.Key());
    ASSERT_NE(port, 0);
    AxlTest::tDocRoute ok;
    ok.mResponse = "HTTP/1.1 204 No Content\r\n\r\n";
    server.Route("/ok", ok);
    AxlTest::tDocRoute fail;
    fail.mResponse = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
    server.Route("/fail", fail);

    // Each path gets a transport of its own, because the address is fixed at Init. "/ok" goes
    // first, so the requests are later expected in that order.
    for (const char* path : {"/ok", "/fail"}) {
        UseLive("https://localhost:" + std::to_string(port) + path);
        cTelemetryTransport transport;
        ASSERT_TRUE(transport.Init());
        EXPECT_EQ(transport.GetAddress(), "https://localhost:" + std::to_string(port) + path);
        ASSERT_TRUE(transport.PostEvent("TARN_CASHOUT", "data=empty", "42"));
        // Shutdown waits for the post to finish. Its failure message then sits in the queue until
        // ProcessQueue hands it to the catcher, so the order of these two calls matters.
        transport.Shutdown();
        mServer.ProcessQueue();
    }
    // Two posts but one text: the 500 is reported and the 204 is not. The assertion also guards
    // the index below.
    ASSERT_EQ(mCatcher.mTexts.size(), 1u);
    EXPECT_EQ(mCatcher.mTexts[0], "HTTP server returned failure status code 500");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mMethod, "POST");
    EXPECT_EQ(requests[0].mPath, "/ok");
    // The same three values are built into a second body, which gives the exact bytes and length
    // that the server should have received.
    HTTPMultipartBody* body = CreateTelemetryBody("TARN_CASHOUT", "data=empty", "42");
    const std::string expected = ReadAll(body);
    body->Release();
    EXPECT_EQ(requests[0].mBody, expected);
    // The line break after the number keeps a longer number with the same first digits from
    // matching.
    EXPECT_NE(requests[0].mHead.find("Content-Length: " + std::to_string(expected.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(requests[0].mHead.find("Content-Type: multipart/form-data; boundary=ZO_HTTP_REQUEST_SIMPLE_BOUNDARY"),
              std::string::npos);
    EXPECT_NE(requests[0].mHead.find("User-Agent: Quillmoor/Unknown (Telemetry; Unknown)"), std::string::npos);
    server.Stop();
    ShutdownAppSSLManager();
}

TEST_F(TelemetryTransportTest, ShutdownGivesPostsInFlightTenSecondsAndNoMore)
{
    const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
    ASSERT_TRUE(pki.mReady) << pki.mError;
    bool loaded = false;
    InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
    ASSERT_TRUE(loaded);
    // A peer that takes the connection into its backlog and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The address starts zeroed, so the port is 0 and the system picks a free one at bind;
    // getsockname then reads it back in network byte order, hence ntohs below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    UseLive("https://localhost:" + std::to_string(ntohs(address.sin_port)) + "/telemetryevent");

    cTelemetryTransport transport;
    ASSERT_TRUE(transport.Init());
    // PostEvent just starts the request, so it succeeds although the peer never answers.
    ASSERT_TRUE(transport.PostEvent("TARN_CASHOUT", "data=empty", "42"));
    {
        // The manual clock is in force for the shutdown alone. The wait is measured on it, so the
        // ten seconds are virtual ones.
        Zo::Time::cManualClock clock;
        Zo::Time::cScopedClock scoped(clock);
        const uint64_t before = clock.Nanoseconds();
        transport.Shutdown();
        // Nanoseconds become milliseconds. The limits accept 10,000 to 10,099, so the wait must
        // last the full ten seconds and may overrun by less than 100 ms.
        const uint64_t waited = (clock.Nanoseconds() - before) / 1000000;
        EXPECT_GE(waited, 10000u);
        EXPECT_LT(waited, 10100u);
    }
    // The client is gone even though its post never got an answer.
    EXPECT_EQ(transport.GetClient(), nullptr);
    // The listener stays open until here; closing it earlier could end the post with an error and
    // cut the wait short.
    close(listener);
    ShutdownAppSSLManager();
}
