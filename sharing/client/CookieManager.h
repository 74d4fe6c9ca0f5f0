#pragma once
// The session cookie jar of the content-sharing client's HTTP client (a filter: asked before
// each request is sent and after each response).
//
// A Set-Cookie (then Set-Cookie2) text shorter than the text limit splits at ";" into pieces,
// each at its first "=" into a trimmed name and value; the first piece is the cookie (ignored
// when its name is empty or starts with "$"), the rest attributes by case-blind name: Domain
// (a value of 3 or more characters), Max-Age (starting with "0": remove), Path (non-empty),
// Version ("1"). Without Domain the cookie belongs to the request host, or for a host of three
// or more labels to the host from its first dot on; an explicit domain must match the host.
// Without Path it belongs to the request path up to its last "/"; an explicit path must be a
// prefix of the request path. A cookie of the same name, domain (case-blind) and path replaces
// the stored one in its place, or removes it when it says so; a new one goes in front and the
// oldest leaves when there are more than the limit.
//
// The Cookie header of a request: the stored cookies, newest first, whose path is a prefix of
// the request path and whose domain matches its host, as "name=value; " each; when all of them
// are version 1, "$Version=1; " first and "$Domain=...; " / "$Path=...; " after each explicit
// attribute.
//
// Called on the HTTP worker thread; the list is guarded by a lock.

#include "sharing/client/SessionCookie.h"

#include "AxlNetwork/AxlInternet/IHTTPFilter.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class CookieManager final : public IHTTPFilter
{
public:
    CookieManager(uint32_t maxCookies, uint32_t maxTextLength);

    // Parses one Set-Cookie text; false when it is too long or names no cookie.
    bool Parse(const std::string& text, SessionCookie& out) const;
    // Parses, checks against the URL that answered and stores or removes; false when the
    // cookie was ignored or dropped.
    bool AddCookie(const std::string& text, const std::string& url);
    // The Cookie header text for url; empty when no cookie matches.
    std::string MakeCookieHeader(const std::string& url);
    size_t GetCount();
    // Main thread or worker: a copy of the list, newest first.
    std::list<SessionCookie> GetCookies();

    // IHTTPFilter
    const char* GetName() const override { return "CookieManager"; }
    bool OnResponse(HTTPResponse& response) override;
    bool OnRequest(HTTPRequest& request) override;

    // Whether domain matches host: case-blind suffix at a label boundary (or domain starts
    // with a dot).
    static bool DomainMatches(const std::string& domain, const std::string& host);

private:
    bool Accept(SessionCookie& cookie, const std::string& host, const std::string& path) const;

    const uint32_t mMaxCookies;
    const uint32_t mMaxTextLength;
    std::mutex mLock;
    std::list<SessionCookie> mCookies; // newest first
};
