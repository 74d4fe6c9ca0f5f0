// The Util, telemetry and association-list APIs and the Teams component end to end: the hub
// signs in through the redirector test server to the RPC test server (scripted for every
// command these use), and the telemetry line talks to the telemetry test server.

#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"
#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldTelemetryTestServer.h"
#include "AxlNetwork/tests/support/KeldTestPki.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListAPI.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/TeamsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/TeamsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TelemetryAPI.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilAPI.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"
#include "support/HubTestSupport.h"
#include "support/RedirectorTestServer.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace Varda;
using namespace VardaTest;

namespace {

// Unique text that arrives in the scripted set-up reply, must come back in the AUTH field at the
// telemetry server, and must not appear in any captured log line.
constexpr char kTelemetryKey[] = "e2e-telemetry-key";

// Stands in for the machine's network adapter, so the machine id the hub reports is the same on
// every computer that runs the test.
int KnownAdapter(uint8_t address[6])
{
    const uint8_t known[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::memcpy(address, known, 6);
    return 0;
}

// Counts requests that match both numbers; each comparison adds 0 or 1. The test uses it to wait
// for a request to reach the server as well as to check how often one was sent.
size_t CountOf(const std::vector<RpcRequestSeen>& all, uint16_t component, uint16_t command)
{
    size_t n = 0;
    for (const auto& r : all)
        n += r.component == component && r.command == command;
    return n;
}

// Fixture that owns the three servers, the held clock and the hub. It is also the association-list
// listener, so list events land in the same mHeard string as the callbacks and their relative
// order can be checked.
class OnlineComponentsLoopbackTest : public ::testing::Test, public Association::AssociationListAPIListener
{
protected:
    // A fatal failure here skips the test body, but TearDown still runs, so it can meet a null
    // mHub and servers that were not started.
    void SetUp() override
    {
        if (!KeldTest::Pki().mReady)
            GTEST_FAIL() << KeldTest::Pki().mError;
        // Set before the network start-up so that no adapter address is read from the real machine
        // first.
        KeldConnSetAdapterSourceForTest(KnownAdapter);
        ASSERT_EQ(KeldConnStartup("-noupnp"), 0);
        // The authority store is emptied first, so certificates left by an earlier test play no
        // part, and then gets the test authority.
        KeldCertAuthorityReset();
        ASSERT_EQ(KeldCertAuthorityLoad(KeldTest::Pki().mCa1Der.data(), int(KeldTest::Pki().mCa1Der.size())), 0);
        mTls.mChain = {KeldTest::Pki().mLocal};
        mTls.mKey = KeldTest::Pki().mLeaf;
        // The redirector port is picked at run time and kept for signIn, which passes it to the
        // hub parameters. Zero means the server did not start.
        mRedirectorPort = mRedirector.Start(mTls);
        ASSERT_NE(mRedirectorPort, 0);
        ASSERT_NE(mTelemetry.Start(), 0);
    }
    void TearDown() override
    {
        // The hub goes first, while its servers, the network layer and this fixture, which
        // receives its log lines, still exist. The test body has already destroyed the hub when it
        // ran to the end, so this can be the second call on the same pointer.
        VardaHub::destroy(&mHub);
        mRedirector.Stop();
        mServer.Stop();
        mTelemetry.Stop();
        KeldConnShutdown(0);
        KeldCertAuthorityReset();
        KeldConnSetAdapterSourceForTest(nullptr);
    }
    // Static because the hub takes a plain function pointer; the user argument is the fixture
    // pointer that signIn hands to initialize.
    static void Log(const char* text, void* user)
    {
        static_cast<OnlineComponentsLoopbackTest*>(user)->mLog.push_back(text);
    }
    // Drives the hub until the condition holds. Each pass moves the held clock by 1 ms and sleeps
    // 1 ms of real time, so the default 5000 passes cover 5 seconds of hub time and take at least
    // as long in reality. mHub must be set. The condition runs once per pass and may do work of
    // its own, as the telemetry wait does.
    bool pumpUntil(const std::function<bool()>& done, int passes = 5000)
    {
        for (int i = 0; i < passes; ++i) {
            // Time moves only here, so timeouts inside the hub depend on the number of passes and
            // not on how fast the machine is.
            mClock.AdvanceMilliseconds(1);
            mHub->idle();
            if (done())
                return true;
            // Gives the servers real time to answer over loopback; the held clock alone would not
            // let their data arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look, since the condition may have become true during the final sleep.
        return done();
    }
    // Loads the replies by component and command number. It has to run after SetUp, because the
    // telemetry port is put into a reply, and before signIn, whose connect and login already use
    // these scripts.
    void script()
    {
        Util::PreAuthResponse preAuth;
        Util::PingResponse ping;
        mServer.Script(9, 7, {RpcAction::Reply(preAuth)});
        mServer.Script(9, 2, {RpcAction::Reply(ping)});
        Authentication::LoginResponse loginReply;
        Authentication::PersonaDetails* persona = loginReply.mPersonaDetailsList.pull();
        persona->mDisplayName.set("Knight");
        persona->mPersonaId = 5;
        Authentication::SessionInfo session;
        // User 77 must agree with the notice pushed in signIn; the same id is later looked up in
        // Teams and added to the friend list.
        session.mUserId = 77;
        session.mPersonaDetails.mDisplayName.set("Knight");
        Util::PostAuthResponse postAuth; // no telemetry key: the API asks for it
        mServer.Script(1, 40, {RpcAction::Reply(loginReply)});
        mServer.Script(1, 110, {RpcAction::Reply(session)});
        mServer.Script(9, 8, {RpcAction::Reply(postAuth)});
        mServer.Script(0x7802, 20, {RpcAction::Raw({})});
        mServer.Script(0x7802, 12, {RpcAction::Error(0x00017802)}); // nobody else is known

        Util::GetTelemetryServerResponse setup;
        // Sends the hub's telemetry line to the local test server on the port it was given in
        // SetUp.
        setup.mAddress.set("127.0.0.1");
        setup.mPort = mTelemetry.Port();
        setup.mLocale = 0x656E5553;
        setup.mKey.set(kTelemetryKey);
        setup.mSendDelay = 15000;
        mServer.Script(9, 5, {RpcAction::Reply(setup)});

        Util::FilterUserTextResponse filtered;
        Util::FilteredUserText* text = filtered.mFilteredTextList.pull();
        text->mText.set("hello");
        text->mResult = Util::FILTER_RESULT_PASSED;
        // Two actions, used in order: the first check gets its answer, the second is left hanging
        // so that the hub can be destroyed with a request open.
        mServer.Script(9, 20, {RpcAction::Reply(filtered), RpcAction::Silence()});

        Teams::createTeamResponse created;
        created.mTeam.mText.set("Red");
        created.mTeam.mId = 31;
        mServer.Script(0x816, 1, {RpcAction::Reply(created)});
        Teams::getTeamsResponse teams;
        // One team is enough: onTeams records the number of teams, which gives "teams 0 1;".
        teams.mTeams.pull()->mId = 31;
        mServer.Script(0x816, 3, {RpcAction::Reply(teams)});

        Association::Lists lists;
        // The list starts with a single member, user 900, whom the hub does not know yet. That is
        // what triggers the look-up answered with an error above.
        Association::ListMembers* friends = lists.mListMembersVector.pull();
        friends->mInfo.mListIdentification.mListType = 1;
        friends->mInfo.mListIdentification.mListName.set("friendList");
        friends->mInfo.mListObjectId = VardaObjectId{4001, Association::kAssociationListObjectType};
        Association::ListMemberId& ghost = friends->mListMemberInfoVector.pull()->mListMemberId;
        ghost.mUserId = 900;
        ghost.mPersonaName.set("Ghost");
        mServer.Script(25, 6, {RpcAction::Reply(lists)});
        // The reply to an add names the member that was added, and the reply to a removal names
        // the id that went. These match the ids the test sends, 77 and 900.
        Association::UpdateListMembersResponse added;
        Association::ListMemberId& self = added.mListMemberInfoVector.pull()->mListMemberId;
        self.mUserId = 77;
        self.mPersonaName.set("Knight");
        mServer.Script(25, 1, {RpcAction::Reply(added)});
        Association::UpdateListMembersResponse removed;
        removed.mRemovedListMemberIdVector.pull()->mUserId = 900;
        mServer.Script(25, 2, {RpcAction::Reply(removed)});
    }
    // Brings the hub from nothing to AUTHENTICATED. Needs script() to have run, and leaves mHub
    // set with the three APIs and the Teams component in place.
    void signIn()
    {
        const uint16_t port = mServer.StartPlain();
        ASSERT_NE(port, 0);
        mRedirector.AnswerServer("127.0.0.1", 0, port, false);
        VardaHub::InitParameters p = TestHubParameters(mRedirectorPort);
        // Matches StartPlain: the RPC server is reached without encryption, while the redirector
        // is set up with the test certificate chain.
        p.secure = 0;
        ASSERT_EQ(VardaHub::initialize(&mHub, p, nullptr, &OnlineComponentsLoopbackTest::Log, this), 0u);
        // The APIs and the component are created before connecting, so they are present for the
        // whole connect and login sequence.
        UtilAPI::createAPI(*mHub, nullptr);
        TelemetryAPI::createAPI(*mHub, TelemetryAPI::Settings(), nullptr);
        Association::AssociationListAPI::createAPI(*mHub, {}, nullptr);
        Association::AssociationListAPI::getAPI(*mHub)->addListener(this);
        mHub->getComponentManager(0)->addComponent(Teams::TeamsComponent::kComponentId,
                                                   &MakeComponent<Teams::TeamsComponent>);
        ConnectionManager& manager = mHub->getConnectionManager();
        manager.connect({}, false);
        // connect only starts the work; the state changes while pumpUntil calls idle. The login
        // steps below are awaited in the same way.
        ASSERT_TRUE(pumpUntil([&] { return manager.getState() == CONNECTED; }));
        LoginManager& login = *mHub->getLoginManager(0);
        login.startLogin();
        login.login("a@b.c", "pw", nullptr, 0);
        ASSERT_TRUE(pumpUntil([&] { return login.getCurrentStateId() == LoginStatePersonaSelect; }));
        login.loginPersona("Knight");
        NotifyUserAdded notice;
        notice.mUserInfo.mBlazeId = 77;
        notice.mUserInfo.mName.set("Knight");
        // The notice is held back until the server has seen the persona login, so it cannot
        // overtake the step it belongs to.
        ASSERT_TRUE(pumpUntil([&] { return CountOf(mServer.Requests(), 1, 110) > 0; }));
        mServer.PushNotification(0x7802, 2, Encode(notice));
        ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));
    }

public:
    // The callbacks append "name error detail;" to mHeard, with "none" for a null reply. A passed
    // text gives "filter 0 0;". They are public because the test body is a class derived from the
    // fixture and takes their addresses through the fixture's name.
    void onFiltered(uint32_t error, JobId, const Util::FilterUserTextResponse* reply)
    {
        mHeard += "filter " + std::to_string(error) + " " +
                  (reply ? std::to_string(int(reply->mFilteredTextList[0].mResult)) : "none") + ";";
    }
    void onCreated(const Teams::createTeamResponse* reply, uint32_t error, JobId)
    {
        mHeard += "team " + std::to_string(error) + " " + (reply ? reply->mTeam.mText.c_str() : "none") + ";";
    }
    void onTeams(const Teams::getTeamsResponse* reply, uint32_t error, JobId)
    {
        mHeard += "teams " + std::to_string(error) + " " + (reply ? std::to_string(reply->mTeams.size()) : "none") + ";";
    }
    void onGot(uint32_t error, JobId) { mHeard += "lists " + std::to_string(error) + ";"; }
    void onAdded(Association::AssociationList*, const Association::ListMemberInfoVector* added, uint32_t error, JobId)
    {
        mHeard += "added " + std::to_string(error) + " " + (added ? std::to_string(added->size()) : "none") + ";";
    }
    void onRemoved(Association::AssociationList*, const Association::ListMemberIdVector* removed, uint32_t error, JobId)
    {
        mHeard += "removed " + std::to_string(error) + " " + (removed ? std::to_string(removed->size()) : "none") + ";";
    }
    // Called through the listener interface, not by a request's own callback. The leading plus
    // sign tells such an entry apart from the others in mHeard.
    void onMemberAdded(Association::AssociationListMember& member, Association::AssociationList&) override
    {
        mHeard += std::string("+") + member.getId().mPersonaName.c_str() + ";";
    }

protected:
    // Must stay ahead of mScope, which refers to it: members are built in this order and destroyed
    // in reverse, so the scope ends before its clock does.
    KeldTest::cHeldTick mClock;
    Zo::Time::cScopedClock mScope{mClock};
    KeldTest::tSsl3Script mTls;
    RedirectorTestServer mRedirector;
    RpcTestServer mServer;
    KeldTest::cTelemetryTestServer mTelemetry;
    uint16_t mRedirectorPort = 0;
    VardaHub* mHub = nullptr;
    std::vector<std::string> mLog;
    // Everything heard so far, in order. Comparing the whole string also catches a callback that
    // runs twice or out of turn.
    std::string mHeard;
};

TEST_F(OnlineComponentsLoopbackTest, SignedInClientUsesUtilTelemetryTeamsAndLists)
{
    script();
    signIn();
    // TEST_F makes this a derived class, while the callbacks are members of the fixture, so object
    // and method are given the same type.
    auto* self = static_cast<OnlineComponentsLoopbackTest*>(this);

    // Telemetry: the set-up is asked for (the machine id goes along) and the line comes up.
    TelemetryAPI& telemetry = *TelemetryAPI::getAPI(*mHub);
    // The module pointer is null until the set-up has been handled, so it is tested before the
    // query uses it.
    ASSERT_TRUE(pumpUntil([&] {
        return telemetry.getTelemetryModule() &&
               KeldTelemetryQuery(telemetry.getTelemetryModule(), KeldFourCC("halt"), nullptr, 0) == 0;
    }));
    // Filled from the captured request. Had none been sent, the id would stay at its default and
    // the comparison below would fail.
    Util::GetTelemetryServerRequest asked;
    for (const auto& r : mServer.Requests())
        if (r.component == 9 && r.command == 5) {
            Heat2Decoder decoder(false);
            ASSERT_EQ(decoder.decode(r.payload.data(), r.payload.size(), asked), 0u);
        }
    // A dollar sign followed by the six bytes from KnownAdapter in hex: 00, 1a, 2b, 3c, 4d, 5e.
    EXPECT_STREQ(asked.mMachineId.c_str(), "$001a2b3c4d5e");
    KeldTelemetryEvent event;
    KeldTelemetryEventInit(&event, KeldFourCC("GAME"), KeldFourCC("LVL1"), KeldFourCC("STRT"));
    ASSERT_GT(KeldTelemetryAddEvent(telemetry.getTelemetryModule(), &event), 0);
    ASSERT_TRUE(pumpUntil([&] {
        // The condition pumps the telemetry module itself on each pass, in addition to the hub's
        // idle.
        KeldTelemetryPump(telemetry.getTelemetryModule());
        return !mTelemetry.Messages().empty();
    }));
    EXPECT_EQ(mTelemetry.Messages()[0].mFields.at("AUTH"), kTelemetryKey);

    // Util: the profanity check.
    Util::UserStringList texts;
    texts.mTextList.pull()->mText.set("hello");
    UtilAPI::getAPI(*mHub)->filterUserText(texts, UtilAPI::FilterCallback::make(self, &OnlineComponentsLoopbackTest::onFiltered), 0);
    ASSERT_TRUE(pumpUntil([&] { return mHeard.find("filter") != std::string::npos; }));
    EXPECT_EQ(mHeard, "filter 0 0;");

    // Teams.
    auto& teams = *static_cast<Teams::TeamsComponent*>(mHub->getComponentManager(0)->getComponent(0x816));
    Teams::createTeamRequest create;
    create.mText.set("Red");
    // Both Teams calls are sent before either is awaited; the check below requires the creation to
    // be reported first.
    teams.createTeam(create, RpcJob<Teams::createTeamResponse>::Callback::make(self, &OnlineComponentsLoopbackTest::onCreated),
                     0, kRpcTimeoutMs);
    Teams::getTeamsByMemberIdsRequest lookup;
    lookup.mMemberIds.push_back(77);
    teams.getTeamsByMemberIds(lookup, RpcJob<Teams::getTeamsResponse>::Callback::make(self, &OnlineComponentsLoopbackTest::onTeams),
                              0, kRpcTimeoutMs);
    // Waiting for "teams" covers both calls, since the entry "team 0 Red;" does not contain that
    // word.
    ASSERT_TRUE(pumpUntil([&] { return mHeard.find("teams") != std::string::npos; }));
    EXPECT_EQ(mHeard, "filter 0 0;team 0 Red;teams 0 1;");
    // Cleared because the next wait ends as soon as mHeard is not empty.
    mHeard.clear();

    // Association lists: getLists waits for the unknown member's look-up, then the list is held.
    auto& lists = *Association::AssociationListAPI::getAPI(*mHub);
    Association::ListInfoVector wanted(kMemoryGroupSdk);
    wanted.pull()->mListIdentification.mListType = 1;
    lists.getLists(wanted, Association::AssociationListAPI::GetListsCallback::make(self, &OnlineComponentsLoopbackTest::onGot));
    ASSERT_TRUE(pumpUntil([&] { return !mHeard.empty(); }));
    // The failed look-up of user 900 does not fail the request: the error is 0 and Ghost still
    // counts as a member below.
    EXPECT_EQ(mHeard, "lists 0;");
    EXPECT_EQ(CountOf(mServer.Requests(), 0x7802, 12), 1u);
    Association::AssociationList* friends = lists.getListByType(1);
    ASSERT_NE(friends, nullptr);
    EXPECT_EQ(friends->getMemberCount(), 1u);

    Association::UpdateListWithMembersRequest update;
    update.mListIdentification.mListType = 1;
    Association::ListMemberInfoUpdate* change = update.mListMemberInfoVector.pull();
    change->mListMemberInfo.mListMemberId.mUserId = 78;
    change->mListMemberInfo.mListMemberId.mPersonaName.set("Squire");
    // Sent by the server without a request, as when the list changes elsewhere. User 78 takes the
    // count from 1 to 2 and reaches onMemberAdded.
    mServer.PushNotification(25, 1, Encode(update));
    ASSERT_TRUE(pumpUntil([&] { return friends->getMemberCount() == 2; }));

    Association::ListMemberIdVector ids(kMemoryGroupSdk);
    ids.pull()->mUserId = 77;
    friends->addUsersToList(ids, Association::AssociationList::AddCallback::make(self, &OnlineComponentsLoopbackTest::onAdded));
    ASSERT_TRUE(pumpUntil([&] { return mHeard.find("added") != std::string::npos; }));
    // The one entry is reused for the removal, which is started only after the add has been
    // reported.
    ids[0].mUserId = 900;
    friends->removeUsersFromList(ids,
                                 Association::AssociationList::RemoveCallback::make(self, &OnlineComponentsLoopbackTest::onRemoved));
    ASSERT_TRUE(pumpUntil([&] { return mHeard.find("removed") != std::string::npos; }));
    // Only the pushed member appears with a plus sign; Knight, added by the client's own request,
    // is reported through the add callback alone.
    EXPECT_EQ(mHeard, "lists 0;+Squire;added 0 1;removed 0 1;");
    // The count runs 1 for Ghost, 2 with Squire, 3 with Knight, and back to 2 after the removal.
    EXPECT_EQ(friends->getMemberCount(), 2u); // Squire and Knight; Ghost went

    // The key reached the client in the set-up reply, so this checks that no log line collected up
    // to here repeats it.
    for (const std::string& line : mLog)
        EXPECT_EQ(line.find(kTelemetryKey), std::string::npos) << line;

    // A check still waiting for the server when the hub goes: nothing calls into the gone API.
    UtilAPI::getAPI(*mHub)->filterUserText(texts, UtilAPI::FilterCallback::make(self, &OnlineComponentsLoopbackTest::onFiltered), 0);
    // Two counts the answered check from earlier plus this one, so the request is known to be at
    // the server, unanswered, when the hub is destroyed.
    ASSERT_TRUE(pumpUntil([&] { return CountOf(mServer.Requests(), 9, 20) == 2; }));
    VardaHub::destroy(&mHub);
}

} // namespace
