#pragma once
// HTTPDataSourceFilePutDelete: the place of uploads and deletions. PUT and DELETE are not
// served: its check answers 404 for them and 405 for any other method, and it changes no
// file.

#include "AxlNetwork/HTTPServer/HTTPDataSource.h"

class HTTPDataSourceFilePutDelete : public HTTPTextDataSource
{
public:
    int32_t Check(AppHTTPServer* server, URI& url, int32_t method) override;
    // Answers what the check answers; nothing is written or removed.
    int32_t Prepare(AppHTTPServer* server, AppHTTPServerJob* job, URI& url, int32_t method) override;
};
