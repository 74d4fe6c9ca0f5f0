/*
 * Checks the chat screen between its movie, the message server and the online platform. Incoming
 * lines arrive as messages and leave as invokes on the movie; typed text arrives by movie callback
 * and becomes a platform call, a party message or a changed setting. Both directions share state
 * in the screen, namely the current channel, the last whisper partner and the reply target, so the
 * order of lines within a test matters. The fixture installs global services before it creates the
 * screen and takes them down after destroying it. Recorders for the log, the messages, the saves
 * and the web events let a test compare exact sequences.
 */
#include "ui/flash/chat/ChatUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/StringTable.h"
#include "app/resources/ResourceManager.h"
#include "app/script/config/ConfigManager.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"
#include "src/online/PartyMessages.h"
#include "gameplay/GameplayTuning.h"
#include "ui/flash/ChatLineMessage.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

using FlashKit::cLoggedValue;

// Global because the preferences saver is a plain function pointer and can't reach the fixture.
// SetUp puts it back to 0 for each test.
int32_t gSaves = 0;
// Counts the save and reports success without writing anything.
bool CountSave(cPropertyList*)
{
    ++gSaves;
    return true;
}

// Records the messages the chat sends through the message server.
struct cSentMessages : Zo::Messaging::IHandler
{
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        const auto* basic = static_cast<OV::MessageBasicRC*>(message);
        // Parameter 0 is a name in an invite but a number in the other messages. A null string
        // falls back to the number: inviting bob gives "bob", kicking him gives his user id "30".
        const char* text = basic->GetStringParam(0);
        mLines.push_back(cFakeGameClient::Hex(id) + " " + (text ? text : std::to_string(basic->GetUInt64(0))) + " " +
                         std::to_string(basic->GetUInt64(1)) + " " + cFakeGameClient::Hex(basic->GetUInt32(2)));
        return true;
    }
    std::vector<std::string> mLines;
};

// Serves one chat command table.
class cCommandTableManager final : public ResourceManager
{
public:
    // Parses the text as the command table, one "id word" pair per line, and gives it the key
    // under which the chat looks it up.
    explicit cCommandTableManager(const char* file)
    {
        mTable->Parse(file, std::string(file).size());
        mTable->SetResourceKey({kChatCommandTable, cStringTable::kTypeId, cStringTable::kGroupId});
    }
    ~cCommandTableManager() override { mTable->Release(); }
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Other requests are refused, so loading the commands can't pick up this table for
        // something else.
        if (key.mInstance != kChatCommandTable)
            return false;
        // Each table handed out carries a reference of its own for the receiver; the destructor
        // gives back the manager's.
        mTable->AddRef();
        *object = mTable;
        return true;
    }

private:
    cStringTable* mTable = new cStringTable;
};

