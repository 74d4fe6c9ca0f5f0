/*
 * Checks which messages, option changes, page calls and browser launches come out when a web page
 * calls its window's functions. The fixture opens a window, loads a page from an accepted host and
 * hooks a message recorder and a page call sender in; both collect what arrives. Call turns the
 * arguments into nodes, empties the recorder, calls the window and returns the messages of that
 * one call. The tests then compare those lines, the collected page calls or the result node.
 * Set-up and tear-down must stay paired, because the sender, the config manager and the shell
 * launcher are set process-wide and would leak into the next test.
 */
#include "web/ui/tests/WebUiFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "web/ui/UIWebWindowFactory.h"
#include "web/ui/WebWindowPage.h"
#include "web/webkit/WebJSValueNode.h"

#include "Core/AxlKernel/system/ShellOpen.h"

namespace {

using Strings = std::vector<std::string>;
using ZoWebKit::WebJSType;
using ZoWebKit::WebJSValue;

using namespace WebPageValues;

// Every message sent, as "<id> <slot>..." with "s:<text>" for text slots and "u:<word>" else.
class cMessageRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // Eight hex digits and the terminator need 9 characters, so 16 leaves room. The leading
        // zeros matter, since the expected lines spell ids as "097a90bc".
        char text[16];
        std::snprintf(text, sizeof text, "%08x", id);
        std::string line = text;
        // A message of another class is still recorded, by its id alone, so it can't pass
        // unnoticed where no message is expected.
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
            for (uint32_t i = 0; i < basic->GetParamCount(); ++i)
                line += basic->GetStringParam(i) ? std::string(" s:") + basic->GetStringParam(i)
                                                 : " u:" + std::to_string(basic->GetUInt64(i));
        mLines.push_back(line);
        return false;
    }
    // Grows with each message until Call clears it.
    Strings mLines;
};

// The arguments of one callOrvelNet call as they reached the sender. The texts are copies, so they
// can be read after the call has returned.
struct SentPageCall
{
    // Kept as a bare address with no reference, so it may outlive the window it names.
    void* window;
    std::string method, query, callback;
};
// Global because the sender is installed as a plain function, which has no fixture to write to.
// SetUp empties it for each test.
std::vector<SentPageCall> gSentPageCalls;

bool RecordPageCall(void* window, const std::string& method, const std::string& query, const std::string& callback)
{
    gSentPageCalls.push_back({window, method, query, callback});
    return true;
}

class WebWindowPageTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        cUIWebWindowFactory factory;
        ASSERT_TRUE(factory.CreateWebWindow(mWindow, u"Page", 320, 200, false));
        mWindow->LoadPage("https://www.test/social.php");
        mPlatform.AddUser(3, "Bob");
        mServer.AddHandler(&mRecorder, Zo::Messaging::kMessageIdAll);
        gSentPageCalls.clear();
        SetPageCallSender(&RecordPageCall);
    }
    // Undoes SetUp with the base fixture last. The recorder is a member of the fixture, so the
    // server must let go of it before the fixture is destroyed. The window may be null here,
    // either because its creation failed or because a test released it already.
    void TearDown() override
    {
        SetPageCallSender(nullptr);
        mServer.RemoveHandler(&mRecorder, Zo::Messaging::kMessageIdAll, Zo::Messaging::kPriorityAny);
        if (mWindow)
            mWindow->Release();
        cWebUiFixture::TearDown();
    }
    // The page calls name; the messages it sent. The result must stay undefined unless asked.
    Strings Call(const std::string& name, const std::vector<WebJSValue>& arguments, WebJSValueNode* result = nullptr)
    {
        std::vector<WebJSValueNode> nodes(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i)
            EngineValueToNode(arguments[i], nodes[i]);
        // Drops the messages of earlier calls, so the returned lines belong to this call alone.
        mRecorder.mLines.clear();
        WebJSValueNode local;
        WebJSValueNode& out = result ? *result : local;
        mWindow->Call(name, nodes, out);
        if (!result)
        {
            EXPECT_EQ(out.value.GetType(), 0) << name << " set a result";
        }
        return mRecorder.mLines;
    }

    // Registered with the server by address, so it has to live as long as the test.
    cMessageRecorder mRecorder;
    cUIWebWindow* mWindow = nullptr;
};

