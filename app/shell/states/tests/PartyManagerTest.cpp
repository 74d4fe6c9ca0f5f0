// The party manager against the scripted online platform: playgroup and member messages,
// dropped members, progressions, busy, and the invitations in both directions with their
// lobby codes and expiry.

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "src/online/PartyMessages.h"
#include "web/WebPageMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// These ids come back in the logged calls: "platform.kick 2 2 7" ends with playgroup 7, and
// "platform.code 3 5" sends code 5 to user 3.
constexpr uint64_t kMe = 1;
constexpr uint64_t kAnn = 2;
constexpr uint64_t kBob = 3;
constexpr nOrvelNet::PlaygroupId kGroup = 7;

// Texts read as their table's last four hex digits and the id; the ones that name a player
// carry the token.
bool Texts(uint32_t table, uint32_t id, std::u16string& text)
{
    // Texts with these ids get the name token, so an expected line such as "2728:08e2ec7e Ann"
    // checks both the chosen text and the name put into it. Other ids come out without a name.
    static const std::set<uint32_t> kNamed = {0x08E2E7D7, 0x08E2E7D8, 0x08E2E7D6, 0x0B6A221F, 0x0B6A2220,
                                              0x08E2EC7F, 0x08E2E7D9, 0x08E2E7D5, 0x08E2EC7E, 0x0B6CC4BE,
                                              0x0B6CC4BF, 0x0AD953B8, 0x0B6A0C05};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04x:%08x", table & 0xFFFF, id);
    std::string narrow = buffer;
    if (kNamed.count(id))
        narrow += " ~playerName~";
    text.assign(narrow.begin(), narrow.end());
    return true;
}

// Records the chat texts as "<kind> <text>".
class cChatRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        // The recorder is registered for the chat text message alone. Slot 0 of that message holds
        // the kind as a number and slot 2 the finished text.
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        mLines.push_back(std::to_string(basic->GetInt32(0)) + " " + basic->GetStringParam(2));
        return true;
    }
    Strings mLines;
};

