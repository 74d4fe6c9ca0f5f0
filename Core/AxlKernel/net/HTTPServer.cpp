#include "Core/AxlKernel/net/HTTPServer.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/net/BuildURL.h"
#include "Core/AxlKernel/net/HTTPServerJob.h"
#include "Core/AxlKernel/net/InterfaceAddress.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/thread/ThreadTime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

const uint32_t HTTPServer::kLoopbackAddress = htonl(INADDR_LOOPBACK);

namespace {

std::string AddressText(uint32_t networkAddress)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = networkAddress;
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

void DrainJob(HTTPServerJob& job, void*)
{
    job.DrainAndClose();
}

// "Every address" is advertised as the address of the machine's first interface.
uint32_t AdvertisedAddress(uint32_t networkAddress)
{
    if (networkAddress != 0)
        return networkAddress;
    sockaddr_in first{};
    return GetInterfaceAddress(first, 0) ? first.sin_addr.s_addr : 0;
}

// A path setting: an absolute path (beginning with '/') in which no component begins with
// '.' ("/." and "\." are refused, before any separator is converted), so that a setting can
// neither climb out of its folder with ".." nor name hidden folders.
bool IsValidServerPath(const char16_t* text, size_t length)
{
    if (length == 0 || text[0] != u'/')
        return false;
    for (size_t i = 0; i + 1 < length; ++i)
        if ((text[i] == u'/' || text[i] == u'\\') && text[i + 1] == u'.')
            return false;
    return true;
}

} // namespace

HTTPServer::HTTPServer() : mBindAddress(kLoopbackAddress)
{
}

HTTPServer::~HTTPServer()
{
    Shutdown();
    Stop();
    StopJobs();
    if (mLogStream)
        mLogStream->Release();
}

int32_t HTTPServer::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t HTTPServer::Release()
{
    // The count left is taken from the decrement itself: once it is made, another holder may
    // delete the object at any moment.
    const int32_t left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        mRefCount.store(1, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    return left;
}

void* HTTPServer::AsInterface(uint32_t id)
{
    return id == kInterfaceId || id == kBaseInterfaceId ? this : nullptr;
}

bool HTTPServer::Init()
{
    Zo::Thread::AutoMutex lock(mLock);
    if (!mInitialised)
    {
        // An overriding setter sees the configured value once.
        const bool configured = mDefaultFileSource;
        mDefaultFileSource = !configured;
        SetDefaultFileSource(configured);
        mInitialised = true;
    }
    return true;
}

bool HTTPServer::Shutdown()
{
    {
        Zo::Thread::AutoMutex lock(mLock);
        if (!mInitialised)
            return true;
        mInitialised = false;
    }
    // Outside the lock: stopping waits for jobs that log through it.
    if (IsRunning())
        Stop();
    StopJobs();
    return true;
}

bool HTTPServer::Start()
{
    Zo::Thread::AutoMutex lock(mLock);
    if (IsRunning() || mStopping)
        return false;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    const int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = mFamily;
    address.sin_port = mPort;
    address.sin_addr.s_addr = mBindAddress;
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 10) != 0)
    {
        close(listener);
        return false;
    }
    mWakeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWakeEvent < 0)
    {
        close(listener);
        return false;
    }
    mListenSocket = listener;
    if (mHostText.empty())
        mHostText = AddressText(mBindAddress == 0 ? AdvertisedAddress(0) : mBindAddress);
    mRunning.store(true, std::memory_order_release);
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "HTTPServer";
    if (!mThread.Begin(&ServerThreadMain, this, &parameters))
    {
        mRunning.store(false, std::memory_order_release);
        close(mListenSocket);
        close(mWakeEvent);
        mListenSocket = mWakeEvent = -1;
        return false;
    }
    return true;
}

bool HTTPServer::Stop()
{
    {
        Zo::Thread::AutoMutex lock(mLock);
        if (!IsRunning() || mStopping)
            return false;
        mStopping = true;
        mRunning.store(false, std::memory_order_release);
        // Wake the server thread instead of pulling its socket away under it.
        const uint64_t one = 1;
        ssize_t written = write(mWakeEvent, &one, sizeof one);
        (void)written;
    }
    // The waits run outside the server's lock: the server thread and the jobs take it to log
    // while they finish. (A caller that holds the lock itself keeps them waiting.)
    const bool ended =
        mThread.WaitForEnd(Zo::Thread::GetThreadTime(kStopWaitMs)) == Zo::Thread::kThreadStatusEnded;
    StopJobs();
    {
        Zo::Thread::AutoMutex lock(mLock);
        if (ended)
        {
            close(mListenSocket);
            close(mWakeEvent);
            mListenSocket = mWakeEvent = -1;
        }
        mStopping = false;
    }
    CloseAllConnections();
    return ended;
}

