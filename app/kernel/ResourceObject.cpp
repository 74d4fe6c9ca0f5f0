/*
 * Keeps references and the cache mark in one atomic word, counting references in steps of 2 so
 * that bit 0 stays untouched.
 */
#include "app/kernel/ResourceObject.h"

int32_t cResourceObject::AddRef()
{
    return (mCountWord.fetch_add(2) + 2) >> 1;
}

int32_t cResourceObject::Release()
{
    const int32_t word = mCountWord.fetch_sub(2) - 2;
    // A marked object without references has word 1, so it is not destroyed here.
    if (word == 0) {
        // References taken while the object is destroyed must not destroy it again.
        mCountWord.store(2);
        delete this;
        return 0;
    }
    if (word == 3 && mOwner)
        mOwner->OnOnlyCacheReference(this);
    return word;
}

void* cResourceObject::Cast(uint32_t typeId)
{
    return typeId == kTypeIdBase ? this : nullptr;
}

void cResourceObject::SetCacheMark(bool marked)
{
    if (marked)
        mCountWord.fetch_or(1);
    else
        mCountWord.fetch_and(~1);
}
