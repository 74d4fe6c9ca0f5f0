// Number and currency formatting with the current locale's separators and templates.
#include "Core/AxlKernel/text/NumberFormat.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/FormatTemplate.h"
#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/NumberText.h"

#include <string>

namespace Zo::StdC {

namespace {

// Room for the parsed fields of one number or currency template. The size goes into the parser
// through count, which comes back as the number of fields in use.
constexpr int32_t kNumberFields = 8;
constexpr int32_t kSettingsFields = 16;

std::u16string LocaleText(int32_t kind, const char16_t* fallback)
{
    std::u16string text;
    if (!GetLocaleInfo16(kind, 0, text))
        text = fallback;
    return text;
}

// Copies text out as every formatter does; returns its full length.
int32_t CopyOut(const std::u16string& text, char16_t* buffer, size_t capacity)
{
    // The capacity test comes first because capacity - 1 would wrap around for 0. With "1,234" and
    // capacity 4, n is 3, the buffer holds "1,2" and the result is still 5, so a caller can tell
    // that the text was cut.
    if (buffer && capacity > 0) {
        const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
        text.copy(buffer, n);
        buffer[n] = 0;
        buffer[capacity - 1] = 0;
    }
    return int32_t(text.size());
}

// Gives each template field of a kind the numbers and flags of the settings field of that kind.
bool ApplySettings(const char16_t* settings, FormatTemplateField* fields, int32_t count)
{
    // No settings is a success that leaves the template's own numbers and flags in force.
    if (!settings)
        return true;
    FormatTemplateField parsed[kSettingsFields];
    int32_t parsedCount = kSettingsFields;
    if (!ParseFormatTemplate16(settings, parsed, &parsedCount, nullptr))
        return false;
    // These flags describe how a field treats the literal text around it, so they stay with the
    // template. The optional flag is not among them: a settings code without it makes an optional
    // fraction mandatory, and LeaveOutEmptyFraction then keeps it.
    constexpr uint32_t kKept = kTemplateFlagNext | kTemplateFlagPrevious | kTemplateFlagOmit;
    // Settings codes apply in order, so the last of several codes of one kind wins, and a code
    // whose kind the template lacks has no effect.
    for (int32_t s = 0; s < parsedCount; ++s)
        for (int32_t i = 0; i < count; ++i)
            if (fields[i].mKind == parsed[s].mKind) {
                fields[i].mFirstNumber = parsed[s].mFirstNumber;
                fields[i].mSecondNumber = parsed[s].mSecondNumber;
                fields[i].mFlags = (fields[i].mFlags & kKept) | (parsed[s].mFlags & ~kKept);
            }
    return true;
}

// An optional fraction without digits is left out, and with it an optional decimal point that
// is not the first field.
void LeaveOutEmptyFraction(FormatTemplateField* fields, int32_t count, bool fractionMissing)
{
    bool leftOut = false;
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].mKind == kTemplateKindFraction && (fields[i].mFlags & kTemplateFlagOptional) && fractionMissing) {
            fields[i].mFlags |= kTemplateFlagOmit;
            leftOut = true;
        }
    if (!leftOut)
        return;
    // Starts at 1 so that a decimal point opening the template stays.
    for (int32_t i = 1; i < count; ++i)
        if (fields[i].mKind == kTemplateKindPoint && (fields[i].mFlags & kTemplateFlagOptional))
            fields[i].mFlags |= kTemplateFlagOmit;
}

// The integer part (leading '-', '+' and digits) and the text after the character that ends it.
void SplitNumberText(const char16_t* text, std::u16string& integer, std::u16string& fraction)
{
    const char16_t* p = text;
    while (*p == u'-' || *p == u'+' || (*p >= u'0' && *p <= u'9'))
        ++p;
    integer.assign(text, p);
    // The ending character is dropped whatever it is, and at the terminator nothing beyond it is
    // read. "-1234.567" gives "-1234" and "567"; "1234" gives an empty fraction.
    fraction = *p ? std::u16string(p + 1) : std::u16string();
}

