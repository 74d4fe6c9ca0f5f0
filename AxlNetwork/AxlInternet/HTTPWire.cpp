#include "AxlNetwork/AxlInternet/HTTPWire.h"

#include "Core/AxlKernel/text/TextUtil.h"

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/ISocket.h"
#include "AxlNetwork/AxlInternet/URIParser.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr const char* kRedacted = "<redacted>";

} // namespace

HTTPWire::HTTPWire(size_t bufferSize) : mReceiveBuffer(std::max<size_t>(bufferSize, 11)) {}

int64_t HTTPWire::NowSeconds()
{
    // The wall clock of the program's clock seam, so that time-outs can be tested on virtual time.
    return Zo::Time::Clock().WallTimeMicroseconds() / 1'000'000;
}

void HTTPWire::ResetKeepingBody(HTTPResponse& response)
{
    Zo::IO::IStream* stream = response.GetBodyStream();
    if (stream)
        stream->AddRef();
    response.Reset();
    response.SetBodyStream(stream);
    if (stream)
        stream->Release();
}

void HTTPWire::BeginJob(HTTPJob& job)
{
    mJob = &job;
    mMustClose = false;
    mResponseBytes = 0;
    mHeadRead = false;
    mSendFill = mSendOffset = 0;
}

bool HTTPWire::Fail(int32_t result)
{
    if (mJob)
        mJob->mResult = result;
    return false;
}

bool HTTPWire::CheckDeadline()
{
    if (mJob && mJob->mDeadline > 0 && NowSeconds() > mJob->mDeadline)
        return Fail(kHTTPResultTimeout);
    return true;
}

void HTTPWire::PushDeadline()
{
    if (mJob && mTimeoutSeconds > 0)
        mJob->mDeadline = NowSeconds() + mTimeoutSeconds;
}

bool HTTPWire::IsSecretHeader(const std::string& name)
{
    static const char* const kSecret[] = {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie",
                                          "Set-Cookie2", "X-Pellwin-AccountEmail", "X-Pellwin-Password"};
    const std::string trimmed = Zo::TextUtil::Trim(name);
    for (const char* secret : kSecret)
        if (strcasecmp(trimmed.c_str(), secret) == 0)
            return true;
    return false;
}

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Whether a parameter name, percent escapes decoded, names a secret: it holds one of the long
// words in any letter case, or one of the short ones as a word of its own (between characters
// that are not letters, or at a change to a capital: "user_pwd", "oldPwd", "sigV4", not
// "inside" or "design").
bool IsSecretParameterName(const std::string& raw)
{
    std::string name;
    URIParser::URLDecode(raw, name);
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kLongWords[] = {"token",  "key",    "password",  "passwd",    "auth",      "secret",
                                             "session", "sessid", "ticket", "signature", "credential"};
    for (const char* word : kLongWords)
        if (lower.find(word) != std::string::npos)
            return true;
    static const char* const kShortWords[] = {"sid", "sig", "pwd"};
    for (const char* word : kShortWords)
    {
        const size_t length = std::strlen(word);
        for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
        {
            const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1])) ||
                                    (IsUpper(name[at]) && IsLower(name[at - 1]));
            const bool endsWord = at + length == name.size() || !IsLower(name[at + length]) ||
                                  (IsLower(name[at + length - 1]) && IsUpper(name[at + length]));
            if (startsWord && endsWord)
                return true;
        }
    }
    return false;
}

} // namespace