// Runs every test with a loaded but hidden chat, a local user "me" (1) and two others, ann (20)
// and bob (30). Names typed in commands are resolved to these ids.
class ChatUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mServer.Init();
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        // Just the three outgoing kinds are recorded, so chat lines sent by the tests themselves
        // do not show up in mSent.
        for (uint32_t id : {kMsgChatPartyInvite, kMsgChatMemberAction, kMsgChatGroupAction})
            mServer.AddHandler(&mSent, id);
        mPreferences = new cPropertyList;
        // The fixture holds its own reference to the list, which keeps it readable for Preference
        // until TearDown releases it.
        mPreferences->AddRef();
        SetPreferences(mPreferences);
        ConfigManager::SetPreferencesSaver(&CountSave);
        mConfig = new ConfigManager;
        SetConfigManager(mConfig);
        gSaves = 0;
        mManager.mpTriggers = &mTriggers;
        // 6000 is the least progress at which ShowChat shows the screen; 5999 is refused.
        mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6000;
        mNeighbours.mPlatform.mLocalUserId = 1;
        mNeighbours.mPlatform.AddUser(1, "me");
        mNeighbours.mPlatform.AddUser(20, "ann");
        mNeighbours.mPlatform.AddUser(30, "bob");
        // Created last, because loading already reads the account and the services set above.
        mScreen = cChatUI::Create();
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override
    {
        // The screen goes before the services it uses. Each global pointer below is cleared before
        // its object is released, so none is left pointing at freed memory.
        cChatUI::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        SetConfigManager(nullptr);
        mConfig->Release();
        ConfigManager::SetPreferencesSaver(nullptr);
        SetPreferences(nullptr);
        mPreferences->Release();
        Zo::Messaging::SetMessageServer(mPreviousServer);
        cScreenFixture::TearDown();
    }
    // Delivers a line the way the game does, through the message server rather than by a direct
    // call. The tests look at the movie right afterwards, so they rely on Send handling the
    // message before it returns.
    void ChatLine(int32_t kind, const char* text, const char* sender, uint64_t senderId)
    {
        OV::MessageBasicRC* message = MakeChatLineMessage(kind, text, sender, senderId);
        mServer.Send(kMessageChatSystemText, message);
        message->Release();
    }
    // Plays the movie's submit callback. The prefix is a length at the front of the text that is
    // not part of the message: if it reaches or passes the end of the text, nothing is sent. The
    // whisper name goes with channel 0.
    void Enter(const std::string& text, int32_t channel, int32_t prefix = 0, const std::string& whisper = "")
    {
        mKit.CallFromMovie("HarloChat.OnMessageEntered",
                           {cLoggedValue::String(text), cLoggedValue::Number(channel), cLoggedValue::Number(prefix),
                            cLoggedValue::String(whisper)});
    }
    // Plays the movie's callback for an edit. The start is the index at which the command is
    // expected, so "xx/wh " needs 2.
    void Type(const std::string& text, double start = 0)
    {
        mKit.CallFromMovie("HarloChat.OnTextChanged", {cLoggedValue::String(text), cLoggedValue::Number(start)});
    }
    bool Preference(const char* name, bool& value)
    {
        // Preferences are filed under a hash of the name that ignores case. The result is false
        // when the setting was never stored, which differs from a stored false.
        return cPropertyList::GetBool(mPreferences, Zo::StdC::FNV1HashString8NoCase(name), value);
    }
    // Filters the shared log down to platform calls, since triggers and other neighbours write to
    // it as well.
    std::vector<std::string> PlatformCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : mNeighbours.mLog.Lines())
            if (line.rfind("platform.", 0) == 0)
                calls.push_back(line);
        return calls;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cSentMessages mSent;
    cPropertyList* mPreferences = nullptr;
    ConfigManager* mConfig = nullptr;
    // Built on the shared log, so the release of the keys can be counted there.
    cFakeTriggerSets mTriggers{mNeighbours.mLog};
    cChatUI* mScreen = nullptr;
};

