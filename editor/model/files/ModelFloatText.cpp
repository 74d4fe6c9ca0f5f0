/*
 * Turns a float into text, settling NaN, infinities and zero by hand before the number formatter
 * is asked.
 */
#include "editor/model/files/ModelFloatText.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>

namespace {

void Copy(const char16_t* text, char16_t* buffer)
{
    while ((*buffer++ = *text++) != 0)
    {
    }
}

} // namespace

char16_t* FormatModelFloat(float value, char16_t* buffer)
{
    // The sign bit is tested because a NaN compares false with everything, so value < 0 could not
    // show its sign.
    if (std::isnan(value))
        Copy(std::signbit(value) ? u"-nan" : u"nan", buffer);
    else if (std::isinf(value))
        Copy(value < 0 ? u"-inf" : u"inf", buffer);
    else if (value == 0.0f)
        Copy(u"0", buffer);
    else if (!Zo::StdC::Ftoa16(double(value), buffer, kModelFloatTextCapacity, 6, true))
        Copy(u"0", buffer); // cannot happen: any float fits
    return buffer;
}
