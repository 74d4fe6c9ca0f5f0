#pragma once
// HTTPDataSource: what answers one request of the embedded server. The job asks Check,
// then Prepare, GetContentLength and WriteHeaders for the head, Read until it gives less
// than one byte, and End. Reference counted; made with one reference.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class AppHTTPServer;
class AppHTTPServerJob;
class URI;

class HTTPDataSource
{
public:
    static constexpr uint32_t kInterfaceId = 0xEE3F516Eu;
    // A content length announcing a body of unknown length, sent in chunks.
    static constexpr uint32_t kLengthChunked = 0x7FFFFFFFu;
    // A content length announcing a body that ends when the connection closes.
    static constexpr uint32_t kLengthUntilClose = 0x7FFFFFFEu;

    HTTPDataSource() = default;
    HTTPDataSource(const HTTPDataSource&) = delete;
    HTTPDataSource& operator=(const HTTPDataSource&) = delete;

    int32_t AddRef();
    int32_t Release();
    void* QueryInterface(uint32_t id) { return id == kInterfaceId ? this : nullptr; }

    // The status this source would answer the request with (200 when it can answer).
    virtual int32_t Check(AppHTTPServer* server, URI& url, int32_t method);
    // Gets the answer ready; its status, 0 when it cannot answer after all.
    virtual int32_t Prepare(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, int32_t method) = 0;
    virtual uint32_t GetContentLength(AppHTTPServer* server, AppHTTPServerJob* job, URI& url) = 0;
    // Header lines, each ending in CR LF.
    virtual void WriteHeaders(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, std::vector<std::string>& lines);
    // Up to size bytes of the body; less than 1 at the end or on failure.
    virtual int32_t Read(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, void* buffer, int32_t size) = 0;
    virtual void End(AppHTTPServer* server, AppHTTPServerJob* job, URI& url) = 0;

protected:
    virtual ~HTTPDataSource() = default;

private:
    std::atomic<int32_t> mRefCount{0};
};

// A data source whose whole answer is one text, read from the front.
class HTTPTextDataSource : public HTTPDataSource
{
public:
    uint32_t GetContentLength(AppHTTPServer* server, AppHTTPServerJob* job, URI& url) override;
    int32_t Read(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, void* buffer, int32_t size) override;
    void End(AppHTTPServer*, AppHTTPServerJob*, URI&) override {}
    const std::string& GetText() const { return mText; }

protected:
    std::string mText;
    size_t mPosition = 0;
};
