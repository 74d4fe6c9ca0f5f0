/*
 * Builds the header block of a request and reads the header block of a response for a web job.
 * BuildRequestHeaders merges the client's lines with the job's header map and changes that map as
 * it goes. ReadResponseHeaders fills the job's response map and tells the sink the length, the
 * location and a redirect, with ResolveLocation making the address absolute first.
 */
#include "web/webkit/HttpTransportHeaders.h"

#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/CString.h"

#include <cstdlib>
#include <cstring>

using namespace ZoWebKit;

namespace {

// The length is checked first, since the subtraction would wrap round for a text shorter than the
// tail.
bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::string SchemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    return colon == std::string::npos ? std::string() : Zo::StdC::ToLowerAscii(url.substr(0, colon));
}

} // namespace

// The colon is part of the compared tail, so "example.org:80" becomes "example.org" while
// "example.org:8080" stays whole. Hosts of other schemes come back unchanged.
std::string HostWithoutDefaultPort(const std::string& host, const std::string& scheme)
{
    const std::string s = Zo::StdC::ToLowerAscii(scheme);
    if (s != "http" && s != "https")
        return host;
    if (EndsWith(host, ":80"))
        return host.substr(0, host.size() - 3);
    if (EndsWith(host, ":443"))
        return host.substr(0, host.size() - 4);
    return host;
}

bool BuildRequestHeaders(const std::string& libraryBlock, WebTransportJob& job, int32_t builds, size_t capacity,
                         std::string& out)
{
    // Without a line end the whole block is the request line and the library map stays empty.
    const size_t lineEnd = libraryBlock.find_first_of("\r\n");
    const std::string requestLine = libraryBlock.substr(0, lineEnd);
    WebHeaderMap library;
    if (lineEnd != std::string::npos)
    {
        size_t rest = lineEnd;
        while (rest < libraryBlock.size() && (libraryBlock[rest] == '\r' || libraryBlock[rest] == '\n'))
            ++rest;
        library.Parse(libraryBlock.data() + rest, libraryBlock.size() - rest);
    }
    const std::string url = ConvertToString8FromString16(job.uri.text);
    out = requestLine + "\r\n";
    if (const std::string* host = library.Get("host"))
        out += "Host: " + HostWithoutDefaultPort(*host, SchemeOf(url)) + "\r\n";
    // Besides Host, these are the library lines copied straight to the block. Its User-Agent goes
    // through the job's map below, and its other lines are dropped.
    for (const char* name : {"Transfer-Encoding", "Connection"})
        if (const std::string* value = library.Get(name))
            out += std::string(name) + ": " + *value + "\r\n";

    // The map keeps its changes between builds, so the agent is appended on the first build alone:
    // "A" and "B" give "A B", and a second append would give "A B B".
    if (const std::string* agent = library.Get("user-agent"))
    {
        const std::string* engineAgent = job.requestHeaders.Get("User-Agent");
        if (engineAgent == nullptr)
            job.requestHeaders.Set("User-Agent", *agent);
        else if (builds == 1)
            job.requestHeaders.Set("User-Agent", *engineAgent + " " + *agent);
    }
    if (job.method == WebMethod::kPost || job.method == WebMethod::kOtherWithBody)
        job.requestHeaders.Set("Content-Length", std::to_string(job.postBody.size()));
    if (job.method == WebMethod::kPost)
        job.requestHeaders.Set("Content-Type", "application/x-www-form-urlencoded");
    // Goes by the request line, not by job.method, so a GET carries no body headers even if the
    // job's map had them.
    if (requestLine.rfind("GET", 0) == 0)
    {
        job.requestHeaders.Remove("Content-Length");
        job.requestHeaders.Remove("Content-Type");
    }
    for (const auto& [name, value] : job.requestHeaders.Entries())
        out += name + ": " + value + "\r\n";
    // The block must be shorter than the capacity: 100 characters need at least 101. The text is
    // complete in out even when this is false.
    return out.size() < capacity;
}

bool ResolveLocation(const std::string& request, const std::string& location, std::string& out)
{
    out.clear();
    URI resolved;
    if (location.empty() || !URIParser::Resolve(resolved, location.c_str(), request.c_str()))
        return false;
    const std::string& text = resolved.GetText();
    if (SchemeOf(request) == "https" && SchemeOf(text) == "http")
        return false;
    out = text;
    return !out.empty();
}

void ReadResponseHeaders(const char* text, size_t length, int32_t status, WebTransportJob& job)
{
    job.status = status;
    job.responseHeaders.Clear();
    // The status line is skipped by the map's reader.
    job.responseHeaders.Parse(text, length);
    if (const std::string* value = job.responseHeaders.Get("Content-Length"); value && job.sink)
    {
        char* end = nullptr;
        // Leading digits are enough, so "12x" counts as 12. A value with no digits or below zero
        // is not reported.
        const long long n = std::strtoll(value->c_str(), &end, 10);
        if (end != value->c_str() && n >= 0)
            job.sink->Length(job, n);
    }
    // Location is reported whatever the status, Redirect just for 300 to 399, so a 201 with a
    // Location gives the first call alone. A location that can't be resolved gives neither.
    if (const std::string* value = job.responseHeaders.Get("Location"); value && !value->empty() && job.sink)
    {
        std::string target;
        if (ResolveLocation(ConvertToString8FromString16(job.uri.text), *value, target))
        {
            job.sink->Location(job, target);
            if (status >= 300 && status <= 399)
                job.sink->Redirect(job, target);
        }
    }
}
