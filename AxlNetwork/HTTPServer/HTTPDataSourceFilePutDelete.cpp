/*
 * Turns each request down with a status alone; the answer depends on the method, never on the URL
 * or the server.
 */
#include "AxlNetwork/HTTPServer/HTTPDataSourceFilePutDelete.h"

#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"

int32_t HTTPDataSourceFilePutDelete::Check(AppHTTPServer*, URI&, int32_t method)
{
    return method == kHTTPMethodPut || method == kHTTPMethodDelete ? 404 : 405;
}

int32_t HTTPDataSourceFilePutDelete::Prepare(AppHTTPServer* server, AppHTTPServerJob*, URI& url, int32_t method)
{
    return Check(server, url, method);
}
