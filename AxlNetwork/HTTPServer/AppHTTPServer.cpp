#include "AxlNetwork/HTTPServer/AppHTTPServer.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/IPv4.h"
#include "AxlNetwork/AxlInternet/MIMEType.h"
#include "AxlNetwork/AxlInternet/StreamSocket.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "AxlNetwork/HTTPServer/AppHTTPServerJob.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceDirectory.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceFile.h"
#include "AxlNetwork/HTTPServer/HTTPDataSourceFilePutDelete.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/TextUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

using Zo::Thread::AutoMutex;

constexpr uint32_t kLookUpTimeoutMs = 5000;

// The key of the content-type table: the extension in lower case, without a leading dot.
std::u16string ExtensionKey(std::u16string text)
{
    zostl::WStringMakeLower(text);
    if (!text.empty() && text[0] == u'.')
        text.erase(0, 1);
    return text;
}

// A decimal number of at most max; false for anything else (the line is then ignored).
bool ParseDecimal(const std::string& word, uint64_t max, uint64_t& value)
{
    if (word.empty() || word.size() > 20)
        return false;
    value = 0;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
        if (value > max)
            return false;
    }
    return true;
}

// "a.b.c.d" (inet_addr alone also takes a bare number, which here is a port).
bool IsDottedAddress(const std::string& word)
{
    return word.find('.') != std::string::npos && IsDottedIPv4(word.c_str());
}

// The resolved form of an existing path (symbolic links followed), or empty.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved))
        return {};
    return resolved;
}

void AddLine(std::vector<std::string>& lines, const std::string& line)
{
    std::string trimmed = Zo::TextUtil::Trim(line, " \t\r\n");
    if (!trimmed.empty() && trimmed[0] != '#')
        lines.push_back(std::move(trimmed));
}

} // namespace

const char AppHTTPServer::kBuiltInConfig[] = "ServerVersionName \"Lumox HTTP Server / 1.01.00\"\n"
                                             "ServerAdmin webmaster@localhost\n"
                                             "DirectoryIndex index.html\n"
                                             "Timeout 300\n"
                                             "Port 8088\n"
                                             "DefaultType text/plain\n"
                                             "ErrorLog ErrorLog.txt\n"
                                             "LogLevel warn\n";

AppHTTPServer::AppHTTPServer()
{
    // The application server's defaults: port 80, a 30-second time-out, 15 seconds of
    // keep-alive, no limit on connections served at once (a slow client holds its
    // connection for at most the request-head time-out), 16384 bytes of request buffer
    // and 64 header lines.
    SetPort(htons(80));
    SetTimeout(AppHTTPServerJob::kDefaultTimeout);
    SetKeepAliveTimeout(AppHTTPServerJob::kDefaultKeepAliveTimeout);
    SetThreadsPerChild(0xFFFFFFFFu);
    SetRequestLimits(AppHTTPServerJob::kDefaultRequestBufferLimit, AppHTTPServerJob::kDefaultHeaderLineLimit);
    SetDefaultFileSource(true);
    SetJobHandler(&AppHTTPServer::ServeConnection, this);
}

AppHTTPServer::~AppHTTPServer()
{
    Shutdown();
}

bool AppHTTPServer::Start()
{
    if (IsRunning())
        return false;
    if (GetServerRoot().empty())
    {
        char16_t current[1024];
        if (Zo::IO::GetCurrentDirectory(current, 1024) > 0)
        {
            std::u16string root = current;
            if (root.back() != u'/')
                root.push_back(u'/');
            SetServerRoot(root.c_str());
        }
    }
    const std::u16string root = GetServerRoot();
    if (!root.empty())
    {
        if (GetDocumentRoot().empty())
            SetDocumentRoot(root.c_str());
        if (GetLogDirectory().empty())
            SetLogDirectory(root.c_str());
        if (GetErrorPageDirectory().empty())
            SetErrorPageDirectory(root.c_str());
    }
    if (!HTTPServer::Start())
        return false;
    if (GetServerName().empty())
    {
        uint32_t address = 0;
        uint16_t port = 0;
        GetAddress(address, port);
        char dotted[16] = {};
        if (FormatIPv4(address, dotted, sizeof dotted, true) > 0)
            SetServerName(dotted);
    }
    return true;
}

bool AppHTTPServer::Stop()
{
    const bool stopped = HTTPServer::Stop();
    CloseLogs();
    return stopped;
}

bool AppHTTPServer::Restart()
{
    if (IsRunning() && !Stop())
        return false;
    return Start();
}