bool HTTPServer::Restart()
{
    // Not under the lock: Stop waits for jobs that log through it; Start takes it itself.
    if (IsRunning() && !Stop())
        return false;
    return Start();
}

uint32_t HTTPServer::ServerThreadMain(void* context)
{
    static_cast<HTTPServer*>(context)->AcceptLoop();
    return 0;
}

void HTTPServer::AcceptLoop()
{
    pollfd fds[2] = {{mListenSocket, POLLIN, 0}, {mWakeEvent, POLLIN, 0}};
    while (IsRunning())
    {
        fds[0].revents = fds[1].revents = 0;
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (!IsRunning() || (fds[1].revents & POLLIN))
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = accept4(mListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        auto* job = new HTTPServerJob(this, connection);
        // This loop's own reference, until Start has returned: a job whose thread ends at
        // once drops the list's and the thread's references while Start still runs.
        job->AddRef();
        job->AddRef(); // the job list's reference
        {
            Zo::Thread::AutoMutex jobs(mJobListLock);
            mJobs.push_back(job);
        }
        if (!job->Start(mJobHandler ? mJobHandler : &DrainJob, mJobHandlerData))
        {
            job->DrainAndClose();
            job->ReleaseObjects();
        }
        job->Release();
    }
}

void HTTPServer::StopJobs()
{
    std::vector<HTTPServerJob*> jobs;
    {
        Zo::Thread::AutoMutex lock(mJobListLock);
        for (HTTPServerJob* job : mJobs)
        {
            job->AddRef();
            jobs.push_back(job);
        }
    }
    for (HTTPServerJob* job : jobs)
    {
        job->Stop();
        job->Release();
    }
}

void HTTPServer::RemoveJob(HTTPServerJob* job)
{
    {
        Zo::Thread::AutoMutex lock(mJobListLock);
        const auto it = std::find(mJobs.begin(), mJobs.end(), job);
        if (it == mJobs.end())
            return;
        mJobs.erase(it);
    }
    job->Release();
}

uint32_t HTTPServer::GetJobCount()
{
    Zo::Thread::AutoMutex lock(mJobListLock);
    return uint32_t(mJobs.size());
}

void HTTPServer::SetJobHandler(JobHandler handler, void* userData)
{
    Zo::Thread::AutoMutex lock(mLock);
    mJobHandler = handler;
    mJobHandlerData = userData;
}

uint16_t HTTPServer::GetPort()
{
    Zo::Thread::AutoMutex lock(mLock);
    return mPort;
}

bool HTTPServer::SetPort(uint16_t port)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (IsRunning())
        return false;
    mPort = port;
    return true;
}

bool HTTPServer::GetAddress(uint32_t& address, uint16_t& port)
{
    Zo::Thread::AutoMutex lock(mLock);
    address = 0;
    port = 0;
    if (mListenSocket >= 0)
    {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        if (getsockname(mListenSocket, reinterpret_cast<sockaddr*>(&own), &length) == 0 && own.sin_family == AF_INET)
        {
            address = own.sin_addr.s_addr;
            port = own.sin_port;
        }
    }
    else
        address = mBindAddress;
    // Every address: report the first interface's address; the setting stays as it is.
    address = AdvertisedAddress(address);
    if (port == 0)
        port = mPort;
    return address != 0 && port != 0;
}

bool HTTPServer::SetBindAddress(uint32_t address, uint16_t port)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (IsRunning())
        return false;
    mHostName.clear();
    mBindAddress = address;
    mPort = port;
    return true;
}

bool HTTPServer::SetStringField(const char16_t* text, std::u16string& field)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (!text)
        return false;
    const size_t length = std::char_traits<char16_t>::length(text);
    if (length > kMaxStringField || !IsValidServerPath(text, length))
        return false;
    field.assign(text, length);
    return true;
}

std::u16string HTTPServer::GetServerRoot()
{
    Zo::Thread::AutoMutex lock(mLock);
    return mServerRoot;
}

std::u16string HTTPServer::GetLogDirectory()
{
    Zo::Thread::AutoMutex lock(mLock);
    return mLogDirectory;
}

std::u16string HTTPServer::GetErrorPageDirectory()
{
    Zo::Thread::AutoMutex lock(mLock);
    return mErrorPageDirectory;
}

std::u16string HTTPServer::GetDocumentRoot()
{
    Zo::Thread::AutoMutex lock(mLock);
    return mDocumentRoot;
}

