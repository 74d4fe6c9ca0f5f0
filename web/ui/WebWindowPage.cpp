// The page script functions of cUIWebWindow: each call of a bound name becomes a message, a
// game option, a web API call or a JSON text for the page.

#include "web/ui/UIWebWindow.h"
#include "web/ui/WebWindowPage.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/NeighbourServices.h"
#include "src/online/IOnlinePlatform.h"
#include "web/EditCreatureMessage.h"
#include "web/WebPageMessages.h"
#include "web/api/WebApiCatalogue.h"
#include "web/api/WebApiMessages.h"
#include "web/ui/WebPageAccess.h"
#include "web/webkit/WebJSValueNode.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

constexpr uint16_t kTypeBool = 1;
constexpr uint16_t kTypeDouble = 14;
constexpr uint16_t kTypeString8 = cVariant::kTypeString | 2;
constexpr uint16_t kTypeString16 = cVariant::kTypeString | 3;

PageCallSender gPageCallSender = nullptr;
// Keyed by the target's address; an entry means the page may still get replies. A target has to be
// removed before it is destroyed, or a late reply would run on a dead pointer. There is no lock
// around the map.
std::map<const void*, PageScriptRunner> gLiveTargets;

// The test comes before the cast because converting an out-of-range double is undefined. The
// bounds are open, so -2147483648.5 passes and truncates to -2147483648, while NaN fails both
// comparisons.
bool TruncateTo32(double value, int32_t& out)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    out = int32_t(value);
    return true;
}

// The signed id travels as its unsigned bit pattern: -1 is sent as 18446744073709551615.
void SendId(uint32_t id, int64_t onlineId)
{
    auto* message = new OV::MessageBasicRC(id, 1);
    message->SetUInt64(0, uint64_t(onlineId));
    SendWebApiMessage(message);
}

void SetJSON(WebJSValueNode& result, const std::string& json)
{
    result.children.clear();
    result.array = false;
    result.value = cVariant(kTypeString8, 1, json.c_str());
    // The variant was built from a pointer into the caller's string, so MakeOwned has to run
    // before that string goes away.
    result.value.MakeOwned();
}

using JsonGetter = bool (nOrvelNet::IOnlinePlatform::*)(std::string&);

// Without a platform, or when the getter reports failure, the result is left as it came in.
void AnswerJSON(JsonGetter getter, WebJSValueNode& result)
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    std::string json;
    if (platform && (platform->*getter)(json))
        SetJSON(result, json);
}

void RunOnWindow(void* window, const std::u16string& statement)
{
    // The pointer must be the cUIWebWindow registered with this runner, since the cast checks
    // nothing. A window without a view drops the statement.
    auto* target = static_cast<cUIWebWindow*>(window);
    if (target->GetView())
        target->GetView()->ExecuteScript(statement.c_str());
}

} // namespace

// The index test comes first because a page may pass fewer arguments than expected. A null text is
// refused here so that PageText can read the data without a check of its own.
bool IsPageString(const std::vector<WebJSValueNode>& arguments, size_t index)
{
    return index < arguments.size() && !arguments[index].array && arguments[index].value.GetType() == kTypeString16 &&
           arguments[index].value.GetData() != nullptr;
}

// The size test guarantees the eight bytes that PageNumber copies.
bool IsPageNumber(const std::vector<WebJSValueNode>& arguments, size_t index)
{
    return index < arguments.size() && !arguments[index].array && arguments[index].value.GetType() == kTypeDouble &&
           arguments[index].value.GetSize() >= sizeof(double);
}

bool IsPageBool(const std::vector<WebJSValueNode>& arguments, size_t index)
{
    return index < arguments.size() && !arguments[index].array && arguments[index].value.GetType() == kTypeBool &&
           arguments[index].value.GetSize() >= 1;
}

// Call only after IsPageString has accepted the node; the same pairing holds for PageNumber with
// IsPageNumber and PageBool with IsPageBool.
std::string PageText(const WebJSValueNode& node)
{
    return ConvertToString8(static_cast<const char16_t*>(node.value.GetData()));
}

double PageNumber(const WebJSValueNode& node)
{
    double value = 0.0;
    std::memcpy(&value, node.value.GetData(), sizeof value);
    return value;
}

bool PageBool(const WebJSValueNode& node) { return *static_cast<const uint8_t*>(node.value.GetData()) != 0; }

// The upper bound is exclusive because 2^63 - 1 has no exact double; the nearest one is 2^63,
// already too large. For example, 42.9 gives 42 and -0.5 gives 0.
bool PageNumberToId(double value, int64_t& out)
{
    // -2^63 itself is the lowest 64-bit number; the double next below it is already outside.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return false;
    out = int64_t(value);
    return true;
}

