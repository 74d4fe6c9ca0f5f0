#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>

namespace {

const char* const kMethodNames[] = {"OPTIONS", "GET",   "HEAD", "POST", "PUT",
                                    "DELETE",  "TRACE", "PATCH", "LINK", "UNLINK"};

const char* const kHeaderNames[] = {
    "Cache-Control", "Connection", "Date", "Pragma", "Transfer-Encoding", "Upgrade", "Via", "Accept",
    "Accept-Charset", "Accept-Encoding", "Accept-Language", "Authorization", "From", "Host",
    "If-Modified-Since", "If-Match", "If-None-Match", "If-Range", "If-Unmodified-Since", "Max-Forwards",
    "Proxy-Authorization", "Range", "Referer", "User-Agent", "Age", "Location", "Proxy-Authenticate",
    "Public", "Retry-After", "Server", "Vary", "Warning", "WWW-Authenticate", "Allow", "Content-Base",
    "Content-Encoding", "Content-Language", "Content-Length", "Content-Location", "Content-MD5",
    "Content-Range", "Content-Type", "ETag", "Expires", "Last-Modified", "Alternates", "Content-Version",
    "Derived-From", "Link", "URI", "Keep-Alive", "Set-Cookie", "Set-Cookie2", "Cookie"};
static_assert(sizeof(kHeaderNames) / sizeof(kHeaderNames[0]) == 54);

} // namespace

const char* HTTPMethodName(int32_t code)
{
    return code >= 2 && code <= 10 ? kMethodNames[code - 1] : kMethodNames[0];
}

int32_t HTTPMethodFromName(const char* name)
{
    if (!name)
        return 0;
    const uint32_t hash = Zo::StdC::FNV1HashString8(name);
    for (int32_t code = 1; code <= 10; ++code) {
        const char* candidate = kMethodNames[code - 1];
        if (Zo::StdC::FNV1HashString8(candidate) == hash && std::strcmp(candidate, name) == 0)
            return code;
    }
    return 0;
}

const char* HTTPHeaderName(int32_t code)
{
    return code >= 1 && code <= 54 ? kHeaderNames[code - 1] : "Unknown";
}

const char* HTTPStatusText(int32_t code)
{
    switch (code) {
    case 100: return "Continue";
    case 101: return "Switching protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-authoritative information";
    case 204: return "No content";
    case 205: return "Reset content";
    case 206: return "Partial content";
    case 300: return "Multiple choices";
    case 301: return "Moved permanently";
    case 302: return "Moved temporarily";
    case 303: return "See other";
    case 304: return "Not modified";
    case 305: return "Use proxy";
    case 307: return "Temporary redirect";
    case 400: return "Bad request";
    case 401: return "Unauthorized";
    case 402: return "Payment required";
    case 403: return "Forbidden";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 406: return "Not acceptable";
    case 407: return "Proxy authentication required";
    case 408: return "Request timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length required";
    case 412: return "Precondition failed";
    case 413: return "Request entity too large";
    case 414: return "Request URI too large";
    case 415: return "Unsupported media type";
    case 416: return "Request ranget not satisfiable";
    case 417: return "Expectation failed";
    case 431: return "Request header fields too large";
    case 500: return "Server error";
    case 501: return "Not implemented";
    case 502: return "Bad gateway";
    case 503: return "Service unavailable";
    case 504: return "Gateway timeout";
    case 505: return "HTTP version not supported";
    default: return "Error";
    }
}

namespace {

const char* StatusLineText(int32_t code)
{
    switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Moved Temporarily";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Proxy";
    case 306:
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Time Out";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "RequestRange Not Satisfiable";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Time Out";
    case 505: return "HTTP Version Not Supported";
    default: return nullptr;
    }
}

} // namespace

void HTTPStatusLineText(int32_t code, std::string& out)
{
    if (const char* text = StatusLineText(code))
        out = text;
    else
        out = "(status code " + std::to_string(code) + ")";
}
