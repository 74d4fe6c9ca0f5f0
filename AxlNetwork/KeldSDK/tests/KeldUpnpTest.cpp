/*
 * Drives the UPnP client from search to port mapping against an in-process SSDP responder and HTTP
 * server. The responder's answer points at /desc.xml, the description there names the control URL,
 * and the SOAP actions posted to /ctl take scripted answers in order. The tests pump the client by
 * hand: they start a command or a sequence, pump until it settles, then check the state queries
 * and the requests that the server recorded. The last two tests call the search-answer parser
 * directly and reach the mapping through the connection layer.
 */
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldUpnp.h"
#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "AxlNetwork/tests/support/KeldSsdpTestResponder.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace KeldTest;

// Has to be the device type the client looks for; an answer naming another type leaves discovery
// running.
constexpr char kWanDevice[] = "urn:schemas-upnp-org:device:WANConnectionDevice:1";
// Has to equal the connection service type in Description(), because the client repeats it in the
// SOAPAction header and as the xmlns:u of the request body.
constexpr char kIpService[] = "urn:schemas-upnp-org:service:WANIPConnection:1";

// A gateway: the root device holds the WAN device, which holds the WAN connection device
// with one connection service; the forwarding service of the root is not kept.
std::string Description()
{
    // The connection service gives its control URL as a bare ctl, which must reach the server as
    // /ctl. An action sent to the root's /l3f service instead would miss the scripted route. One
    // test edits this text by searching for WANIPConnection:1 and for the controlURL that starts
    // with ctl, so both must stay present and first match inside the connection service.
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion>"
           "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
           "<UDN>uuid:root</UDN>"
           "<serviceList><service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>"
           "<controlURL>/l3f</controlURL><SCPDURL>/l3f.xml</SCPDURL></service></serviceList>"
           "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
           "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
           "<manufacturer>Maker</manufacturer><modelName>Model</modelName><modelNumber>7</modelNumber>"
           "<UDN>uuid:wan-conn</UDN>"
           "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
           "<controlURL>ctl</controlURL><SCPDURL>/scpd.xml</SCPDURL></service></serviceList>"
           "</device></deviceList></device></deviceList></device></root>";
}

// Declares the s prefix, which the s:Fault element built by Fault() needs.
std::string Envelope(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

// The Connection: close header agrees with mClose on the /ctl routes, where the server ends the
// connection after its answer.
std::string Ok(const std::string& body) { return HttpResponse(200, "OK", Envelope(body), "Connection: close\r\n"); }

// The HTTP status is 500 whatever the code; the UPnP error under test stands in the errorCode
// element of the body. Fault(714) is therefore still an HTTP 500.
std::string Fault(int code)
{
    return HttpResponse(500, "Internal Server Error",
                        Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                                 "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                                 std::to_string(code) +
                                 "</errorCode><errorDescription>x</errorDescription></UPnPError></detail>"
                                 "</s:Fault>"),
                        "Connection: close\r\n");
}

const std::string kAddress = Ok("<u:GetExternalIPAddressResponse xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">"
                                "<NewExternalIPAddress>203.0.113.7</NewExternalIPAddress>"
                                "</u:GetExternalIPAddressResponse>");

// Returns true as soon as done() holds and false when the rounds run out. With a done() that is
// constantly false it serves as a fixed stretch of pumping, for tests that must show that
// something does not happen.
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds = 4000)
{
    // Rounds are counted and no clock is read, so the wait also ends while a test holds the tick
    // clock still. 4000 gives 2000 rounds of 2 ms, plus whatever time step() takes.
    for (int i = 0; i < milliseconds / 2; ++i) {
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Catches a change made by another thread during the last sleep.
    return done();
}

// Pumps until no command runs and the sequence has ended.
bool Settle(KeldUpnp* upnp)
{
    // Both conditions are needed: idle alone could be seen between two commands of a sequence that
    // still has work left. A time-out gives false, which callers turn into a test failure.
    return WaitFor(
        [&] {
            return KeldUpnpQuery(upnp, KeldFourCC("idle"), nullptr, 0) == 1 &&
                   KeldUpnpQuery(upnp, KeldFourCC("macr"), nullptr, 0) == 0;
        },
        [&] { KeldUpnpPump(upnp); });
}

std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    // Looks for the opening text literally, so a self-closing element counts as absent. The marker
    // differs from the empty string that an element with nothing in it gives.
    const size_t a = text.find(open);
    if (a == std::string::npos)
        return "<absent>";
    // The search starts behind the opening text. The tests pass a lone angle bracket as the
    // closing text, and starting at a would find the one that begins the opening tag, making the
    // length below wrap around.
    const size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? "<absent>" : text.substr(a + open.size(), b - a - open.size());
}

