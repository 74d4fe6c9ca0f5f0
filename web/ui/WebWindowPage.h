#pragma once
// What the page script functions of cUIWebWindow share with their tests and the window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cUIWebWindow;
struct WebJSValueNode;

// The argument checks and values of page calls: a 16-bit string, a number (a double), a
// boolean at index; their values (the text as UTF-8).
bool IsPageString(const std::vector<WebJSValueNode>& arguments, size_t index);
bool IsPageNumber(const std::vector<WebJSValueNode>& arguments, size_t index);
bool IsPageBool(const std::vector<WebJSValueNode>& arguments, size_t index);
std::string PageText(const WebJSValueNode& node);
double PageNumber(const WebJSValueNode& node);
bool PageBool(const WebJSValueNode& node);
// Truncated toward zero; false for a value outside signed 64 bits (or not a number).
bool PageNumberToId(double value, int64_t& out);
// The result a page receives: a 16-bit string or a number.
void SetPageResultText(WebJSValueNode& result, const std::u16string& text);
void SetPageResultNumber(WebJSValueNode& result, double value);
// A message with the 8-bit text in its first string parameter.
void SendPageText(uint32_t messageId, const std::string& text);
// An http or https address handed to the system's browser; false (nothing done) for any other.
bool OpenPageAddressInBrowser(const std::string& url);

// The page functions the web windows and the main web view share (the friends, lobby and
// blocked lists, kick, tell, selected friend, follow, block, edit creature, game options, the
// bug-report and survey closes and the registration address). False when name is none of
// them; a call with wrong arguments does nothing.
bool DispatchSharedPageCall(const std::string& name, const std::vector<WebJSValueNode>& arguments,
                            WebJSValueNode& result);

// A decimal number as a page writes it: optional sign, then decimal digits only, within signed
// 64 bits (0 included). False, value untouched, for anything else.
bool ParsePageDecimal(const std::string& text, int64_t& value);
// An online id as a page writes it: optional sign, then decimal digits only, within signed
// 64 bits. False for anything else and for 0.
bool ParsePageOnlineId(const std::string& text, int64_t& id);

// Where "callOrvelNet" goes (null: WebApi::PageCall): the window, method, query and callback
// name (UTF-8). The reply's statement comes back through the page-call script runner.
using PageCallSender = bool (*)(void* window, const std::string& method, const std::string& query,
                                const std::string& callback);
void SetPageCallSender(PageCallSender sender);

// Runs a page call's reply statement in the target's page; nothing when the target is gone.
void RunWebWindowStatement(void* window, const std::u16string& statement);
// A page that page-call replies may reach (runner null: gone).
using PageScriptRunner = void (*)(void* target, const std::u16string& statement);
void RegisterLivePageTarget(const void* target, PageScriptRunner runner);
// "callOrvelNet": three strings to the page-call sender for the target; false otherwise.
bool SendPageCall(void* target, const std::vector<WebJSValueNode>& arguments);

// Live windows: a page call's reply reaches only a window that still exists.
void RegisterLiveWebWindow(const cUIWebWindow* window, bool live);
