#include "AxlNetwork/AxlInternet/HTTPResponse.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

HTTPResponse::~HTTPResponse()
{
    SetBodyStream(nullptr);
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
    zostl::IntrusivePtrAssign(mBodyStream, stream);
}
