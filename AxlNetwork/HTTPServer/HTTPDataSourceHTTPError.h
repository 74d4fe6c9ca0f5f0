#pragma once
// HTTPDataSourceHTTPError: the small HTML page answering a failed request with its status.

#include "AxlNetwork/HTTPServer/HTTPDataSource.h"

class HTTPDataSourceHTTPError : public HTTPTextDataSource
{
public:
    explicit HTTPDataSourceHTTPError(int32_t status) : mStatus(status) {}

    int32_t Prepare(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, int32_t method) override;
    void WriteHeaders(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, std::vector<std::string>& lines) override;

private:
    int32_t mStatus;
};
