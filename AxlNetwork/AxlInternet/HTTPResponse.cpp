#include "AxlNetwork/AxlInternet/HTTPResponse.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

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
    if (!Zo::ReleaseCount(mRefCount))
        return mRefCount.load();
    delete this;
    return 0;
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
