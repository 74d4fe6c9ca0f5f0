/*
 * Turns the Set-Cookie texts of responses into stored cookies, and stored cookies into the Cookie
 * header of later requests. On the way in, OnResponse hands each text to AddCookie, which parses
 * it, completes or checks its domain and path against the answering address, and then merges it
 * into the list. On the way out, OnRequest replaces the request's Cookie headers with the text
 * from MakeCookieHeader. Parsing and checking work on locals, so the lock is held just while the
 * list is used.
 */
#include "sharing/client/CookieManager.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/net/URI.h"

#include <strings.h>

#include <string_view>
#include <vector>

namespace {

// Compares with fixed characters, so the result depends neither on the C locale nor on whether
// char is signed.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare stops at the end of text, so a text shorter than the prefix is simply unequal. An
    // empty prefix matches everything.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Host and path of an address; false when it has no host.
bool HostAndPath(const std::string& url, std::string& host, std::string& path)
{
    URI uri;
    if (!URIParser::Parse(uri, url.c_str())) {
        return false;
    }
    host = uri.GetPart(URIParser::kHost);
    path = uri.GetPart(URIParser::kPath);
    return !host.empty();
}

} // namespace

CookieManager::CookieManager(uint32_t maxCookies, uint32_t maxTextLength)
    : mMaxCookies(maxCookies), mMaxTextLength(maxTextLength)
{
}

