/*
 * Serves the requests of one connection in a loop. Run reads a head with ReadRequest, ServeRequest
 * finds the data source for the target, and Respond sends that source's head and body; a failure
 * status is answered by an HTTPDataSourceHTTPError, and a refused head goes to Refuse. After a
 * head the reader's buffer can already hold body bytes, so CopyBody drains it before the socket,
 * and a body left unread has to be skipped before the next head is parsed. mSendFailed and
 * mCloseAfterResponse carry reasons to stop back to Run.
 */
#include "AxlNetwork/HTTPServer/AppHTTPServerJob.h"

#include "AxlNetwork/AxlInternet/HTTPDate.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IPv4.h"
#include "AxlNetwork/AxlInternet/ISocket.h"
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceFile.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceHTTPError.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>

namespace {

// Bit n stands for method number n, as IsMethodAllowed tests it: 124 is 4+8+16+32+64, so numbers 2
// to 6 pass.
constexpr uint32_t kDefaultAllowedMethods = 124; // GET, HEAD, POST, PUT, DELETE

bool StartsWithNoCase(const std::string& line, const char* prefix)
{
    const size_t length = std::char_traits<char>::length(prefix);
    return line.size() >= length && Zo::StdC::Strnicmp(line.c_str(), prefix, length) == 0;
}

// Takes the first extra line beginning with one of the prefixes out of lines.
bool TakeExtraLine(std::vector<std::string>& lines, std::initializer_list<const char*> prefixes, std::string& line)
{
    // The order of the prefixes wins over the order of the lines: with content-length listed
    // before connection, a Content-length line is taken even when a Connection line stands
    // earlier.
    for (const char* prefix : prefixes)
    {
        for (auto it = lines.begin(); it != lines.end(); ++it)
        {
            if (!StartsWithNoCase(*it, prefix))
                continue;
            line = std::move(*it);
            lines.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

AppHTTPServerJob::AppHTTPServerJob(HTTPServerJob& job, AppHTTPServer* server, IStreamSocket* socket)
    : mJob(job), mServer(server), mSocket(socket),
      mReader(kDefaultRequestBufferLimit, kDefaultHeaderLineLimit)
{
    if (mServer)
    {
        uint32_t body = 0, fields = 0;
        mServer->GetRequestLimits(body, fields);
        // A limit of 0 from the server selects the default here.
        mReader = HTTPRequestReader(body ? body : kDefaultRequestBufferLimit, fields ? fields : kDefaultHeaderLineLimit);
        mTimeoutMs = mServer->GetTimeout() * 1000;
        mHeadTimeoutMs = mServer->GetRequestHeadTimeout() * 1000;
    }
    // Still 0 without a server or when the server gives 0; left so, ReadRequest would find the
    // first head late at once, since spent >= 0 holds.
    if (mHeadTimeoutMs == 0)
        mHeadTimeoutMs = AppHTTPServer::kDefaultRequestHeadTimeout * 1000;
    if (mSocket)
    {
        mSocket->AddRef();
        // The time-out is unsigned but passed on as a signed 32-bit value, so it is capped at
        // 0x7FFFFFFF instead of turning negative.
        mSocket->GetSocket()->SetSendTimeout(int32_t(std::min<uint32_t>(mTimeoutMs, 0x7FFFFFFF)));
        mSocket->GetSocket()->SetReceiveTimeout(int32_t(std::min<uint32_t>(mTimeoutMs, 0x7FFFFFFF)));
        // An answer goes out as its head and then its body in separate writes. On a kept
        // connection, with the system's small-packet coalescing on, the body would wait for
        // the acknowledgement of the head, which a client reading on towards the body holds
        // back for its delay (about 40 ms an answer). The writes therefore go out at once.
        mSocket->GetSocket()->SetNoDelay(1);
    }
}

AppHTTPServerJob::~AppHTTPServerJob()
{
    if (mSocket)
        mSocket->Release();
}

void AppHTTPServerJob::Run()
{
    if (!mSocket)
        return;
    uint32_t requests = kDefaultKeepAliveRequests;
    uint32_t keepAliveMs = kDefaultKeepAliveTimeout * 1000;
    if (mServer)
    {
        requests = mServer->GetMaxKeepAliveRequests();
        keepAliveMs = mServer->GetKeepAliveTimeout() * 1000;
    }
    for (uint32_t served = 0; served < requests && mJob.IsActive(); ++served)
    {
        if (!ReadRequest(keepAliveMs, served == 0))
        {
            // A status is set when the reader refuses the head or has no space left for it. An
            // idle, late or closed connection leaves it 0 and ends without an answer.
            if (mRefusalStatus != 0)
                Refuse(mRefusalStatus);
            break;
        }
        const int32_t method = HTTPMethodFromName(mReader.Method().c_str());
        // Asked to close, or the last request this connection serves: the answer says so.
        mCloseAfterResponse = AsksToClose(mReader.Lines()) || served + 1 >= requests;
        bool endConnection = false;
        int32_t status = ServeRequest(method, endConnection);
        uint32_t mask = HTTPServer::kLogAccess;
        int32_t level = 0;
        // When Check refuses or Prepare gives 0, nothing has been sent yet, so an error answer can
        // still take the place of the normal one. A status of 0 is answered as 404.
        if (status < 100 || status >= 400)
        {
            endConnection = true;
            if (status == 0)
                status = 404;
            // Set before Respond, which reads it to tell the peer in the head that the connection
            // closes.
            mCloseAfterResponse = true;
            auto* error = new HTTPDataSourceHTTPError(status);
            // A source starts with a count of 0, so this makes the reference that the Release
            // below gives up.
            error->AddRef();
            URI url;
            status = Respond(error, url, method);
            error->Release();
            mask = HTTPServer::kLogError;
            level = status >= 500 ? 4 : 3;
        }
        WriteAccessLine(mask, status, level);
        // SkipBody comes last, so it runs only when the connection stays open. Without it, body
        // bytes the source did not read would be parsed as the head of the next request.
        if (endConnection || mSendFailed || mCloseAfterResponse || !SkipBody())
            break;
    }
}

// A 2xx from Check leads to Respond. Any other status goes back to Run with nothing sent, and so
// does the 0 returned without a server.
int32_t AppHTTPServerJob::ServeRequest(int32_t method, bool& endConnection)
{
    if (!IsMethodAllowed(method))
    {
        endConnection = true;
        return 405;
    }
    URI url;
    std::string target = mReader.Target();
    if (!mServer)
    {
        url.SetText(target.c_str(), true);
        return 0;
    }
    mServer->BuildURL(target.c_str(), url);
    ApplyDirectoryIndex(target, url);
    HTTPDataSource* source = mServer->GetDataSource(url, method);
    if (!source)
    {
        // The file check tells a refused method (405) from a missing file (404).
        auto* file = new HTTPDataSourceFile();
        file->AddRef();
        const int32_t check = file->Check(mServer, url, method);
        // source takes over the reference made by AddRef, so the one Release at the end serves
        // this file and a source from GetDataSource alike.
        if (check >= 200 && check < 300)
            source = file;
        else
        {
            file->Release();
            return check;
        }
    }
    int32_t status = source->Check(mServer, url, method);
    if (status >= 200 && status < 300)
        status = Respond(source, url, method);
    source->Release();
    return status;
}

// Rewrites target and url together when the URL names a folder that holds the index file. With the
// index name index.html, /docs?x=1 is cut at 5 into /docs and ?x=1, the missing slash is added,
// and the result is /docs/index.html?x=1. Otherwise both stay as they were.
void AppHTTPServerJob::ApplyDirectoryIndex(std::string& target, URI& url)
{
    const std::u16string index = mServer->GetDirectoryIndex();
    std::string path;
    if (index.empty() || !mServer->MapURLToPath(url, path) || !Zo::IO::DirectoryExists(path.c_str()))
        return;
    const std::string name = ConvertToString8(index.c_str());
    if (!Zo::IO::FileExists((path + (path.back() == '/' ? "" : "/") + name).c_str()))
        return;
    // The index name goes at the end of the path, before any query.
    const size_t query = std::min(target.find('?'), target.find('#'));
    std::string head = target.substr(0, query);
    const std::string tail = query == std::string::npos ? std::string() : target.substr(query);
    if (head.empty() || head.back() != '/')
        head.push_back('/');
    target = head + name + tail;
    mServer->BuildURL(target.c_str(), url);
}

bool AppHTTPServerJob::IsMethodAllowed(int32_t method) const
{
    const uint32_t mask = mServer ? mServer->GetAllowedMethods() : kDefaultAllowedMethods;
    // The range test has to come before the shift: shifting a 32-bit value by a negative count, or
    // by 32 or more, is undefined.
    return method >= 0 && method < 32 && ((mask >> method) & 1u) != 0;
}

// Parses before it receives, because the next head may already be buffered behind the last
// request; the socket is asked only on kNeedMore.
bool AppHTTPServerJob::ReadRequest(uint32_t idleMs, bool firstRequest)
{
    // The head's clock starts at once for a new connection, else with its first byte.
    bool headStarted = firstRequest || mReader.BufferedSize() > 0;
    uint32_t headStart = Zo::Time::GetTickCount();
    for (;;)
    {
        switch (mReader.ParseHead())
        {
        case HTTPRequestReader::Head::kComplete:
            mBodyLeft = mReader.ContentLength();
            return true;
        case HTTPRequestReader::Head::kFailed:
            mRefusalStatus = mReader.RefusalStatus();
            return false;
        case HTTPRequestReader::Head::kNeedMore:
            break;
        }
        uint32_t size = 0;
        char* space = mReader.ReceiveSpace(size);
        if (!space)
        {
            // The head does not fit the buffer.
            mRefusalStatus = HTTPRequestReader::kStatusHeadTooLarge;
            return false;
        }
        uint32_t waitMs = idleMs;
        // The idle wait holds only until the first byte. From then on each receive gets what is
        // left of the head's time, so a peer sending byte by byte cannot stretch it: with a limit
        // of 10000 and 4000 spent, the wait is 6000.
        if (headStarted)
        {
            const uint32_t spent = Zo::Time::GetTickCount() - headStart; // wraps with the tick count
            if (spent >= mHeadTimeoutMs)
                return false;
            waitMs = mHeadTimeoutMs - spent;
        }
        const int32_t received = Receive(space, size, waitMs);
        if (received <= 0)
            return false;
        if (!headStarted)
        {
            headStarted = true;
            headStart = Zo::Time::GetTickCount();
        }
        mReader.Received(uint32_t(received));
    }
}

void AppHTTPServerJob::Refuse(int32_t status)
{
    mCloseAfterResponse = true;
    auto* error = new HTTPDataSourceHTTPError(status);
    error->AddRef();
    URI url;
    const int32_t method = HTTPMethodFromName(mReader.Method().c_str());
    // The head may have failed before its method was read, so whatever is not HEAD is answered as
    // GET, with a body.
    status = Respond(error, url, method == kHTTPMethodHead ? method : kHTTPMethodGet);
    error->Release();
    WriteAccessLine(HTTPServer::kLogError, status, 3);
    if (mSendFailed)
        return;
    // Unread bytes at the close would make the system reset the connection, and the peer
    // could lose the answer with it: stop sending and drop what still comes, for a while.
    mSocket->Shutdown(SHUT_WR);
    const uint32_t start = Zo::Time::GetTickCount();
    uint32_t dropped = 0;
    char buffer[kSendBufferSize];
    // The time limit covers the whole drain, not each read: after 1500 ms the next Receive is
    // given 500. The peer closing its side ends the loop sooner.
    while (dropped < kLingerBytes)
    {
        const uint32_t spent = Zo::Time::GetTickCount() - start;
        if (spent >= kLingerMs)
            break;
        const int32_t received = Receive(buffer, sizeof buffer, kLingerMs - spent);
        if (received <= 0)
            break;
        dropped += uint32_t(received);
    }
}

bool AppHTTPServerJob::AsksToClose(const std::vector<std::string>& requestLines)
{
    for (size_t i = 1; i < requestLines.size(); ++i)
    {
        const std::string& line = requestLines[i];
        if (!StartsWithNoCase(line, "connection:"))
            continue;
        // A comma-separated list of tokens.
        size_t position = 11;
        // In "Connection: keep-alive, close" the scan starts at 11, just behind the colon. The
        // comma at 22 ends the first token; the second runs from 23 to the end of the line and is
        // trimmed to "close", which matches.
        while (position < line.size())
        {
            const size_t comma = std::min(line.find(',', position), line.size());
            size_t begin = position, end = comma;
            while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
                ++begin;
            while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t'))
                --end;
            if (end - begin == 5 && Zo::StdC::Strnicmp(line.c_str() + begin, "close", 5) == 0)
                return true;
            position = comma + 1;
        }
    }
    return false;
}

// A waitMs of 250 is spent as slices of 100, 100 and 50, then -1 is returned. The time is added up
// from the slices, not measured, and a waitMs of 0 fails without looking at the socket.
int32_t AppHTTPServerJob::Receive(char* buffer, uint32_t size, uint32_t waitMs)
{
    ISocket* socket = mSocket->GetSocket();
    uint32_t waited = 0;
    while (mJob.IsActive())
    {
        const uint32_t slice = std::min(kWaitSliceMs, waitMs - std::min(waited, waitMs));
        if (slice == 0)
            return -1;
        const int32_t ready = socket->Wait(kSocketWaitRead, int32_t(slice));
        // A wait error goes to Recv too, whose result then tells the caller what happened.
        if (ready == kSocketWaitError || (ready & kSocketWaitRead))
            return mSocket->Recv(buffer, int32_t(std::min<uint32_t>(size, 0x7FFFFFFF)), 0);
        waited += slice;
    }
    return -1;
}

// Send may take only part of the data, so the rest is offered again. A failure sticks in
// mSendFailed: later calls return false without touching the socket, and Run ends the connection.
bool AppHTTPServerJob::SendAll(const char* data, size_t size)
{
    while (size > 0 && !mSendFailed)
    {
        const int32_t sent = mSocket->Send(data, int32_t(std::min<size_t>(size, 0x7FFFFFFF)), 0);
        if (sent <= 0)
            mSendFailed = true;
        else
        {
            data += sent;
            size -= size_t(sent);
        }
    }
    return !mSendFailed;
}

bool AppHTTPServerJob::SendLines(const std::vector<std::string>& lines)
{
    std::string head;
    for (const std::string& line : lines)
        head += line;
    return SendAll(head.data(), head.size());
}

// Takes one source through its whole answer. A 0 from Prepare returns before anything is sent and
// without calling End, which leaves the caller free to send an error instead.
int32_t AppHTTPServerJob::Respond(HTTPDataSource* source, URI& url, int32_t method)
{
    mBytesSent = 0;
    const int32_t status = source->Prepare(mServer, this, url, method);
    if (status == 0)
        return 0;
    const uint32_t length = source->GetContentLength(mServer, this, url);
    std::vector<std::string> extra;
    source->WriteHeaders(mServer, this, url, extra);
    const bool chunked = length == HTTPDataSource::kLengthChunked;
    if (length == HTTPDataSource::kLengthUntilClose)
        mCloseAfterResponse = true;
    std::vector<std::string> head = BuildResponseHead(mServer, status, length, std::move(extra));
    // BuildResponseHead may already have written a Connection line, hence the search. The last
    // element is the empty line that ends the head, so the new line has to go before it.
    if (mCloseAfterResponse && std::none_of(head.begin(), head.end(), [](const std::string& line) {
            return StartsWithNoCase(line, "connection:");
        }))
        head.insert(head.end() - 1, "Connection: close\r\n");
    if (SendLines(head) && method != kHTTPMethodHead)
    {
        char buffer[kSendBufferSize];
        for (;;)
        {
            const int32_t count = source->Read(mServer, this, url, buffer, int32_t(sizeof buffer));
            if (count < 1)
                break;
            // A full read of 1024 bytes goes out as 400 in hex, CR LF, the data and CR LF. A chunk
            // of size 0 marks the end of the body, so a count below 1 must leave the loop before
            // this point.
            if (chunked)
            {
                char size[16];
                const int written = std::snprintf(size, sizeof size, "%x\r\n", unsigned(count));
                if (!SendAll(size, size_t(written)))
                    break;
            }
            if (!SendAll(buffer, size_t(count)) || (chunked && !SendAll("\r\n", 2)))
                break;
            // Counts body bytes only, without the head or the chunk framing, so that it can be
            // compared with length below.
            mBytesSent += uint64_t(count);
        }
        if (chunked)
            SendAll("0\r\n\r\n", 5);
        // A body shorter than announced leaves the peer unable to find the next answer.
        else if (!mCloseAfterResponse && mBytesSent != length)
            mCloseAfterResponse = true;
    }
    // Reached after a failed send and for HEAD as well, so a source that was prepared is also
    // ended.
    source->End(mServer, this, url);
    return status;
}

std::vector<std::string> AppHTTPServerJob::BuildResponseHead(AppHTTPServer* server, int32_t status, uint32_t length,
                                                             std::vector<std::string> extra)
{
    std::vector<std::string> lines;
    std::string line;
    char text[64];
    if (!TakeExtraLine(extra, {"http/1.1"}, line))
    {
        std::string reason = "<unknown explanation";
        if (server)
            HTTPStatusLineText(status, reason);
        std::snprintf(text, sizeof text, "%d", int(status));
        line = std::string("HTTP/1.1 ") + text + " " + reason + "\r\n";
    }
    lines.push_back(line);
    // TakeExtraLine leaves line unchanged when it finds nothing, so it still holds the previous
    // header here and has to be assigned anew.
    if (!TakeExtraLine(extra, {"server"}, line))
        line = "Server: " + (server ? server->GetServerVersionName() : std::string("Zo HTTP Server/1.0")) + "\r\n";
    lines.push_back(line);
    if (!TakeExtraLine(extra, {"date"}, line))
    {
        std::string date = "Sat, 1 Jan 2000 00:00:00 GMT";
        if (server)
            FormatHTTPDate(date, 0);
        line = "Date: " + date + "\r\n";
    }
    lines.push_back(line);
    if (!TakeExtraLine(extra, {"content-type"}, line))
        line = "Content-type: " + (server ? server->GetDefaultType() : std::string("text/plain")) + "\r\n";
    lines.push_back(line);
    // One of these takes the place of the generated length line, looked for in this order. If
    // extra holds several, the others follow with the remaining lines.
    if (!TakeExtraLine(extra, {"content-length", "content-encoding", "transfer-encoding", "connection"}, line))
    {
        if (length == HTTPDataSource::kLengthChunked)
            line = "Transfer-Encoding: chunked\r\n";
        else if (length == HTTPDataSource::kLengthUntilClose)
            line = "Connection: close\r\n";
        else
        {
            std::snprintf(text, sizeof text, "Content-length: %u\r\n", unsigned(length));
            line = text;
        }
    }
    lines.push_back(line);
    for (std::string& rest : extra)
        if (!rest.empty())
            lines.push_back(std::move(rest));
    lines.emplace_back("\r\n");
    return lines;
}

// True at once when no body is left. False means the rest of the body did not arrive, so the start
// of the next head cannot be reached.
bool AppHTTPServerJob::SkipBody()
{
    return CopyBody(nullptr, mBodyLeft) >= 0;
}

// A null stream is refused here because CopyBody would take it as the order to drop the bytes.
int64_t AppHTTPServerJob::ReadBody(Zo::IO::IStream* stream, uint64_t maximum)
{
    return stream ? CopyBody(stream, maximum) : -1;
}

int64_t AppHTTPServerJob::CopyBody(Zo::IO::IStream* stream, uint64_t maximum)
{
    // Capped by mBodyLeft so that bytes of a following request are left alone. With a body of 1000
    // bytes and 300 of them buffered, the first pass takes 300 from the reader, and the socket is
    // then asked for at most 700.
    uint64_t wanted = std::min(maximum, mBodyLeft);
    int64_t copied = 0;
    char buffer[kSendBufferSize];
    while (wanted > 0)
    {
        const char* data = buffer;
        uint32_t count = mReader.BufferedSize();
        if (count > 0)
        {
            data = mReader.Buffered();
            count = uint32_t(std::min<uint64_t>(count, wanted));
        }
        else
        {
            const int32_t received = Receive(buffer, uint32_t(std::min<uint64_t>(sizeof buffer, wanted)), mTimeoutMs);
            if (received <= 0)
                return -1;
            count = uint32_t(received);
        }
        if (stream && !stream->Write(data, count))
            return -1;
        // Consumed only after the write, since data points into the reader's buffer until then.
        // Bytes received into the local buffer never entered the reader.
        if (data != buffer)
            mReader.Consume(count);
        mBodyLeft -= count;
        wanted -= count;
        copied += count;
    }
    return copied;
}

// Logs one line as address [date] "request line" status bytes, where bytes is the body count of
// the latest Respond. Without a server there is no log to write to.
void AppHTTPServerJob::WriteAccessLine(uint32_t mask, int32_t status, int32_t level)
{
    if (!mServer)
        return;
    const SocketAddress& peer = mSocket->GetSocket()->GetPeerAddress();
    char address[16] = "<unknown>";
    if (peer.mAddress == 0 || FormatIPv4(peer.mAddress, address, sizeof address, true) == 0)
        std::snprintf(address, sizeof address, "<unknown>");
    std::string date;
    FormatHTTPDate(date, 0);
    // Empty when the head was refused before the reader had stored a line.
    const std::string request = mReader.Lines().empty() ? std::string() : mReader.Lines().front();
    std::string line = std::string(address) + " [" + date + "] \"" + request + "\" " + std::to_string(status) + " " +
                       std::to_string(mBytesSent) + "\r\n";
    mServer->WriteLog(mask, level, line.c_str(), int32_t(line.size()));
}
