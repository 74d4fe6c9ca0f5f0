#pragma once
// Called by the HTTP client once a response head has been read, before the body. Returning
// false ends the job as rejected without reading the body; a hook may also put another
// stream in place of the response's body stream (for example for error statuses).

class HTTPResponse;

class IHTTPResponseHeadHook
{
public:
    virtual ~IHTTPResponseHeadHook() = default;
    virtual bool OnResponseHead(HTTPResponse& response) = 0;
};
