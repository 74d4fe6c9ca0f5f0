#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

int32_t HTTPRequestBody::AddRef()
{
    return ++mRefCount;
}

int32_t HTTPRequestBody::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}