std::vector<tHttpRequestSeen> Actions(cHttpTestServer& server)
{
    // Drops the GETs for the descriptions and keeps the order of arrival, so an index into the
    // result is the position in the chain of SOAP actions.
    std::vector<tHttpRequestSeen> out;
    for (const auto& r : server.Requests())
        if (r.mMethod == "POST")
            out.push_back(r);
    return out;
}

// A test starts with a client that knows no router, a responder that points at mServer, and a
// server that has just the description. A test that expects SOAP actions adds the /ctl route
// itself.
class KeldUpnpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the socket layer comes first, the search address is mapped before a
        // client exists that could search, and the server runs before its Base() is put into the
        // responder's answer.
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mResponder.Start(), 0);
        ASSERT_TRUE(mResponder.MapSearchAddress()); // never search the real network
        ASSERT_NE(mServer.Start(), 0);
        mServer.Route("GET", "/desc.xml", Answer(HttpResponse(200, "OK", Description()), true));
        mResponder.Answers({SsdpAnswer(kWanDevice, mServer.Base() + "/desc.xml")});
        mUpnp = KeldUpnpNew();
        ASSERT_NE(mUpnp, nullptr);
    }
    void TearDown() override
    {
        // Expects 0, the count after the last reference, so a test must leave exactly one
        // reference behind in mUpnp. The client goes before the two servers it talks to, and the
        // socket layer goes last.
        EXPECT_EQ(KeldUpnpFree(mUpnp), 0);
        mResponder.Stop();
        mServer.Stop();
        KeldSockShutdown(0);
    }
    // The answers are handed out by position, one per POST, without a look at the action asked
    // for. Their order must therefore match the order in which the client sends its actions.
    void Script(const std::vector<std::string>& answers)
    {
        tHttpRoute route;
        route.mSequence = answers;
        route.mClose = true;
        mServer.Route("POST", "/ctl", route);
    }
    bool RunSequence(uint32_t name)
    {
        // A built-in sequence is chosen by its name in the value argument with a null pointer; a
        // test's own list goes in through the pointer with value 0.
        EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), int(name), 0, nullptr), 0);
        return Settle(mUpnp);
    }

    cSsdpTestResponder mResponder;
    cHttpTestServer mServer;
    // One counted reference. A test that wants a fresh client frees this one first and stores the
    // new one here for TearDown().
    KeldUpnp* mUpnp = nullptr;
};