// Writes digits cut or padded to the field's width, then grouped. The sign is taken off first so
// that it counts neither toward the width nor toward the groups; only the number kind writes it
// back, and a whole field shows the magnitude alone.
void WriteGrouped(std::u16string& out, const FormatTemplateField& field)
{
    std::u16string digits = field.mValue;
    if (!digits.empty() && digits[0] == u'-') {
        if (field.mKind == kTemplateKindNumber)
            out.push_back(u'-');
        digits.erase(0, 1);
    }
    const int32_t n = field.mFirstNumber;
    // A negative width means no limit. Zeros go behind a fraction and before an integer: "5" at
    // width 2 becomes "50" as a fraction and "05" as a whole number.
    if (n >= 0) {
        const size_t wanted = size_t(n);
        if (digits.size() < wanted && (field.mFlags & kTemplateFlagZeroPad)) {
            const std::u16string zeros(wanted - digits.size(), u'0');
            digits = field.mKind == kTemplateKindFraction ? digits + zeros : zeros + digits;
        } else if (digits.size() > wanted) {
            digits.resize(wanted); // cut, not rounded
        }
    }
    const std::u16string separator = LocaleText(kLocaleInfoGroupSeparator, u"");
    const size_t g = digits.size();
    // Groups are counted from the right end. With 7 digits a separator falls before i = 1 and i =
    // 4, which gives "1,234,567"; the test i > 0 keeps one from leading a 6-digit text.
    for (size_t i = 0; i < g; ++i) {
        if (i > 0 && (g - i) % 3 == 0)
            out += separator;
        out.push_back(digits[i]);
    }
}

// Writes a value at a fixed width without grouping. The sign goes out before the zeros, so "-5" at
// width 3 with zero padding becomes "-005"; a longer value keeps its first characters.
void WritePadded(std::u16string& out, const FormatTemplateField& field)
{
    const int32_t n = field.mFirstNumber;
    if (n < 0) {
        out += field.mValue;
        return;
    }
    std::u16string value = field.mValue;
    if (!value.empty() && value[0] == u'-') {
        out.push_back(u'-');
        value.erase(0, 1);
    }
    const size_t wanted = size_t(n);
    if (wanted > value.size() && (field.mFlags & kTemplateFlagZeroPad))
        out.append(wanted - value.size(), u'0');
    out.append(value, 0, wanted < value.size() ? wanted : value.size());
}

void WriteValue(std::u16string& out, const FormatTemplateField& field)
{
    switch (field.mKind) {
    case kTemplateKindNumber:
    case kTemplateKindWhole:
    case kTemplateKindFraction:
        WriteGrouped(out, field);
        break;
    case kTemplateKindHour12:
    case kTemplateKindHour24:
    case kTemplateKindMinute:
    case kTemplateKindSecond:
    case kTemplateKindYear:
        WritePadded(out, field);
        break;
    case kTemplateKindDay:
    case kTemplateKindMonth:
        // Day and month values may be names, so the width applies only when the hash flag asks for
        // it.
        if (field.mFlags & kTemplateFlagHash)
            WritePadded(out, field);
        else
            out += field.mValue;
        break;
    case kTemplateKindDesignator:
        out += field.mValue;
        break;
    case kTemplateKindPercent:
        // A doubled percent stands for the percent sign itself unless given another text.
        out += field.mValue.empty() ? std::u16string(u"%") : field.mValue;
        break;
    case kTemplateKindCurrency:
        // An empty value means the locale's symbol, so passing an empty symbol to FormatCurrency16
        // has the same effect as passing none.
        out += field.mValue.empty() ? LocaleText(kLocaleInfoCurrencySymbol, u"$") : field.mValue;
        break;
    case kTemplateKindPoint:
        out += LocaleText(kLocaleInfoDecimalPoint, u".");
        break;
    default:
        out.append(field.mFirstNumber > 0 ? size_t(field.mFirstNumber) : 5, u'*');
        break;
    }
}