bool CookieManager::Parse(const std::string& text, SessionCookie& out) const
{
    // The limit is exclusive: a text of exactly mMaxTextLength characters is refused.
    if (text.size() >= mMaxTextLength) {
        return false;
    }
    std::vector<std::string_view> pieces;
    std::string_view rest(text);
    while (true) {
        const size_t semicolon = rest.find(';');
        // With no semicolon left, substr takes the whole rest, so even an empty text yields one
        // piece and pieces[0] below is valid.
        pieces.push_back(rest.substr(0, semicolon));
        if (semicolon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(semicolon + 1);
    }
    auto split = [](std::string_view piece, std::string& name, std::string& value) {
        // The first "=" alone splits: "a=b=c" gives the name "a" and the value "b=c", and a piece
        // without "=" gets an empty value.
        const size_t equals = piece.find('=');
        name = Trim(piece.substr(0, equals));
        value = equals == std::string_view::npos ? std::string() : Trim(piece.substr(equals + 1));
    };
    SessionCookie cookie;
    split(pieces[0], cookie.mName, cookie.mValue);
    if (cookie.mName.empty() || cookie.mName[0] == '$') {
        return false;
    }
    for (size_t i = 1; i < pieces.size(); ++i) {
        std::string name;
        std::string value;
        split(pieces[i], name, value);
        if (strcasecmp(name.c_str(), "Domain") == 0) {
            // A shorter value is ignored, which leaves the domain to be taken from the request
            // host in Accept.
            if (value.size() > 2) {
                cookie.mDomain = value;
                cookie.mDomainFromRequest = false;
            }
        } else if (strcasecmp(name.c_str(), "Max-Age") == 0) {
            if (!value.empty() && value[0] == '0') {
                cookie.mKeep = false;
            }
        } else if (strcasecmp(name.c_str(), "Path") == 0) {
            if (!value.empty()) {
                cookie.mPath = value;
                cookie.mPathFromRequest = false;
            }
        } else if (strcasecmp(name.c_str(), "Version") == 0) {
            if (value == "1") {
                cookie.mVersion = 1;
            }
        }
    }
    // The result is written on success alone; a refused text leaves out as it was.
    out = std::move(cookie);
    return true;
}

bool CookieManager::DomainMatches(const std::string& domain, const std::string& host)
{
    if (domain.size() > host.size()) {
        return false;
    }
    const size_t at = host.size() - domain.size();
    if (strcasecmp(host.c_str() + at, domain.c_str()) != 0) {
        return false;
    }
    return at == 0 || (!domain.empty() && domain[0] == '.') || host[at - 1] == '.';
}

bool CookieManager::Accept(SessionCookie& cookie, const std::string& host, const std::string& path) const
{
    if (cookie.mDomainFromRequest) {
        cookie.mDomain = host;
        const size_t first = host.find('.');
        if (first != std::string::npos && first + 1 < host.size()) {
            const size_t second = host.find('.', first + 1);
            if (second != std::string::npos && second + 1 < host.size()) {
                cookie.mDomain = host.substr(first);
            }
        }
    } else {
        const std::string& domain = cookie.mDomain;
        // A dot inside the domain (not its first or last character) makes it a suffix to match.
        const size_t inner = domain.size() > 1 ? domain.find('.', 1) : std::string::npos;
        const bool hasInnerDot = inner != std::string::npos && inner + 1 < domain.size();
        // A domain without an inner dot, such as ".com" or "localhost", must equal the whole host,
        // so a cookie cannot claim every host under ".com".
        if (domain.size() <= 1 || !hasInnerDot) {
            if (!EqualNoCase(domain, host)) {
                return false;
            }
        } else if (!DomainMatches(domain, host)) {
            return false;
        }
    }
    if (cookie.mPathFromRequest) {
        // "/a/b/page" gives "/a/b", and "/page" gives an empty path, which is a prefix of all
        // paths.
        const size_t slash = path.rfind('/');
        cookie.mPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
    } else if (!StartsWith(path, cookie.mPath)) {
        return false;
    }
    return true;
}

bool CookieManager::AddCookie(const std::string& text, const std::string& url)
{
    SessionCookie cookie;
    std::string host;
    std::string path;
    // The order matters: Accept needs the host and path that HostAndPath fills in.
    if (!Parse(text, cookie) || !HostAndPath(url, host, path) || !Accept(cookie, host, path)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mLock);
    for (auto it = mCookies.begin(); it != mCookies.end(); ++it) {
        if (it->mName == cookie.mName && EqualNoCase(it->mDomain, cookie.mDomain) && it->mPath == cookie.mPath) {
            if (cookie.mKeep) {
                *it = std::move(cookie);
            } else {
                mCookies.erase(it);
            }
            return true;
        }
    }
    mCookies.push_front(std::move(cookie));
    // Each call adds at most one cookie, so removing one from the back is enough to restore the
    // limit.
    if (mCookies.size() > mMaxCookies) {
        mCookies.pop_back();
    }
    return true;
}

std::string CookieManager::MakeCookieHeader(const std::string& url)
{
    std::string host;
    std::string path;
    if (!HostAndPath(url, host, path) || path.empty()) {
        return {};
    }
    std::lock_guard<std::mutex> lock(mLock);
    // These pointers lead into mCookies, so the header must be finished before the lock is
    // released.
    std::vector<const SessionCookie*> matching;
    uint16_t version = 1;
    for (const SessionCookie& cookie : mCookies) {
        if (StartsWith(path, cookie.mPath) && DomainMatches(cookie.mDomain, host)) {
            matching.push_back(&cookie);
            // One matching cookie of version 0 pulls the minimum to 0 and drops the "$" attributes
            // from the whole header.
            version = std::min(version, cookie.mVersion);
        }
    }
    if (matching.empty()) {
        return {};
    }
    std::string header;
    if (version > 0) {
        header = "$Version=" + std::to_string(version) + "; ";
    }
    for (const SessionCookie* cookie : matching) {
        header += cookie->mName + "=" + cookie->mValue + "; ";
        if (version > 0) {
            if (!cookie->mDomainFromRequest) {
                header += "$Domain=" + cookie->mDomain + "; ";
            }
            if (!cookie->mPathFromRequest) {
                header += "$Path=" + cookie->mPath + "; ";
            }
        }
    }
    return header;
}

size_t CookieManager::GetCount()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCookies.size();
}

std::list<SessionCookie> CookieManager::GetCookies()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mCookies;
}

bool CookieManager::OnResponse(HTTPResponse& response)
{
    const HTTPHeaderList& headers = response.GetHeaders();
    for (const char* name : {"Set-Cookie", "Set-Cookie2"}) {
        std::string value;
        for (uint32_t i = 0; headers.Find(name, value, i); ++i) {
            AddCookie(value, response.GetURL());
        }
    }
    return true;
}

bool CookieManager::OnRequest(HTTPRequest& request)
{
    // Remove is repeated until it finds nothing, so a request that passes here again does not
    // carry its earlier cookies as well.
    while (request.GetHeaders().Remove("Cookie")) {
    }
    const std::string header = MakeCookieHeader(request.GetURL().GetText());
    if (!header.empty()) {
        request.GetHeaders().Add("Cookie", header);
    }
    return true;
}
