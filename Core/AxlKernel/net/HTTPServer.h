#pragma once
// HTTPServer: the settings, control and logging surface of the embedded HTTP server. The
// listening socket binds 127.0.0.1 unless a setting names another address; accepted
// connections become HTTPServerJob objects served by the job handler.

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Zo::IO {
class IStream;
}
class URI;
class HTTPServerJob;
struct HTTPHeaderRecord;

class HTTPServer
{
public:
    static constexpr uint32_t kInterfaceId = 0x027EB4CEu;
    static constexpr uint32_t kBaseInterfaceId = 0xEE3F516Eu;
    static constexpr uint32_t kLogAccess = 1, kLogError = 2, kLogReferer = 4, kLogAgent = 8;
    static constexpr uint32_t kStopWaitMs = 5000;
    static constexpr uint32_t kLogLineSize = 2048;
    static constexpr uint32_t kMaxStringField = 255;
    // 127.0.0.1 in network order: the address bound unless a setting names another.
    static const uint32_t kLoopbackAddress;

    using JobHandler = void (*)(HTTPServerJob& job, void* userData);

    HTTPServer();
    virtual ~HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    int32_t AddRef();
    int32_t Release();
    void* AsInterface(uint32_t id);
    bool Init();
    bool Shutdown();
    // Binds and listens (backlog 10) and starts the server thread; false when running or
    // when the socket cannot be set up.
    bool Start();
    // Stops a running server cooperatively; true once it has stopped, false when it was
    // not running (or is being stopped) or its thread did not end. The waits for the server
    // thread and the jobs run outside the server's lock, which the jobs need for logging.
    bool Stop();
    // Stops a running server and starts it again.
    bool Restart();
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }

    // Ports and addresses in network order.
    uint16_t GetPort();
    bool SetPort(uint16_t port);
    // The address and port listened on (the socket's own while listening); an address of 0
    // ("every address") reports the address of the first interface (GetInterfaceAddress).
    // True when both are known and non-zero.
    bool GetAddress(uint32_t& address, uint16_t& port);
    // Address 0 binds every address ("BindAddress *"); refused while running.
    bool SetBindAddress(uint32_t address, uint16_t port);

    // Path settings: an absolute path of at most 255 characters in which no component
    // begins with '.'; anything else is refused (false) and the setting stays.
    bool SetServerRoot(const char16_t* text) { return SetStringField(text, mServerRoot); }
    bool SetErrorPageDirectory(const char16_t* text) { return SetStringField(text, mErrorPageDirectory); }
    bool SetLogDirectory(const char16_t* text) { return SetStringField(text, mLogDirectory); }
    bool SetDocumentRoot(const char16_t* text) { return SetStringField(text, mDocumentRoot); }
    std::u16string GetServerRoot();
    std::u16string GetDocumentRoot();
    std::u16string GetLogDirectory();
    std::u16string GetErrorPageDirectory();

    void SetLogEnabled(uint32_t mask, bool on);
    uint32_t GetLogEnabled() const { return mLogEnabled; }
    void SetLogLevel(int32_t level);
    int32_t GetLogLevel() const { return mLogLevel; }
    void SetTimeout(uint32_t seconds);
    uint32_t GetTimeout() const { return mTimeout; }
    uint32_t GetKeepAliveTimeout() const { return mKeepAliveTimeout; }
    void SetKeepAliveTimeout(uint32_t seconds);
    void SetMaxKeepAliveRequests(uint32_t count);
    uint32_t GetMaxKeepAliveRequests() const { return mMaxKeepAliveRequests; }
    uint32_t GetThreadsPerChild() const { return mThreadsPerChild; }
    void SetThreadsPerChild(uint32_t count);
    void GetRequestLimits(uint32_t& body, uint32_t& fields) const;
    void SetRequestLimits(uint32_t body, uint32_t fields);
    uint32_t GetOptions() const { return mOptions.load(std::memory_order_acquire); }
    void SetOptions(uint32_t options);
    bool GetDefaultFileSource() const { return mDefaultFileSource; }
    virtual void SetDefaultFileSource(bool on);
    Zo::IO::IStream* GetLogStream() const { return mLogStream; }
    void SetLogStream(Zo::IO::IStream* stream);

    // "http://host:port" and the path, kept as the last URL and stored in url.
    bool GetURL(const char* path, URI& url);
    void CloseAllConnections();
    void WriteLog(const char* text, int32_t length = -1);
    void LogF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The value of the n-th (from 0) header line named name (ASCII case ignored): the text
    // after its ':' and blanks; null when there is none.
    static const char* GetHeaderValue(const HTTPHeaderRecord* headers, uint32_t count, const char* name, uint32_t n);

    // What is done for each accepted connection (default: drain and close).
    void SetJobHandler(JobHandler handler, void* userData);
    void RemoveJob(HTTPServerJob* job);
    uint32_t GetJobCount();

private:
    bool SetStringField(const char16_t* text, std::u16string& field);
    static uint32_t ServerThreadMain(void* context);
    void AcceptLoop();
    void StopJobs();

    std::atomic<int32_t> mRefCount{0};
    bool mInitialised = false;
    Zo::Thread::Mutex mLock;
    std::atomic<bool> mRunning{false};
    bool mStopping = false; // a Stop is waiting outside the lock
    uint16_t mFamily = 2; // AF_INET
    uint16_t mPort = 0;         // network order
    uint32_t mBindAddress;      // network order
    std::string mHostName;
    std::string mHostText;
    std::u16string mServerRoot, mErrorPageDirectory, mLogDirectory, mDocumentRoot;
    uint32_t mLogEnabled = 0;
    int32_t mLogLevel = 3;
    uint32_t mTimeout = 300;
    uint32_t mKeepAliveTimeout = 15;
    uint32_t mMaxKeepAliveRequests = 100;
    uint32_t mThreadsPerChild = 4;
    uint32_t mRequestBodyLimit = 0;
    uint32_t mRequestFieldLimit = 100;
    std::atomic<uint32_t> mOptions{0};
    bool mDefaultFileSource = false;
    Zo::IO::IStream* mLogStream = nullptr;
    std::string mURL;

    int mListenSocket = -1;
    int mWakeEvent = -1; // wakes the server thread for a cooperative stop
    Zo::Thread::Thread mThread;
    Zo::Thread::Mutex mJobListLock;
    std::vector<HTTPServerJob*> mJobs; // each holds a reference
    JobHandler mJobHandler = nullptr;
    void* mJobHandlerData = nullptr;
};