TEST_F(ChatUITest, LoadingFillsTheMovieAndShowingBindsTheKeys)
{
    mNeighbours.mClient.mCatalogs.mAccount.mLevel = 12;
    // Level 45 at 43 steps a difficulty: difficulty 2, minor level 2.
    mNeighbours.mClient.mCatalogs.mAccount.mChainProgression = 45;
    // The tuning is global, so the old step count is kept and put back as soon as Create has used
    // it.
    const uint32_t steps = Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor;
    Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = 43;
    // Of the two feed entries just "kim" reaches SetFeedData; the one with 7 in its third field is
    // left out.
    mNeighbours.mClient.mCatalogs.mFeed = {{0, 0, 1, u"kim"}, {0, 0, 7, u"other"}};
    // The screen from SetUp was filled with the old account, so a new one is created to see the
    // load with these values.
    cChatUI::Destroy(mScreen);
    mKit.ClearLog();
    mScreen = cChatUI::Create();
    Gameplay::GetGameplayTuning().mDifficultyStepsPerMajor = steps;
    EXPECT_TRUE(mScreen->IsLoaded());
    EXPECT_FALSE(mScreen->IsVisible());
    EXPECT_EQ(mKit.LogTexts(),
              (std::vector<std::string>{
                  "gContainer.LoadMovie(\"Chat.swf\", \"HarloChat\", 199)",
                  "HarloChat._visible = false",
                  "HarloChat/chatMC.SetChannelNames(u\"f6c8069b:0b84e361\", u\"f6c8069b:0b84e362\", "
                  "u\"f6c8069b:0b84e363\", u\"f6c8069b:0b84e364\", u\"f6c8069b:0b84e360\")",
                  "HarloChat/chatMC.SetProfileData(u\"6b77251e:0ae92e40 12\", u\"6b77251e:0ae93732 4a33e147:0ae934b2 2\")",
                  "HarloChat/chatMC.SetFeedData(u\"d50570e7:0aea2fbf\", u\"d50570e7:0aea2fbc kim\")",
              }));
    mKit.ClearLog();
    // The window is repositioned while still hidden, and the clip is made visible after that.
    cChatUI::ShowChat(mScreen, 2);
    EXPECT_TRUE(mScreen->IsVisible());
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{
                                   "HarloChat/gData.RepositionChatWindow()",
                                   "HarloChat._visible = true",
                                   "HarloChat/chatMC.SetAutoFade(true)",
                               }));
    EXPECT_EQ(mTriggers.mBindings, (std::map<uint32_t, uint32_t>{{13, kChatTriggerEnter}, {82, kChatTriggerReply},
                                                                 {191, kChatTriggerSlash}}));
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(cChatUI::GetChatClipPosition(mScreen, x, y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 500);
    cChatUI::HideChat(mScreen);
    EXPECT_FALSE(mScreen->IsVisible());
    // Hiding releases the trigger set, so the chat's keys go back to whoever else uses them.
    EXPECT_EQ(mNeighbours.mLog.Count("triggers.release 1"), 1u);
    EXPECT_EQ(mKit.LogTexts().back(), "HarloChat._visible = false");
    EXPECT_STREQ(mScreen->GetMovieName(), "HarloChat");
}

TEST_F(ChatUITest, ShowChatNeedsTheNewPlayerProgressAndSetsTheHudOffset)
{
    // One below the limit: the call must neither show the chat nor take over layout 2, so the
    // offset stays 0 instead of 95.
    mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 5999;
    cChatUI::ShowChat(mScreen, 2);
    EXPECT_FALSE(mScreen->IsVisible());
    EXPECT_EQ(mKit.CallFromMovie("HarloChat.GetHUDOffset", {}).Text(), "0");
    mNeighbours.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6000;
    const struct
    {
        int32_t mMode;
        const char* mOffset;
    } kCases[] = {{2, "95"}, {1, "40"}, {0, "0"}, {7, "0"}};
    for (const auto& c : kCases)
    {
        // Layouts 2 and 1 have offsets of 95 and 40, while 0 and the unknown 7 give 0. Restoring
        // after each case keeps the cases independent.
        mScreen->SetLayout(c.mMode);
        EXPECT_EQ(mKit.CallFromMovie("HarloChat.GetHUDOffset", {}).Text(), c.mOffset) << c.mMode;
        mScreen->RestoreLayout();
    }
}

