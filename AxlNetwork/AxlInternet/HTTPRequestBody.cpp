#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

int32_t HTTPRequestBody::AddRef()
{
    return ++mRefCount;
}

int32_t HTTPRequestBody::Release()
{
    if (!Zo::ReleaseCount(mRefCount))
        return mRefCount.load();
    delete this;
    return 0;
}
