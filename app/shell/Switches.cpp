/*
 * Looks switches up on the command line and turns their text into numbers. Has and Value ask
 * CommandLine; the parsers work on the text alone and store a number only after their checks pass,
 * so a caller's default survives a refusal. Two grammars live here: ReadDecimal takes an optional
 * sign, while ParseWholeNumber and the millisecond parsers built on it take digits only.
 */
#include "app/shell/Switches.h"

#include "Core/AxlKernel/system/CommandLine.h"

#include <algorithm>

namespace Switches {

namespace {

// Reads an optional sign and decimal digits from position; false when no digit follows.
bool ReadDecimal(const std::u16string& text, size_t& position, int32_t& value)
{
    bool negative = false;
    if (position < text.size() && (text[position] == u'-' || text[position] == u'+')) {
        negative = text[position] == u'-';
        ++position;
    }
    size_t start = position;
    int64_t number = 0;
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
        number = number * 10 + (text[position] - u'0');
        // Checked at each digit, so the 64-bit total cannot overflow however long the text is. The
        // sign is applied later, which means that -2147483648 is refused too.
        if (number > INT32_MAX)
            return false;
        ++position;
    }
    if (position == start)
        return false;
    value = int32_t(negative ? -number : number);
    return true;
}

} // namespace

bool Has(const CommandLine& commandLine, const char16_t* name)
{
    return commandLine.FindSwitch(name, false, nullptr, 0) >= 0;
}

bool Value(const CommandLine& commandLine, const char16_t* name, std::u16string& value)
{
    std::u16string found;
    if (commandLine.FindSwitch(name, false, &found, 0) < 0 || found.empty())
        return false;
    value = found;
    return true;
}

bool DecimalValue(const CommandLine& commandLine, const char16_t* name, int32_t& value)
{
    std::u16string text;
    if (!Value(commandLine, name, text))
        return false;
    size_t position = 0;
    int32_t number = 0;
    // The whole text has to be used up: "12ms" is refused although it starts with a number.
    if (!ReadDecimal(text, position, number) || position != text.size())
        return false;
    value = number;
    return true;
}

bool ParseResolution(const std::u16string& value, int32_t& width, int32_t& height)
{
    size_t position = 0;
    int32_t w = 0;
    int32_t h = 0;
    if (!ReadDecimal(value, position, w) || position >= value.size() || value[position] != u'x')
        return false;
    ++position;
    // As with the scanf format, text after the height is ignored: "800x600" and "800x600@60" both
    // give 800 and 600.
    if (!ReadDecimal(value, position, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool ParseWholeNumber(const std::u16string& value, uint32_t least, uint32_t most, uint32_t& out,
                      WholeNumberFault& fault)
{
    if (value.empty()) {
        fault = WholeNumberFault::kEmpty;
        return false;
    }
    // 64 bits hold most + 1 even for the largest most. With most at 1000, "99999" runs through 9,
    // 99, 999, 1001 and 1001, and ends out of range.
    uint64_t number = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9') {
            fault = WholeNumberFault::kNotDigits;
            return false;
        }
        // Past the limit the digits still count (a later letter is still no number).
        number = std::min<uint64_t>(number * 10 + uint64_t(c - u'0'), uint64_t(most) + 1);
    }
    if (number < least || number > most) {
        fault = WholeNumberFault::kOutOfRange;
        return false;
    }
    out = uint32_t(number);
    fault = WholeNumberFault::kNone;
    return true;
}

bool ParseWholeMs(const std::u16string& value, int32_t least, int32_t most, int32_t& ms, std::string& error)
{
    // Negative bounds become 0 for the unsigned parser; the message below still quotes the
    // caller's own bounds.
    const uint32_t low = uint32_t(std::max(least, 0));
    const uint32_t high = uint32_t(std::max(most, 0));
    uint32_t number = 0;
    WholeNumberFault fault = WholeNumberFault::kNone;
    // A negative most admits no value: the parser is skipped, fault stays kNone and the last
    // branch reports the range.
    if (most < 0 || !ParseWholeNumber(value, low, high, number, fault)) {
        if (fault == WholeNumberFault::kEmpty)
            error = "no number";
        else if (fault == WholeNumberFault::kNotDigits)
            error = "not a number";
        else
            error = "out of range (" + std::to_string(least) + " to " + std::to_string(most) + " ms)";
        return false;
    }
    ms = int32_t(number);
    return true;
}

bool ParseTargetFrameMs(const std::u16string& value, int32_t& ms, std::string& error)
{
    return ParseWholeMs(value, 0, kMaxTargetFrameMs, ms, error);
}

} // namespace Switches
