// Locale identifiers and the fields of locale texts.
#include "Core/AxlKernel/text/LocaleId.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/NumberText.h"

#include <cstdlib>

namespace Zo::StdC {

// Names and numeric identifiers are translated through this table, and locale texts are cut into
// fields by FindField, on which the lookups here rest. Both directions take the first fitting row:
// "es-es" gives 040a, while 040a and 0c0a both give "es-es". Unnamed rows carry five blanks rather
// than an empty field, because LookupLocaleName compares by the field's length and an empty one
// would match every name.
const char16_t* const kLocaleIdTable[] = {
    u"en-us^0000", u"     ^007f", u"en-us^0400", u"     ^0800",
    // Named locales.
    u"sq-al^041c", u"ar-sa^0401", u"zh-tw^0404", u"zh-cn^0804", u"zh-hk^0c04", u"zh-sg^1004", u"cs-cz^0405",
    u"da-dk^0406", u"nl-nl^0413", u"nl-be^0813", u"en-us^0409", u"en-gb^0809", u"en-au^0c09", u"en-ca^1009",
    u"en-nz^1409", u"en-ie^1809", u"en-za^1c09", u"en-bz^2809", u"en-tt^2c09", u"en-zw^3009", u"en-ph^3409",
    u"fi-fi^040b", u"fr-fr^040c", u"fr-be^080c", u"fr-ca^0c0c", u"fr-ch^100c", u"fr-lu^140c", u"fr-mc^180c",
    u"de-de^0407", u"de-ch^0807", u"de-at^0c07", u"de-lu^1007", u"de-li^1407", u"el-gr^0408", u"iw-il^040d",
    u"hi-in^0439", u"hu-hu^040e", u"is-is^040f", u"it-it^0410", u"it-ch^0810", u"ja-jp^0411", u"ko-kp^0412",
    u"ko-kr^0412", u"no-no^0414", u"no-no^0814", u"pl-pl^0415", u"pt-br^0416", u"pt-pt^0816", u"ro-ro^0418",
    u"ru-ru^0419", u"sk-sk^041b", u"es-es^040a", u"es-mx^080a", u"es-es^0c0a", u"sv-se^041d", u"sv-fi^081d",
    u"th-th^041e", u"tr-tr^041f",
    // Windows locales without a name here.
    u"     ^0801", u"     ^0c01", u"     ^1001", u"     ^1401", u"     ^1801", u"     ^1c01", u"     ^2001",
    u"     ^2401", u"     ^2801", u"     ^2c01", u"     ^3001", u"     ^3401", u"     ^3801", u"     ^3c01",
    u"     ^4001", u"     ^042b", u"     ^042c", u"     ^082c", u"     ^042d", u"     ^0423", u"     ^0445",
    u"     ^141a", u"     ^0402", u"     ^0455", u"     ^0403", u"     ^1404", u"     ^041a", u"     ^101a",
    u"     ^0465", u"     ^2009", u"     ^2409", u"     ^0425", u"     ^0438", u"     ^0429", u"     ^0456",
    u"     ^0437", u"     ^0447", u"     ^0421", u"     ^0434", u"     ^0435", u"     ^044b", u"     ^0457",
    u"     ^0812", u"     ^0440", u"     ^0426", u"     ^0427", u"     ^0827", u"     ^042f", u"     ^043e",
    u"     ^083e", u"     ^044c", u"     ^0481", u"     ^043a", u"     ^044e", u"     ^0450", u"     ^0446",
    u"     ^046b", u"     ^086b", u"     ^0c6b", u"     ^044f", u"     ^043b", u"     ^083b", u"     ^0c3b",
    u"     ^103b", u"     ^143b", u"     ^183b", u"     ^1c3b", u"     ^203b", u"     ^243b", u"     ^0c1a",
    u"     ^1c1a", u"     ^081a", u"     ^181a", u"     ^046c", u"     ^0432", u"     ^0424", u"     ^100a",
    u"     ^140a", u"     ^180a", u"     ^1c0a", u"     ^200a", u"     ^240a", u"     ^280a", u"     ^2c0a",
    u"     ^300a", u"     ^340a", u"     ^380a", u"     ^3c0a", u"     ^400a", u"     ^440a", u"     ^480a",
    u"     ^4c0a", u"     ^500a", u"     ^0430", u"     ^0441", u"     ^045a", u"     ^0449", u"     ^0444",
    u"     ^044a", u"     ^0422", u"     ^0420", u"     ^0820", u"     ^0443", u"     ^0843", u"     ^042a",
    u"     ^0452",
    nullptr,
};

// Field 0 lists the accepted names, field 1 is the abbreviation. Spellings with a blank and with
// '-' are listed separately, since the lookup ignores case only.
const char16_t* const kLanguageAliasTable[] = {
    u"Chinese,chinese,chinese-traditional^cht",
    u"Czech,czech^csy",
    u"Danish,danish^dan",
    u"Dutch,dutch^nld",
    u"English,english,american,american english,american-english,english-american,english-us,english-usa,us,usa^enu",
    u"Finnish,finnish^fin",
    u"French,french^fra",
    u"German,german^deu",
    u"Greek,greek^ell",
    u"Hungarian,hungarian^hun",
    u"Icelandic,icelandic^isl",
    u"Italian,italian^ita",
    u"Japanese,japanese^jpn",
    u"Korean,korean^kor",
    u"Norwegian,norwegian,norwegian-bokmal^nor",
    u"Polish,polish^plk",
    u"Portuguese,portuguese^ptg",
    u"Russian,russian^rus",
    u"Slovak,slovak^sky",
    u"Spanish,spanish^esp",
    u"Swedish,swedish^sve",
    u"Turkish,turkish^trk",
    nullptr,
};

// The range is half-open, and the result is its full length even when less was copied: "gbr" into
// a buffer of 3 stores "gb" and returns 3.
int32_t CopyRange16(char16_t* buffer, size_t capacity, const char16_t* first, const char16_t* last)
{
    const size_t length = size_t(last - first);
    // The test for zero capacity also protects the subtraction below, which would wrap round to a
    // huge unsigned value.
    if (buffer && capacity > 0) {
        const size_t n = length < capacity - 1 ? length : capacity - 1;
        for (size_t i = 0; i < n; ++i)
            buffer[i] = first[i];
        buffer[n] = 0;
    }
    return int32_t(length);
}

namespace {

// The bounds of field index of text; false when the text has fewer fields.
bool FindField(int32_t index, const char16_t* text, char16_t separator, const char16_t*& first,
               const char16_t*& last)
{
    if (!text || index < 0)
        return false;
    const char16_t* p = text;
    // Passes one separator for each field skipped. In "a^^c" field 1 is found and empty, with
    // first equal to last, while field 3 fails because the text ends first.
    for (int32_t i = 0; i < index; ++i) {
        while (*p && *p != separator)
            ++p;
        if (!*p)
            return false;
        ++p;
    }
    first = p;
    while (*p && *p != separator)
        ++p;
    last = p;
    return true;
}

} // namespace

// Returns 0 for an empty field and -1 for a missing one, though buffer holds an empty string in
// both cases.
int32_t GetField16(int32_t index, const char16_t* text, char16_t* buffer, size_t capacity, char16_t separator)
{
    const char16_t* first;
    const char16_t* last;
    if (!FindField(index, text, separator, first, last)) {
        if (buffer && capacity > 0)
            buffer[0] = 0;
        return -1;
    }
    return CopyRange16(buffer, capacity, first, last);
}

bool GetField16(int32_t index, const char16_t* text, std::u16string& field, char16_t separator)
{
    const char16_t* first;
    const char16_t* last;
    if (!FindField(index, text, separator, first, last)) {
        field.clear();
        return false;
    }
    field.assign(first, last);
    return true;
}

// A missing field gives 0, just like a field that says "0". Digits beyond the 127 characters that
// fit the buffer are dropped.
int32_t GetFieldInt16(int32_t index, const char16_t* text, char16_t separator)
{
    char16_t buffer[128];
    if (GetField16(index, text, buffer, 128, separator) < 0)
        return 0;
    // Read in 64 bits so that values too large for the result can be limited rather than wrapped:
    // "3000000000" gives 2147483647.
    const int64_t value = StrtoI64_16(buffer, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// A null text equals nothing, not even an empty string.
bool StringEquals16(const char16_t* text, const std::u16string& string)
{
    return text && string.compare(text) == 0;
}

std::u16string GetOsLocaleName()
{
    // An LC_ALL that is set but empty counts as unset, so LANG is then asked.
    const char* value = std::getenv("LC_ALL");
    if (!value || !*value)
        value = std::getenv("LANG");
    if (!value || !*value)
        return std::u16string();
    // language[_territory][.codeset][@modifier]
    std::u16string name;
    // Stops before the codeset or modifier and replaces '_', so "de_AT.UTF-8" becomes "de-AT" and,
    // after lower-casing, "de-at".
    for (const char* p = value; *p && *p != '.' && *p != '@'; ++p)
        name.push_back(*p == '_' ? u'-' : char16_t(static_cast<unsigned char>(*p)));
    // Tested after the codeset is cut, so "C.UTF-8" counts as well, and before lower-casing, as
    // the comparison is with capitals.
    if (name == u"C" || name == u"POSIX")
        return std::u16string();
    zostl::WStringMakeLower(name);
    return name;
}

namespace {

bool LookupLocaleName(LocaleId& id, const std::u16string& name)
{
    for (const char16_t* const* row = kLocaleIdTable; *row; ++row) {
        char16_t field[16];
        const int32_t length = GetField16(0, *row, field, 16, kLocaleFieldSeparator);
        if (length < 0)
            continue;
        // GetField16 reports the full length even when the field was cut, so the count is limited
        // to the 15 characters the buffer can hold.
        const size_t n = size_t(length) < 15 ? size_t(length) : 15;
        // Only the first n characters of name are compared, so a longer name such as "de-de-x"
        // still finds "de-de". A shorter one such as "en" does not match a five-character row.
        if (name.compare(0, n, field, n) != 0 || name.size() < n)
            continue;
        char16_t hex[16];
        GetField16(1, *row, hex, 16, kLocaleFieldSeparator);
        // The second field is hexadecimal: "0c09" is read as 0x0C09. On failure of the whole
        // lookup, id is left as it was.
        const uint32_t value = uint32_t(StrtoU64_16(hex, nullptr, 16));
        id.mLocaleId = value;
        id.mLanguageId = uint16_t(value & 0xFFFF);
        id.mSortId = 0;
        return true;
    }
    return false;
}

} // namespace

LocaleId GetSystemDefaultLocaleId()
{
    LocaleId id;
    const std::u16string name = GetOsLocaleName();
    // The "en-us" identifier serves when the environment names no locale and when its name is not
    // in the table, as with a LANG of just "en".
    if (name.empty() || !LookupLocaleName(id, name)) {
        id.mLocaleId = 0x0409;
        id.mLanguageId = 0x0409;
        id.mSortId = 0;
    }
    return id;
}

bool LocaleNameToId(LocaleId& id, const std::u16string& name)
{
    // An empty name means the system's locale and cannot fail, because GetSystemDefaultLocaleId
    // has a default.
    if (name.empty()) {
        const LocaleId system = GetSystemDefaultLocaleId();
        id.mLocaleId = system.mLocaleId;
        id.mLanguageId = uint16_t(system.mLocaleId & 0xFFFF);
        // The sort number is taken from bits 16 to 19, so 0x00010407 would give 1; the four-digit
        // table values give 0.
        id.mSortId = uint16_t((system.mLocaleId >> 16) & 0xF);
        return true;
    }
    return LookupLocaleName(id, name);
}

bool LocaleIdToName(const LocaleId& id, std::u16string& name)
{
    for (const char16_t* const* row = kLocaleIdTable; *row; ++row) {
        std::u16string field;
        GetField16(0, *row, field, kLocaleFieldSeparator);
        // Skips the unnamed rows, so an identifier listed only with blanks gives false and leaves
        // name unchanged.
        if (field.empty() || !((field[0] >= u'a' && field[0] <= u'z') || (field[0] >= u'A' && field[0] <= u'Z')))
            continue;
        std::u16string hex;
        GetField16(1, *row, hex, kLocaleFieldSeparator);
        // Compares mLanguageId, the low 16 bits, so the sort part plays no role in finding the
        // name.
        if (uint32_t(StrtoU64_16(hex.c_str(), nullptr, 16)) != id.mLanguageId)
            continue;
        name = field;
        return true;
    }
    return false;
}

// "American" gives "enu" and returns 3. When nothing matches, buffer is not written.
int32_t LookupLanguageAbbreviation(const char16_t* name, char16_t* buffer, size_t capacity)
{
    if (!name)
        return -1;
    for (const char16_t* const* row = kLanguageAliasTable; *row; ++row) {
        std::u16string aliases;
        GetField16(0, *row, aliases, kLocaleFieldSeparator);
        for (int32_t i = 0;; ++i) {
            std::u16string alias;
            // Running out of items in this row ends the inner loop only; the search goes on with
            // the next row.
            if (!GetField16(i, aliases.c_str(), alias, kLocaleListSeparator))
                break;
            if (Stricmp16(alias.c_str(), name) == 0)
                return GetField16(1, *row, buffer, capacity, kLocaleFieldSeparator);
        }
    }
    return -1;
}

const char16_t* FindTableEntry16(const char16_t* const* table, const std::u16string& key)
{
    if (!table)
        return nullptr;
    for (const char16_t* const* row = table; *row; ++row) {
        const char16_t* first;
        const char16_t* last;
        // Rows with a first field of 128 characters or more are passed over and cannot be found.
        if (!FindField(0, *row, kLocaleFieldSeparator, first, last) || last - first >= 128)
            continue;
        // The key must equal the whole field, case included. In an alias table that means the
        // complete list, not one of its names.
        if (key.compare(0, std::u16string::npos, first, size_t(last - first)) == 0)
            return *row;
    }
    return nullptr;
}

std::u16string GetLanguageCode(const std::u16string& name)
{
    return name.size() < 2 ? std::u16string() : name.substr(0, 2);
}

// "en-us" gives "us", taken from positions 3 and 4 without a look at the separator. Names of two
// to four characters give their first two, so "fr" serves as both language and country.
std::u16string GetCountryCode(const std::u16string& name)
{
    if (name.size() < 2)
        return std::u16string();
    if (name.size() >= 5)
        return name.substr(3, 2);
    return name.substr(0, 2);
}

} // namespace Zo::StdC
