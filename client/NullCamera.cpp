/*
 * A reference-counted camera that reports a zero focus.
 */
#include "client/NullCamera.h"

int32_t cNullCamera::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Keeps a nested acquire and release during destruction from deleting twice.
    mRefCount = 1;
    delete this;
    return 0;
}

float* cNullCamera::GetFocus(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    return out;
}
