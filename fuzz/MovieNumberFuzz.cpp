// Fuzz target of the numbers Flash movies pass to the game: any text (read as 16-bit units) is
// either refused or gives an integer whose distance to the number read is at most one half.
#include "app/shell/states/MovieNumber.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 512)
        return 0;
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * 2);
    int32_t value = 0;
    if (MovieNumberToInt(text, value))
    {
        const double number = Zo::StdC::Atof16(text.c_str());
        if (!std::isfinite(number) || std::fabs(number - double(value)) > 0.5)
            std::abort();
    }
    return 0;
}