TEST_F(KeldUpnpTest, LeaseRejectedWith725GetsASecondAddWithLeaseZero)
{
    // The answers go to the address query, the mapping lookup, the first add and the second add.
    // 714 reports that no such mapping exists, so no delete comes between lookup and add.
    Script({kAddress, Fault(714), Fault(725), Ok("<u:AddPortMappingResponse xmlns:u=\"x\"/>")});
    ASSERT_TRUE(RunSequence(KeldFourCC("upnp")));
    // The four low bits are router found (0x01), description accepted (0x02), external address
    // known (0x04) and port mapped (0x08).
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0), 0x0F);
    // The first octet is the highest byte: 203 is CB, 0 is 00, 113 is 71 and 7 is 07. The top bit
    // is set, so the int result is negative until it is cast.
    EXPECT_EQ(uint32_t(KeldUpnpQuery(mUpnp, KeldFourCC("extn"), nullptr, 0)), 0xCB007107u); // 203.0.113.7
    char text[128];
    // Name and UDN come from the innermost device, the one with the connection service, and not
    // from the root with its uuid:root. The name joins manufacturer, model name and model number
    // with blanks.
    KeldUpnpQuery(mUpnp, KeldFourCC("dnam"), text, sizeof text);
    EXPECT_STREQ(text, "Maker Model 7");
    KeldUpnpQuery(mUpnp, KeldFourCC("durn"), text, sizeof text);
    EXPECT_STREQ(text, "uuid:wan-conn");

    const auto actions = Actions(mServer);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].mPath, "/ctl"); // relative control URL made absolute
    EXPECT_NE(actions[0].mHeader.find(std::string("SOAPAction: \"") + kIpService + "#GetExternalIPAddress\""),
              std::string::npos);
    EXPECT_NE(actions[1].mBody.find("<u:GetSpecificPortMappingEntry xmlns:u=\"" + std::string(kIpService) + "\">"),
              std::string::npos);
    EXPECT_NE(actions[1].mBody.find("   <NewRemoteHost />\r\n"), std::string::npos);
    EXPECT_EQ(Between(actions[1].mBody, "<NewProtocol>", "<"), "UDP");
    // The first add asks for 14400 seconds, which is four hours; after the 725 the same mapping is
    // asked for with lease 0.
    EXPECT_EQ(Between(actions[2].mBody, "<NewLeaseDuration>", "<"), "14400");
    EXPECT_EQ(Between(actions[2].mBody, "<NewPortMappingDescription>", "<"), "Zo Tunnel");
    EXPECT_EQ(Between(actions[2].mBody, "<NewExternalPort>", "<"), "3658");
    EXPECT_EQ(Between(actions[3].mBody, "<NewLeaseDuration>", "<"), "0");
    EXPECT_NE(actions[3].mHeader.find("#AddPortMapping\""), std::string::npos);
    const std::string end = "  </u:AddPortMapping>\r\n </s:Body>\r\n</s:Envelope>\r\n\r\n";
    // Keeps the subtraction below from wrapping around when the body is shorter than the expected
    // end.
    ASSERT_GT(actions[3].mBody.size(), end.size());
    EXPECT_EQ(actions[3].mBody.substr(actions[3].mBody.size() - end.size()), end);

    // The search went out whole, terminating zero included.
    const auto searches = mResponder.Received();
    ASSERT_FALSE(searches.empty());
    // That is 131 characters of text and the zero, so a change to the search text changes this
    // number.
    EXPECT_EQ(searches[0].size(), 132u);
    EXPECT_EQ(searches[0].substr(0, 21), "M-SEARCH * HTTP/1.1\r\n");
}

TEST_F(KeldUpnpTest, AddPortMappingErrorsAndRetries)
{
    // One row is a run of answers to AddPortMapping and what the last request must look like. For
    // 500, 500, 500 the requests go out with lease 14400 and an empty host, then lease 0 and an
    // empty host, then lease 0 and host 0.0.0.0. For 726 the lease stays and just the host
    // changes.
    struct tCase
    {
        std::vector<int> mErrors; // answers to AddPortMapping, 0 = success
        size_t mAdds;
        bool mMapped;
        const char* mLastLease;
        const char* mLastHost; // "" for the empty element
    };
    const tCase cases[] = {
        {{716}, 1, false, "14400", ""},
        {{726, 0}, 2, true, "14400", "0.0.0.0"},
        {{500, 500, 500}, 3, false, "0", "0.0.0.0"}, // lease dropped, then remote host, then given up
        {{725, 725}, 2, false, "0", ""},             // a repeated 725 is not asked again
    };
    for (const tCase& c : cases) {
        // The leading 714 answers the lookup that precedes the add, which is why the action count
        // checked below is 1 + mAdds.
        std::vector<std::string> answers = {Fault(714)};
        for (int e : c.mErrors)
            answers.push_back(e ? Fault(e) : Ok("<u:AddPortMappingResponse xmlns:u=\"x\"/>"));
        // A fresh instance and router for each case.
        EXPECT_EQ(KeldUpnpFree(mUpnp), 0);
        mUpnp = KeldUpnpNew();
        ASSERT_NE(mUpnp, nullptr);
        // Shadows the fixture's server in purpose, with its own request record, so the count below
        // covers this case alone. The shared responder must then be pointed at the new address.
        cHttpTestServer server;
        ASSERT_NE(server.Start(), 0);
        server.Route("GET", "/desc.xml", Answer(HttpResponse(200, "OK", Description()), true));
        mResponder.Answers({SsdpAnswer(kWanDevice, server.Base() + "/desc.xml")});
        tHttpRoute route;
        route.mSequence = answers;
        route.mClose = true;
        server.Route("POST", "/ctl", route);
        // Leaves out the address query, so no answer for it is scripted; one more command here
        // would shift the answers. The empty element ends the list.
        const KeldUpnpCommand sequence[] = {{KeldFourCC("disc"), 0, 0, nullptr},
                                            {KeldFourCC("desc"), 0, 0, nullptr},
                                            {KeldFourCC("gprt"), 0, 0, nullptr},
                                            {KeldFourCC("aprt"), 0, 0, nullptr},
                                            {}};
        ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), 0, 0, sequence), 0);
        ASSERT_TRUE(Settle(mUpnp));
        const auto actions = Actions(server);
        ASSERT_EQ(actions.size(), 1 + c.mAdds) << c.mErrors[0];
        EXPECT_EQ((KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0) & 0x08) != 0, c.mMapped) << c.mErrors[0];
        const std::string& last = actions.back().mBody;
        EXPECT_EQ(Between(last, "<NewLeaseDuration>", "<"), c.mLastLease) << c.mErrors[0];
        const std::string host = std::string(c.mLastHost);
        // An empty host is sent as a self-closing element, which Between() would report as absent.
        if (host.empty())
            EXPECT_NE(last.find("<NewRemoteHost />"), std::string::npos) << c.mErrors[0];
        else
            EXPECT_EQ(Between(last, "<NewRemoteHost>", "<"), host) << c.mErrors[0];
    }
}