// Connects one party manager to a private message server and the scripted platform. A test sets
// the platform's state, sends a message or calls the manager, and then reads the logged platform
// calls, web events, chat lines and dialogs.
class PartyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFrontEndTextSource(&Texts);
        mServer.Init();
        // The test's server becomes the current one before the manager registers, because
        // RegisterMessages is given no server. The previous server is kept so that TearDown can
        // put it back.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mChat, kMessageChatSystemText);
        mParty.RegisterMessages();
        Platform().AddUser(kMe, "Me");
        Platform().AddUser(kAnn, "Ann");
        Platform().AddUser(kBob, "Bob");
        Platform().mLocalUserId = kMe;
        mFakes.mClient.mCatalogs.mAccount.mId = kMe;
        // Progress 6000 completes the new-player flow. With less, invitations would be refused
        // with code 4 before reaching what the other tests look at.
        mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6000;
    }
    void TearDown() override
    {
        // Both handlers are removed while the test's server is still current; after that the
        // previous server is restored.
        mParty.UnregisterMessages();
        mServer.RemoveHandler(&mChat, kMessageChatSystemText, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mPrevious);
        SetFrontEndTextSource(nullptr);
    }

    cFakeOnlinePlatform& Platform() { return mFakes.mPlatform; }

    // Sends the message with slots of numbers, or a text in the slots named by texts.
    void Send(uint32_t id, std::vector<uint64_t> words = {}, std::vector<std::pair<uint32_t, const char*>> texts = {})
    {
        // The sender holds its own reference across Send and gives it up afterwards, so the
        // message stays valid while handlers run.
        auto* message = new OV::MessageBasicRC(id);
        message->AddRef();
        for (uint32_t i = 0; i < words.size(); ++i)
            message->SetUInt64(i, words[i]);
        // Texts are written after the numbers and take over their slot. In {inviter, 0, 50} the 0
        // merely holds the place of the name, which goes into slot 1.
        for (const auto& [slot, text] : texts)
            message->SetStringParam(slot, text);
        mServer.Send(id, message);
        message->Release();
    }
    void Account(uint64_t id, int32_t progression, int32_t level = 3)
    {
        cAccountRecord account;
        account.mId = id;
        account.mChainProgression = progression;
        account.mLevel = level;
        auto* message = new OV::MessageBasicRC(kMessagePlayerAccountReceived);
        message->AddRef();
        message->SetUInt32(0, 1);
        // The message carries the address of a local variable. This works because Send delivers to
        // the handlers before it returns; a message queued for later would point to a record that
        // is gone.
        message->SetPointer(1, &account);
        mServer.Send(kMessagePlayerAccountReceived, message);
        message->Release();
    }
    // In playgroup kGroup with the local player and the others given, as joined.
    void JoinGroup(std::vector<uint64_t> others)
    {
        // The platform's member list and current playgroup are filled before the joined message,
        // since the manager takes the members from the platform when that message arrives.
        Platform().mMembers = {{kMe, "Me"}};
        for (uint64_t id : others)
            Platform().mMembers.push_back({id, Platform().mUserNames[id]});
        Platform().mCurrentPlaygroup = kGroup;
        Send(kMessagePlaygroupJoined, {kGroup});
        // Reaching the state is a precondition of the tests that use this helper. The assertion
        // leaves only this function, and the test goes on with the failure recorded.
        ASSERT_EQ(mParty.GetPartyState(), PartyManager::kPartyInPlaygroup);
    }
    // An invitation to playgroup 50, and a lobby code.
    void Receive(uint64_t inviter, const char* name)
    {
        // Slot 0 is the inviter, slot 1 the name and slot 2 the playgroup. A lobby code has the
        // same layout, with the code in slot 2.
        Send(kMessagePartyInviteReceived, {inviter, 0, 50}, {{1, name}});
    }
    void Code(uint64_t sender, const char* name, uint64_t code)
    {
        Send(kMessagePartyLobbyCode, {sender, 0, code}, {{1, name}});
    }
    Strings Calls(const char* prefix) const
    {
        Strings calls;
        for (const std::string& line : mFakes.mLog.Lines())
            if (line.rfind(prefix, 0) == 0)
                calls.push_back(line);
        return calls;
    }
    // Returned as a reference into the web fake, so it shows events that arrive after the call
    // too.
    Strings& Events() { return mFakes.mWeb.mEvents; }

    // mParty is declared last and so destroyed first, while the fakes and the server it works with
    // still exist.
    cFakeNeighbours mFakes;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cChatRecorder mChat;
    PartyManager mParty;
};

} // namespace

TEST_F(PartyManagerTest, AnswersEveryTableIdButTheLobbyCodeAndTheAccount)
{
    auto* message = new OV::MessageBasicRC(0);
    message->AddRef();
    EXPECT_TRUE(mParty.HandleMessage(kMessagePlaygroupAcknowledgedA, message));
    EXPECT_TRUE(mParty.HandleMessage(kMessagePlaygroupDestroyed, message));
    // False does not mean ignored: a lobby code can close the invitation dialog and an account
    // message updates the members, yet both are answered with false.
    EXPECT_FALSE(mParty.HandleMessage(kMessagePartyLobbyCode, message));
    EXPECT_FALSE(mParty.HandleMessage(kMessagePlayerAccountReceived, message));
    EXPECT_FALSE(mParty.HandleMessage(0x12345678, message));
    message->Release();
}

TEST_F(PartyManagerTest, JoiningAddsTheOtherMembersAndAsksForTheirAccounts)
{
    // The key is set on the playgroup before joining, and the join copies it to the platform as a
    // game attribute.
    Platform().mPlaygroupAttributes["PlaygroupKey"] = "k1";
    JoinGroup({kAnn, kBob});
    // The size counts the local player too. The platform's list contains that player as well, but
    // no party.add or account request is made for id 1.
    EXPECT_EQ(mParty.GetPartySize(), 3);
    EXPECT_EQ(Calls("party."), (Strings{"party.add 2", "party.add 3"}));
    EXPECT_EQ(mFakes.mWeb.mRequests, (Strings{"api.account.getAccount id=2", "api.account.getAccount id=3"}));
    EXPECT_EQ(Calls("platform.gameAttribute"), (Strings{"platform.gameAttribute PlaygroupKey=k1"}));
}

