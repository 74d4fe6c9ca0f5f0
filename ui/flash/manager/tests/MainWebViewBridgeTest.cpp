// The main web view's bridge: its own names and the shared ones as the main page calls them,
// with the argument checks, the texts it answers and the trust rule.

#include "ui/flash/manager/MainWebViewBridge.h"

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "web/ui/WebWindowPage.h"
#include "web/ui/tests/WebUiFakes.h"
#include "web/webkit/MainWebView.h"
#include "web/webkit/WebJSValueNode.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

using Strings = std::vector<std::string>;
using ZoWebKit::WebJSValue;
using namespace WebPageValues;

// Writes a message as one line: the id as eight hex digits, then its parameters in order. A call
// that sends id 0x0a83605d with the number 12 gives "0a83605d u:12", which is the form the tests
// compare against.
class cMessageRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", id);
        std::string line = text;
        // A message of another class leaves only its id. A parameter with a string pointer is
        // written after " s:", one without it as a 64-bit number after " u:", so a line shows
        // which of the two kinds was sent.
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
            for (uint32_t i = 0; i < basic->GetParamCount(); ++i)
                line += basic->GetStringParam(i) ? std::string(" s:") + basic->GetStringParam(i)
                                                 : " u:" + std::to_string(basic->GetUInt64(i));
        mLines.push_back(line);
        return false;
    }
    Strings mLines;
};

// Two tables with four texts between them. An empty text is found and returns true, while an
// unknown id returns false and leaves text alone; the attribute test needs both cases.
bool Texts(uint32_t table, uint32_t id, std::u16string& text)
{
    if (table == 0x1234 && id == 0x56)
        text = u"Welcome back";
    else if (table == 0x46A91A19 && id == 0x77)
        text = u"Strength";
    else if (table == 0x1234 && id == 0x78)
        text = u"Agility";
    else if (table == 0x1234 && id == 0x79)
        text = u"";
    else
        return false;
    return true;
}

// RecordPageCall is a plain function with no object to write to, so the targets go to a global
// that SetUp empties before each test.
std::vector<void*> gSentTargets;
bool RecordPageCall(void* target, const std::string&, const std::string&, const std::string&)
{
    gSentTargets.push_back(target);
    return true;
}

// Puts a bridge over a real view that has the game's page loaded, with recorders on the far side:
// messages go to mRecorder, web service events to mWeb and page calls to gSentTargets. A test
// calls a name as the page would and compares what came out.
class MainWebViewBridgeTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        ASSERT_TRUE(mView.Create(870, 620));
        mView.Load("https://www.test/mainwebview.html");
        mServer.AddHandler(&mRecorder, Zo::Messaging::kMessageIdAll);
        gNeighbourServices.mWebServices = &mWeb;
        SetFrontEndTextSource(&Texts);
        gSentTargets.clear();
        SetPageCallSender(&RecordPageCall);
    }
    void TearDown() override
    {
        // The hooks are global and the recorder is a member of this fixture, so both are taken off
        // here, before the members go. Otherwise a later test could call into a destroyed
        // recorder.
        SetPageCallSender(nullptr);
        SetFrontEndTextSource(nullptr);
        mServer.RemoveHandler(&mRecorder, Zo::Messaging::kMessageIdAll, Zo::Messaging::kPriorityAny);
        mView.Destroy();
        cWebUiFixture::TearDown();
    }
    // The page calls name; the messages it sent.
    Strings Call(const std::string& name, const std::vector<WebJSValue>& arguments, WebJSValueNode* result = nullptr)
    {
        // The bridge takes its arguments as nodes, so the engine values are converted first, one
        // node for each value in the same order.
        std::vector<WebJSValueNode> nodes(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i)
            EngineValueToNode(arguments[i], nodes[i]);
        // Emptied just before the call, so the returned lines belong to this call alone and not to
        // an earlier one in the same test.
        mRecorder.mLines.clear();
        WebJSValueNode local;
        mBridge.Call(name, nodes, result ? *result : local);
        return mRecorder.mLines;
    }
    // The 16-bit string result of a call ("<none>" when it set no string).
    std::string Answer(const std::string& name, const std::vector<WebJSValue>& arguments)
    {
        WebJSValueNode result;
        Call(name, arguments, &result);
        if (result.value.GetType() != (cVariant::kTypeString | 3) || !result.value.GetData())
            return "<none>";
        return ConvertToString8(static_cast<const char16_t*>(result.value.GetData()));
    }

    cMainWebView mView;
    cMainWebViewBridge mBridge{mView};
    cMessageRecorder mRecorder;
    cFakeWebServices mWeb;
};

