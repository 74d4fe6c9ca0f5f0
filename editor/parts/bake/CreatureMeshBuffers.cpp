/*
 * Counts references to the shared mesh buffers; the last release deletes them.
 */
#include "editor/parts/bake/CreatureMeshBuffers.h"

int32_t cCreatureMeshBuffers::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t cCreatureMeshBuffers::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    // Returns the local copy, since mRefCount is gone after the delete.
    return left;
}