TEST_F(KeldUpnpTest, AnswerFromAnotherDeviceIsIgnoredAndDiscoveryRunsUntilAborted)
{
    mResponder.Answers({SsdpAnswer("urn:schemas-upnp-org:device:MediaServer:1", mServer.Base() + "/desc.xml")});
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("disc"), 0, 0, nullptr), 0);
    // Nothing is expected to happen, so there is no condition to wait for; about 300 ms of pumping
    // gives the foreign answer time to arrive.
    WaitFor([] { return false; }, [&] { KeldUpnpPump(mUpnp); }, 300);
    // Shows that a search reached the responder, without which the missing discovery below would
    // prove nothing.
    EXPECT_FALSE(mResponder.Received().empty());
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("disc"), nullptr, 0), 0);
    EXPECT_EQ(uint32_t(KeldUpnpQuery(mUpnp, KeldFourCC("ctrl"), nullptr, 0)), KeldFourCC("disc"));
    EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("gadr"), 0, 0, nullptr), -1); // a command is running
    EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("abrt"), 0, 0, nullptr), 0);
    // The abort takes effect at once, with no pump in between.
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("idle"), nullptr, 0), 1);
    EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("desc"), 0, 0, nullptr), -1); // no router known
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0), 0);
}

TEST_F(KeldUpnpTest, UnansweredSearchIsRepeatedEveryFifteenSeconds)
{
    // Kept past the test: the socket layer's threads may still sleep through it until the
    // fixture stops them.
    static cHeldTick clock;
    // WaitFor() sleeps in real time, so its waits do not move this clock; the repeat interval
    // passes only through AdvanceMilliseconds().
    Zo::Time::cScopedClock scoped(clock);
    mResponder.Answers({});
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("disc"), 0, 0, nullptr), 0);
    auto searches = [&] { return mResponder.Received().size(); };
    auto pump = [&] { KeldUpnpPump(mUpnp); };
    // The first search has to be out before the clock moves, since the 15 seconds are measured
    // from it.
    EXPECT_TRUE(WaitFor([&] { return searches() == 1; }, pump));
    // 14999 ms must not bring a second search and one more must, which pins the interval at
    // exactly 15000 ms.
    clock.AdvanceMilliseconds(14999);
    WaitFor([] { return false; }, pump, 100);
    EXPECT_EQ(searches(), 1u);
    clock.AdvanceMilliseconds(1);
    EXPECT_TRUE(WaitFor([&] { return searches() == 2; }, pump));
    EXPECT_EQ(uint32_t(KeldUpnpQuery(mUpnp, KeldFourCC("ctrl"), nullptr, 0)), KeldFourCC("disc"));
}

