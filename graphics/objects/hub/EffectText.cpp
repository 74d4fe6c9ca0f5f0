/*
 * Converts the label to 16-bit on each call; the returned pointer lasts until the next.
 */
#include "graphics/objects/hub/EffectText.h"

#include "Core/AxlKernel/text/TextEncoding.h"

const char16_t* cEffectText::GetText()
{
    mShown = ConvertToString16FromString8(mText);
    return mShown.c_str();
}
