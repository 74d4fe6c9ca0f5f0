// Fuzz target: the UTF-8 decoders, the UTF-16 encoder on what they produce, and the
// format-free number parsers, fed arbitrary bytes.
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zo::TextEncoding;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int32_t length = static_cast<int32_t>(size);

    // The general converter at a few capacities: it never produces more than the capacity and
    // never consumes more than it was given.
    for (int32_t capacity : {0, 1, 2, 7, length + 2}) {
        std::vector<char16_t> wide(static_cast<size_t>(capacity) + 1);
        int32_t produced = capacity;
        const int32_t consumed = Convert(bytes.data(), length, kEncodingUTF8, wide.data(), &produced, kEncodingUTF16);
        Check(produced >= 0 && produced <= capacity && consumed >= 0 && consumed <= length);
        // What was decoded encodes back to exactly the bytes consumed, unless the input held
        // three-byte surrogate forms that pair up (they re-encode as four bytes).
        std::vector<char> back(static_cast<size_t>(consumed) + 4);
        int32_t backLength = static_cast<int32_t>(back.size());
        Check(Convert(wide.data(), produced, kEncodingUTF16, back.data(), &backLength, kEncodingUTF8) == produced);
        if (bytes.find('\xED') == std::string::npos)
            Check(backLength == consumed && std::memcmp(back.data(), bytes.data(), static_cast<size_t>(consumed)) == 0);
    }

    // The strict decoder: the count it reports is what a large enough buffer receives.
    const ptrdiff_t needed = Zo::StdC::Strlcpy8To16(nullptr, bytes.data(), 0, size);
    std::vector<char16_t> wide(size + 1);
    const ptrdiff_t written = Zo::StdC::Strlcpy8To16(wide.data(), bytes.data(), wide.size(), size);
    Check(needed == written);
    char16_t small[3];
    Zo::StdC::Strlcpy8To16(small, bytes.data(), 3, size);
    Check(small[0] == 0 || small[1] == 0 || small[2] == 0);

    // Terminated buffer conversion.
    char16_t buffer[5];
    const int32_t n = ConvertToUTF16(buffer, 5, bytes.data(), length);
    Check(n >= 0 && n < 5 && buffer[n] == 0);
    const std::u16string text = ConvertToString16FromString8(bytes);
    std::string utf8 = ConvertToString8FromString16(text);
    Check(utf8.size() <= bytes.size() + text.size());

    // Number parsers on the zero-terminated text, in both widths.
    const char* end = nullptr;
    (void)Zo::StdC::Atof(bytes.c_str(), &end);
    Check(end >= bytes.c_str() && end <= bytes.c_str() + bytes.size());
    (void)Zo::StdC::StrtoI64(bytes.c_str(), &end, 0);
    Check(end >= bytes.c_str() && end <= bytes.c_str() + bytes.size());
    (void)Zo::StdC::StrtoU64(bytes.c_str(), &end, size > 0 ? data[0] % 40 : 10);
    Check(end >= bytes.c_str() && end <= bytes.c_str() + bytes.size());
    std::u16string widened(bytes.begin(), bytes.end());
    const char16_t* wideEnd = nullptr;
    (void)Zo::StdC::Atof16(widened.c_str(), &wideEnd);
    Check(wideEnd >= widened.c_str() && wideEnd <= widened.c_str() + widened.size());
    return 0;
}