TEST_F(ChatUITest, PartyLinesFollowTheSettingAndOtherKindsAreNeverFiltered)
{
    // A setting that is not a boolean changes nothing.
    mKit.CallFromMovie("HarloChat.SaveChatSettings",
                       {cLoggedValue::Object({{"ShowFriendsChat", cLoggedValue::Boolean(true)},
                                              {"ShowPartyChat", cLoggedValue::Boolean(false)},
                                              {"ShowLobbyChat", cLoggedValue::Number(0)}})});
    // The whole settings object costs one save, not one per setting.
    EXPECT_EQ(gSaves, 1);
    bool value = true;
    ASSERT_TRUE(Preference("ShowPartyChat", value));
    EXPECT_FALSE(value);
    // The number 0 given for ShowLobbyChat was not stored as false. The setting has no entry, and
    // GetChatSettings reports true for it.
    EXPECT_FALSE(Preference("ShowLobbyChat", value));
    EXPECT_EQ(mKit.CallFromMovie("HarloChat.GetChatSettings", {}).Text(),
              "{ShowFriendsChat: true, ShowPartyChat: false, ShowLobbyChat: true}");

    // Kind 7 is the party channel, switched off above, so this line must be missing from the
    // invokes. Kind 15 is passed on without a sender or a direction, while kind 9 without a sender
    // passes null.
    ChatLine(7, "party line", "ann", 20);
    ChatLine(8, "game line", "ann", 20);
    ChatLine(9, "lobby line", nullptr, 0);
    ChatLine(15, "system", nullptr, 0);
    // A message of another form under the chat line's id is not the chat's.
    struct cOtherMessage : Zo::Messaging::MessageRC
    {
    };
    auto* other = new cOtherMessage;
    other->AddRef();
    // Called directly to see the return value: the type of the message is checked as well as its
    // id, and false leaves it to other handlers.
    EXPECT_FALSE(mScreen->HandleMessage(kMessageChatSystemText, other));
    other->Release();
    EXPECT_EQ(Invokes("DisplayChatMessage"), (std::vector<std::string>{
                                                 "HarloChat/chatMC.DisplayChatMessage(\"game line\", 8, \"ann\", false)",
                                                 "HarloChat/chatMC.DisplayChatMessage(\"lobby line\", 9, null, false)",
                                                 "HarloChat/chatMC.DisplayChatMessage(\"system\", 15)",
                                             }));
}

TEST_F(ChatUITest, PrivateLinesSetTheReplyTargetAndTheOwnEchoIsOutgoing)
{
    // A whisper from someone else makes the sender the reply target, so the reply trigger opens
    // the input with bob's name.
    ChatLine(0, "psst", "bob", 30);
    EXPECT_EQ(mScreen->GetReplyTarget(), 30u);
    mScreen->HandleChatTrigger(kChatTriggerReply);
    EXPECT_EQ(Invokes("StartChatMessage").back(), "HarloChat/chatMC.StartChatMessage(0, \"\", \"bob\")");

    Enter("hi ann", 0, 0, "ann");
    EXPECT_EQ(PlatformCalls().back(), "platform.private 20 hi ann");
    EXPECT_EQ(mScreen->GetLastWhisperPartner(), 20u);
    // The platform echoes the own whisper under the local user id 1. It is shown as outgoing with
    // the name of the last partner, ann, instead of "me", and must not make the player the target
    // of the next reply.
    ChatLine(0, "hi ann", "me", 1);
    EXPECT_EQ(Invokes("DisplayChatMessage").back(), "HarloChat/chatMC.DisplayChatMessage(\"hi ann\", 0, \"ann\", true)");
    EXPECT_EQ(mScreen->GetReplyTarget(), 30u);

    // A reply request from another screen opens the input on channel 0.
    auto* reply = new OV::MessageBasicRC(kMsgChatReplyTo, 3);
    reply->AddRef();
    // The request carries a user id and the chat looks the name up: 20 becomes "ann".
    reply->SetUInt64(0, 20);
    mServer.Send(kMsgChatReplyTo, reply);
    reply->Release();
    EXPECT_EQ(Invokes("StartChatMessage").back(), "HarloChat/chatMC.StartChatMessage(0, \"\", \"ann\")");
}