TEST_F(PartyManagerTest, TheLastMemberLeavingMakesTheManagerLeaveOnTheNextIdleFrame)
{
    JoinGroup({kAnn});
    mParty.Update(0.1f);
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyInPlaygroup);
    // The platform's list is cut to the local player first, so the message and the list agree when
    // the manager handles the removal.
    Platform().mMembers.resize(1);
    Send(kMessagePlaygroupMemberRemoved, {kGroup, kAnn, 2});
    EXPECT_EQ(mChat.mLines, (Strings{"14 2728:08e2ec7e Ann"}));
    EXPECT_EQ(Events(), (Strings{"TARN_HE_LEFT_PARTY data=Ann"}));
    EXPECT_EQ(mParty.GetPartySize(), 1);
    // Handling the message removes Ann but does not leave; the next Update finds the local player
    // alone and starts leaving.
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyInPlaygroup);
    mParty.Update(0.1f);
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyLeaving);
    EXPECT_EQ(Calls("platform.leavePlaygroup"), (Strings{"platform.leavePlaygroup 7"}));
    // The state stays at leaving until the platform reports the end, and then the playgroup id
    // goes back to 0 as well.
    Send(kMessagePlaygroupLeft);
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyNone);
    EXPECT_EQ(mParty.GetPlaygroup(), 0u);
}

TEST_F(PartyManagerTest, AMemberDroppedInAGameComesBackOrGoesWhenTheGameEnds)
{
    JoinGroup({kAnn, kBob});
    Platform().mInGame = true;
    // Ann is listed among the players of the running game, so her removal from the playgroup marks
    // her as dropped and keeps her entry.
    mFakes.mClient.mSimPlayers = {{kAnn, 1}};
    Send(kMessagePlaygroupMemberRemoved, {kGroup, kAnn, 1});
    ASSERT_NE(mParty.FindMember(kAnn), nullptr);
    EXPECT_TRUE(mParty.FindMember(kAnn)->mDropped);
    mParty.Update(0.1f); // still in the game's players
    EXPECT_NE(mParty.FindMember(kAnn), nullptr);
    Send(kMessagePlaygroupMemberJoined, {kGroup, kAnn});
    EXPECT_FALSE(mParty.FindMember(kAnn)->mDropped);
    EXPECT_EQ(mChat.mLines, (Strings{"14 2728:0b6cc4be Ann", "14 2728:0b6cc4bf Ann"}));
    EXPECT_TRUE(Events().empty());
    // The kept entry is used again when she returns, so there is no second party.add. The chat
    // gets one line for the drop and one for the return, and the web pages get no event.
    EXPECT_EQ(Calls("party.add 2").size(), 1u);

    Send(kMessagePlaygroupMemberRemoved, {kGroup, kBob, 1});
    Platform().mInGame = false;
    // Once the game is over, the update removes Bob, who is still marked as dropped. Ann stays
    // because her return cleared the mark.
    mParty.Update(0.1f);
    EXPECT_EQ(mParty.FindMember(kBob), nullptr);
    EXPECT_NE(mParty.FindMember(kAnn), nullptr);
}

