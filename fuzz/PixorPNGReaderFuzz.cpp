// Fuzz target: the image reader over arbitrary bytes, opened as PNG and by detection.
#include "FuzzImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader(data, size, Pixor::kPixorCodecPNG);
}