TEST_F(ChatUITest, TheFriendCountIsSentWhenItChangesAndAgainAfterHideAndShow)
{
    cChatUI::RefreshOnlineFriends(mScreen); // hidden: nothing
    cChatUI::ShowChat(mScreen, 0);
    mNeighbours.mPlatform.mOnlineFriends = 3;
    cChatUI::RefreshOnlineFriends(mScreen);
    cChatUI::RefreshOnlineFriends(mScreen);
    mNeighbours.mPlatform.mOnlineFriends = 4;
    cChatUI::RefreshOnlineFriends(mScreen);
    mScreen->SetVisible(false);
    // Showing the chat again forgets the count sent last, so the unchanged 4 goes out a second
    // time. Five refreshes thus give three invokes: the hidden one and the repeated 3 send
    // nothing.
    mScreen->SetVisible(true);
    cChatUI::RefreshOnlineFriends(mScreen);
    EXPECT_EQ(Invokes("SetNumOnlineFriends"), (std::vector<std::string>{
                                                  "HarloChat/chatMC.SetNumOnlineFriends(3)",
                                                  "HarloChat/chatMC.SetNumOnlineFriends(4)",
                                                  "HarloChat/chatMC.SetNumOnlineFriends(4)",
                                              }));
}

TEST_F(ChatUITest, TheInputOpensByTrigger)
{
    // With nobody to answer, the input still opens for a whisper but with an empty name.
    mScreen->HandleChatTrigger(kChatTriggerReply); // no whisper history
    mScreen->HandleChatTrigger(kChatTriggerSlash);
    // Mode 2 moves the chat from channel 9 to the party channel 7, which the Enter trigger then
    // opens.
    mScreen->SetChatMode(2);
    mScreen->HandleChatTrigger(kChatTriggerEnter);
    mScreen->SetChatMode(0); // stays on the party channel
    EXPECT_EQ(mScreen->GetChannel(), 7);
    EXPECT_EQ(Invokes("StartChatMessage"), (std::vector<std::string>{
                                               "HarloChat/chatMC.StartChatMessage(0, \"\", \"\")",
                                               "HarloChat/chatMC.StartChatMessage(9, \"/\", \"\")",
                                               "HarloChat/chatMC.StartChatMessage(7, \"\", \"\")",
                                           }));
    EXPECT_EQ(mNeighbours.mWeb.mEvents.back(), "TARN_local_UI_TIME_START TARN_UI_TIME_CHAT");
    cChatUI::SetDefaultChannel(mScreen, 2);
    // A null screen is accepted.
    cChatUI::SetDefaultChannel(nullptr, 1);
}

TEST_F(ChatUITest, TypingCompletesCommandsAndSwitchesChannels)
{
    const struct
    {
        const char* mText;
        double mStart;
        const char* mExpected; // the call made, or "" for none
    } kCases[] = {
        {"/pa ", 0, "HarloChat/chatMC.SetChannelData(7, \"\")"},
        {"/LOB ", 0, "HarloChat/chatMC.SetChannelData(9, \"\")"},
        {"xx/wh ", 2, "HarloChat/chatMC.AddInputText(\"/whisper \")"},
        {"/whisper bob ", 0, "HarloChat/chatMC.SetChannelData(0, \"bob\")"},
        {"/re ", 0, "HarloChat/chatMC.SetChannelData(0, \"\")"},
        {"/zz ", 0, ""},
        {"/p", 0, ""},
        {"/pa ", 3, ""},
        {"/pa ", -5, "HarloChat/chatMC.SetChannelData(7, \"\")"},
        {"/party x", 0, ""},
        {"/kick bob ", 0, ""},
    };
    for (const auto& c : kCases)
    {
        // Cleared for each case so that an empty log means this text made no call.
        mKit.ClearLog();
        Type(c.mText, c.mStart);
        const std::vector<std::string> log = mKit.LogTexts();
        EXPECT_EQ(log.empty() ? std::string() : log.back(), c.mExpected) << c.mText;
    }
}

