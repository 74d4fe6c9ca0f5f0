// Fuzz target: the quoted splitting of command lines and text lines, switch look-up and
// wildcard matching. The input is one line; its first byte picks the delimiter.
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char delimiter = size > 0 && data[0] % 2 ? ',' : ' ';

    std::vector<std::string> fields = {"keep"};
    const uint32_t n = Zo::TextUtil::Split(input.data(), int32_t(input.size()), delimiter, fields);
    if (n > fields.size() || (n == 0 && fields[0] != "keep"))
        std::abort();
    std::vector<std::string> limited;
    if (Zo::TextUtil::Split(input.data(), int32_t(input.size()), delimiter, limited, 2) > 2)
        std::abort();

    std::u16string wide;
    for (unsigned char c : input)
        wide.push_back(char16_t(c));
    std::vector<std::u16string> wideFields;
    if (Zo::TextUtil::Split16(wide.data(), int32_t(wide.size()), char16_t(delimiter), wideFields) != n)
        std::abort(); // both widths cut the same line alike

    // The text before the first NUL is a command line.
    CommandLine line;
    line.SetCommandLine(input.c_str());
    for (uint32_t i = 0; i < line.GetArgumentCount(); ++i) {
        const std::u16string& argument = line.GetArgument(int32_t(i));
        std::u16string value;
        const bool isSwitch = argument.size() > 1 && (argument[0] == u'-' || argument[0] == u'/');
        if (isSwitch && line.FindSwitch(argument.c_str(), true, &value) < 0)
            std::abort(); // a switch argument is found by its own name
    }
    line.GetCommandLineText();
    line.FindSwitch(u"dataDir", false, nullptr, -3);

    // The halves as text and pattern.
    const std::string text8 = input.substr(0, size / 2).c_str();
    const std::string pattern8 = input.substr(size / 2).c_str();
    const bool exact = Zo::TextUtil::WildcardMatch(text8.c_str(), pattern8.c_str(), true);
    const bool folded = Zo::TextUtil::WildcardMatch(text8.c_str(), pattern8.c_str(), false);
    if (exact && !folded)
        std::abort(); // folding never loses a match
    return 0;
}