TEST_F(PartyManagerTest, LowestProgressionTakesTheFirstMembersValueWhileItIsZero)
{
    mFakes.mClient.mCatalogs.mAccount.mChainProgression = 3;
    // The order of arrival matters. With 5 and then 0, the lowest falls to 0 and stays there. With
    // 0 first, the zero counts as not yet set and the following 5 replaces it. Including the local
    // player's 3, the result is then 3.
    Account(kAnn, 5, 0);
    Account(kBob, 0);
    EXPECT_EQ(mParty.GetLowestMemberProgression(), 0);
    EXPECT_EQ(mParty.GetLowestProgression(), 0);
    // Ann's account arrived with level 0, which is stored as 1.
    EXPECT_EQ(mParty.FindMember(kAnn)->mLevel, 1);
    // Forgetting the members lets the same two accounts arrive in the opposite order.
    mParty.Reset();
    Account(kBob, 0);
    Account(kAnn, 5);
    EXPECT_EQ(mParty.GetLowestMemberProgression(), 5);
    EXPECT_EQ(mParty.GetLowestProgression(), 3);
    Account(kMe, 1); // the own account is no member
    EXPECT_EQ(mParty.GetPartySize(), 3);
}

TEST_F(PartyManagerTest, MapRoomQuestions)
{
    // Without other members both questions are answered yes, as long as the local player's own
    // squad is complete.
    EXPECT_TRUE(mParty.AreMembersInMapRoom());
    EXPECT_TRUE(mParty.AreMembersReady());
    mFakes.mClient.mCompleteSquad = false;
    EXPECT_FALSE(mParty.AreMembersReady());
    mFakes.mClient.mCompleteSquad = true;
    JoinGroup({kAnn});
    // Presence 4 counts as being in the map room, presence 3 does not.
    Platform().mPresence[kAnn] = 3;
    EXPECT_FALSE(mParty.AreMembersInMapRoom());
    Platform().mPresence[kAnn] = 4;
    EXPECT_TRUE(mParty.AreMembersInMapRoom());
    // Being in the map room is not enough: Ann counts as ready once her account with a progression
    // has arrived.
    EXPECT_FALSE(mParty.AreMembersReady());
    Account(kAnn, 2);
    EXPECT_TRUE(mParty.AreMembersReady());
    mParty.SendCodeToMembers(3);
    // The code goes to the other members and not to the local player.
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 2 3"}));
}

TEST_F(PartyManagerTest, JoinFailures)
{
    // The two failure numbers together give one chat line, and the state is still none after both.
    Send(kMessagePlaygroupJoinFailed, {1});
    Send(kMessagePlaygroupJoinFailed, {5});
    EXPECT_EQ(mChat.mLines, (Strings{"15 2728:08e2e7d4"}));
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyNone);
}

TEST_F(PartyManagerTest, KickingOnlyAsLeader)
{
    // Three attempts are made: without a playgroup, as an ordinary member and as the leader. The
    // single logged call belongs to the last one.
    mParty.KickMember(kAnn); // no playgroup
    JoinGroup({kAnn});
    Platform().mLeader = false;
    Send(kMessageKickFromParty, {kAnn});
    Platform().mLeader = true;
    Send(kMessageKickFromParty, {kAnn});
    EXPECT_EQ(Calls("platform.kick"), (Strings{"platform.kick 2 2 7"}));
}

TEST_F(PartyManagerTest, LeavingWhileBusyIsRefusedAndDuringAGameAsksFirst)
{
    JoinGroup({kAnn});
    mFakes.mClient.mPhase = kGamePhaseMatchmaking;
    // Busy is worked out in Update from the game phase, so changing the phase takes effect after
    // the next Update.
    mParty.Update(0.1f);
    ASSERT_TRUE(mParty.IsBusy());
    Send(kMessageLeaveParty);
    EXPECT_EQ(mChat.mLines, (Strings{"14 2728:0b6a2736"}));
    mFakes.mClient.mPhase = kGamePhaseNone;
    Platform().mInGame = true;
    mParty.Update(0.1f);
    // In a game, but no longer busy, leaving opens a question with button set 1, and the platform
    // is not asked to leave before an answer.
    mParty.LeaveParty();
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"7350:0b6a0dbf");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mButtonSet, 1);
    EXPECT_TRUE(Calls("platform.leavePlaygroup").empty());
}