TEST_F(ChatUITest, EnteredLinesGoToTheirChannels)
{
    // The group id goes into the message for "/leave", which is why 77 appears below.
    mNeighbours.mPlatform.mGroupId = 77;
    Enter("  hello  ", 9);
    Enter("/party hi all", 9);
    Enter("/invite bob come", 9);
    Enter("/friend ann", 9);
    Enter("/unblock ann", 9);
    Enter("/kick bob", 9);
    Enter("/leave", 9);
    // An unknown command is dropped and the rest goes to the channel the line was entered on:
    // "words here" to 8.
    Enter("/nosuch words here", 8);
    // The prefix of 2 covers the whole text, so this line adds no call.
    Enter("xx", 9, 2);
    EXPECT_EQ(PlatformCalls(), (std::vector<std::string>{
                                   "platform.channel 9 hello",
                                   "platform.channel 7 hi all",
                                   "platform.list add 5 ann",
                                   "platform.list remove 4 ann",
                                   "platform.group 0",
                                   "platform.group 1",
                                   "platform.group 1",
                                   "platform.channel 8 words here",
                               }));
    EXPECT_EQ(mSent.mLines, (std::vector<std::string>{
                                "097a90bc bob 0 097a90bc",
                                "0a83605d 30 0 0a83605d",
                                "0a836802 77 0 0a836802",
                            }));
    // After the group commands the last partner is the group id 77, not the id of a user.
    EXPECT_EQ(mScreen->GetLastWhisperPartner(), 77u);
    // The web event holds the line as typed, with its outer spaces as %20, although the platform
    // received the trimmed "hello". It comes before the event that stops the chat timer.
    EXPECT_EQ(mNeighbours.mWeb.mEvents[0], "TARN_CHAT_MESSAGE data=%20%20hello%20%20&type=9");
    EXPECT_EQ(mNeighbours.mWeb.mEvents[1], "TARN_local_UI_TIME_STOP TARN_UI_TIME_CHAT");
}

TEST_F(ChatUITest, TheTelemetryEventCarriesTheLineEncoded)
{
    // An '&' or '=' typed in the chat stays inside the data field.
    Enter("a&type=0=b", 9);
    ASSERT_FALSE(mNeighbours.mWeb.mEvents.empty());
    EXPECT_EQ(mNeighbours.mWeb.mEvents[0], "TARN_CHAT_MESSAGE data=a%26type%3D0%3Db&type=9");
}

TEST_F(ChatUITest, LinesThatSendNothing)
{
    // The filter takes 0 as well as the word "on". Each change is stored and saved at once, hence
    // two saves after both lines.
    Enter("/profanity 0", 9);
    EXPECT_FALSE(mScreen->IsProfanityFiltered());
    bool value = true;
    ASSERT_TRUE(Preference("filterProfanity", value));
    EXPECT_FALSE(value);
    Enter("/profanity on", 9);
    EXPECT_TRUE(mScreen->IsProfanityFiltered());
    EXPECT_EQ(gSaves, 2);
    // A name without a message sends nothing, even with spaces after it. Lines of nothing but
    // spaces or tabs are dropped too.
    Enter("/whisper bob", 9);
    Enter("/whisper bob    ", 9);
    Enter("     ", 9);
    Enter("\t \t", 9);
    Enter("abc", 9, 3);
    // A prefix far beyond the text has to be limited before it is used as an offset.
    Enter("abc", 9, 99);
    EXPECT_TRUE(PlatformCalls().empty());
    EXPECT_TRUE(mSent.mLines.empty());
}

TEST_F(ChatUITest, LongLinesAreCutAndAFailedSendKeepsTheChannel)
{
    // The limit is 1024 bytes, so the last of the 1025 letters is lost.
    Enter(std::string(1025, 'a'), 9);
    EXPECT_EQ(PlatformCalls().back(), "platform.channel 9 " + std::string(1024, 'a'));
    // A cut never ends inside a character: 1023 bytes, then a two-byte one.
    Enter(std::string(1023, 'a') + "\xc3\xa9", 9);
    EXPECT_EQ(PlatformCalls().back(), "platform.channel 9 " + std::string(1023, 'a'));

    // The channel and the whisper partner change after a send has succeeded, so a failure leaves
    // channel 9 and partner 0 in place. The same line to channel 7 then switches once sends work
    // again.
    mNeighbours.mPlatform.mChatSendsSucceed = false;
    Enter("hi", 7);
    EXPECT_EQ(mScreen->GetChannel(), 9);
    Enter("hi", 0, 0, "ann");
    EXPECT_EQ(mScreen->GetLastWhisperPartner(), 0u);
    mNeighbours.mPlatform.mChatSendsSucceed = true;
    Enter("hi", 7);
    EXPECT_EQ(mScreen->GetChannel(), 7);
    // A private message to an unknown name is tried with user id 0.
    Enter("hi", 0, 0, "nobody");
    EXPECT_EQ(PlatformCalls().back(), "platform.private 0 hi");
}

