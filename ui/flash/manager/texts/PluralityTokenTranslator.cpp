/*
 * Answers tokens for plural choices, tuning values and line breaks, keeping one property list
 * between calls. The order of tokens in a text matters: a prop_file token must come before the
 * tuning tokens that read from it, and it stays in force until the next one. A plural token
 * resolves its key through the same Translate, so a tuning value can steer the choice.
 */
#include "ui/flash/manager/texts/PluralityTokenTranslator.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "ui/flash/manager/texts/UITextHelpers.h"

#include <new>
#include <string_view>

namespace {

// A whole hexadecimal number (an optional "0x" first); false for anything else or past 32 bits.
bool ParseHex(std::u16string_view text, uint32_t& value)
{
    // The prefix goes only when something follows it: "0x1F" leaves "1F", which gives 31, while a
    // bare "0x" stays whole and fails at the "x".
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.remove_prefix(2);
    // Eight digits fill 32 bits exactly, so the shift below never loses any. Leading zeros count
    // towards the eight.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char16_t c : text)
    {
        const int digit = Zo::HexDigitValue(c);
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    return true;
}

} // namespace

cPluralityTokenTranslator* cPluralityTokenTranslator::Create() { return new (std::nothrow) cPluralityTokenTranslator(); }

cPluralityTokenTranslator::~cPluralityTokenTranslator()
{
    if (mTuning)
        mTuning->Release();
}

bool cPluralityTokenTranslator::Translate(const std::u16string& token, std::u16string& out)
{
    if (token.starts_with(u"^p"))
        return TranslatePlural(token, out);
    // A loaded file leaves out untouched; the 10 is the length of the prefix, as are 13 and 11 for
    // the tuning tokens below.
    if (token.starts_with(u"prop_file:"))
        return LoadTuning(token.substr(10));
    const bool isFloat = token.starts_with(u"tuning_float:");
    if (mTuning && (isFloat || token.starts_with(u"tuning_int:")))
    {
        uint32_t id = 0;
        if (!ParseHex(std::u16string_view(token).substr(isFloat ? 13 : 11), id))
            return false;
        if (isFloat)
        {
            float value = 0.0f;
            if (!cPropertyList::GetFloat(mTuning, id, value))
                return false;
            out = FormatFloat16("%f", double(value));
            if (out.size() > 256)
                out.resize(256);
            return true;
        }
        int32_t value = 0;
        if (!cPropertyList::GetInt32(mTuning, id, value))
            return false;
        out = FormatWhole16(double(value));
        return true;
    }
    if (token == u"br")
    {
        out = u"\n";
        return true;
    }
    return false;
}

bool cPluralityTokenTranslator::TranslatePlural(const std::u16string& token, std::u16string& out)
{
    std::u16string_view rest = std::u16string_view(token).substr(2);
    std::u16string_view parts[3];
    size_t count = 0;
    while (true)
    {
        // "^pcount^item^items" splits into "count", "item" and "items". The check for a fourth
        // part comes before the store, which keeps the array in bounds. An empty part is accepted,
        // so "^pcount^^s" adds an "s" only for the plural.
        const size_t cut = rest.find(u'^');
        if (count == 3)
            return false;
        parts[count++] = rest.substr(0, cut);
        if (cut == std::u16string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (count != 3)
        return false;
    const std::u16string key(parts[0]);
    std::u16string value;
    // The key ends at the first "^", so it cannot be a plural token itself and this call goes no
    // deeper.
    bool known = Translate(key, value);
    if (!known)
    {
        value.clear();
        cStringDetokenizer* program = cLocalizedAssetString::GetDetokenizer();
        known = program && program->ResolveToken(key, value);
    }
    if (!known)
        return false;
    // The comparison is on text: an integer tuning value of 1 gives "1" and the singular, but a
    // float one gives "1.000000" and the plural.
    out = value == u"1" ? std::u16string(parts[1]) : std::u16string(parts[2]);
    return true;
}

bool cPluralityTokenTranslator::LoadTuning(const std::u16string& arguments)
{
    const size_t bang = arguments.find(u'!');
    if (bang == std::u16string::npos)
        return false;
    // Dropped before the new numbers are parsed, so a failed load leaves no list rather than the
    // previous one. Only a token without "!" keeps the old list.
    if (mTuning)
        mTuning->Release();
    mTuning = nullptr;
    uint32_t instance = 0;
    uint32_t group = 0;
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || !ParseHex(std::u16string_view(arguments).substr(0, bang), instance) ||
        !ParseHex(std::u16string_view(arguments).substr(bang + 1), group))
        return false;
    cPropertyList* list = nullptr;
    if (!properties->GetPropertyList(instance, group, list) || !list)
        return false;
    mTuning = list;
    return true;
}