bool AppHTTPServer::Shutdown()
{
    const bool done = HTTPServer::Shutdown();
    {
        AutoMutex lock(mHandlerLock);
        mHandlers.clear();
    }
    CloseLogs();
    return done;
}

void AppHTTPServer::ServeConnection(HTTPServerJob& job, void* context)
{
    auto* server = static_cast<AppHTTPServer*>(context);
    // The threads limit: an unsigned compare, so all bits set means no limit.
    if (server->mServing.fetch_add(1, std::memory_order_acq_rel) >= server->GetThreadsPerChild())
    {
        server->mServing.fetch_sub(1, std::memory_order_acq_rel);
        return; // the core job closes the connection unanswered
    }
    // The framework's stream socket over the accepted descriptor, which the core job keeps.
    auto* socket = new StreamSocket();
    socket->AddRef();
    SocketAddress peer;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getpeername(job.GetSocket(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
        peer = SocketAddress::IPv4(address.sin_addr.s_addr, ntohs(address.sin_port));
    socket->InitAccepted(job.GetSocket(), peer, kSocketStateConnected);
    socket->SetDetached(true);
    {
        AppHTTPServerJob connection(job, server, socket);
        connection.Run();
    }
    socket->Release();
    server->mServing.fetch_sub(1, std::memory_order_acq_rel);
}

bool AppHTTPServer::BuildURL(const char* target, URI& url)
{
    uint32_t address = 0;
    uint16_t port = 0;
    GetAddress(address, port);
    std::string text;
    URIParser::BuildHTTPURL(text, GetServerName().c_str(), ntohs(port), nullptr, target ? target : "", nullptr,
                            nullptr, nullptr, nullptr, nullptr);
    url.SetText(text.c_str(), true);
    return true;
}

bool AppHTTPServer::AddHandler(HandlerCallback callback, void* context, uint32_t value, const char* pattern,
                               uint32_t methodMask, uint32_t value2)
{
    if (!callback)
        return false;
    AutoMutex lock(mHandlerLock);
    mHandlers.push_back({callback, context, value, pattern ? pattern : "", methodMask, value2});
    return true;
}

bool AppHTTPServer::RemoveHandler(HandlerCallback callback, void* context, const char* pattern)
{
    AutoMutex lock(mHandlerLock);
    for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it)
    {
        if (it->mCallback != callback || it->mContext != context ||
            Zo::StdC::Stricmp(it->mPattern.c_str(), pattern ? pattern : "") != 0)
            continue;
        mHandlers.erase(it);
        return true;
    }
    return false;
}

uint32_t AppHTTPServer::CountHandlers()
{
    AutoMutex lock(mHandlerLock);
    return uint32_t(mHandlers.size());
}

HTTPDataSource* AppHTTPServer::GetDataSource(URI& url, int32_t method)
{
    const std::string path = URIParser::GetComponent(url, URIParser::kPath);
    {
        AutoMutex lock(mHandlerLock);
        for (const Handler& handler : mHandlers)
        {
            if (method < 0 || method >= 32 || !((handler.mMethodMask >> method) & 1u) ||
                !Zo::TextUtil::WildcardMatch(path.c_str(), handler.mPattern.c_str(), false))
                continue;
            if (HTTPDataSource* source = handler.mCallback(path.c_str(), handler.mContext))
                return source;
            break;
        }
    }
    const auto accepts = [&](HTTPDataSource* source) -> HTTPDataSource* {
        source->AddRef();
        if (source->Check(this, url, method) == 200)
            return source;
        source->Release();
        return nullptr;
    };
    if (HTTPDataSource* folder = accepts(new HTTPDataSourceDirectory()))
        return folder;
    if (HTTPDataSource* file = accepts(new HTTPDataSourceFile()))
        return file;
    if (method == kHTTPMethodPut || method == kHTTPMethodDelete)
        return accepts(new HTTPDataSourceFilePutDelete());
    return nullptr;
}

bool AppHTTPServer::MapURLToPath(URI& url, std::string& path)
{
    return MapURLToPath(URIParser::GetComponent(url, URIParser::kPath), path);
}

void AppHTTPServer::CloseLogs()
{
    AutoMutex lock(mSettingsLock);
    for (int& fd : mLogDescriptors)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

bool AppHTTPServer::WriteLog(uint32_t mask, int32_t level, const char* text, int32_t length)
{
    if (!text)
        return false;
    const uint32_t enabled = GetLogEnabled();
    const int32_t logLevel = GetLogLevel();
    int index = -1;
    for (uint32_t bit = kLogAccess; bit <= kLogAgent && index < 0; bit <<= 1)
    {
        if (!(mask & bit) || !(enabled & bit))
            continue;
        if (bit == kLogError && level < logLevel)
            continue;
        index = LogIndex(bit);
    }
    if (index < 0)
        return false;
    std::u16string folder = GetLogDirectory();
    if (folder.empty())
        folder = GetServerRoot();
    AutoMutex lock(mSettingsLock);
    int& fd = mLogDescriptors[index];
    if (fd < 0)
    {
        std::string name = ConvertToString8(mLogFiles[index].c_str());
        if (name.empty())
            return false;
        if (name[0] == '/' || name[0] == '\\')
            name.erase(0, 1);
        std::string directory = ConvertToString8(folder.c_str());
        if (!directory.empty())
        {
            std::error_code ignored;
            std::filesystem::create_directories(directory, ignored);
            if (directory.back() != '/')
                directory.push_back('/');
        }
        fd = open((directory + name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
    }
    size_t left = length < 0 ? std::strlen(text) : size_t(length);
    while (left > 0)
    {
        const ssize_t written = write(fd, text, left);
        if (written <= 0)
            return false;
        text += written;
        left -= size_t(written);
    }
    return true;
}

int32_t AppHTTPServer::ParseLogLevel(const std::string& word)
{
    static const char* const kLevels[] = {"debug", "info", "notice", "warn", "error", "crit", "alert", "emerg"};
    const std::string lower = Zo::StdC::ToLowerAscii(word);
    for (int32_t i = 0; i < 8; ++i)
        if (lower == kLevels[i])
            return i;
    return 3;
}

int AppHTTPServer::LogIndex(uint32_t kind)
{
    switch (kind)
    {
    case kLogAccess: return 0;
    case kLogError: return 1;
    case kLogReferer: return 2;
    case kLogAgent: return 3;
    default: return -1;
    }
}

bool AppHTTPServer::ReadConfigText(const char* text)
{
    if (!text || IsRunning())
        return false;
    std::vector<std::string> lines;
    const std::string all(text);
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        AddLine(lines, all.substr(start, end - start));
        start = end + 1;
    }
    return ReadConfig(lines);
}

bool AppHTTPServer::ReadConfigFile(const char16_t* path)
{
    if (!path || IsRunning())
        return false;
    std::ifstream file(ConvertToString8(path), std::ios::binary);
    if (!file)
        return false;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
    {
        // Over-long lines are taken in pieces, as a fixed line buffer would read them.
        for (size_t at = 0; at < line.size() || at == 0; at += kConfigLineLimit)
            AddLine(lines, line.substr(at, kConfigLineLimit));
    }
    return ReadConfig(lines);
}

bool AppHTTPServer::ReadConfig(const std::vector<std::string>& lines)
{
    if (IsRunning())
        return false;
    std::vector<std::string> words;
    for (const std::string& line : lines)
    {
        const uint32_t n = Zo::TextUtil::Split(line.c_str(), int32_t(line.size()), ' ', words);
        words.resize(n);
        if (n >= 2)
            ApplyLine(words);
    }
    return true;
}

void AppHTTPServer::ApplyLine(const std::vector<std::string>& words)
{
    const std::string& key = words[0];
    const std::string& value = words[1];
    const bool three = words.size() >= 3;
    uint64_t number = 0;

    if (key == "ServerVersionName")
        SetServerVersionName(value);
    else if (key == "ServerName")
        SetServerName(value);
    else if (key == "ServerAdmin")
        SetServerAdmin(value);
    else if (key == "Listen")
    {
        if (IsDottedAddress(value))
            SetBindAddress(ParseIPv4(value.c_str()), GetPort());
        else if (ParseDecimal(value, 0xFFFF, number))
            SetPort(htons(uint16_t(number)));
    }
    else if (key == "BindAddress")
    {
        uint32_t address = kNoAddress;
        if (value == "*")
            address = 0;
        else if (IsDottedAddress(value))
            address = ParseIPv4(value.c_str());
        else
            address = LookUpHost(value.c_str(), kLookUpTimeoutMs);
        if (value == "*" || address != kNoAddress)
            SetBindAddress(address, GetPort());
    }
    else if (key == "Port")
    {
        if (ParseDecimal(value, 0xFFFF, number))
            SetPort(htons(uint16_t(number)));
    }
    else if (key == "DirectoryIndex")
        SetDirectoryIndex(ConvertToString16(value.c_str()));
    else if (key == "ErrorPageDirectory")
        SetErrorPageDirectory(ConvertToString16(value.c_str()).c_str());
    else if (key == "LogDirectory")
        SetLogDirectory(ConvertToString16(value.c_str()).c_str());
    else if (key == "DocumentRoot")
        SetDocumentRoot(ConvertToString16(value.c_str()).c_str());
    else if (key == "ServerRoot")
        SetServerRoot(ConvertToString16(value.c_str()).c_str());
    else if (key == "ErrorDocument")
    {
        if (three && ParseDecimal(value, 0xFFFFFFFFu, number) && number != 0 && words[2][0] != '"' &&
            words[2].compare(0, 7, "http://") != 0)
            SetErrorDocument(uint32_t(number), ConvertToString16(words[2].c_str()));
    }
    else if (key == "AccessLog" || key == "ErrorLog" || key == "RefererLog" || key == "AgentLog")
    {
        const uint32_t kind = key == "AccessLog" ? kLogAccess
                              : key == "ErrorLog" ? kLogError
                              : key == "RefererLog" ? kLogReferer
                                                    : kLogAgent;
        SetLogEnabled(kind, true);
        SetLogFile(kind, ConvertToString16(value.c_str()));
    }
    else if (key == "CustomLog")
    {
        if (!three)
            return;
        const std::string& kind = words[2];
        const uint32_t mask = kind == "access"    ? kLogAccess
                              : kind == "error"    ? kLogError
                              : kind == "referer"  ? kLogReferer
                              : kind == "agent"    ? kLogAgent
                              : kind == "combined" ? (kLogAccess | kLogError)
                                                   : 0;
        for (uint32_t bit = 1; bit <= kLogAgent; bit <<= 1)
        {
            if (!(mask & bit))
                continue;
            SetLogEnabled(bit, true);
            SetLogFile(bit, ConvertToString16(value.c_str()));
        }
    }
    else if (key == "LogLevel")
        SetLogLevel(ParseLogLevel(value));
    else if (key == "Timeout" || key == "SendReceiveTimeout")
    {
        if (ParseDecimal(value, 0x7FFFFFFF, number))
            SetTimeout(uint32_t(number));
    }
    else if (key == "RequestHeadTimeout")
    {
        if (ParseDecimal(value, 0x7FFFFFFF, number))
            SetRequestHeadTimeout(uint32_t(number));
    }
    else if (key == "KeepAliveTimeout")
    {
        if (ParseDecimal(value, 0x7FFFFFFF, number))
            SetKeepAliveTimeout(uint32_t(number));
    }
    else if (key == "MaxKeepAliveRequests")
    {
        if (ParseDecimal(value, 0x7FFFFFFF, number))
            SetMaxKeepAliveRequests(uint32_t(number));
    }
    else if (key == "ThreadsPerChild" || key == "MaxThreadsPerChild")
    {
        if (ParseDecimal(value, 0xFFFFFFFFu, number))
            SetThreadsPerChild(uint32_t(number));
    }
    else if (key == "LimitRequestBody" || key == "LimitRequestFields")
    {
        if (!ParseDecimal(value, 0x7FFFFFFF, number))
            return;
        uint32_t body = 0, fields = 0;
        GetRequestLimits(body, fields);
        if (key == "LimitRequestBody")
            body = uint32_t(number);
        else
            fields = uint32_t(number);
        SetRequestLimits(body, fields);
    }
    else if (key == "DefaultFileSource")
    {
        const std::string lower = Zo::StdC::ToLowerAscii(value);
        if (lower == "on" || lower == "true")
            SetDefaultFileSource(true);
        else if (lower == "off" || lower == "false")
            SetDefaultFileSource(false);
    }
    else if (key == "DefaultType")
        SetDefaultType(value);
    else if (key == "AddType")
    {
        if (three)
            AddType(ConvertToString16(words[2].c_str()), value);
    }
}

std::string AppHTTPServer::GetServerVersionName()
{
    AutoMutex lock(mSettingsLock);
    return mServerVersionName;
}

void AppHTTPServer::SetServerVersionName(const std::string& name)
{
    AutoMutex lock(mSettingsLock);
    mServerVersionName = name;
}

std::string AppHTTPServer::GetServerName()
{
    AutoMutex lock(mSettingsLock);
    return mServerName;
}

void AppHTTPServer::SetServerName(const std::string& name)
{
    AutoMutex lock(mSettingsLock);
    mServerName = name;
}

std::string AppHTTPServer::GetServerAdmin()
{
    AutoMutex lock(mSettingsLock);
    return mServerAdmin;
}

void AppHTTPServer::SetServerAdmin(const std::string& address)
{
    AutoMutex lock(mSettingsLock);
    mServerAdmin = address;
}

std::u16string AppHTTPServer::GetDirectoryIndex()
{
    AutoMutex lock(mSettingsLock);
    return mDirectoryIndex;
}

void AppHTTPServer::SetDirectoryIndex(const std::u16string& name)
{
    AutoMutex lock(mSettingsLock);
    mDirectoryIndex = name;
}

bool AppHTTPServer::SetLogFile(uint32_t kind, const std::u16string& name)
{
    const int index = LogIndex(kind);
    if (index < 0)
        return false;
    AutoMutex lock(mSettingsLock);
    mLogFiles[index] = name;
    return true;
}

std::u16string AppHTTPServer::GetLogFile(uint32_t kind)
{
    const int index = LogIndex(kind);
    if (index < 0)
        return {};
    AutoMutex lock(mSettingsLock);
    return mLogFiles[index];
}

bool AppHTTPServer::SetErrorDocument(uint32_t code, const std::u16string& path)
{
    if (code == 0)
        return false;
    AutoMutex lock(mSettingsLock);
    mErrorDocuments[code] = path;
    return true;
}

bool AppHTTPServer::GetErrorDocument(uint32_t code, std::u16string& path)
{
    AutoMutex lock(mSettingsLock);
    const auto found = mErrorDocuments.find(code);
    if (found == mErrorDocuments.end())
        return false;
    path = found->second;
    return true;
}

std::string AppHTTPServer::GetDefaultType()
{
    AutoMutex lock(mSettingsLock);
    return mDefaultType;
}

void AppHTTPServer::SetDefaultType(const std::string& type)
{
    AutoMutex lock(mSettingsLock);
    mDefaultType = type;
}

void AppHTTPServer::AddType(const std::u16string& extension, const std::string& type)
{
    const std::u16string key = ExtensionKey(extension);
    AutoMutex lock(mSettingsLock);
    mContentTypes[key] = type;
}

bool AppHTTPServer::GetContentType(const std::u16string& extension, std::string& type, bool useDefault)
{
    const std::u16string key = ExtensionKey(extension);
    AutoMutex lock(mSettingsLock);
    const auto found = mContentTypes.find(key);
    if (found != mContentTypes.end())
    {
        type = found->second;
        return true;
    }
    int32_t mimeType = 0, mimeSubtype = 0;
    char text[64];
    if (MIMETypeFromExtension(key.c_str(), mimeType, mimeSubtype))
    {
        const size_t length = FormatMIMEType(mimeType, mimeSubtype, text, sizeof text);
        if (length > 0 && length <= 62)
        {
            type.assign(text, length);
            return true;
        }
    }
    if (!useDefault)
        return false;
    type = mDefaultType;
    return true;
}

bool AppHTTPServer::MapURLToPath(const std::string& urlPath, std::string& path)
{
    path.clear();
    if (urlPath.empty())
        return false;
    std::string rest = urlPath;
    if (rest[0] == '/' || rest[0] == '\\')
        rest.erase(0, 1);
    // An encoded '/' would change where the path's segments begin.
    for (size_t at = rest.find('%'); at != std::string::npos; at = rest.find('%', at + 1))
        if (at + 2 < rest.size() && rest[at + 1] == '2' && (rest[at + 2] == 'f' || rest[at + 2] == 'F'))
            return false;
    std::string decoded;
    URIParser::URLDecode(rest, decoded);
    if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= decoded.size())
    {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        const std::string_view segment(decoded.data() + start, end - start);
        if (segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    std::string root = ConvertToString8(GetDocumentRoot().c_str());
    if (root.empty())
        return false;
    if (root.back() != '/')
        root.push_back('/');
    path = root + decoded;
    return true;
}

bool AppHTTPServer::IsPathUnderRoot(const std::string& path)
{
    const std::string root = RealPath(ConvertToString8(GetDocumentRoot().c_str()));
    const std::string full = RealPath(path);
    if (root.empty() || full.empty())
        return false;
    if (full == root)
        return true;
    const std::string prefix = root.back() == '/' ? root : root + "/";
    return full.compare(0, prefix.size(), prefix) == 0;
}