void SetPageResultText(WebJSValueNode& result, const std::u16string& text)
{
    result.children.clear();
    result.array = false;
    result.value = cVariant(kTypeString16, 2, text.c_str());
    result.value.MakeOwned();
}

void SetPageResultNumber(WebJSValueNode& result, double value)
{
    result.children.clear();
    result.array = false;
    result.value = cVariant(kTypeDouble, sizeof value, &value);
    // The variant was given the address of a local parameter, so it must own its data before the
    // function returns.
    result.value.MakeOwned();
}

void SendPageText(uint32_t id, const std::string& text)
{
    auto* message = new OV::MessageBasicRC(id, 1);
    message->SetStringParam(0, text.c_str());
    SendWebApiMessage(message);
}

bool OpenPageAddressInBrowser(const std::string& url)
{
    std::string argument;
    // Web addresses only: never a folder, a file or another scheme.
    if ((strncasecmp(url.c_str(), "http://", 7) != 0 && strncasecmp(url.c_str(), "https://", 8) != 0) ||
        !Zo::IO::ShellOpenArgument(url, argument))
        return false;
    // Both routes receive the argument made by ShellOpenArgument, not the original address. True
    // means that it was handed over, not that a browser opened.
    if (IAppFramework* framework = AppFrameworkInterface())
        framework->OpenURL(argument.c_str());
    else
        Zo::IO::ShellOpenUrl(argument.c_str());
    return true;
}

void RegisterLivePageTarget(const void* target, PageScriptRunner runner)
{
    if (runner)
    {
        gLiveTargets[target] = runner;
        // Sends page-call replies through the map of live targets. The runner stays set after
        // targets are erased; a reply for one of them then finds no entry.
        cPageApiRequest::SetScriptRunner(&RunWebWindowStatement);
    }
    else
        gLiveTargets.erase(target);
}

bool SendPageCall(void* target, const std::vector<WebJSValueNode>& arguments)
{
    if (!IsPageString(arguments, 0) || !IsPageString(arguments, 1) || !IsPageString(arguments, 2))
        return false;
    const PageCallSender sender = gPageCallSender ? gPageCallSender : &WebApi::PageCall;
    return sender(target, PageText(arguments[0]), PageText(arguments[1]), PageText(arguments[2]));
}

// True means the name is known, not that the call succeeded: wrong arguments also return true, so
// the caller doesn't try the name again. Names match without regard to case.
bool DispatchSharedPageCall(const std::string& name, const std::vector<WebJSValueNode>& arguments,
                            WebJSValueNode& result)
{
    auto is = [&name](const char* candidate) { return strcasecmp(name.c_str(), candidate) == 0; };
    if (is("getLobbyMembersAsJSON"))
        AnswerJSON(&nOrvelNet::IOnlinePlatform::GetLobbyMembersJSON, result);
    else if (is("getFriendsAsJSON"))
        AnswerJSON(&nOrvelNet::IOnlinePlatform::GetFriendsJSON, result);
    else if (is("getBlockedPlayersAsJSON"))
        AnswerJSON(&nOrvelNet::IOnlinePlatform::GetBlockedPlayersJSON, result);
    else if (is("kickFromGroup") || is("sendTellToPlayer"))
    {
        // The id comes as text, which keeps all 64 bits; a page number is exact only up to 2^53.
        int64_t id = 0;
        if (IsPageString(arguments, 0) && ParsePageOnlineId(PageText(arguments[0]), id))
            SendId(is("kickFromGroup") ? kMsgWebKickFromGroup : kMsgWebSendTell, id);
    }
    else if (is("setSelectedFriend"))
    {
        // Only the second argument is read. Unlike the text ids, 0 is accepted here and sent.
        int64_t id = 0;
        if (IsPageNumber(arguments, 1) && PageNumberToId(PageNumber(arguments[1]), id))
            SendId(kMsgWebSelectFriend, id);
    }
    else if (is("followPlayer") || is("unfollowPlayer") || is("blockPlayer") || is("unblockPlayer"))
    {
        if (!IsPageString(arguments, 0))
            return true;
        const uint32_t id = is("followPlayer")     ? kMsgWebFollowPlayer
                            : is("unfollowPlayer") ? kMsgWebUnfollowPlayer
                            : is("blockPlayer")    ? kMsgWebBlockPlayer
                                                   : kMsgWebUnblockPlayer;
        SendPageText(id, PageText(arguments[0]));
    }
    else if (is("editCreature"))
    {
        int64_t creature = 0;
        int32_t second = 0, third = 0;
        // The type checks come before the conversions because PageNumber reads its node unchecked.
        // One value out of range drops the whole call, so no partly filled message is sent.
        if (arguments.size() != 4 || !IsPageNumber(arguments, 0) || !IsPageNumber(arguments, 1) ||
            !IsPageNumber(arguments, 2) || !IsPageString(arguments, 3) ||
            !PageNumberToId(PageNumber(arguments[0]), creature) || !TruncateTo32(PageNumber(arguments[1]), second) ||
            !TruncateTo32(PageNumber(arguments[2]), third))
            return true;
        SendWebApiMessage(nEditCreatureMessage::Make(uint64_t(creature), second, third, PageText(arguments[3]).c_str()));
    }
    else if (is("setGameOption"))
    {
        if (!IsPageString(arguments, 0) || !IsPageBool(arguments, 1))
            return true;
        std::string option = PageText(arguments[0]);
        // Trims spaces and tabs at both ends: in " Foo " first is 1 and last is 3, which gives the
        // three characters "Foo". The hash ignores case, so "foo" sets the same option.
        const size_t first = option.find_first_not_of(" \t");
        const size_t last = option.find_last_not_of(" \t");
        option = first == std::string::npos ? std::string() : option.substr(first, last - first + 1);
        if (ConfigManager* config = GetConfigManager())
            config->SetOption(Zo::StdC::FNV1HashString8(option.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower),
                              PageBool(arguments[1]) ? 1 : 0);
    }
    else if (is("closeBRSWindow"))
        SendWebApiRecord(kMsgWebCloseBugReport, nullptr);
    else if (is("closeSurveyWindow"))
        SendWebApiRecord(kMsgWebCloseSurvey, nullptr);
    else if (is("registrationEmail"))
    {
        if (IsPageString(arguments, 0))
            SendPageText(kMsgWebRegistrationEmail, PageText(arguments[0]));
    }
    else
        return false;
    return true;
}

