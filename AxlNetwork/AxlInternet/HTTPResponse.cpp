#include "AxlNetwork/AxlInternet/HTTPResponse.h"

#include "Core/AxlKernel/io/IStream.h"

HTTPResponse::~HTTPResponse()
{
    SetBodyStream(nullptr);
}

int32_t HTTPResponse::AddRef()
{
    return ++mRefCount;
}

int32_t HTTPResponse::Release()
{
    const int32_t count = --mRefCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

void HTTPResponse::Reset()
{
    mURL.clear();
    mRequestedURL.clear();
    mRedirects = 0;
    mMajorVersion = mMinorVersion = -1;
    mStatus = 0;
    mReason.clear();
    mHeaders.Clear();
    SetBodyStream(nullptr);
}

void HTTPResponse::SetBodyStream(Zo::IO::IStream* stream)
{
    if (stream == mBodyStream)
        return;
    if (stream)
        stream->AddRef();
    if (mBodyStream)
        mBodyStream->Release();
    mBodyStream = stream;
}