std::string HTTPWire::RedactURLForTrace(const std::string& url)
{
    std::string out = url;
    // User information: between "//" and the last '@' of the authority.
    const size_t scheme = out.find("//");
    if (scheme != std::string::npos && out.find_first_of("/?#") == scheme)
    {
        const size_t begin = scheme + 2;
        const size_t end = std::min(out.find_first_of("/?#", begin), out.size());
        const size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= begin && at < end)
            out.replace(begin, at - begin, kRedacted);
    }
    // Parameters: name=value pairs of the path (after ';', up to the next '/'), of the query
    // (after '?', split by '&' or ';') and of the fragment (after '#', split the same way), up
    // to the blank or line end after a request target. A '?' inside the query or fragment is
    // part of a value.
    enum Phase { kPath, kPathParameter, kQuery, kFragment };
    Phase phase = kPath;
    const auto endsParameter = [&phase](char c) {
        return c == ';' || c == '#' || c == ' ' || c == '\r' || c == '\n' ||
               (phase >= kQuery ? c == '&' : (c == '?' || c == '/'));
    };
    size_t i = 0;
    while (i < out.size())
    {
        const char c = out[i];
        if (phase != kPath && (c == ' ' || c == '\r' || c == '\n'))
            break;
        bool starts = true;
        if (c == '#')
            phase = kFragment;
        else if (c == '?' && phase <= kPathParameter)
            phase = kQuery;
        else if (c == ';')
            phase = phase == kPath ? kPathParameter : phase;
        else if (c != '&' || phase < kQuery)
        {
            if (c == '/' && phase == kPathParameter)
                phase = kPath;
            starts = false;
        }
        if (!starts)
        {
            ++i;
            continue;
        }
        const size_t begin = i + 1;
        size_t end = begin;
        while (end < out.size() && !endsParameter(out[end]))
            ++end;
        const size_t equals = out.find('=', begin);
        if (equals < end && IsSecretParameterName(out.substr(begin, equals - begin)))
        {
            out.replace(equals + 1, end - equals - 1, kRedacted);
            end = equals + 1 + std::strlen(kRedacted);
        }
        i = end;
    }
    return out;
}

void HTTPWire::Trace(Zo::IO::IStream* direction, const char* data, size_t length)
{
    if (length == 0)
        return;
    if (direction)
        direction->Write(data, static_cast<uint32_t>(length));
    if (mTraceBoth)
        mTraceBoth->Write(data, static_cast<uint32_t>(length));
}

void HTTPWire::TraceHeader(Zo::IO::IStream* direction, const std::string& name, const std::string& value)
{
    if (!direction && !mTraceBoth)
        return;
    const std::string trimmed = Zo::TextUtil::Trim(name);
    const bool isURL = strcasecmp(trimmed.c_str(), "Location") == 0 ||
                       strcasecmp(trimmed.c_str(), "Content-Location") == 0;
    const std::string shown = IsSecretHeader(name) ? std::string(kRedacted) : isURL ? RedactURLForTrace(value) : value;
    const std::string line = name + ": " + shown + "\r\n";
    Trace(direction, line.data(), line.size());
}

bool HTTPWire::WriteAll(const char* data, size_t length, const char* traceText)
{
    size_t sent = 0;
    while (sent < length)
    {
        if (mCancel && mCancel->load())
            return true;
        if (!CheckDeadline())
            return false;
        const int32_t ready = mSocket->GetSocket()->Wait(kSocketWaitWrite, 1000);
        if (ready == kSocketWaitError)
            return Fail(kHTTPResultSocketError);
        if (!(ready & kSocketWaitWrite))
        {
            if (mSocket->State() != kSocketStateConnected)
                return Fail(kHTTPResultSocketError);
            continue;
        }
        const size_t piece = std::min<size_t>(length - sent, 0x40000000);
        const int32_t result = mSocket->Send(data + sent, static_cast<int32_t>(piece), 0);
        if (result < 0)
            return Fail(kHTTPResultSocketError);
        sent += static_cast<size_t>(result);
        mBytesSent += static_cast<uint64_t>(result);
        PushDeadline();
    }
    if (traceText)
        Trace(mTraceWrite, traceText, strlen(traceText));
    else
        Trace(mTraceWrite, data, length);
    return true;
}

