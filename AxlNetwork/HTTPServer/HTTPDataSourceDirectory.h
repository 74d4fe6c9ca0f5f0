#pragma once
// HTTPDataSourceDirectory: an HTML listing of a folder under the document root, its
// entries sorted by name without regard to ASCII case.

#include "AxlNetwork/HTTPServer/HTTPDataSource.h"

class HTTPDataSourceDirectory : public HTTPTextDataSource
{
public:
    struct Entry
    {
        std::string mName; // UTF-8; a folder's name ends with '/'
        bool mIsFolder = false;
        int64_t mModified = 0; // seconds since 1970
        uint32_t mSize = 0;    // 0 for folders
    };

    // GET and HEAD only (else 405); 200 for an existing folder that resolves inside the
    // document root, else 404.
    int32_t Check(AppHTTPServer* server, URI& url, int32_t method) override;
    int32_t Prepare(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, int32_t method) override;
    void WriteHeaders(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, std::vector<std::string>& lines) override;

    // The page for the entries (sorted here) of the folder at urlPath; server may be null.
    static std::string BuildPage(AppHTTPServer* server, const std::string& urlPath, std::vector<Entry>& entries);
    // "%b %d, %Y, %I:%M:%S %p" in local time; empty for 0.
    static std::string FormatTime(int64_t seconds);

private:
    std::vector<Entry> mEntries;
    std::string mFolder;
};