// Walks the template once from left to right. The cursor only moves forward, so the fields must be
// in template order; literal text is whatever lies between the cursor and the next field. With
// null fields the whole remaining template is literal text. On return the caller's cursor stands
// at the end.
std::u16string Render(FormatCursor& cursor, const FormatTemplateField* fields, int32_t count)
{
    std::u16string out;
    const char16_t* end = cursor.mPosition + (cursor.mRemaining > 0 ? cursor.mRemaining : 0);
    // Clamps to the end and ignores a step backward, keeping position and remaining count in
    // agreement.
    const auto moveTo = [&](const char16_t* position) {
        if (position > end)
            position = end;
        if (position > cursor.mPosition) {
            cursor.mRemaining -= int32_t(position - cursor.mPosition);
            cursor.mPosition = position;
        }
    };
    // Copies without moving the cursor, so a moveTo has to follow or the same text would be
    // written again.
    const auto writeLiteralTo = [&](const char16_t* position) {
        if (position > end)
            position = end;
        if (position > cursor.mPosition)
            out.append(cursor.mPosition, position);
    };
    for (int32_t i = 0; fields && i < count; ++i) {
        const FormatTemplateField& field = fields[i];
        if (!field.mStart || !field.mEnd)
            continue;
        // An omitted field writes no value. The previous flag also drops the literal text before
        // it. The next flag carries the cursor past the following code, which loses the literal
        // text between them, while that following field still writes its value on its own turn;
        // without a following field the rest of the template is dropped.
        if (field.mFlags & kTemplateFlagOmit) {
            if (!(field.mFlags & kTemplateFlagPrevious))
                writeLiteralTo(field.mStart);
            moveTo(field.mEnd + 1);
            if (field.mFlags & kTemplateFlagNext)
                moveTo(i + 1 < count && fields[i + 1].mEnd ? fields[i + 1].mEnd + 1 : end);
            continue;
        }
        // The literal text must go out before the cursor moves past the code. The end position is
        // the code's last character, hence the + 1.
        writeLiteralTo(field.mStart);
        moveTo(field.mEnd + 1);
        WriteValue(out, field);
    }
    if (cursor.mPosition < end)
        out.append(cursor.mPosition, end);
    moveTo(end);
    return out;
}

// Parses template into fields; false when it does not parse.
bool Prepare(const char16_t* templateText, FormatTemplateField* fields, int32_t& count, const char16_t* settings)
{
    // Settings can only be applied to fields that are already parsed, and both steps come before
    // the callers fill in values.
    if (!ParseFormatTemplate16(templateText, fields, &count, nullptr))
        return false;
    return ApplySettings(settings, fields, count);
}

// The fields point into the template text, so this must be the very text given to Prepare, still
// alive and unchanged.
int32_t RenderTemplate(const char16_t* templateText, FormatTemplateField* fields, int32_t count, char16_t* buffer,
                       size_t capacity)
{
    FormatCursor cursor;
    cursor.mPosition = templateText;
    cursor.mRemaining = int32_t(Strlen16(templateText));
    return RenderFormatTemplate16(buffer, capacity, cursor, fields, count);
}

// The fixed-point text of value with 10 decimals; false when it does not fit in 128 characters.
bool NumberText(double value, std::u16string& integer, std::u16string& fraction)
{
    char16_t text[128];
    // Ftoa16 drops trailing zeros, so 1234 yields no fraction at all. The rounding happens here,
    // at the tenth decimal, before WriteGrouped cuts: 1.99999999999 becomes "2", while 0.999
    // becomes "0.99".
    if (!Ftoa16(value, text, 128, 10, false))
        return false;
    SplitNumberText(text, integer, fraction);
    return true;
}

} // namespace