bool HTTPWire::WriteRequestHead()
{
    HTTPRequest& request = *mJob->mRequest;
    HTTPHeaderList& headers = request.GetHeaders();
    std::string value;
    if (!headers.Find("User-Agent", value) && !mUserAgent.empty())
        headers.Add("User-Agent", mUserAgent);

    URI& url = request.GetURL();
    std::string line = request.GetMethodText() + " ";
    if (request.GetMethod() == kHTTPMethodOptions)
        line += "*";
    else
    {
        std::string target;
        for (int part : {URIParser::kPath, URIParser::kParameters, URIParser::kQuery, URIParser::kFragment})
            target += URIParser::GetComponent(url, part);
        line += target.empty() ? "/" : target;
    }
    line += " HTTP/1.1\r\n";
    if (!WriteAll(line.data(), line.size(), RedactURLForTrace(line).c_str()))
        return false;
    // The Host header follows the URL being fetched; it is not stored in the request, so a
    // redirect to another host names the new one.
    if (!headers.Find("Host", value))
    {
        std::string host = "Host: " + URIParser::GetComponent(url, URIParser::kHost);
        const std::string& port = URIParser::GetComponent(url, URIParser::kPort);
        if (!port.empty())
            host += ":" + port;
        host += "\r\n";
        if (!WriteAll(host.data(), host.size()))
            return false;
    }
    for (size_t i = 0; i < headers.Size(); ++i)
    {
        if (mCancel && mCancel->load())
            return true;
        const HTTPHeader& header = headers[i];
        const std::string text = header.mName + ": " + header.mValue + "\r\n";
        if (IsSecretHeader(header.mName))
        {
            const std::string shown = header.mName + ": " + kRedacted + "\r\n";
            if (!WriteAll(text.data(), text.size(), shown.c_str()))
                return false;
        }
        else if (!WriteAll(text.data(), text.size()))
            return false;
    }
    return WriteAll("\r\n", 2);
}

bool HTTPWire::SendBody()
{
    HTTPRequest& request = *mJob->mRequest;
    switch (request.GetMethod())
    {
    case kHTTPMethodOptions:
    case kHTTPMethodGet:
    case kHTTPMethodHead:
    case kHTTPMethodDelete:
    case kHTTPMethodTrace:
    case kHTTPMethodLink:
    case kHTTPMethodUnlink:
        return Fail(kHTTPResultBadArgument);
    default:
        break;
    }
    Zo::IO::IStream* body = request.GetBodyStream();
    if (mSendBuffer.empty())
        mSendBuffer.resize(mReceiveBuffer.size());
    mJob->mBytesWritten = 0;
    mSendFill = mSendOffset = 0;
    if (!body || body->GetAvailable() == 0)
        return true;
    while (!(mCancel && mCancel->load()))
    {
        if (!CheckDeadline())
            return false;
        // A readable TLS socket may hold only records without data (the session tickets a
        // server sends after the handshake): that is no answer.
        if (mSocket->GetSocket()->WaitReadable(0) && (!mSSL || mSSL->PeekApplicationData() != 0))
        {
            // The server answered before the upload ended.
            if (!ReadResponseHead())
                return false;
            const int32_t status = mJob->mResponse->GetStatus();
            if (status >= 100 && status <= 198)
                ResetKeepingBody(*mJob->mResponse);
            else
            {
                mHeadRead = true;
                return true;
            }
        }
        const bool writable = mSocket->GetSocket()->WaitWritable(1000);
        if (writable || mSocket->State() != kSocketStateConnected)
        {
            if (mSendOffset == mSendFill)
            {
                const uint32_t got = body->Read(mSendBuffer.data(), static_cast<uint32_t>(mSendBuffer.size()));
                if (got == Zo::IO::kSizeTypeError || got < 1)
                    return Fail(kHTTPResultBodyReadError);
                mSendFill = got;
                mSendOffset = 0;
            }
            const int32_t sent =
                mSocket->Send(mSendBuffer.data() + mSendOffset, static_cast<int32_t>(mSendFill - mSendOffset), 0);
            if (sent < 0)
                return Fail(kHTTPResultSocketError);
            if (mJob->mBytesWritten < mTraceBodyLimit)
            {
                const uint64_t shown = std::min<uint64_t>(static_cast<uint64_t>(sent),
                                                          mTraceBodyLimit - mJob->mBytesWritten);
                Trace(mTraceWrite, mSendBuffer.data() + mSendOffset, static_cast<size_t>(shown));
            }
            mSendOffset += static_cast<size_t>(sent);
            mJob->mBytesWritten += static_cast<uint64_t>(sent);
            mBytesSent += static_cast<uint64_t>(sent);
            if (sent > 0)
                PushDeadline();
        }
        if (mSendOffset == mSendFill && body->GetAvailable() == 0)
            break;
    }
    return true;
}

