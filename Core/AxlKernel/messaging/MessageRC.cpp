/*
 * Counts a message's holders; Release returns a saved count because the object may be gone by
 * then.
 */
#include "Core/AxlKernel/messaging/MessageRC.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::Messaging {

int32_t MessageRC::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t MessageRC::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

} // namespace Zo::Messaging
