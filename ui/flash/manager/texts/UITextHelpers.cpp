/*
 * Fetches localized strings, replaces their tokens and writes numbers as text. LocalizedText joins
 * the first two steps: it looks up the raw string and hands it to DetokenizeWith, which walks it
 * once from left to right. Replacement text is appended without being scanned again, so a tilde
 * inside a value starts no new token.
 */
#include "ui/flash/manager/texts/UITextHelpers.h"

#include "app/kernel/LocalizedAssetString.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <cmath>
#include <cstdio>
#include <string_view>

bool LookUpRawText(uint32_t table, uint32_t stringId, std::u16string& out)
{
    cLocalizedAssetString text;
    if (!text.Set(table, stringId))
        return false;
    const char16_t* raw = text.GetSourceText();
    // A string that is found but has no source text counts as present and empty, so LocalizedText
    // shows nothing for it instead of "***".
    out = raw ? raw : u"";
    return true;
}

std::u16string LocalizedText(uint32_t table, uint32_t stringId, const cStringDetokenizer::Override* overrides,
                             uint32_t count)
{
    std::u16string raw;
    if (!LookUpRawText(table, stringId, raw))
        return u"***";
    return DetokenizeWith(raw, nullptr, overrides, count);
}

std::u16string DetokenizeWith(const std::u16string& text, cStringTokenTranslator* translator,
                              const cStringDetokenizer::Override* overrides, uint32_t count)
{
    std::u16string out;
    out.reserve(text.size());
    std::u16string_view rest(text);
    cStringDetokenizer* program = cLocalizedAssetString::GetDetokenizer();
    while (!rest.empty())
    {
        const size_t open = rest.find(u'~');
        // Without an opening tilde, close is "not found" as well, so one test covers plain text
        // and an unterminated token. In "A ~x~ b" open is 2 and close 4, which leaves "x" as the
        // token and " b" as the rest.
        const size_t close = open == std::u16string_view::npos ? open : rest.find(u'~', open + 1);
        if (close == std::u16string_view::npos)
        {
            out.append(rest);
            break;
        }
        out.append(rest.substr(0, open));
        const std::u16string token(rest.substr(open + 1, close - open - 1));
        rest.remove_prefix(close + 1);
        if (token.empty())
        {
            out.push_back(u'~');
            continue;
        }
        bool known = false;
        std::u16string value;
        const uint32_t id = TokenId(token);
        // The first entry with the id wins, and count is ignored when overrides is null.
        for (uint32_t i = 0; overrides && i < count && !known; ++i)
            if (overrides[i].mId == id)
            {
                value = overrides[i].mText;
                known = true;
            }
        if (!known && translator)
            known = translator->Translate(token, value);
        if (!known && program)
        {
            // A translator that refused the token may have written to value already.
            value.clear();
            known = program->ResolveToken(token, value);
        }
        if (known)
            out.append(value);
        else
            out.append(u"~").append(token).append(u"~");
    }
    return out;
}

uint32_t TokenId(const std::u16string& name) { return Zo::HashKeyName(std::u16string_view(name)); }

uint32_t TokenId(const char* name) { return TokenId(AsciiTo16(name)); }

std::u16string AsciiTo16(const char* text)
{
    std::u16string out;
    // Going through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = text; c && *c; ++c)
        out.push_back(char16_t(static_cast<unsigned char>(*c)));
    return out;
}

std::u16string FormatFloat16(const char* format, double value)
{
    // Large enough for any double under "%f": 309 digits, the point, six decimals, a sign and the
    // terminator take 318 bytes.
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, format, value);
    return AsciiTo16(buffer);
}

std::u16string FormatWhole16(double value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", FlashNumberToInt(value, eFlashRounding::kTruncate));
    return AsciiTo16(buffer);
}

double RoundNearestEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1.0;
    if (fraction < 0.5)
        return floor;
    // Only exact halves get here: 2.5 has the even floor 2 and gives 2, 3.5 has the odd floor 3
    // and gives 4.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double RoundUp(double value)
{
    // 20.2 rounds to 20, which is below it, and gives 21; 20.7 rounds to 21 and stays.
    const double nearest = RoundNearestEven(value);
    return nearest < value ? nearest + 1.0 : nearest;
}