int32_t HTTPWire::AwaitData()
{
    if (!CheckDeadline())
        return -1;
    if (mSSL && mSSL->Pending() > 0)
        return 1;
    const int32_t ready = mSocket->GetSocket()->Wait(kSocketWaitRead, 1000);
    if (ready == kSocketWaitError)
    {
        Fail(kHTTPResultSocketError);
        return -1;
    }
    if (ready & kSocketWaitRead)
        return 1;
    if (mCancel && mCancel->load())
    {
        Fail(kHTTPResultCancelled);
        return -1;
    }
    if (mSocket->State() != kSocketStateConnected)
    {
        Fail(kHTTPResultSocketError);
        return -1;
    }
    return 0;
}

int32_t HTTPWire::ReadByte(char& byte)
{
    for (;;)
    {
        const int32_t ready = AwaitData();
        if (ready < 0)
            return -1;
        if (ready == 0)
            continue;
        const int32_t result = mSocket->Recv(&byte, 1, 0);
        if (result < 0 && mSSL && mSSL->WouldBlock())
            continue;
        if (result < 1)
        {
            Fail(kHTTPResultSocketError);
            return result;
        }
        ++mBytesReceived;
        ++mResponseBytes;
        PushDeadline();
        return 1;
    }
}

int32_t HTTPWire::ReadLine(char* buffer, int32_t length, bool strip)
{
    if (!buffer || length <= 0)
    {
        Fail(kHTTPResultBadArgument);
        return -1;
    }
    int32_t count = 0;
    while (count < length)
    {
        char byte;
        const int32_t result = ReadByte(byte);
        if (result < 1)
            return result;
        buffer[count++] = byte;
        if (byte == '\n')
        {
            if (!strip)
                return count;
            --count;
            if (count > 0 && buffer[count - 1] == '\r')
                --count;
            if (count < length)
                buffer[count] = 0;
            return count;
        }
    }
    return length;
}

bool HTTPWire::ReadHeadLine(std::string& line, size_t& budget)
{
    line.clear();
    for (;;)
    {
        if (budget == 0)
            return Fail(kHTTPResultBadResponse);
        char byte;
        if (ReadByte(byte) < 1)
            return false;
        --budget;
        if (byte == '\n')
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line.push_back(byte);
    }
}

bool HTTPWire::ParseStatusLine(const std::string& line, int32_t& major, int32_t& minor, int32_t& status,
                               std::string& reason)
{
    auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    status = 0;
    if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || !digit(5) || line[6] != '.' || !digit(7) ||
        line[8] != ' ' || !digit(9) || !digit(10) || !digit(11) || (line.size() > 12 && line[12] != ' '))
        return false;
    const int32_t code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (code < 100 || code > 599)
        return false;
    major = line[5] - '0';
    minor = line[7] - '0';
    status = code;
    reason = line.size() > 13 ? line.substr(13) : std::string();
    return true;
}

bool HTTPWire::ReadStatusLine()
{
    size_t budget = kMaxHeadBytes;
    return ReadStatusLine(budget);
}

bool HTTPWire::ReadStatusLine(size_t& budget)
{
    HTTPResponse& response = *mJob->mResponse;
    response.SetStatus(0);
    std::string line;
    if (!ReadHeadLine(line, budget))
        return false;
    Trace(mTraceRead, line.data(), line.size());
    Trace(mTraceRead, "\r\n", 2);
    int32_t major = 0, minor = 0, status = 0;
    std::string reason;
    if (!ParseStatusLine(line, major, minor, status, reason))
        return Fail(kHTTPResultBadResponse);
    response.SetVersion(major, minor);
    response.SetStatus(status);
    response.SetReason(reason);
    return true;
}