TEST_F(ChatUITest, EveryEntryOfTheCommandTableCompletesAndAnUnknownOneIsDropped)
{
    // Two of the ids are ones the chat knows, under new words: "tell" acts as whisper and "lounge"
    // as the lobby command. 0x12345678 has no action behind it.
    cCommandTableManager tables("0x12345678 dance\n0x8c5e4929 tell\n0x8c5e492c lounge\n");
    SetResourceManager(&tables);
    mScreen->Commands().Load();
    // The manager is a local object, so the global pointer is cleared as soon as the table is
    // loaded.
    SetResourceManager(nullptr);
    ASSERT_EQ(mScreen->Commands().Entries().size(), 3u);
    mKit.ClearLog();
    Type("/da ");
    Type("/te ");
    Type("/lou ");
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{
                                   "HarloChat/chatMC.AddInputText(\"/dance \")",
                                   "HarloChat/chatMC.AddInputText(\"/tell \")",
                                   "HarloChat/chatMC.SetChannelData(9, \"\")",
                               }));
    // The action without a meaning is dropped and "with me" is sent on channel 8. "/tell" finds
    // ann's id 20 and sends just "hi".
    Enter("/dance with me", 8);
    Enter("/tell ann hi", 8);
    EXPECT_EQ(PlatformCalls(), (std::vector<std::string>{"platform.channel 8 with me", "platform.private 20 hi"}));
}

TEST_F(ChatUITest, ThePartyManagersChatTextsReachTheChat)
{
    PartyManager party;
    // The failed join passes through two handlers: the party manager turns it into a chat line of
    // kind 15, and the chat shows that line.
    party.RegisterMessages();
    auto* failed = new OV::MessageBasicRC(kMessagePlaygroupJoinFailed);
    failed->AddRef();
    failed->SetUInt64(0, 1);
    mServer.Send(kMessagePlaygroupJoinFailed, failed);
    failed->Release();
    // The party manager is local, so it leaves the message server before it is destroyed.
    party.UnregisterMessages();
    EXPECT_EQ(Invokes("DisplayChatMessage"),
              std::vector<std::string>{"HarloChat/chatMC.DisplayChatMessage(\"b6f72728:08e2e7d4\", 15)"});
}

TEST_F(ChatUITest, TheFriendsAndProfileButtonsOpenTheirWebPanels)
{
    mKit.CallFromMovie("HarloChat.ShowFriends", {});
    mKit.CallFromMovie("HarloChat.ShowProfile", {cLoggedValue::Number(3)});
    // Friends opens panel 0 and profile panel 6; the 3 passed by the movie does not select the
    // panel.
    EXPECT_EQ(mManager.mWebPanels, (std::vector<int32_t>{0, 6}));
}

TEST_F(ChatUITest, UnloadedTheChatHandlesNoLinesAndReleasesEverything)
{
    cChatUI::ShowChat(mScreen, 2);
    cChatUI::Destroy(mScreen);
    mScreen = nullptr;
    // Sent after Destroy: the message server must no longer hold the screen as a handler, or this
    // would reach a deleted object.
    ChatLine(8, "late", "ann", 20);
    EXPECT_TRUE(Invokes("DisplayChatMessage").empty());
    EXPECT_EQ(mUI.CallbackCount(), 0u);
    EXPECT_EQ(mKit.TotalReferences(), 1);
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloChat"));
    int32_t x = 0;
    int32_t y = 0;
    // A null screen has no clip, which is reported as false.
    EXPECT_FALSE(cChatUI::GetChatClipPosition(nullptr, x, y));
}

} // namespace
