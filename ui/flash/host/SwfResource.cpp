/*
 * Counts a movie's references and deletes it at zero.
 */
#include "ui/flash/host/SwfResource.h"

int32_t cSwfResource::AddRef() { return ++mRefCount; }

int32_t cSwfResource::Release()
{
    // Kept in a local, since the member is gone after the delete.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}