TEST_F(PartyManagerTest, InvitingOneNameTwiceSendsOnce)
{
    JoinGroup({kAnn});
    Send(kMessageInviteToParty, {}, {{0, "Bob"}});
    // Names are compared without regard to case, so BOB is the invitation already sent to Bob: no
    // further platform call, web event or chat line.
    Send(kMessageInviteToParty, {}, {{0, "BOB"}});
    EXPECT_EQ(Calls("platform.invite"), (Strings{"platform.invite Bob 7"}));
    EXPECT_EQ(Events(), (Strings{"TARN_YOU_SEND_INVITE name=Bob"}));
    EXPECT_EQ(mChat.mLines, (Strings{"14 2728:08e2e7d9 Bob"}));
    EXPECT_TRUE(mParty.HasSentInviteTo("bob"));
}

TEST_F(PartyManagerTest, TheWebPagesInviteAndKickReachTheParty)
{
    // As a web window sends them: the invitee's name with its id, and the member's id.
    JoinGroup({kAnn});
    // The name replaces the number in slot 0, and the id stays in slot 1. The outcome must equal
    // that of the manager's own invite and kick messages.
    Send(kMsgWebInviteToGroup, {0, kBob}, {{0, "Bob"}});
    Send(kMsgWebKickFromGroup, {kAnn});
    EXPECT_EQ(Calls("platform.invite"), (Strings{"platform.invite Bob 7"}));
    EXPECT_EQ(Calls("platform.kick"), (Strings{"platform.kick 2 2 7"}));
}

TEST_F(PartyManagerTest, InvitingWithoutAPartyCreatesThePlaygroupAndSendsOnCreation)
{
    mParty.InvitePlayer("Bob");
    // An invitation needs a playgroup, so one is created first. The web event goes out at once,
    // while the invitation itself waits in the queue.
    EXPECT_EQ(Calls("platform.createPlaygroup"), (Strings{"platform.createPlaygroup (null)"}));
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyCreating);
    EXPECT_EQ(Events(), (Strings{"TARN_YOU_SEND_INVITE name=Bob"}));
    mParty.InvitePlayer("Ann");
    EXPECT_TRUE(Calls("platform.invite").empty());
    Send(kMessagePlaygroupCreated, {kGroup});
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyInPlaygroup);
    // Creation empties the queue and sends both invitations. They go out as Ann, Bob, although Bob
    // was asked first, so callers cannot count on the order of their requests.
    EXPECT_EQ(Calls("platform.invite"), (Strings{"platform.invite Ann 7", "platform.invite Bob 7"}));
    EXPECT_TRUE(mParty.QueuedInvitees().empty());
    EXPECT_EQ(mParty.SentInvites().size(), 2u);
}

TEST_F(PartyManagerTest, InvitationsThatAreRefusedHere)
{
    // The own name is recognised in any case, here "me" for "Me".
    mParty.InvitePlayer("me"); // the own name
    mParty.InvitePlayer("");
    JoinGroup({kAnn});
    mParty.InvitePlayer("ann"); // a member
    // With Ann the party already has two members, so a capacity of 2 is full. It is raised again
    // before the next try, which leaves the missing leadership as the sole reason for that
    // refusal.
    Platform().mCapacity = 2;
    mParty.InvitePlayer("Bob");
    Platform().mCapacity = 4;
    Platform().mLeader = false;
    mParty.InvitePlayer("Bob");
    EXPECT_EQ(mChat.mLines, (Strings{"14 2728:08e2e7e1", "15 2728:08e2e7e0", "14 2728:08e2ec7f Ann"}));
    ASSERT_EQ(mFakes.mUI.mAlerts.size(), 2u);
    EXPECT_EQ(mFakes.mUI.mAlerts[0].first, u"2728:08e2e7d4");
    EXPECT_EQ(mFakes.mUI.mAlerts[1].first, u"2728:08e2e7d3");
    EXPECT_TRUE(Calls("platform.invite").empty());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PartyManagerTest, AnInvitationIsRefusedUntilTheNewPlayerFlowIsComplete)
{
    mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 5999;
    Receive(kBob, "Bob");
    // The inviter is told with code 4. No dialog opens and no countdown starts, so the refused
    // invitation leaves nothing pending.
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 3 4"}));
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    EXPECT_EQ(mParty.PendingInvite().mSecondsLeft, 0.0f);
}

