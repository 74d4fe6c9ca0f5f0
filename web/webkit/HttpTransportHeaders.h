#pragma once
// The header logic of the HTTP transport, apart from the connection that carries it.
//
// BuildRequestHeaders: the network layer hands over its request block (request line, then
// its own headers); the result is the request line, the layer's Host (default port 80 or 443
// left out for http and https), Transfer-Encoding and Connection lines, then the job's
// request headers. The layer's User-Agent joins the engine's ("E L") on the first build only.
// A request with a body gets its Content-Length (0 for an empty one), a POST the form content
// type; a GET never carries Content-Length or Content-Type.
//
// ReadResponseHeaders: status, Content-Length, Location (a relative reference resolved
// against the request address; a redirect from https to http is refused) and the response
// header map.

#include "compat/webengine/WebEngine.h"

#include <string>

// Builds the request block for job; builds counts the calls for the job (the first is 1).
// False when the result does not fit capacity bytes.
bool BuildRequestHeaders(const std::string& libraryBlock, ZoWebKit::WebTransportJob& job, int32_t builds,
                         size_t capacity, std::string& out);

// The Host value without the default port of http or https.
std::string HostWithoutDefaultPort(const std::string& host, const std::string& scheme);

// location resolved against request; false (out empty) when it cannot be resolved or would
// leave https for http.
bool ResolveLocation(const std::string& request, const std::string& location, std::string& out);

// Reads a response header block into job (status given by the connection) and tells the
// sink its length, location and, for 3xx, redirect.
void ReadResponseHeaders(const char* text, size_t length, int32_t status, ZoWebKit::WebTransportJob& job);
