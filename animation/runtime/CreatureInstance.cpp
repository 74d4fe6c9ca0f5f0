/*
 * Ties the rig's reference to the body's lifetime.
 */
#include "animation/runtime/CreatureInstance.h"

#include "animation/runtime/CreatureRig.h"

cCreatureInstance::cCreatureInstance(cCreatureRig* rig) : mRig(rig)
{
    if (mRig)
        mRig->AddRef();
}

cCreatureInstance::~cCreatureInstance()
{
    if (mRig)
        mRig->Release();
}

int32_t cCreatureInstance::Release()
{
    const int32_t count = --mRefCount;
    // A body released without any AddRef goes from 0 to -1 and is deleted too.
    if (count < 1)
    {
        delete this;
        return 0;
    }
    return count;
}
