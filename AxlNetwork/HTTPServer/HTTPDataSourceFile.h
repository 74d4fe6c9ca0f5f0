#pragma once
// HTTPDataSourceFile: a file under the server's document root, sent as it is with the
// content type of its extension.

#include "AxlNetwork/HTTPServer/HTTPDataSource.h"

namespace Zo::IO {
class FileStream;
}

class HTTPDataSourceFile : public HTTPDataSource
{
public:
    HTTPDataSourceFile() = default;

    // GET and HEAD only (else 405); 200 for an existing file (not a folder) that resolves
    // inside the document root, else 404.
    int32_t Check(AppHTTPServer* server, URI& url, int32_t method) override;
    int32_t Prepare(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, int32_t method) override;
    uint32_t GetContentLength(AppHTTPServer* server, AppHTTPServerJob* job, URI& url) override;
    void WriteHeaders(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, std::vector<std::string>& lines) override;
    int32_t Read(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, void* buffer, int32_t size) override;
    void End(AppHTTPServer* server, AppHTTPServerJob* job, URI& url) override;

protected:
    ~HTTPDataSourceFile() override;

private:
    void CloseFile();

    Zo::IO::FileStream* mFile = nullptr;
    std::string mPath;
    uint32_t mSize = 0;
    uint32_t mBytesRead = 0;
};
