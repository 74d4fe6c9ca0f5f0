// Fuzz target of "makefilename" formats: the first byte picks the input (even: a float made of
// the next four bytes, odd: a symbol of the text after the format's terminator), the rest is the
// format up to a zero byte. An accepted format writes a terminated result of at most 1,000
// characters; a refused one writes nothing past the first byte. Neither reads past the input.
#include "audio/patches/objects/SelectionObjects.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ZoPd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const bool symbol = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t end = rest.find('\0');
    const std::string format = rest.substr(0, end);
    const std::string tail = end == std::string::npos ? std::string() : rest.substr(end + 1);
    t_atom input{};
    if (symbol)
        input = SymbolAtom(t_symbol{0, tail.c_str()});
    else
    {
        float f = 0.0f;
        std::memcpy(&f, tail.data(), tail.size() < sizeof f ? tail.size() : sizeof f);
        input = FloatAtom(f);
    }
    char out[kFileNameBytes + 2];
    std::memset(out, 0x55, sizeof out);
    if (FormatFileName(format.c_str(), input, out))
    {
        if (std::strlen(out) > kFileNameBytes)
            std::abort();
    }
    if (out[kFileNameBytes + 1] != 0x55)
        std::abort();
    return 0;
}