// Ids arrive as decimal text and must be positive, with no sign, space or trailing letter. A
// refused id shows as an empty list, because the bridge sends no message at all for it.
TEST_F(MainWebViewBridgeTest, IdsFromThePageParseStrictlyAndOutOfRangeSendsNothing)
{
    struct Case
    {
        const char16_t* mText;
        Strings mSent;
    };
    // The last two numbers sit on either side of the signed 64-bit limit: 9223372036854775807 is
    // 2^63 - 1 and passes, one more is refused.
    const Case cases[] = {
        {u"12", {"0a83605d u:12"}},
        {u"0", {}},
        {u"-0", {}},
        {u"12x", {}},
        {u" 12", {}},
        {u"9223372036854775807", {"0a83605d u:9223372036854775807"}},
        {u"9223372036854775808", {}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("kickFromGroup", {Str(c.mText)}), c.mSent) << ConvertToString8(c.mText);
    // A number where a string is due sends nothing either.
    EXPECT_TRUE(Call("kickFromGroup", {Num(12)}).empty());
    // Here the id is a number, not text. 1e300 fits no integer and sends nothing, while 41.9 is
    // cut to 41, not rounded to 42.
    EXPECT_TRUE(Call("setSelectedFriend", {Num(0), Num(1e300)}).empty());
    EXPECT_EQ(Call("setSelectedFriend", {Num(0), Num(41.9)}), Strings{"08a3abe5 u:41"});
}

// The count must be exactly four and the fourth a string. Three arguments, a number in fourth
// place and a fifth argument are refused in turn before the valid call sends its one message.
TEST_F(MainWebViewBridgeTest, EditCreatureNeedsThreeNumbersAndAString)
{
    EXPECT_TRUE(Call("editCreature", {Num(1), Num(2), Num(3)}).empty());
    EXPECT_TRUE(Call("editCreature", {Num(1), Num(2), Num(3), Num(4)}).empty());
    EXPECT_TRUE(Call("editCreature", {Num(1), Num(2), Num(3), Str(u"x"), Num(5)}).empty());
    EXPECT_EQ(Call("editCreature", {Num(7), Num(2), Num(3), Str(u"squad")}).size(), 1u);
}

TEST_F(MainWebViewBridgeTest, RetrieveLocaleStringWithZeroGivesTheTextWithoutASecondArgument)
{
    // The key holds the table id and then the string id, here 0x1234 and 0x56, which Texts answers
    // with "Welcome back".
    const char16_t* key = u"0x00001234!0x00000056";
    EXPECT_EQ(Answer("retrieveLocaleString", {Str(key)}), "Welcome back");
    EXPECT_EQ(Answer("retrieveLocaleString", {Str(key), Str(u"0")}), "Welcome back");
    EXPECT_EQ(Answer("retrieveLocaleString", {Str(key), Str(u"1")}), "Welcome back");
    // String 0x57 is not in the table, so Texts returns false and the result node stays without a
    // string.
    EXPECT_EQ(Answer("retrieveLocaleString", {Str(u"0x00001234!0x00000057")}), "<none>");
    EXPECT_EQ(Answer("retrieveLocaleString", {Num(5)}), "<none>");
}

TEST_F(MainWebViewBridgeTest, RetrieveAbilityPngKeyTakesTheAlternativeGroupForVariant2)
{
    OV::ability* ability = OV::TarnGlobalData::GetOrCreateAbility(0x7E570001);
    ASSERT_NE(ability, nullptr);
    // The icon id comes back as the middle part of the key: 0xABCD is written as 0x0000abcd,
    // padded to eight digits.
    ability->mIcon = 0xABCD;
    const char16_t* id = u"2119630849"; // 0x7E570001
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(id)}), "0x099dfb95!0x0000abcd.0x2f7d0004");
    // The other group is chosen only by exactly two arguments with the string "2" as the second.
    // The string "3", the number 2 or an extra third argument all fall back to the usual group.
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(id), Str(u"2")}), "0x099dfb88!0x0000abcd.0x2f7d0004");
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(id), Str(u"3")}), "0x099dfb95!0x0000abcd.0x2f7d0004");
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(id), Num(2)}), "0x099dfb95!0x0000abcd.0x2f7d0004");
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(id), Str(u"2"), Str(u"2")}), "0x099dfb95!0x0000abcd.0x2f7d0004");
    EXPECT_EQ(Answer("retrieveAbilityPngKey", {Str(u"5")}), "<none>");
}