int32_t RenderFormatTemplate16(char16_t* buffer, size_t capacity, FormatCursor& cursor,
                               const FormatTemplateField* fields, int32_t count)
{
    // The full text is built before it is copied, so the returned length and the final cursor do
    // not depend on the capacity. A null buffer is accepted here and yields just the length.
    return CopyOut(Render(cursor, fields, count), buffer, capacity);
}

int32_t FormatNumber16(double value, char16_t* buffer, size_t capacity, const char16_t* settings)
{
    if (!buffer)
        return -1;
    std::u16string integer, fraction;
    if (!NumberText(value, integer, fraction))
        return -1; // beyond the 128 characters of the number text
    FormatTemplateField fields[kNumberFields];
    int32_t count = kNumberFields;
    if (!Prepare(kNumberTemplate, fields, count, settings))
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (fields[i].mKind == kTemplateKindNumber || fields[i].mKind == kTemplateKindWhole)
            fields[i].mValue = integer;
        else if (fields[i].mKind == kTemplateKindFraction)
            fields[i].mValue = fraction;
    }
    // Must follow the settings, since they can change which fields are optional. For 1234 both the
    // point and the fraction go, leaving "1,234".
    LeaveOutEmptyFraction(fields, count, fraction.empty());
    return RenderTemplate(kNumberTemplate, fields, count, buffer, capacity);
}

int32_t FormatCurrency16(const char16_t* integerText, const char16_t* fractionText, char16_t* buffer, size_t capacity,
                         const char16_t* settings, const char16_t* symbol)
{
    if (!buffer)
        return -1;
    const std::u16string integer = integerText ? integerText : u"";
    std::u16string templateText;
    // The first character alone decides, so "-0" takes the negative template as well.
    const int32_t kind = !integer.empty() && integer[0] == u'-' ? kLocaleInfoNegativeCurrencyTemplate
                                                                 : kLocaleInfoCurrencyTemplate;
    if (!GetLocaleInfo16(kind, 0, templateText) || templateText.empty())
        templateText = kFallbackCurrencyTemplate;

    FormatTemplateField fields[kNumberFields];
    int32_t count = kNumberFields;
    if (!Prepare(templateText.c_str(), fields, count, settings))
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        switch (fields[i].mKind) {
        case kTemplateKindNumber:
        case kTemplateKindWhole:
            fields[i].mValue = integer;
            break;
        case kTemplateKindFraction:
            fields[i].mValue = fractionText ? fractionText : u"";
            break;
        case kTemplateKindCurrency:
            if (symbol)
                fields[i].mValue = symbol;
            break;
        default:
            break;
        }
    }
    // Only a null fraction counts as missing. An empty one keeps its point and field, which is how
    // a whole amount from FormatCurrencyValue16 can still show "00" where the field pads with
    // zeros.
    LeaveOutEmptyFraction(fields, count, fractionText == nullptr);
    return RenderTemplate(templateText.c_str(), fields, count, buffer, capacity);
}

int32_t FormatCurrencyValue16(double value, char16_t* buffer, size_t capacity, const char16_t* settings,
                              const char16_t* symbol)
{
    if (!buffer)
        return -1;
    std::u16string integer, fraction;
    if (!NumberText(value, integer, fraction))
        return -1;
    return FormatCurrency16(integer.c_str(), fraction.c_str(), buffer, capacity, settings, symbol);
}

int32_t FormatUInt64_16(uint64_t value, char16_t* buffer, size_t capacity)
{
    if (!buffer)
        return -1;
    char16_t digits[kIntegerTextCapacity];
    // The digits come straight from the integer, not through a double, so values above 2^53 stay
    // exact.
    U64toa16(value, digits, 10);
    FormatTemplateField fields[2];
    int32_t count = 2;
    if (!Prepare(kCountTemplate, fields, count, nullptr))
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (fields[i].mKind == kTemplateKindNumber)
            fields[i].mValue = digits;
    return RenderTemplate(kCountTemplate, fields, count, buffer, capacity);
}

} // namespace Zo::StdC
