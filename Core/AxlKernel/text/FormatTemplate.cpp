// Parsing of locale format templates.
#include "Core/AxlKernel/text/FormatTemplate.h"

namespace Zo::StdC {

namespace {

// Returns 0 for a character that is no flag. '0' is missing here because its meaning depends on
// whether a '.' came before it, which only the parser knows.
uint32_t FlagOf(char16_t c)
{
    switch (c) {
    case u'?': return kTemplateFlagOptional;
    case u'+': return kTemplateFlagPlus;
    case u'>': return kTemplateFlagNext;
    case u'<': return kTemplateFlagPrevious;
    case u'-': return kTemplateFlagOmit;
    case u'#': return kTemplateFlagHash;
    case u'@': return kTemplateFlagAt;
    default: return 0;
    }
}

// Case matters: 'M' is minute and 'm' month. The parser relies on kTemplateKindNone being 0 to
// tell that a character does not end the code.
uint32_t KindOf(char16_t c)
{
    switch (c) {
    case u'N': return kTemplateKindNumber;
    case u'W': return kTemplateKindWhole;
    case u'F': return kTemplateKindFraction;
    case u'h': return kTemplateKindHour12;
    case u'H': return kTemplateKindHour24;
    case u'M': return kTemplateKindMinute;
    case u'S': return kTemplateKindSecond;
    case u'A': return kTemplateKindDesignator;
    case u'd': return kTemplateKindDay;
    case u'm': return kTemplateKindMonth;
    case u'y': return kTemplateKindYear;
    case u'$': return kTemplateKindCurrency;
    case u'p': return kTemplateKindPoint;
    default: return kTemplateKindNone;
    }
}

} // namespace

bool ParseFormatTemplate16(const char16_t* text, FormatTemplateField* fields, int32_t* count, const char16_t** rest)
{
    // The count is read as capacity here and overwritten with the number found at the end. A null
    // count gives capacity 0, so nothing is parsed.
    const int32_t capacity = count ? *count : 0;
    int32_t found = 0;
    bool ok = true;
    // Starts at the text itself, so a template without codes hands back its beginning as the rest.
    const char16_t* afterLast = text;
    const char16_t* p = text;
    while (p && fields && found < capacity) {
        while (*p && *p != u'%')
            ++p;
        if (!*p)
            break;
        // Fields may be reused between calls: everything but mValue, which is left untouched, is
        // reset here.
        FormatTemplateField& field = fields[found++];
        field.mStart = p;
        field.mEnd = p;
        field.mFlags = 0;
        field.mKind = kTemplateKindNone;
        field.mFirstNumber = -1;
        field.mSecondNumber = -1;

        bool numberSeen = false;
        bool pointSeen = false;
        const char16_t* q = p + 1;
        for (;; ++q) {
            const char16_t c = *q;
            if (c == 0)
                break;
            // Only a '%' directly after the first makes a percent sign; a later one inside a code
            // is skipped like any unknown character.
            if (c == u'%' && q == p + 1) {
                field.mKind = kTemplateKindPercent;
                break;
            }
            if (const uint32_t kind = KindOf(c)) {
                field.mKind = kind;
                break;
            }
            if (const uint32_t flag = FlagOf(c)) {
                field.mFlags |= flag;
            } else if (c == u'.') {
                // Marks the first number as passed, so in "%.2F" the 2 becomes mSecondNumber and
                // mFirstNumber stays -1.
                numberSeen = true;
                pointSeen = true;
            } else if (c == u'0') {
                if (!pointSeen)
                    field.mFlags |= kTemplateFlagZeroPad;
                else if (field.mSecondNumber < 0)
                    field.mSecondNumber = 0;
            } else if (c >= u'1' && c <= u'9') {
                // Digits are not joined into larger numbers: "%12N" stores 1 and then 2. In
                // "%<02M" the '0' sets the zero-pad flag without counting as a number, so 2 is the
                // first number.
                if (!numberSeen) {
                    field.mFirstNumber = c - u'0';
                    numberSeen = true;
                } else if (field.mSecondNumber < 0) {
                    field.mSecondNumber = c - u'0';
                }
            }
            // Any other character is skipped.
        }
        // The unfinished field still counts as found, with kind 0 and mEnd left at its '%'.
        if (*q == 0) {
            ok = false; // the code ran to the end of the text
            p = q;
            afterLast = nullptr;
            break;
        }
        field.mEnd = q;
        p = q + 1;
        afterLast = p;
    }
    if (count)
        *count = found;
    // Also set when the capacity ran out: "%N%W" with room for one field leaves the rest at "%W".
    if (rest)
        *rest = afterLast && *afterLast ? afterLast : nullptr;
    return ok;
}

} // namespace Zo::StdC