TEST_F(MainWebViewBridgeTest, RetrieveAttributeStringReadsTheDefinitionsTable)
{
    struct Case
    {
        uint32_t mId, mTable, mString;
        const char* mText;
    };
    // The first row has table 0, so the lookup moves to table 0x46A91A19, where string 0x77 is
    // "Strength". The second names its own table 0x1234 and finds "Agility" there.
    const Case cases[] = {
        {0x7E570011, 0, 0x77, "Strength"},      // no table: the ability text table
        {0x7E570012, 0x1234, 0x78, "Agility"},
        {0x7E570013, 0x1234, 0x79, "<none>"},   // an empty text
        {0x7E570014, 0x1234, 0, "<none>"},      // no string id
        {0x7E570015, 0x1234, 0x7A, "<none>"},   // a missing text
    };
    for (const Case& c : cases)
    {
        OV::ability* definition = OV::TarnGlobalData::GetOrCreateAbility(c.mId);
        ASSERT_NE(definition, nullptr);
        definition->mLocalizedGroup = c.mTable;
        definition->mLocalizedName = c.mString;
        // The page passes ids as decimal text, so 0x7E570011 goes in as "2119630865". The same id
        // as a number is refused further down.
        const std::u16string id = ConvertToString16(std::to_string(c.mId).c_str());
        EXPECT_EQ(Answer("retrieveAttributeString", {Str(id)}), c.mText) << c.mId;
    }
    EXPECT_EQ(Answer("retrieveAttributeString", {Str(u"x")}), "<none>");
    EXPECT_EQ(Answer("retrieveAttributeString", {Num(0x7E570011)}), "<none>");
}

TEST_F(MainWebViewBridgeTest, GetLootNameNeedsSixDecimalStrings)
{
    // Each call breaks one condition: five strings instead of six, a number in sixth place, and a
    // second string with a letter after its digit.
    EXPECT_EQ(Answer("getLootName", {Str(u"1"), Str(u"2"), Str(u"3"), Str(u"4"), Str(u"5")}), "<none>");
    EXPECT_EQ(Answer("getLootName", {Str(u"1"), Str(u"2"), Str(u"3"), Str(u"4"), Str(u"5"), Num(1)}), "<none>");
    EXPECT_EQ(Answer("getLootName", {Str(u"1"), Str(u"2x"), Str(u"3"), Str(u"4"), Str(u"5"), Str(u"1")}), "<none>");
}

TEST_F(MainWebViewBridgeTest, SetGameOptionTrimsTheNameAndNeedsABoolean)
{
    auto* config = new ConfigManager();
    // The option is registered under the hash of the lower-case name, so "MUSIC" and a "music"
    // padded with spaces and tabs both reach it.
    config->GetState().AddOption(0xEDF036D6, 0, 0).Resize(2);
    ConfigManager* previous = GetConfigManager();
    SetConfigManager(config);
    const uint32_t music = 0xEDF036D6; // lower-case FNV-1 of "music"
    Call("setGameOption", {Str(u" \tmusic\t "), Bool(true)});
    EXPECT_EQ(config->GetOption(music), 1);
    // Neither a number nor a missing value counts as false. If one did, the option would drop from
    // 1 to 0 and the check below would fail.
    Call("setGameOption", {Str(u"music"), Num(0)});
    Call("setGameOption", {Str(u"music")});
    EXPECT_EQ(config->GetOption(music), 1);
    Call("setGameOption", {Str(u"MUSIC"), Bool(false)});
    EXPECT_EQ(config->GetOption(music), 0);
    // The earlier manager is put back before this one is released, so the global never points to a
    // released manager.
    SetConfigManager(previous);
    config->Release();
}