TEST_F(PartyManagerTest, InvitationRefusals)
{
    mFakes.mClient.mPhase = kGamePhaseMatchmaking;
    mParty.Update(0.1f);
    Receive(kBob, "Bob"); // busy
    mFakes.mClient.mPhase = kGamePhaseNone;
    // This second Update is needed to end the busy state; without it the next invitation would be
    // answered with 5 again.
    mParty.Update(0.1f);
    JoinGroup({kAnn});
    Receive(kBob, "Bob"); // in a playgroup of two
    // Busy answers with 5, being in a playgroup with another member answers with 0.
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 3 5", "platform.code 3 0"}));
}

TEST_F(PartyManagerTest, AnInvitationShowsADialogAndASecondOneIsRefused)
{
    Receive(kBob, "Bob");
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"7350:0ad953b7");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"7350:0ad953b8 Bob");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mButtonSet, 2);
    EXPECT_EQ(Events(), (Strings{"TARN_YOU_GET_INVITE data=Bob"}));
    // One invitation can be pending at a time. Ann gets code 1, and Bob's stays in place with its
    // dialog.
    Receive(kAnn, "Ann");
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 2 1"}));
    EXPECT_EQ(mParty.PendingInvite().mInviter, kBob);
    // Button 3 accepts and button 1 declines. Accepting clears the pending invitation and joins
    // the playgroup it named, 50.
    mFakes.mUI.Press(3);
    EXPECT_EQ(Calls("platform.joinPlaygroup"), (Strings{"platform.joinPlaygroup 50"}));
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyJoining);
    EXPECT_EQ(mParty.PendingInvite().mInviter, 0u);
    Receive(kAnn, "Ann"); // while joining
    // While joining, nothing is pending any more, so the reply is 0 and not the 1 of an occupied
    // dialog.
    EXPECT_EQ(Calls("platform.code").back(), "platform.code 2 0");
}

TEST_F(PartyManagerTest, DecliningSendsCode2)
{
    Receive(kBob, "Bob");
    mFakes.mUI.Press(1);
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 3 2"}));
    EXPECT_EQ(Events().back(), "TARN_YOU_DECLINE_INVITE");
    EXPECT_EQ(mParty.PendingInvite().mInviter, 0u);
}

TEST_F(PartyManagerTest, AcceptingWhileAloneLeavesFirstAndJoinsAfterTheLeave)
{
    // A playgroup holding just the local player does not prevent an invitation, in contrast to one
    // with another member.
    JoinGroup({});
    Receive(kBob, "Bob");
    mFakes.mUI.Press(3);
    EXPECT_EQ(Calls("platform.leavePlaygroup"), (Strings{"platform.leavePlaygroup 7"}));
    EXPECT_TRUE(Calls("platform.joinPlaygroup").empty());
    // Joining cannot start before the old playgroup is left, so the manager remembers the wish and
    // acts on it when the left message arrives.
    EXPECT_TRUE(mParty.PendingInvite().mJoinAfterLeave);
    Send(kMessagePlaygroupLeft);
    EXPECT_EQ(Calls("platform.joinPlaygroup"), (Strings{"platform.joinPlaygroup 50"}));
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyJoining);
}

