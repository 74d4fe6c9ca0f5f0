/*
 * Gives the origin as focus, and so as view point.
 */
#include "client/cameras/NullCamera.h"

float* cNullCamera::GetFocus(float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    return out;
}
