#pragma once
// ProtoHttp: the network library's HTTP/1.1 client. One request at a time over one plain or
// SSL 3.0 connection (KeldSsl), polled by its owner through ProtoHttpPump, with keep-alive,
// redirects, chunked bodies and a response buffer that the owner drains with ProtoHttpRead.
//
// States: 0 idle, 1 connecting, 2 sending the request, 3 reading the first response bytes,
// 4 reading the response header, 5 receiving the body, 6 done, 7 failed.
//
// Outside input is bounded: the header is parsed as soon as its end has arrived (or the
// peer has closed); a header that fills the buffer without its end, a field value longer
// than 127 characters, a chunk-size line of more than 8 hexadecimal digits and a content
// length that is not a decimal number all fail the request at once. Redirects go only to
// http and https, and never from https down to http.

#include <cstdint>

struct ProtoHttp;
struct KeldSsl;

// Called once the header is built: may rewrite it in place (zero-terminated, within size);
// a negative result aborts the request with that result.
using ProtoHttpCustomHeaderHook = int (*)(ProtoHttp* client, char* header, int size, const char* body,
                                          int bodyLength, void* data);
// Called with each final response header.
using ProtoHttpReceiveHeaderHook = void (*)(ProtoHttp* client, const char* header, int length, void* data);

inline constexpr int kProtoHttpMinBuffer = 4096;

// A client with a buffer of at least 4096 bytes, or null.
ProtoHttp* ProtoHttpNew(int bufferSize);
void ProtoHttpFree(ProtoHttp* client);

// kind: 0 HEAD, 1 GET, 2 POST, 3 PUT, 4 DELETE, 5 OPTIONS; -1 for another kind.
int ProtoHttpStart(ProtoHttp* client, const char* url, const char* body, int bodyLength, int kind);
int ProtoHttpStartGet(ProtoHttp* client, const char* url, int headOnly);
// Body bytes taken into the buffer (a body larger than the free room is cut to it); a
// length of 0 or less with a body means the body's text length; -1 for a body size of -1
// (chunked) is accepted. Negative on failure.
int ProtoHttpStartPost(ProtoHttp* client, const char* url, const char* body, int bodyLength, int put);
int ProtoHttpStartDelete(ProtoHttp* client, const char* url);
int ProtoHttpStartOptions(ProtoHttp* client, const char* url);

void ProtoHttpPump(ProtoHttp* client);

// Body bytes (count), 0 not enough yet, -1 end of body, -2 failed, -3 no response yet,
// -4 the request was a HEAD.
int ProtoHttpRead(ProtoHttp* client, char* buffer, int minimum, int maximum);
// The total, terminated, once the body is complete; -3 while incomplete, -2 failed, -4
// HEAD, -5 when the buffer filled up before the end.
int ProtoHttpReadAll(ProtoHttp* client, char* buffer, int size);

int ProtoHttpQuery(ProtoHttp* client, uint32_t selector, void* buffer, int size);
int ProtoHttpSet(ProtoHttp* client, uint32_t selector, int value, int value2, const char* text);
void ProtoHttpSetHooks(ProtoHttp* client, ProtoHttpCustomHeaderHook custom, ProtoHttpReceiveHeaderHook received,
                       void* data);
// 1 when the connection is alive, keep-alive is on and scheme, host and port equal the URL's.
int ProtoHttpCanReuse(ProtoHttp* client, const char* url);

// Splits a URL: scheme (8 bytes), host (256 bytes), port (443 or 80 when absent or 0) and
// secure flag; returns the rest (path and query).
const char* ProtoHttpSplitUrl(const char* url, char* scheme, char* host, int* port, int* secure);
// Whether a redirect from a connection of the given security to location may be followed:
// an absolute path, or an http or https URL that does not leave https for http.
bool ProtoHttpRedirectAllowed(int fromSecure, const char* location);

// Appends name and the decimal value to the URL within size; the new length, or -1 (the
// URL unchanged) when it does not fit.
int KeldUrlAppendInt(char* url, int size, const char* name, int value);

// The client's connection record (tests give it an in-memory transport).
KeldSsl* ProtoHttpSslForTest(ProtoHttp* client);