TEST_F(WebWindowPageTest, EachFunctionSendsItsMessageOrNothing)
{
    struct Case
    {
        const char* name;
        std::vector<WebJSValue> arguments;
        Strings sent;
    };
    const std::vector<Case> cases = {
        {"inviteToGroup", {Str(u"3")}, {"097a90bc s:Bob u:3"}},
        {"inviteToGroup", {Str(u"0")}, {}},
        {"inviteToGroup", {Str(u"3x")}, {}},
        {"inviteToGroup", {Str(u"")}, {}},
        {"inviteToGroup", {Num(3)}, {}},
        {"inviteToGroup", {Str(u"99")}, {}}, // nobody the platform knows
        {"inviteToGroup", {Str(u"99999999999999999999")}, {}},
        {"kickFromGroup", {Str(u"2")}, {"0a83605d u:2"}},
        {"sendTellToPlayer", {Str(u"-5")}, {"0ad4251a u:18446744073709551611"}},
        {"setSelectedFriend", {Num(0)}, {}},
        {"setSelectedFriend", {Num(0), Num(12.9)}, {"08a3abe5 u:12"}},
        {"setSelectedFriend", {Num(0), Str(u"12")}, {}},
        {"followPlayer", {Str(u"Zo\u00eb")}, {"0a458868 s:Zo\xc3\xab"}},
        {"unfollowPlayer", {Str(u"Ann")}, {"0a499688 s:Ann"}},
        {"blockPlayer", {Str(u"Ann")}, {"0b7cb559 s:Ann"}},
        {"unblockPlayer", {Str(u"Ann")}, {"0b7cb55d s:Ann"}},
        {"blockPlayer", {Bool(true)}, {}},
        {"editCreature", {Num(7.9), Num(-2.7), Num(3), Str(u"part")}, {"08c9ffc6 u:7 u:4294967294 u:3 s:part"}},
        {"editCreature", {Num(7), Num(2), Num(3)}, {}},
        {"editCreature", {Num(7), Num(2), Num(3), Str(u"a"), Num(5)}, {}},
        {"editCreature", {Num(7), Num(2), Num(3), Num(4)}, {}},
        {"editCreature", {Num(7), Num(1e12), Num(3), Str(u"a")}, {}},
        {"closeBRSWindow", {}, {"0ab30ce7"}},
        {"CLOSESURVEYWINDOW", {}, {"0a299ee2"}},
        {"registrationEmail", {Str(u"me@example.org")}, {"0b2704c9 s:me@example.org"}},
        {"registrationEmail", {}, {}},
        {"closeWindow", {}, {}},
        {"noSuchFunction", {Str(u"1")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.arguments), c.sent) << c.name;
}

// Goes in through the engine view's script call instead of the window's Call, so the way back to
// an engine value is covered too. The platform's JSON must come back unchanged as UTF-16 text.
TEST_F(WebWindowPageTest, OnlyTheJSONFunctionsAnswerThePage)
{
    mPlatform.mFriendsJSON = R"({"AssotiationList":{"Name":"Friends","Count":"0","Members":[]}})";
    WebJSValue result;
    auto& view = static_cast<ZoWebKit::HeadlessWebView&>(*mWindow->GetView()->EngineView());
    view.FireScriptCall("getFriendsAsJSON", {}, result);
    ASSERT_EQ(result.type, WebJSType::kString);
    EXPECT_EQ(result.string.text, u"{\"AssotiationList\":{\"Name\":\"Friends\",\"Count\":\"0\",\"Members\":[]}}");

    // Starts undefined and must stay so: without a lobby the page gets no value, not an empty
    // string.
    WebJSValue none;
    view.FireScriptCall("getLobbyMembersAsJSON", {}, none);
    EXPECT_EQ(none.type, WebJSType::kUndefined) << "no lobby";
    WebJSValue closed;
    view.FireScriptCall("closeBRSWindow", {}, closed);
    EXPECT_EQ(closed.type, WebJSType::kUndefined);
}

// The name is trimmed of blanks and tabs and matched in either case, so " \tmusic\t " and "MUSIC"
// reach the same option. The value must be a bool: after true has set 1, a missing value and the
// number 0 both leave 1, and false then sets 0.
TEST_F(WebWindowPageTest, SetGameOptionSetsTheOptionOfTheTrimmedName)
{
    auto* config = new ConfigManager();
    config->GetState().AddOption(0xEDF036D6, 0, 0).Resize(2);
    ConfigManager* previous = GetConfigManager();
    SetConfigManager(config);
    Call("setGameOption", {Str(u" \tmusic\t "), Bool(true)});
    EXPECT_EQ(config->GetOption(0xEDF036D6), 1);
    Call("setGameOption", {Str(u"music")});
    Call("setGameOption", {Str(u"music"), Num(0)});
    EXPECT_EQ(config->GetOption(0xEDF036D6), 1) << "a missing or non-bool value changes nothing";
    Call("setGameOption", {Str(u"MUSIC"), Bool(false)});
    EXPECT_EQ(config->GetOption(0xEDF036D6), 0);
    // The former manager goes back before this one is released, so the global pointer doesn't name
    // a released object.
    SetConfigManager(previous);
    config->Release();
}

// Texts reach the sender as UTF-8, so the single character U+00EB becomes the two bytes C3 AB. A
// call with two strings adds no record, which is why the count stays 1.
TEST_F(WebWindowPageTest, CallOrvelNetPassesUTF8TextsAndTheReplyCallsThePageBack)
{
    Call("callOrvelNet", {Str(u"api.creature.get"), Str(u"name=Zo\u00eb&id=4"), Str(u"page.onReply")});
    ASSERT_EQ(gSentPageCalls.size(), 1u);
    EXPECT_EQ(gSentPageCalls[0].window, static_cast<void*>(mWindow));
    EXPECT_EQ(gSentPageCalls[0].method, "api.creature.get");
    EXPECT_EQ(gSentPageCalls[0].query, "name=Zo\xc3\xab&id=4");
    EXPECT_EQ(gSentPageCalls[0].callback, "page.onReply");
    Call("callOrvelNet", {Str(u"api.creature.get"), Str(u"q")});
    EXPECT_EQ(gSentPageCalls.size(), 1u) << "three strings are needed";

    // Plays the reply's part: the recorded window pointer and a script statement must end up as an
    // Execute entry in the engine's log.
    RunWebWindowStatement(gSentPageCalls[0].window, u"page.onReply(\"ok\")");
    const auto& log = Engine().CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Execute(page.onReply(\"ok\"))"), log.end());

    // A reply that arrives after the window has gone reaches nothing.
    mWindow->Release();
    // Keeps TearDown from releasing the window a second time.
    mWindow = nullptr;
    // The recorded pointer now names a window already released, so it may be looked up but not
    // followed. No expectation comes after it; getting through the call is the check.
    RunWebWindowStatement(gSentPageCalls[0].window, u"page.onReply(\"late\")");
}

// The launcher is replaced by one that notes the last argument, the address, and starts nothing.
// Of the five addresses just the https one may get through; local files, a bare path, a script and
// ftp must not.
TEST_F(WebWindowPageTest, OpenExternalBrowserOpensWebAddressesOnly)
{
    Strings opened;
    Zo::IO::ShellLauncher previous = Zo::IO::SetShellLauncher([&opened](const std::vector<std::string>& arguments) {
        opened.push_back(arguments.back());
        return true;
    });
    for (const char16_t* url : {u"https://www.example.org/forum", u"file:///etc/passwd", u"/tmp", u"javascript:x()",
                                u"ftp://example.org/"})
        Call("openExternalBrowser", {Str(url)});
    // Must happen before the test ends, because the lambda refers to the local list.
    Zo::IO::SetShellLauncher(previous);
    EXPECT_EQ(opened, (Strings{"https://www.example.org/forum"}));
}

// Access depends on scheme and host together: one page has a foreign host over https, the other
// the accepted host over plain http, and both are refused. The argument "3" is the id of a known
// user, so inviteToGroup would send a message from an accepted page and its silence here comes
// from the address.
TEST_F(WebWindowPageTest, APageOutsideTheRegisteredHostsGetsNothing)
{
    mPlatform.mFriendsJSON = "{}";
    for (const char* page : {"https://evil.example/x.php", "http://www.test/x.php"})
    {
        mWindow->LoadPage(page);
        WebJSValueNode result;
        EXPECT_TRUE(Call("getFriendsAsJSON", {}, &result).empty());
        EXPECT_EQ(result.value.GetType(), 0) << page;
        for (const char* name : {"closeBRSWindow", "closeSurveyWindow", "registrationEmail", "followPlayer",
                                 "blockPlayer", "inviteToGroup", "sendTellToPlayer"})
            EXPECT_TRUE(Call(name, {Str(u"3")}).empty()) << name << " on " << page;
        EXPECT_TRUE(Call("callOrvelNet", {Str(u"m"), Str(u"q"), Str(u"cb")}).empty());
        EXPECT_TRUE(gSentPageCalls.empty());
    }
}

TEST(WebWindowPageIds, ParsePageOnlineId)
{
    struct Case
    {
        const char* text;
        bool ok;
        // Compared just for texts that parse; what a refused text leaves in the id is not laid
        // down.
        int64_t id;
    };
    // A sign is allowed and the whole signed 64-bit range parses, while one more than the largest
    // value fails. Zero is refused in both spellings, as are a lone sign, a leading blank and an
    // exponent.
    const Case cases[] = {
        {"42", true, 42},
        {"+7", true, 7},
        {"-1", true, -1},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"0", false, 0},
        {"-0", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1e3", false, 0},
    };
    for (const Case& c : cases)
    {
        int64_t id = 0;
        EXPECT_EQ(ParsePageOnlineId(c.text, id), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

} // namespace