TEST_F(KeldUpnpTest, AnExistingMappingIsDeletedBeforeItIsAddedAgain)
{
    Script({Ok("<u:GetSpecificPortMappingEntryResponse xmlns:u=\"x\"><NewInternalPort>3658</NewInternalPort>"
               "<NewInternalClient>192.168.1.20</NewInternalClient><NewEnabled>1</NewEnabled>"
               "<NewPortMappingDescription>Zo Tunnel</NewPortMappingDescription><NewLeaseDuration>0</NewLeaseDuration>"
               "</u:GetSpecificPortMappingEntryResponse>"),
            Ok("<u:DeletePortMappingResponse xmlns:u=\"x\"/>"), Ok("<u:AddPortMappingResponse xmlns:u=\"x\"/>")});
    ASSERT_TRUE(RunSequence(KeldFourCC("addp"))); // no router known yet: both commands refuse
    // The refused commands post nothing, so the three scripted answers are still there for the
    // full sequence.
    EXPECT_TRUE(Actions(mServer).empty());
    const KeldUpnpCommand sequence[] = {{KeldFourCC("disc"), 0, 0, nullptr}, {KeldFourCC("desc"), 0, 0, nullptr},
                                        {KeldFourCC("gprt"), 0, 0, nullptr}, {KeldFourCC("aprt"), 0, 0, nullptr},
                                        {}};
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), 0, 0, sequence), 0);
    ASSERT_TRUE(Settle(mUpnp));
    const auto actions = Actions(mServer);
    // Two mapping commands lead to three actions: because the lookup found an entry, the client
    // puts in the delete by itself.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_NE(actions[1].mHeader.find("#DeletePortMapping\""), std::string::npos);
    EXPECT_NE(actions[2].mHeader.find("#AddPortMapping\""), std::string::npos);
    // 0x04 is missing because the address was not asked for. 0x10, which is not set in the run
    // without an earlier mapping, is set here.
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0), 0x01 | 0x02 | 0x08 | 0x10);
}

TEST_F(KeldUpnpTest, SilentRouterKeepsTheActionInFlightUntilAborted)
{
    tHttpRoute silent;
    // The route has no answer and keeps the connection open, so neither data nor a close can end
    // the action.
    silent.mHold = true;
    mServer.Route("POST", "/ctl", silent);
    // Discovery and description come first because an action is refused until a control URL is
    // known.
    const KeldUpnpCommand sequence[] = {{KeldFourCC("disc"), 0, 0, nullptr}, {KeldFourCC("desc"), 0, 0, nullptr}, {}};
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), 0, 0, sequence), 0);
    ASSERT_TRUE(Settle(mUpnp));
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("gadr"), 0, 0, nullptr), 0);
    WaitFor([] { return false; }, [&] { KeldUpnpPump(mUpnp); }, 200);
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("idle"), nullptr, 0), 0);
    EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("gprt"), 0, 0, nullptr), -1);
    EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("abrt"), 0, 0, nullptr), 0);
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("idle"), nullptr, 0), 1);
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0) & 0x04, 0);
}

TEST_F(KeldUpnpTest, DescriptionWithoutAUsableConnectionServiceLeavesSoapActionsRefused)
{
    struct tCase
    {
        const char* mFrom;
        const char* mTo;
    };
    // In the second row the two character references decode to a line break, which would put X: y
    // on a line of its own behind the SOAPAction header. In the third the blank would split the
    // path in the POST line.
    const tCase cases[] = {
        {"WANIPConnection:1", "WANCommonIFC:1"},                  // no connection service
        {"WANIPConnection:1", "WANIPConnection:1&#13;&#10;X: y"}, // would break the request header
        {"<controlURL>ctl", "<controlURL>ctl x"},                 // would break the request line
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(KeldUpnpFree(mUpnp), 0);
        mUpnp = KeldUpnpNew();
        ASSERT_NE(mUpnp, nullptr);
        std::string description = Description();
        // The text must be found: with npos as the position, replace() throws.
        description.replace(description.find(c.mFrom), std::strlen(c.mFrom), c.mTo);
        mServer.Route("GET", "/desc.xml", Answer(HttpResponse(200, "OK", description), true));
        const KeldUpnpCommand sequence[] = {{KeldFourCC("disc"), 0, 0, nullptr}, {KeldFourCC("desc"), 0, 0, nullptr}, {}};
        ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), 0, 0, sequence), 0);
        ASSERT_TRUE(Settle(mUpnp));
        // The router was found, but its description was not accepted, so 0x02 stays clear and the
        // next action is refused without being sent.
        EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("stat"), nullptr, 0), 0x01) << c.mTo;
        EXPECT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("gadr"), 0, 0, nullptr), -1) << c.mTo;
    }
    EXPECT_TRUE(Actions(mServer).empty());
}