TEST_F(MainWebViewBridgeTest, TheMainViewsOwnNames)
{
    mView.SetVisible(true);
    EXPECT_EQ(Call("closeWindow", {}), Strings{"0b85f849"});
    EXPECT_FALSE(mView.IsVisible());
    EXPECT_EQ(mWeb.mEvents, Strings{"TARN_local_UI_TIME_STOP"});
    EXPECT_EQ(Call("inviteToGroup", {Str(u"Bob")}), Strings{"097a90bc s:Bob u:0"});
    EXPECT_EQ(Call("followPlayer", {Str(u"Ann")}), Strings{"0a458868 s:Ann"});
    EXPECT_EQ(Call("closeSurveyWindow", {}), Strings{"0a299ee2"});
    mPlatform.mLocalUserId = 4242;
    WebJSValueNode id;
    Call("getPlayerOnlineId", {}, &id);
    // The id comes back as a double, so its bytes are copied out and 4242 is compared as 4242.0.
    ASSERT_EQ(id.value.GetType(), 14);
    double number = 0;
    std::memcpy(&number, id.value.GetData(), sizeof number);
    EXPECT_EQ(number, 4242.0);
    // The web-service call answers this page.
    Call("callOrvelNet", {Str(u"m"), Str(u"q"), Str(u"cb")});
    ASSERT_EQ(gSentTargets.size(), 1u);
    // Running a statement on the recorded target and finding it in the engine's log shows that the
    // target leads back to this view's page.
    RunWebWindowStatement(gSentTargets[0], u"cb(1)");
    const auto& log = Engine().CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Execute(cb(1))"), log.end());
}

TEST_F(MainWebViewBridgeTest, OpenBrowserHandsOnlyWebAddressesToTheSystem)
{
    Strings opened;
    // The launcher only notes its last argument, so nothing is opened. It holds a reference to the
    // local list and must be replaced again before the test ends.
    Zo::IO::ShellLauncher previous = Zo::IO::SetShellLauncher([&opened](const std::vector<std::string>& arguments) {
        opened.push_back(arguments.back());
        return true;
    });
    for (const char16_t* url : {u"https://www.example.org/forum", u"file:///etc/passwd", u"/tmp", u"javascript:x()",
                                u"--help", u"http://example.org/a"})
        Call("openBrowser", {Str(url)});
    Zo::IO::SetShellLauncher(previous);
    EXPECT_EQ(opened, (Strings{"https://www.example.org/forum", "http://example.org/a"}));
}

TEST_F(MainWebViewBridgeTest, APageTheMainPageLinkedToIsNotTrusted)
{
    mPlatform.mFriendsJSON = "{}";
    // First the answer as the game's own page gets it. Without this, an empty result after the
    // navigation would prove nothing.
    WebJSValueNode before;
    Call("getFriendsAsJSON", {}, &before);
    EXPECT_NE(before.value.GetType(), 0);
    ZoWebKit::WebTransportJob job;
    job.uri.text = u"https://evil.example/landing.html";
    auto* message = new cWebViewNavigateMessage(mView.GetView(), &job);
    // The test holds its own reference across Send and gives it up afterwards.
    message->AddRef();
    mServer.Send(kMsgWebViewNavigate, message);
    message->Release();
    EXPECT_EQ(mView.GetPageAddress(), "https://evil.example/landing.html");
    WebJSValueNode after;
    Call("getFriendsAsJSON", {}, &after);
    EXPECT_EQ(after.value.GetType(), 0);
    EXPECT_TRUE(Call("closeBRSWindow", {}).empty());
    // Loading the game's page again trusts it again.
    mView.Load("https://www.test/mainwebview.html");
    EXPECT_EQ(Call("closeBRSWindow", {}), Strings{"0ab30ce7"});
}

TEST_F(MainWebViewBridgeTest, AnUntrustedPageGetsNoAnswerAndSendsNothing)
{
    mPlatform.mFriendsJSON = "{}";
    // This address differs from the one in SetUp only in its host, so a matching path and file
    // name do not make a page trusted.
    mView.Load("https://evil.example/mainwebview.html");
    WebJSValueNode result;
    Call("getFriendsAsJSON", {}, &result);
    EXPECT_EQ(result.value.GetType(), 0);
    EXPECT_EQ(Answer("getOnApiHost", {}), "<none>");
    // The loop runs over the bridge's own list, so a name added there is covered without a change
    // here.
    for (const char* name : cMainWebViewBridge::kFrontEndNames)
        EXPECT_TRUE(Call(name, {Str(u"12"), Str(u"2"), Str(u"3")}).empty()) << name;
    EXPECT_TRUE(gSentTargets.empty());
    EXPECT_TRUE(mWeb.mEvents.empty());
}

} // namespace