bool HTTPWire::ReadResponseHead()
{
    HTTPResponse& response = *mJob->mResponse;
    size_t budget = kMaxHeadBytes;
    if (!ReadStatusLine(budget))
        return false;
    std::string line;

    HTTPHeaderList& headers = response.GetHeaders();
    std::string name, value;
    bool pending = false;
    size_t lines = 1;
    auto flush = [&] {
        if (pending && !name.empty())
        {
            headers.Add(name.c_str(), value);
            TraceHeader(mTraceRead, name, value);
        }
        pending = false;
        name.clear();
        value.clear();
    };
    for (;;)
    {
        if (mCancel && mCancel->load())
            return true;
        if (!ReadHeadLine(line, budget))
            return false;
        if (line.empty())
        {
            flush();
            Trace(mTraceRead, "\r\n", 2);
            return true;
        }
        if (++lines > kMaxHeadLines)
            return Fail(kHTTPResultBadResponse);
        if (IsBlank(line[0]) && pending)
        {
            size_t i = 0;
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            value.append(line, i, std::string::npos);
            continue;
        }
        flush();
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            name = line;
        else
        {
            name = line.substr(0, colon);
            size_t i = colon + 1;
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            value = line.substr(i);
        }
        pending = true;
    }
}

int HTTPWire::ContentLength(const HTTPHeaderList& headers, uint64_t& length)
{
    bool found = false;
    std::string value;
    for (uint32_t index = 0; headers.Find("Content-Length", value, index); ++index)
    {
        // A list of values ("5, 5") is allowed when every value is the same.
        size_t start = 0;
        do
        {
            const size_t comma = value.find(',', start);
            const std::string item = Zo::TextUtil::Trim(value.substr(start, comma == std::string::npos ? comma : comma - start));
            if (item.empty() || item.size() > 18 ||
                !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return -1;
            const uint64_t number = std::stoull(item);
            if (found && number != length)
                return -1;
            length = number;
            found = true;
            start = comma == std::string::npos ? comma : comma + 1;
        } while (start != std::string::npos);
    }
    return found ? 1 : 0;
}

bool HTTPWire::IsChunked(const HTTPHeaderList& headers)
{
    std::string value;
    bool chunked = false;
    for (uint32_t index = 0; headers.Find("Transfer-Encoding", value, index); ++index)
    {
        const size_t comma = value.rfind(',');
        const std::string last = Zo::TextUtil::Trim(comma == std::string::npos ? value : value.substr(comma + 1));
        chunked = strcasecmp(last.c_str(), "chunked") == 0;
    }
    return chunked;
}

bool HTTPWire::ReadResponseBody()
{
    HTTPRequest& request = *mJob->mRequest;
    HTTPResponse& response = *mJob->mResponse;
    // A HEAD answer, 1xx, 204 and 304 never carry a body, whatever their length header says.
    const int32_t status = response.GetStatus();
    if (request.GetMethod() == kHTTPMethodHead || status < 200 || status == 204 || status == 304)
        return true;
    if (!response.GetBodyStream())
        return Fail(kHTTPResultBodyStreamError);
    const HTTPHeaderList& headers = response.GetHeaders();
    uint64_t length = 0;
    const int lengthState = ContentLength(headers, length);
    if (lengthState < 0)
    {
        mMustClose = true;
        return Fail(kHTTPResultBadResponse);
    }
    const bool chunked = IsChunked(headers);
    if (chunked && lengthState > 0)
        mMustClose = true; // the framing is in doubt: never reuse this connection
    if (!chunked && lengthState > 0 && length == 0)
        return true;
    if (!chunked && lengthState == 0)
    {
        std::string connection;
        if (headers.Find("Connection", connection) && strncasecmp(connection.c_str(), "close", 5) != 0)
            return true;
        const int32_t method = request.GetMethod();
        if ((method != kHTTPMethodGet && method != kHTTPMethodPost) || status > 299)
            return true;
        length = kUntilClose;
        mMustClose = true;
    }
    mJob->mBytesRead = 0;
    const int64_t result = chunked ? ReadChunkedBody() : ReadBody(length, true);
    if (result < 0 && !(mCancel && mCancel->load()))
    {
        mMustClose = true;
        return false;
    }
    return true;
}

int64_t HTTPWire::ReadBody(uint64_t length, bool reportProgress)
{
    if (length == 0)
        return 0;
    HTTPResponse& response = *mJob->mResponse;
    Zo::IO::IStream* stream = response.GetBodyStream();
    uint64_t total = 0;
    while (total < length)
    {
        if (mCancel && mCancel->load())
            break;
        const int32_t ready = AwaitData();
        if (ready < 0)
            return -1;
        if (ready == 0)
            continue;
        const uint64_t want = std::min<uint64_t>(mReceiveBuffer.size(), length - total);
        const int32_t got = mSocket->Recv(mReceiveBuffer.data(), static_cast<int32_t>(want), 0);
        if (got < 0 && mSSL && mSSL->WouldBlock())
            continue;
        if (got < 1)
        {
            if (length == kUntilClose)
                return static_cast<int64_t>(total);
            Fail(kHTTPResultNoConnection);
            return -1;
        }
        if (mJob->mBytesRead < mTraceBodyLimit)
            Trace(mTraceRead, mReceiveBuffer.data(),
                  static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(got), mTraceBodyLimit - mJob->mBytesRead)));
        mBytesReceived += static_cast<uint64_t>(got);
        mResponseBytes += static_cast<uint64_t>(got);
        mJob->mBytesRead += static_cast<uint64_t>(got);
        total += static_cast<uint64_t>(got);
        PushDeadline();
        if (!stream || !stream->Write(mReceiveBuffer.data(), static_cast<uint32_t>(got)))
        {
            Fail(kHTTPResultBodyStreamError);
            return -1;
        }
        if (reportProgress && mProgress)
            mProgress(mProgressContext, *mJob, total, length);
    }
    return static_cast<int64_t>(total);
}

