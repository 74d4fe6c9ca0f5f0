#pragma once
// The HTTP words shared by the HTTP client and the embedded server: method names and codes,
// header names by code, and the two sets of status texts. Each is a fixed table from a small
// code to a constant text; unknown codes get a stated fallback, never null.

#include <cstdint>
#include <string>

enum HTTPMethod : int32_t
{
    kHTTPMethodNone = 0,
    kHTTPMethodOptions = 1,
    kHTTPMethodGet = 2,
    kHTTPMethodHead = 3,
    kHTTPMethodPost = 4,
    kHTTPMethodPut = 5,
    kHTTPMethodDelete = 6,
    kHTTPMethodTrace = 7,
    kHTTPMethodPatch = 8,
    kHTTPMethodLink = 9,
    kHTTPMethodUnlink = 10,
};

// Header codes with a name (1-54); the ones the client itself uses are named here.
enum HTTPHeaderCode : int32_t
{
    kHTTPHeaderHost = 14,
    kHTTPHeaderLocation = 26,
    kHTTPHeaderContentLength = 38,
    kHTTPHeaderContentType = 42,
    kHTTPHeaderSetCookie = 52,
    kHTTPHeaderCookie = 54,
};

// The method sent on the request line: codes 2-10 their own name, every other code "OPTIONS".
const char* HTTPMethodName(int32_t code);
// The code (1-10) of one of the ten method names, compared exactly (case matters); 0 for
// anything else, null included.
int32_t HTTPMethodFromName(const char* name);
// The header name of codes 1-54; "Unknown" for any other code.
const char* HTTPHeaderName(int32_t code);
// The short status text of the client side and the error page; "Error" for unknown codes.
const char* HTTPStatusText(int32_t code);
// The status-line text of the server into out; "(status code N)" for unknown codes.
void HTTPStatusLineText(int32_t code, std::string& out);
