// The HTTP client's response readers (status line, header block, body framing, chunked
// bodies) on bytes from an in-memory connection. The first byte picks the method, whether
// the rest is a whole response or only a chunked body, and how many bytes each receive
// returns.

#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/HTTPVocabulary.h"
#include "AxlNetwork/AxlInternet/HTTPWire.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (control & 0x80)
        input = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + input;
    static const int32_t kMethods[] = {kHTTPMethodGet, kHTTPMethodHead, kHTTPMethodPost, kHTTPMethodPut};

    AxlTest::cMemorySocket socket(input);
    socket.mPiece = (control >> 2) & 0x1F;
    AxlTest::cStringStream body;
    HTTPRequest* request = nullptr;
    CreateHTTPRequest("http://fuzz.test/", &body, &request);
    request->SetMethod(kMethods[control & 3]);
    HTTPJob job;
    job.mRequest = request;
    job.mResponse = new HTTPResponse();
    job.mResponse->AddRef();
    job.mResponse->SetBodyStream(&body);
    HTTPWire wire(64);
    wire.mSocket = &socket;
    wire.BeginJob(job);
    if (wire.ReadResponseHead())
        wire.ReadResponseBody();
    job.mResponse->Release();
    request->Release();
    return 0;
}