void HTTPServer::SetLogEnabled(uint32_t mask, bool on)
{
    Zo::Thread::AutoMutex lock(mLock);
    for (uint32_t bit : {kLogAccess, kLogError, kLogReferer, kLogAgent})
    {
        if (!(mask & bit))
            continue;
        mLogEnabled = on ? (mLogEnabled | bit) : (mLogEnabled & ~bit);
    }
}

void HTTPServer::SetLogLevel(int32_t level)
{
    Zo::Thread::AutoMutex lock(mLock);
    mLogLevel = level;
}

void HTTPServer::SetTimeout(uint32_t seconds)
{
    Zo::Thread::AutoMutex lock(mLock);
    mTimeout = seconds;
}

void HTTPServer::SetKeepAliveTimeout(uint32_t seconds)
{
    Zo::Thread::AutoMutex lock(mLock);
    mKeepAliveTimeout = seconds;
}

void HTTPServer::SetMaxKeepAliveRequests(uint32_t count)
{
    Zo::Thread::AutoMutex lock(mLock);
    mMaxKeepAliveRequests = count;
}

void HTTPServer::SetThreadsPerChild(uint32_t count)
{
    Zo::Thread::AutoMutex lock(mLock);
    mThreadsPerChild = count;
}

void HTTPServer::GetRequestLimits(uint32_t& body, uint32_t& fields) const
{
    body = mRequestBodyLimit;
    fields = mRequestFieldLimit;
}

void HTTPServer::SetRequestLimits(uint32_t body, uint32_t fields)
{
    Zo::Thread::AutoMutex lock(mLock);
    mRequestBodyLimit = body;
    mRequestFieldLimit = fields;
}

void HTTPServer::SetOptions(uint32_t options)
{
    Zo::Thread::AutoMutex lock(mLock);
    mOptions.store(options, std::memory_order_release);
}

void HTTPServer::SetDefaultFileSource(bool on)
{
    Zo::Thread::AutoMutex lock(mLock);
    mDefaultFileSource = on;
}

void HTTPServer::SetLogStream(Zo::IO::IStream* stream)
{
    Zo::Thread::AutoMutex lock(mLock);
    if (stream == mLogStream)
        return;
    if (stream)
        stream->AddRef();
    Zo::IO::IStream* old = mLogStream;
    mLogStream = stream;
    if (old)
        old->Release();
}

bool HTTPServer::GetURL(const char* path, URI& url)
{
    Zo::Thread::AutoMutex lock(mLock);
    // While listening on a port the system chose, that port is the one to name.
    uint16_t port = mPort;
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (mListenSocket >= 0 && getsockname(mListenSocket, reinterpret_cast<sockaddr*>(&own), &length) == 0)
        port = own.sin_port;
    if (!BuildURL(mURL, mHostText.c_str(), ntohs(port), nullptr, path, nullptr, nullptr, nullptr, nullptr, nullptr))
        return false;
    url.SetText(mURL.c_str(), true);
    return true;
}

void HTTPServer::CloseAllConnections()
{
    Zo::Thread::AutoMutex lock(mLock);
    Zo::Thread::AutoMutex jobs(mJobListLock);
    for (HTTPServerJob* job : mJobs)
        if (job->IsConnectionActive())
            job->CloseConnection();
}

void HTTPServer::WriteLog(const char* text, int32_t length)
{
    if (!text)
        return;
    Zo::Thread::AutoMutex lock(mLock);
    if (!mLogStream)
        return;
    const size_t size = length < 0 ? std::strlen(text) : size_t(length);
    mLogStream->Write(text, uint32_t(size));
}

void HTTPServer::LogF(const char* format, ...)
{
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    const int length = Zo::StdC::Vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A line that does not fit is dropped whole.
    if (length < 0 || uint32_t(length) >= kLogLineSize)
        return;
    WriteLog(line, length);
}

const char* HTTPServer::GetHeaderValue(const HTTPHeaderRecord* headers, uint32_t count, const char* name, uint32_t n)
{
    if (!headers || !name)
        return nullptr;
    const size_t nameLength = std::strlen(name);
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* text = headers[i].mText;
        const size_t textLength = strnlen(text, sizeof headers[i].mText);
        if (textLength <= nameLength || Zo::StdC::Strnicmp(text, name, nameLength) != 0 || text[nameLength] != ':')
            continue;
        if (n-- != 0)
            continue;
        const char* value = text + nameLength + 1;
        while (*value == ' ' || *value == '\t')
            ++value;
        return value;
    }
    return nullptr;
}