TEST_F(KeldUpnpTest, ServiceDescriptionGenericEntryAndStateVariable)
{
    mServer.Route("GET", "/scpd.xml", Answer(HttpResponse(200, "OK", "<scpd/>"), true));
    // The 713 answers the generic entry and does not stop the sequence; the state variable is
    // still asked for afterwards.
    Script({Fault(713), Ok("<u:QueryStateVariableResponse xmlns:u=\"x\"><return>1</return></u:QueryStateVariableResponse>")});
    // The command holds a pointer to this text, and static storage keeps it valid for as long as
    // the sequence may use it.
    static const char kVariable[] = "ExternalIPAddress";
    const KeldUpnpCommand sequence[] = {{KeldFourCC("disc"), 0, 0, nullptr},
                                        {KeldFourCC("desc"), 0, 0, nullptr},
                                        {KeldFourCC("sdsc"), 0, 0, nullptr},
                                        {KeldFourCC("ggpt"), 2, 0, nullptr},
                                        {KeldFourCC("gvar"), 0, 0, kVariable},
                                        {}};
    ASSERT_EQ(KeldUpnpSet(mUpnp, KeldFourCC("macr"), 0, 0, sequence), 0);
    ASSERT_TRUE(Settle(mUpnp));
    bool described = false;
    // Searches the full record, because Actions() would leave out this GET.
    for (const auto& r : mServer.Requests())
        described = described || (r.mMethod == "GET" && r.mPath == "/scpd.xml");
    EXPECT_TRUE(described);
    const auto actions = Actions(mServer);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_NE(actions[0].mHeader.find("#GetGenericPortMappingEntry\""), std::string::npos);
    EXPECT_EQ(Between(actions[0].mBody, "<NewPortMappingIndex>", "<"), "2");
    // Still 713 although the later query succeeded: a success does not clear the last error.
    EXPECT_EQ(KeldUpnpQuery(mUpnp, KeldFourCC("lerr"), nullptr, 0), 713);
    EXPECT_EQ(Between(actions[1].mBody, "<varName>", "<"), "ExternalIPAddress");
    char body[256];
    // Both texts belong to the last action of the sequence, the state variable query: body is the
    // answer and rbdy the request.
    KeldUpnpQuery(mUpnp, KeldFourCC("body"), body, sizeof body);
    EXPECT_NE(std::string(body).find("QueryStateVariableResponse"), std::string::npos);
    KeldUpnpQuery(mUpnp, KeldFourCC("rbdy"), body, sizeof body);
    EXPECT_NE(std::string(body).find("<u:QueryStateVariable xmlns:u="), std::string::npos);
}

TEST_F(KeldUpnpTest, SecondNewSharesTheInstance)
{
    // A second call returns the same instance with one more reference, and freeing gives the
    // number left: 1 here, then 0 in TearDown().
    KeldUpnp* again = KeldUpnpNew();
    EXPECT_EQ(again, mUpnp);
    EXPECT_EQ(KeldUpnpFree(again), 1);
}

