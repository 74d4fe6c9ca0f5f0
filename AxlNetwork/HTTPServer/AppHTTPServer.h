#pragma once
// AppHTTPServer: the application's embedded HTTP server. It adds to the core server the
// configuration text (one "Key value..." line each), the naming and administrator settings,
// log file names, error documents, content types and data-source handlers, and serves each
// accepted connection as an AppHTTPServerJob on the core job's thread: files and folder
// listings under the document root, error pages, and what registered handlers answer.
// Trace output goes through the core's WriteLog (text, length) and LogF.

#include "Core/AxlKernel/net/HTTPServer.h"

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class HTTPDataSource;

class AppHTTPServer : public HTTPServer
{
public:
    // The configuration the application starts the server with.
    static const char kBuiltInConfig[];
    // Lines of a configuration file longer than this are read in pieces of this size.
    static constexpr size_t kConfigLineLimit = 511;

    // Makes a data source (with one reference) for a URL path, or null.
    using HandlerCallback = HTTPDataSource* (*)(const char* urlPath, void* context);

    AppHTTPServer();
    ~AppHTTPServer() override;

    // The core's Start, after filling in empty folders: an empty server root becomes the
    // current folder, then an empty document root, log folder or error page folder the server
    // root; once listening, an empty server name becomes the dotted bound address.
    bool Start();
    // The core's Stop, then the logs are closed.
    bool Stop();
    // Stops a running server and starts it again; false when the stop fails.
    bool Restart();
    // The core's Shutdown, then the handlers are dropped and the logs closed.
    bool Shutdown();

    // "http://" server name ":" port (the listening one) and target, as url's new text.
    bool BuildURL(const char* target, URI& url);

    // The most seconds a whole request head may take to arrive, from the first byte of a kept
    // connection's next request, or from the accept for the first one (default
    // kDefaultRequestHeadTimeout; configuration key RequestHeadTimeout). Separate from the
    // idle time-out of a kept-alive connection, so a client sending a byte now and then
    // cannot hold its connection.
    static constexpr uint32_t kDefaultRequestHeadTimeout = 5;
    uint32_t GetRequestHeadTimeout() const { return mRequestHeadTimeout.load(std::memory_order_acquire); }
    void SetRequestHeadTimeout(uint32_t seconds) { mRequestHeadTimeout.store(seconds, std::memory_order_release); }

    // Methods served, a bit per method code (default GET, HEAD, POST, PUT and DELETE).
    uint32_t GetAllowedMethods() const { return mAllowedMethods.load(std::memory_order_acquire); }
    void SetAllowedMethods(uint32_t mask) { mAllowedMethods.store(mask, std::memory_order_release); }

    // Handlers, asked in the order added for URL paths matching pattern ('*', '?', ASCII case
    // ignored) with a method whose bit is in methodMask. value and value2 are kept only.
    bool AddHandler(HandlerCallback callback, void* context, uint32_t value, const char* pattern, uint32_t methodMask,
                    uint32_t value2);
    bool RemoveHandler(HandlerCallback callback, void* context, const char* pattern);
    uint32_t CountHandlers();
    // The data source (with one reference) for a request: the first matching handler's
    // answer (a null answer ends the handler scan), else a folder listing, else a file;
    // null when none accepts it.
    HTTPDataSource* GetDataSource(URI& url, int32_t method);

    // Configuration: refused (false) while running. Lines are trimmed; empty lines and lines
    // beginning with '#' are skipped; unknown keys and lines without their values are ignored.
    bool ReadConfigText(const char* text);
    // False also when the file (a UTF-8 path) cannot be opened.
    bool ReadConfigFile(const char16_t* path);
    bool ReadConfig(const std::vector<std::string>& lines);

    std::string GetServerVersionName();
    void SetServerVersionName(const std::string& name);
    std::string GetServerName();
    void SetServerName(const std::string& name);
    std::string GetServerAdmin();
    void SetServerAdmin(const std::string& address);
    std::u16string GetDirectoryIndex();
    void SetDirectoryIndex(const std::u16string& name);

    // Log kinds are the masks kLogAccess, kLogError, kLogReferer and kLogAgent.
    bool SetLogFile(uint32_t kind, const std::u16string& name);
    std::u16string GetLogFile(uint32_t kind);

    // Writes text (length bytes, -1: up to its terminator) to the first enabled log of mask,
    // in the order access, error (only for a level at or above the log level), referer, agent.
    // The file is opened on first use, appending: its name under the log folder (else the
    // server root; a leading separator is dropped), the folder made when missing. False when
    // no log was picked or the text could not be written.
    using HTTPServer::WriteLog;
    bool WriteLog(uint32_t mask, int32_t level, const char* text, int32_t length);
    void CloseLogs();

    // Code 0 is refused.
    bool SetErrorDocument(uint32_t code, const std::u16string& path);
    bool GetErrorDocument(uint32_t code, std::u16string& path);

    std::string GetDefaultType();
    void SetDefaultType(const std::string& type);
    // The extension is kept lower-cased (ASCII), without a leading '.'.
    void AddType(const std::u16string& extension, const std::string& type);
    // The type for the extension; with useDefault the default type when none is known.
    bool GetContentType(const std::u16string& extension, std::string& type, bool useDefault);

    // The file path (UTF-8) of a URL's path under the document root: the path loses one
    // leading '/' or '\\' and is percent-decoded. False (path empty) for an empty path, an
    // encoded '/', and a decoded path holding NUL, '\\' or a "." or ".." segment.
    bool MapURLToPath(const std::string& urlPath, std::string& path);
    // The same for the path part of a URL.
    bool MapURLToPath(URI& url, std::string& path);
    // True when the path resolves (symbolic links followed) to the document root itself or
    // to something inside it. False for a path that does not exist.
    bool IsPathUnderRoot(const std::string& path);

    // "debug" 0 ... "emerg" 7, case ignored; anything else 3 (warn).
    static int32_t ParseLogLevel(const std::string& word);

private:
    struct Handler
    {
        HandlerCallback mCallback;
        void* mContext;
        uint32_t mValue;
        std::string mPattern;
        uint32_t mMethodMask;
        uint32_t mValue2;
    };

    // The core's job handler: serves the connection unless the threads limit is reached,
    // in which case it is closed unanswered.
    static void ServeConnection(HTTPServerJob& job, void* server);
    void ApplyLine(const std::vector<std::string>& words);
    static int LogIndex(uint32_t kind);

    Zo::Thread::Mutex mSettingsLock;
    Zo::Thread::Mutex mHandlerLock;
    std::vector<Handler> mHandlers;
    std::atomic<uint32_t> mAllowedMethods{124};
    std::atomic<uint32_t> mRequestHeadTimeout{kDefaultRequestHeadTimeout};
    std::atomic<uint32_t> mServing{0}; // connections being served
    int mLogDescriptors[4] = {-1, -1, -1, -1};
    std::string mServerVersionName = "Zo HTTP Server/1.0";
    std::string mServerName;
    std::string mServerAdmin = "webmaster@localhost";
    std::u16string mDirectoryIndex;
    std::u16string mLogFiles[4] = {u"AccessLog.txt", u"ErrorLog.txt", u"RefererLog.txt", u"AgentLog.txt"};
    std::map<uint32_t, std::u16string> mErrorDocuments;
    std::string mDefaultType = "text/plain";
    std::unordered_map<std::u16string, std::string> mContentTypes;
};
