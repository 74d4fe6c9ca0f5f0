#pragma once
// The main web view's JavaScript bridge: the functions its page calls by name. The names the
// web windows know as well are answered by the one shared dispatcher (the lists, kick, tell,
// follow and block, edit creature, game options, the bug-report and survey closes, the
// registration address); the bridge adds the main view's own: the web-service call whose reply
// returns to this page, closing the view, inviting by name, the texts and ids the page asks
// for, and opening an address in the system's browser.
//
// Only pages the game trusts are answered (its resource pages and the web service's own https
// hosts); any other page gets no result and nothing happens. A call with the wrong number or
// kind of arguments does nothing; unknown names are ignored. Main thread only.

#include "web/webkit/WebView.h"

#include <cstdint>
#include <string>
#include <vector>

class cMainWebView;
struct WebJSValueNode;

// Sent when the main web view is hidden.
inline constexpr uint32_t kMsgMainWebViewHidden = 0x0B85F849;

class cMainWebViewBridge final : public IWebJavaScriptCallback
{
public:
    // The names the front-end set-up binds, in order.
    static constexpr const char* kFrontEndNames[26] = {
        "callOrvelNet",          "closeWindow",           "closeBRSWindow",         "closeSurveyWindow",
        "editCreature",          "getLobbyMembersAsJSON", "getFriendsAsJSON",       "getBlockedPlayersAsJSON",
        "followPlayer",          "unfollowPlayer",        "blockPlayer",            "unblockPlayer",
        "inviteToGroup",         "sendTellToPlayer",      "setGameOption",          "setSelectedFriend",
        "registrationEmail",     "retrieveLocaleString",  "retrieveAttributeString", "getPlayerOnlineId",
        "getLocaleId",           "getOnApiHost",          "getWebHost",             "retrieveAbilityPngKey",
        "getLootName",           "openBrowser"};
    // Resource-key texts of the locale strings default to this type.
    static constexpr uint32_t kLocaleKeyType = 0xFAE3F569;
    static constexpr uint32_t kAbilityIconType = 0x2F7D0004;
    // The string table of definitions that name none.
    static constexpr uint32_t kAttributeTable = 0x46A91A19;
    static constexpr uint32_t kAbilityIconGroup = 0x099DFB95;
    static constexpr uint32_t kAbilityIconAltGroup = 0x099DFB88;
    // The App properties of the web-API host and the web host.
    static constexpr uint32_t kWebApiHostProperty = 0x0AB1C3E8;
    static constexpr uint32_t kWebHostProperty = 0x08ABBD29;

    explicit cMainWebViewBridge(cMainWebView& view);
    ~cMainWebViewBridge() override;
    cMainWebViewBridge(const cMainWebViewBridge&) = delete;
    cMainWebViewBridge& operator=(const cMainWebViewBridge&) = delete;

    // The dispatcher.
    void Call(const std::string& name, const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result) override;
    // Script run in the main web view's page, without and with a result.
    bool RunScript(const char* script);
    bool RunScript(const char* script, WebJSValueNode& result);

private:
    bool IsTrustedPage() const;
    cMainWebView& mView;
};
