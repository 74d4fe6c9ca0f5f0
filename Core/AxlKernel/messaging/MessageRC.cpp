#include "Core/AxlKernel/messaging/MessageRC.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::Messaging {

int32_t MessageRC::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t MessageRC::Release()
{
    if (Zo::ReleaseCount(mRefCount))
    {
        delete this;
        return 0;
    }
    return GetRefCount();
}

} // namespace Zo::Messaging
