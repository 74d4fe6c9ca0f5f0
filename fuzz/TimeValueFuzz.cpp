// Fuzz target of the time-value text reader: any text is read or refused, never overflowing.
#include "Core/VardaSDK/include/VardaSDK/TimeValue.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
    TimeValue value(-7);
    if (!TimeValue::parse(text.c_str(), value) && value.mMicroseconds != -7)
        std::abort();
    return 0;
}