// The second row has a lower-case header name, no blank after the colon, an upper-case type and no
// final line end, and is still read. A NOTIFY is refused even with the right type, and so is an
// answer without a location.
TEST(KeldUpnpSearchAnswer, ReadsLocationAndBaseOfWanDevicesOnly)
{
    struct tCase
    {
        const char* mAnswer;
        int mResult;
        const char* mLocation;
        const char* mBase;
    };
    const tCase cases[] = {
        {"HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:WANConnectionDevice:1\r\n"
         "LOCATION: http://192.168.1.1:5431/dyndev/uuid\r\n\r\n",
         1, "http://192.168.1.1:5431/dyndev/uuid", "http://192.168.1.1:5431"},
        {"HTTP/1.1 200 OK\r\nst:URN:SCHEMAS-UPNP-ORG:DEVICE:WANCONNECTIONDEVICE:1\r\nLocation:http://10.0.0.1/d.xml",
         1, "http://10.0.0.1/d.xml", "http://10.0.0.1"},
        {"HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:MediaServer:1\r\nLocation: http://10.0.0.2/d.xml\r\n", 0,
         "", ""},
        {"NOTIFY * HTTP/1.1\r\nNT: urn:schemas-upnp-org:device:WANConnectionDevice:1\r\nLocation: http://x/\r\n", 0, "",
         ""},
        {"HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:WANConnectionDevice:1\r\n\r\n", 0, "", ""},
    };
    for (const tCase& c : cases) {
        // The call names no sizes. 128 and 64 are the sizes behind the cuts at 127 and 63
        // characters checked below.
        char location[128] = "";
        char base[64] = "";
        EXPECT_EQ(KeldUpnpReadSearchAnswer(c.mAnswer, int(std::strlen(c.mAnswer)), location, base), c.mResult)
            << c.mAnswer;
        if (c.mResult) {
            EXPECT_STREQ(location, c.mLocation);
            EXPECT_STREQ(base, c.mBase);
        }
    }
    // A location longer than 127 characters is cut, never overrun.
    std::string answer = "HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:WANConnectionDevice:1\r\nLocation: http://" +
                         std::string(200, 'h') + "/x\r\n";
    char location[128];
    char base[64];
    // The location has 7 + 200 + 2 = 209 characters, and being cut does not make the answer
    // invalid.
    ASSERT_EQ(KeldUpnpReadSearchAnswer(answer.data(), int(answer.size()), location, base), 1);
    EXPECT_EQ(std::strlen(location), 127u);
    EXPECT_EQ(std::strlen(base), 63u);
}


TEST(KeldConnUpnp, PeerPortIsMappedAtTheRouter)
{
    ASSERT_EQ(KeldConnStartup(""), 0);
    cSsdpTestResponder responder;
    cHttpTestServer server;
    ASSERT_NE(responder.Start(), 0);
    ASSERT_TRUE(responder.MapSearchAddress()); // before anything is sent
    ASSERT_NE(server.Start(), 0);
    server.Route("GET", "/desc.xml", Answer(HttpResponse(200, "OK", Description()), true));
    responder.Answers({SsdpAnswer(kWanDevice, server.Base() + "/desc.xml")});
    tHttpRoute route;
    // Answers for the address query, the lookup and the add; with no earlier mapping there is no
    // delete.
    route.mSequence = {kAddress, Fault(714), Ok("<u:AddPortMappingResponse xmlns:u=\"x\"/>")};
    route.mClose = true;
    server.Route("POST", "/ctl", route);

    EXPECT_EQ(KeldConnQuery(KeldFourCC("upnp"), 0, nullptr, 0), -1);
    ASSERT_EQ(KeldConnConnect(nullptr, "peerport=3658", 0), 0);
    EXPECT_EQ(KeldConnConnect(nullptr, "peerport=3658", 0), 0); // UPnP is started once
    // The test calls just the idle pump, so the UPnP work has to be driven from there. The query
    // changes from -1 to the mapped port itself.
    EXPECT_TRUE(WaitFor([] { return KeldConnQuery(KeldFourCC("upnp"), 0, nullptr, 0) == 3658; }, [] { KeldIdlePump(); }));
    const auto actions = Actions(server);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(Between(actions[2].mBody, "<NewExternalPort>", "<"), "3658");
    EXPECT_EQ(Between(actions[2].mBody, "<NewInternalPort>", "<"), "3658");
    EXPECT_EQ(responder.Received().size(), 1u); // one search within 15 seconds
    // The connection layer shuts down while the responder and the server still run.
    EXPECT_EQ(KeldConnShutdown(0), 0);
    responder.Stop();
    server.Stop();
}

} // namespace