TEST_F(PartyManagerTest, WhenTheInvitationExpiresBeforeTheLeaveNothingIsJoined)
{
    JoinGroup({});
    mParty.InvitePlayer("Ann"); // an outstanding invitation keeps the lone playgroup
    Receive(kBob, "Bob");
    mFakes.mUI.Press(3);
    // Accepting drops the invitations this player had sent.
    EXPECT_TRUE(mParty.SentInvites().empty());
    // The countdown goes on after accepting for as long as the leave is not confirmed. By 29 + 1
    // seconds the invitation has expired and the remembered join is cancelled.
    mParty.Update(29.0f);
    mParty.Update(1.0f);
    EXPECT_FALSE(mFakes.mUI.mDialogOpen);
    EXPECT_EQ(Events().back(), "TARN_INVITE_EXPIRED");
    EXPECT_FALSE(mParty.PendingInvite().mJoinAfterLeave);
    // The leave is confirmed too late, so the manager ends up without a party instead of joining
    // 50.
    Send(kMessagePlaygroupLeft);
    EXPECT_TRUE(Calls("platform.joinPlaygroup").empty());
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyNone);
}

TEST_F(PartyManagerTest, AnInvitationWhileLeavingGetsNoReply)
{
    JoinGroup({});
    mParty.LeaveParty();
    ASSERT_EQ(mParty.GetPartyState(), PartyManager::kPartyLeaving);
    Receive(kBob, "Bob");
    EXPECT_TRUE(Calls("platform.code").empty());
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
}

TEST_F(PartyManagerTest, SentInvitationsExpireWithoutAText)
{
    JoinGroup({kAnn});
    mParty.InvitePlayer("Bob");
    // The chat line of sending is removed, so the empty check at the end speaks for the expiry
    // alone.
    mChat.mLines.clear();
    // 30 seconds bring the countdown to 0 and the entry is still kept; another 0.01 takes it below
    // 0 and removes it.
    mParty.Update(30.0f);
    EXPECT_EQ(mParty.SentInvites().size(), 1u); // not yet below 0
    mParty.Update(0.01f);
    EXPECT_TRUE(mParty.SentInvites().empty());
    EXPECT_TRUE(mChat.mLines.empty());
}

TEST_F(PartyManagerTest, AnInviterBecomingBusyWithdrawsAndTheInviteesDialogCloses)
{
    // The inviter's side.
    JoinGroup({kAnn});
    mParty.InvitePlayer("Bob");
    mFakes.mClient.mPhase = kGamePhaseMatchmaking;
    mParty.Update(0.1f);
    // On becoming busy, the manager takes back its outstanding invitation by sending code 6 to the
    // invitee.
    EXPECT_EQ(Calls("platform.code"), (Strings{"platform.code 3 6"}));
    EXPECT_TRUE(mParty.SentInvites().empty());

    // The invitee's side.
    PartyManager invitee;
    // The phase is shared by both managers through the fake client, so it is reset before the
    // invitee's side begins.
    mFakes.mClient.mPhase = kGamePhaseNone;
    invitee.OnInviteReceived(kAnn, 50, "Ann");
    ASSERT_TRUE(mFakes.mUI.mDialogOpen);
    Code(kBob, "Bob", 6); // another sender: nothing
    EXPECT_TRUE(mFakes.mUI.mDialogOpen);
    invitee.HandleMessage(kMessagePartyLobbyCode, nullptr); // no payload: nothing
    auto* message = new OV::MessageBasicRC(kMessagePartyLobbyCode);
    message->AddRef();
    message->SetUInt64(0, kAnn);
    message->SetStringParam(1, "Ann");
    // Code 6 from the same sender as the pending invitation withdraws it: the dialog closes and
    // the inviter goes back to 0.
    message->SetUInt64(2, 6);
    EXPECT_FALSE(invitee.HandleMessage(kMessagePartyLobbyCode, message));
    message->Release();
    EXPECT_FALSE(mFakes.mUI.mDialogOpen);
    EXPECT_EQ(invitee.PendingInvite().mInviter, 0u);
}

