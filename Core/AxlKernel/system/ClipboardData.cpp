#include "Core/AxlKernel/system/ClipboardData.h"

ClipboardData::ClipboardData(uint32_t format, const void* data, uint32_t size) : mFormat(format)
{
    if (data && size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.assign(bytes, bytes + size);
    }
}

int32_t ClipboardData::AddRef()
{
    return ++mRefCount;
}

int32_t ClipboardData::Release()
{
    if (mRefCount <= 1)
    {
        delete this;
        return 0;
    }
    return --mRefCount;
}