void RunWebWindowStatement(void* window, const std::u16string& statement)
{
    // The window may have gone while the call ran.
    const auto found = gLiveTargets.find(window);
    if (found != gLiveTargets.end())
        found->second(window, statement);
}

bool ParsePageDecimal(const std::string& text, int64_t& value)
{
    size_t i = 0;
    // A leading sign moves the start to 1 and the comma expression then yields whether it was a
    // minus: "+5" is not negative, "-5" is.
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') ? (i = 1, text[0] == '-') : false;
    // Refuses empty text and a lone sign.
    if (i >= text.size())
        return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, so the magnitude never passes 2^63. With 922337203685477580
        // read so far, a final 8 is accepted, since the limit is the same number; a final 9 lowers
        // the limit by one and is refused.
        if (magnitude > (UINT64_C(9223372036854775808) - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // A magnitude of 2^63 fits only with a minus sign.
    if (!negative && magnitude > UINT64_C(9223372036854775807))
        return false;
    // The negation is done unsigned, where wrapping is defined, so 2^63 becomes the lowest 64-bit
    // number without a signed overflow.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// Zero is refused however it is written, such as "-0" or "000", while a negative id like "-7"
// passes. The output is written only on success.
bool ParsePageOnlineId(const std::string& text, int64_t& id)
{
    int64_t value = 0;
    if (!ParsePageDecimal(text, value) || value == 0)
        return false;
    id = value;
    return true;
}

void SetPageCallSender(PageCallSender sender) { gPageCallSender = sender; }

// Call with false before the window is destroyed; the null runner removes its entry.
void RegisterLiveWebWindow(const cUIWebWindow* window, bool live) { RegisterLivePageTarget(window, live ? &RunOnWindow : nullptr); }

// The page's current address is checked on each call, before any name is looked at. The shared
// functions get the name first, and only a name they don't know reaches the window's own ones. A
// refused or unknown call leaves the result untouched.
void cUIWebWindow::Call(const std::string& name, const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result)
{
    // The player's session and the game's functions are for the web service's own pages.
    if (!IsTrustedPageAddress(PageAddress()))
        return;
    if (DispatchSharedPageCall(name, arguments, result))
        return;
    auto is = [&name](const char* candidate) { return strcasecmp(name.c_str(), candidate) == 0; };
    if (is("inviteToGroup"))
    {
        int64_t id = 0;
        if (!IsPageString(arguments, 0) || !ParsePageOnlineId(PageText(arguments[0]), id))
            return;
        // The party manager invites by name.
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        // The id is turned into a name here; when the platform has none, no invitation is sent.
        const char* userName = platform ? platform->GetUserName(uint64_t(id)) : nullptr;
        if (!userName || !*userName)
            return;
        auto* message = new OV::MessageBasicRC(kMsgWebInviteToGroup, 2);
        message->SetStringParam(0, userName);
        message->SetUInt64(1, uint64_t(id));
        SendWebApiMessage(message);
    }
    else if (is("callOrvelNet"))
        SendPageCall(this, arguments);
    else if (is("openExternalBrowser"))
    {
        if (IsPageString(arguments, 0))
            OpenPageAddressInBrowser(PageText(arguments[0]));
    }
}
