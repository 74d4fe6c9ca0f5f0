#include "AxlNetwork/AxlInternet/HTTPRequestBody.h"

int32_t HTTPRequestBody::AddRef()
{
    return ++mRefCount;
}

int32_t HTTPRequestBody::Release()
{
    int32_t count = mRefCount.load();
    while (count > 1)
        if (mRefCount.compare_exchange_weak(count, count - 1))
            return count - 1;
    delete this;
    return 0;
}
