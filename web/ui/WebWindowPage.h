#pragma once
// What the page script functions of cUIWebWindow share with their tests and the window.

#include <cstdint>
#include <string>

class cUIWebWindow;

// An online id as a page writes it: optional sign, then decimal digits only, within signed
// 64 bits. False for anything else and for 0.
bool ParsePageOnlineId(const std::string& text, int64_t& id);

// Where "callOrvelNet" goes (null: WebApi::PageCall): the window, method, query and callback
// name (UTF-8). The reply's statement comes back through the page-call script runner.
using PageCallSender = bool (*)(void* window, const std::string& method, const std::string& query,
                                const std::string& callback);
void SetPageCallSender(PageCallSender sender);

// Runs a page call's reply statement in the window's page; nothing when the window is gone.
void RunWebWindowStatement(void* window, const std::u16string& statement);

// Live windows: a page call's reply reaches only a window that still exists.
void RegisterLiveWebWindow(const cUIWebWindow* window, bool live);