TEST_F(PartyManagerTest, LobbyCodeTexts)
{
    JoinGroup({kAnn});
    mParty.InvitePlayer("Bob");
    mChat.mLines.clear();
    // Code 2 is a decline. It also ends the sent invitation, so Bob could be invited again.
    Code(kBob, "Bob", 2);
    EXPECT_TRUE(mParty.SentInvites().empty());
    Code(kAnn, "Ann", 3);
    Code(kBob, "Bob", 0);
    Code(kBob, "Bob", 5);
    Code(kBob, "Bob", 7);               // past the table
    // The low 32 bits of this code are 0. If it were cut to 32 bits, it would pass as code 0 and
    // add a fifth chat line.
    Code(kBob, "Bob", 0x100000000ull); // a high half
    // The lines belong to codes 2, 3, 0 and 5, in the order sent. The text for code 3 comes from
    // another table and carries no name.
    EXPECT_EQ(mChat.mLines, (Strings{"15 2728:08e2e7d6 Bob", "15 bdbb:0b4eca0e", "15 2728:08e2e7d7 Bob",
                                     "15 2728:0b6a2220 Bob"}));
}

TEST_F(PartyManagerTest, StayingTogetherKeepsThePlaygroup)
{
    JoinGroup({kAnn});
    // The wish to stay is kept as the playgroup attribute StayInParty. Erasing that attribute on
    // the platform is enough to make the same call leave.
    mParty.SetStayInParty();
    mParty.LeaveUnlessStaying();
    EXPECT_TRUE(Calls("platform.leavePlaygroup").empty());
    Platform().mPlaygroupAttributes.erase("StayInParty");
    mParty.LeaveUnlessStaying();
    EXPECT_EQ(Calls("platform.leavePlaygroup"), (Strings{"platform.leavePlaygroup 7"}));
}

TEST_F(PartyManagerTest, TheChainGameQuestionAboutAMember)
{
    JoinGroup({kAnn});
    Platform().mInGame = true;
    mFakes.mClient.mPhase = kGamePhaseInGame;
    mFakes.mClient.mGameType = kGameTypeChain;
    mFakes.mClient.mEndOfGame = true; // not busy
    mFakes.mClient.mSimPlayers = {{kAnn, 2}};
    // The transport knows the local player as index 1 and the game lists Ann as 2; the first
    // message sent below contains both numbers.
    mFakes.mTransport.mLocalIndex = 1;
    mParty.SendChainPlayerMessage(kAnn);
    // No player has index 3, so there is no member to name and no dialog opens.
    mParty.OnChainPlayerQuestion(3); // nobody
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    mParty.OnChainPlayerQuestion(2);
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"7350:0b6a0c05 Ann");
    EXPECT_FLOAT_EQ(mParty.GetMemberDialogSeconds(), 30.0f);
    // Answering stops the 30-second countdown and sends the reply, which makes it the second
    // message on the transport.
    mFakes.mUI.Press(1);
    EXPECT_EQ(mParty.GetMemberDialogSeconds(), 0.0f);
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 2u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mFamily, 40u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (std::vector<uint8_t>{7, 1, 2}));
    EXPECT_EQ(mFakes.mTransport.mSent[1].mBytes, (std::vector<uint8_t>{8, 1, 1}));

    // An unanswered question closes when the game ends.
    mParty.OnChainPlayerQuestion(2);
    Platform().mInGame = false;
    // The end of the game is noticed in Update, which closes the dialog and sets its countdown to
    // 0 without a button being pressed.
    mParty.Update(0.1f);
    EXPECT_FALSE(mFakes.mUI.mDialogOpen);
    EXPECT_EQ(mParty.GetMemberDialogSeconds(), 0.0f);
}

TEST_F(PartyManagerTest, ADestroyedPlaygroupLeavesNoMembersBehindUnlessBusy)
{
    JoinGroup({kAnn, kBob});
    // The message has no payload; the manager clears its own state, playgroup and members without
    // being told which group ended.
    Send(kMessagePlaygroupDestroyed);
    EXPECT_EQ(mParty.GetPartyState(), PartyManager::kPartyNone);
    EXPECT_EQ(mParty.GetPlaygroup(), 0u);
    EXPECT_EQ(mParty.GetPartySize(), 1); // the local player alone
}
