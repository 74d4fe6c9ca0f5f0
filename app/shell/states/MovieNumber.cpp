#include "app/shell/states/MovieNumber.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>

bool MovieNumberToInt(const std::u16string& text, int32_t& value)
{
    if (text.empty())
        return false;
    const char16_t* end = nullptr;
    const double number = Zo::StdC::Atof16(text.c_str(), &end);
    // Something must have been read, and nothing may follow it (the text may hold a NUL).
    if (!end || end == text.c_str() || end != text.c_str() + text.size())
        return false;
    // The reader takes an exponent without a mantissa ("e5"): the mantissa needs a digit.
    bool digits = false;
    for (char16_t c : text)
    {
        if (c == u'e' || c == u'E')
            break;
        digits = digits || (c >= u'0' && c <= u'9');
    }
    if (!digits || !std::isfinite(number))
        return false;
    const double rounded = std::round(number);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return false;
    value = int32_t(rounded);
    return true;
}

bool MovieBool(const std::u16string& text)
{
    int32_t number = 0;
    return text == u"true" || (MovieNumberToInt(text, number) && number != 0);
}
