#pragma once
// The web address registry: host names and page addresses of the web service, kept by
// 32-bit id (process-wide; main thread only). A page address is "https://" + host + path:
// the session token and sign-in keys travel in these addresses, so they are never plain HTTP.
//
// Host texts may come from the App properties (settings files, the command line, the
// bootstrap reply): a host is kept only when it is a plain host name (letters, digits, "-"
// and ".") with an optional port 1-65535, so that no text can add a user, a path, a query or
// a fragment to the addresses built from it.

#include <cstdint>
#include <string>

// "name" or "name:port" (trailing dots of the name dropped; an empty port counts as none)
// becomes the host of id. False (the old host kept) for anything else.
bool SetWebHost(uint32_t id, const char* text);
// The App property list's 8-bit text of the property id when it has one that SetWebHost
// keeps, else the default.
bool SetWebHostFromProperty(uint32_t id, const char* defaultHost);
// False unless the host is known and the path begins with "/".
bool AddWebPageURL(uint32_t pageId, uint32_t hostId, const char* path);
bool GetWebURL(uint32_t id, std::string& out);
bool GetWebURLWide(uint32_t id, std::u16string& out);
// The host of id ("" when none).
std::string GetWebHost(uint32_t id);
// True when host ("name" or "name:port", as an address names it) is one of the registered
// hosts, compared without regard to case.
bool IsRegisteredWebHost(const std::string& host);
// Empties both tables.
void ClearWebAddresses();