int64_t HTTPWire::ReadChunkedBody()
{
    int64_t total = 0;
    char line[64];
    for (;;)
    {
        // The size line: hexadecimal digits, then extensions up to the line end.
        int32_t count = ReadLine(line, sizeof(line), false);
        if (count < 0)
            return -1;
        if (count == 0)
        {
            Fail(kHTTPResultBadResponse);
            return -1;
        }
        size_t digits = 0;
        uint64_t size = 0;
        while (digits < static_cast<size_t>(count) && Zo::HexDigitValue(static_cast<unsigned char>(line[digits])) >= 0)
        {
            size = (size << 4) | static_cast<uint64_t>(Zo::HexDigitValue(static_cast<unsigned char>(line[digits])));
            ++digits;
        }
        if (digits == 0 || digits > kMaxChunkSizeDigits || digits == static_cast<size_t>(count))
        {
            Fail(kHTTPResultBadResponse);
            return -1;
        }
        size_t extension = static_cast<size_t>(count);
        while (line[count - 1] != '\n')
        {
            extension += static_cast<size_t>(count);
            if (extension > kMaxHeadBytes)
            {
                Fail(kHTTPResultBadResponse);
                return -1;
            }
            count = ReadLine(line, sizeof(line), false);
            if (count < 1)
                return count < 0 ? -1 : (Fail(kHTTPResultBadResponse), -1);
        }
        if (size == 0)
        {
            // Trailers are read and dropped.
            std::string trailer;
            size_t budget = kMaxHeadBytes;
            for (size_t lines = 0;; ++lines)
            {
                if (lines >= kMaxHeadLines)
                {
                    Fail(kHTTPResultBadResponse);
                    return -1;
                }
                if (!ReadHeadLine(trailer, budget))
                    return -1;
                if (trailer.empty())
                    return total;
            }
        }
        const int64_t got = ReadBody(size, false);
        if (got < static_cast<int64_t>(size))
            return got < 0 ? got : total + got;
        total += got;
        count = ReadLine(line, sizeof(line), false);
        if (count < 0)
            return -1;
        if (!((count == 1 && line[0] == '\n') || (count == 2 && line[0] == '\r' && line[1] == '\n')))
        {
            Fail(kHTTPResultBadResponse);
            return -1;
        }
        if (mCancel && mCancel->load())
            return total;
    }
}
