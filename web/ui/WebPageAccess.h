#pragma once
// Which web addresses the game trusts with the player's session: https addresses whose host
// (and port) is one of the registered web hosts (WebApiHost, WebPageHost), compared without
// regard to case; an address with a user part never counts. Pages of the web engine's
// resource scheme count too for the page script functions.

#include <string>

// An https address on a registered web host.
bool IsRegisteredWebAddress(const std::string& url);
// A registered web address, or one of the resource scheme ("<scheme>:…").
bool IsTrustedPageAddress(const std::string& url);
