// The process-wide current locale and its records.
#include "Core/AxlKernel/text/Locale.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/LocaleId.h"

#include <clocale>
#include <map>

namespace Zo::StdC {

// Locale data is kept as caret-separated texts that are cut by position when read. Records are
// registered in maps by language and by country code, SetLocaleDepth copies the chosen pair into
// State(), and GetLocaleInfo16 takes single fields from those copies or straight from the maps.
// The position of a field is therefore its meaning: here 3 to 6 are the day and month lists, full
// and short, and 8 is the person name template. Inserting a field would shift the numbers used in
// GetLocaleInfo16.
const char16_t* const kEnglishLanguageRecord =
    u"en^English^English^Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,Sunday^"
    u"Mon.,Tue.,Wed.,Thur.,Fri.,Sat.,Sun.^"
    u"January,February,March,April,May,June,July,August,September,October,November,December^"
    u"Jan.,Feb.,Mar.,Apr.,May,June,July,Aug.,Sept.,Oct.,Nov.,Dec.^0^%f %l";

// Field 5 holds the morning and afternoon texts, 6 to 8 the time, short date and long date
// templates, 9 to 11 the currency symbol, group separator and decimal point, and 12 and 13 the
// currency templates.
const char16_t* const kUnitedStatesCountryRecord =
    u"us^United States^United States^R^E^AM,PM^%h:%<02M:%<02S %<A^%#02m/%#02d/%02y^%>+m %<#d, %<y^$^,^.^"
    u"%$%W%?p%?02F^%$-%W%?p%?02F^USA^840";

// Field 5 is empty here but must keep its place between the carets, or the templates after it
// would move. GetLocaleInfo16 then reports no morning or afternoon text for this country.
const char16_t* const kUnitedKingdomCountryRecord =
    u"gb^United Kingdom^United Kingdom^L^E^^%02H:%02M:%<02S^%#02d/%#02m/%02y^%>#d %+m %<y^\u00a3^,^.^"
    u"%$%W%?p%?02F^-%$%W%?p%?02F^GBR^826";

// name ^ parent ^ C library language ^ C library country ^ code page (four characters) ^ language
const char16_t* const kLocaleTable[] = {
    u"     ^en-us^   ^   ^   0",
    u"     ^en-us^   ^   ^   0",
    u"sq-al^     ^albanian^^1250^sq",
    u"ar-sa^     ^arabic^^1256^ar",
    u"ar-iq^     ^^^1256",
    u"ar-eg^     ^^^1256",
    u"ar-ly^     ^^^1256",
    u"ar-dz^     ^^^1256",
    u"ar-ma^     ^^^1256",
    u"ar-sy^     ^^^1256",
    u"ar-kw^     ^^^1256",
    u"ar-ae^     ^^^1256",
    u"ar-qa^     ^^^1256",
    u"zh-tw^     ^cht^twn^ 950",
    u"zh-cn^     ^chs^chn^ 936^zh",
    u"zh-hk^zh-tw^cht^hkg^ 950",
    u"zh-sg^zh-cn^chs^sgp^ 936",
    u"cs-cz^     ^csy^cze^1250^cs",
    u"da-dk^     ^dan^dnk^1252^da",
    u"nl-nl^     ^nld^nld^1252^nl",
    u"nl-be^nl-nl^nlb^bel^1252",
    u"en-us^     ^enu^usa^1252^en",
    u"en-gb^en-gb^eng^gbr^1252",
    u"en-au^en-gb^ena^aus^1252",
    u"en-ca^en-us^enc^can^1252",
    u"en-nz^en-gb^enz^nzl^1252",
    u"en-ie^en-gb^^^1252",
    u"en-za^en-gb^^^1252",
    u"     ^en-gb^^^1252",
    u"     ^en-gb^^^1252",
    u"en-bz^en-gb^^^1252",
    u"en-tt^en-gb^^^1252",
    u"en-zw^en-gb^^^1252",
    u"en-ph^en-gb^^^1252",
    u"fi-fi^     ^fin^fin^1252^fi",
    u"fr-fr^     ^fra^fra^1252^fr",
    u"fr-be^fr-fr^frb^bel^1252",
    u"fr-ca^fr-fr^frc^can^1252",
    u"fr-ch^fr-fr^frs^che^1252",
    u"fr-lu^fr-fr^^^1252",
    u"fr-mc^fr-fr^^^1252",
    u"de-de^     ^deu^deu^1252^de",
    u"de-ch^de-de^des^che^1252",
    u"de-at^de-de^dea^aut^1252",
    u"de-lu^de-de^^^1252",
    u"de-li^de-de^^^1252",
    u"el-gr^     ^ell^grc^1253^el",
    u"iw-il^     ^hebrew^^1255^iw",
    u"hi-in^     ^hindi^^  -1^hi",
    u"hu-hu^     ^hun^hun^1250^hu",
    u"is-is^     ^isl^isl^1252^is",
    u"it-it^     ^ita^ita^1252^it",
    u"it-ch^it-it^its^che^1252",
    u"ja-jp^     ^jpn^jpn^ 932^ja",
    u"ko-kr^     ^kor^kor^ 949^ko",
    u"ko-kp^ko-kr^^^ 949",
    u"no-no^     ^nor^nor^1252^no",
    u"no-no^     ^non^nor^1252",
    u"pl-pl^     ^plk^pol^1250^pl",
    u"pt-br^     ^ptb^bra^1252",
    u"pt-pt^     ^ptg^prt^1252^pt",
    u"ro-ro^     ^romanian^^1250^ro",
    u"ru-ru^     ^rus^rus^1250^ru",
    u"ru-ru^     ^rus^rus^1251^ru",
    u"sk-sk^     ^sky^svk^1250^sk",
    u"es-es^     ^esp^esp^1252",
    u"es-mx^es-es^esm^mex^1252",
    u"es-es^     ^esn^esp^1252^es",
    u"sv-se^     ^sve^swe^1252^sv",
    u"sv-fi^sv-se^^^    ",
    u"th-th^     ^thai^^ 874^th",
    u"tl-ph^     ^tagalog^^  -1^tl",
    u"tr-tr^     ^tur^tur^1254^tr",
    u"vi-vn^     ^vietnamese^^1258^vi",
    nullptr,
};

// Field 0 is a ',' list of accepted names and field 1 the abbreviation handed back. The loops over
// the table stop at the closing null pointer, so new rows go before it.
const char16_t* const kCountryAliasTable[] = {
    u"Australia,australia^aus",
    u"Austria,austria^aut",
    u"Belgium,belgium^bel",
    u"Brazil,brazil^bra",
    u"Canada,canada^can",
    u"China,china,pr china,pr-china^chn",
    u"Czech Republic,czech republic,czech^cze",
    u"Denmark,denmark^dnk",
    u"Finland,finland^fin",
    u"France,france^fra",
    u"Germany,germany^deu",
    u"Greece,greece^grc",
    u"Hong Kong SAR,hong kong sar,hong kong,hong-kong^hkg",
    u"Hungary,hungary^hun",
    u"Iceland,iceland^isl",
    u"Ireland,ireland^irl",
    u"Italy,italy^ita",
    u"Japan,japan^jpn",
    u"Korea,korea^kor",
    u"Mexico,mexico^mex",
    u"The Netherlands,the netherlands,holland,netherlands^nld",
    u"New Zealand,new zealand,new-zealand,nz^nzl",
    u"Norway,norway^nor",
    u"Poland,poland^pol",
    u"Portugal,portugal^prt",
    u"Russia,russia^rus",
    u"Singapore,singapore^sgp",
    u"Slovakia,slovakia,slovak^svk",
    u"Spain,spain^esp",
    u"Sweden,sweden^swe",
    u"Switzerland,switzerland^che",
    u"China Taiwan,china taiwan^twn",
    u"Turkey,turkey^tur",
    u"United Kingdom,united kingdom,britain,england,great britain,uk,united-kingdom^gbr",
    u"United States,united states,america,united-states,us^usa",
    nullptr,
};

namespace {

// SetLocaleDepth fills the current-locale members together and only after its checks have passed,
// so the names and the two records belong to the same choice.
struct LocaleState
{
    // Keyed by the normalised field 0 of the record, "en" or a longer form such as "pt-br".
    // ResolveLanguage relies on the sorted order when it searches by prefix.
    std::map<std::u16string, std::u16string> mLanguages;
    std::map<std::u16string, std::u16string> mCountries;
    // The current locale; an empty name means none is current.
    std::u16string mLanguageCode;
    std::u16string mCountryCode;
    std::u16string mLocaleName;
    // The five-character form, even when the locale was chosen by a two-letter name: "fr" is
    // stored with "fr-fr" here.
    std::u16string mFullLocaleName;
    // A copy, not a reference into the map: registering or unregistering records later does not
    // change the current locale until it is set again.
    std::u16string mLanguageRecord;
    std::u16string mCountryRecord;
    const char16_t* mRow = nullptr;        // the matched kLocaleTable row
    const char16_t* mRuntimeRow = nullptr; // the row the C library categories were set to
};

// Built on the first call, so it is ready even when another file's static initialiser asks for it.
LocaleState& State()
{
    static LocaleState state;
    return state;
}

// Gives "" both for a field that is empty and for one that the text does not have; callers that
// must tell these apart use GetField16 directly.
std::u16string Field(const char16_t* text, int32_t index, char16_t separator = kLocaleFieldSeparator)
{
    std::u16string field;
    GetField16(index, text, field, separator);
    return field;
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The match is exact and case-sensitive, so names must be normalised first. Where a name occurs in
// several rows, as "es-es" does, the first one wins.
const char16_t* FindRowByName(const std::u16string& name)
{
    for (const char16_t* const* row = kLocaleTable; *row; ++row)
        if (Field(*row, 0) == name)
            return *row;
    return nullptr;
}

// The registered language that serves name, or "" (see SetLocale).
std::u16string ResolveLanguage(const std::u16string& name)
{
    const LocaleState& state = State();
    if (state.mLanguages.count(name))
        return name;
    // Less exact matches are tried step by step: the whole name, then its two-letter code, then
    // the first key that begins with this code. With only "pt-br" registered, "pt-pt" is served by
    // "pt-br".
    const std::u16string code = GetLanguageCode(name);
    if (code.empty())
        return std::u16string();
    if (state.mLanguages.count(code))
        return code;
    for (const auto& entry : state.mLanguages)
        if (entry.first.compare(0, 2, code) == 0)
            return entry.first;
    return std::u16string();
}

// Looks at the registered records only, without the table. A bare "en" needs a country registered
// as "en", because GetCountryCode returns the same two letters for a two-letter name.
bool Resolves(const std::u16string& name)
{
    return !ResolveLanguage(name).empty() && State().mCountries.count(GetCountryCode(name)) != 0;
}

// "fr-fr" -> "fr_FR.UTF-8".
std::string RuntimeLocaleName(const std::u16string& name)
{
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        // Positions from 3 on are the country part and are raised to upper case. The cast to char
        // suits the ASCII names of kLocaleTable, which is where the caller takes the name from.
        const char16_t c = name[i];
        if (c == u'-')
            text.push_back('_');
        else if (i >= 3 && c >= u'a' && c <= u'z')
            text.push_back(char(c - u'a' + 'A'));
        else
            text.push_back(char(c));
    }
    return text + ".UTF-8";
}

// An empty name makes setlocale choose the user's locale from the environment. The numeric
// category is left out on purpose, as changing it would alter the decimal point in C library
// number conversions.
void RestoreRuntimeLocale()
{
    std::setlocale(LC_COLLATE, "");
    std::setlocale(LC_MONETARY, "");
    std::setlocale(LC_TIME, "");
}

// Works in two stages: first it finds a name whose records and table row exist, calling itself
// with a better name where needed, then it stores the result. Each failing return comes before the
// first write to the state.
bool SetLocaleDepth(const std::u16string& given, bool applyRuntime, bool lenient, int depth)
{
    // An empty name costs one extra call and the table fallback another, so depth 2 is the deepest
    // normal case; the limit stops a loop should the tables or fallbacks change.
    if (depth > 4)
        return false;
    LocaleState& state = State();
    if (given.empty()) {
        // Going from name to identifier and back turns the system's locale into a name from
        // kLocaleIdTable, or into "en-us" when that table does not list it.
        LocaleId id;
        std::u16string system;
        if (!LocaleNameToId(id, std::u16string()) || !LocaleIdToName(id, system) || system.empty())
            return false;
        return SetLocaleDepth(system, applyRuntime, lenient, depth + 1);
    }
    const std::u16string name = NormalizeLocaleName(given);
    if (name.empty())
        return false;

    const std::u16string languageKey = ResolveLanguage(name);
    const std::u16string countryCode = GetCountryCode(name);
    if (languageKey.empty() || !state.mCountries.count(countryCode)) {
        // Fall back to the locale of the name's table row (en-au is set as en-gb).
        const char16_t* row = FindLocaleTableEntry(name);
        if (!row)
            return false;
        // The row's own name must differ from the one that just failed, or the call would repeat
        // itself. With only the built-in records, "en-au" leads to "en-gb" and succeeds, while
        // "de-de" leads to itself and fails.
        const std::u16string rowName = NormalizeLocaleName(Field(row, 0));
        if (rowName.empty() || rowName == name || !Resolves(rowName))
            return false;
        return SetLocaleDepth(rowName, applyRuntime, lenient, depth + 1);
    }

    // Registered records alone are not enough: a name such as "en-fr" fails here even with both
    // parts registered, since no row carries it.
    const char16_t* row = FindLocaleTableEntry(name);
    if (!row)
        return false;
    const std::u16string rowName = NormalizeLocaleName(Field(row, 0));

    if (applyRuntime) {
        // Compared with the row's name, not with name, because GetSystemLocaleName also answers
        // after the parent step. If "au" is registered, "en-au" stays the locale name while the C
        // library runs as "en-gb".
        if (GetSystemLocaleName() == rowName && state.mLocaleName == name)
            return true; // already current
        // Done before the state is written. A false result means SetRuntimeLocale returned before
        // touching the C library, so nothing has to be undone.
        if (!SetRuntimeLocale(name) && !lenient)
            return false;
    }

    state.mLanguageCode = GetLanguageCode(name);
    state.mCountryCode = countryCode;
    state.mLocaleName = name;
    if (name.size() >= 5)
        state.mFullLocaleName = name;
    else if (!rowName.empty())
        state.mFullLocaleName = rowName;
    else
        state.mFullLocaleName = state.mLanguageCode + u"-" + countryCode;
    // Looked up by languageKey, which may be a longer key such as "pt-br", and not by the
    // two-letter code. Both keys were found above, so operator[] adds no empty entries.
    state.mLanguageRecord = state.mLanguages[languageKey];
    state.mCountryRecord = state.mCountries[countryCode];
    state.mRow = row;
    return true;
}

// Item index (from 1) of a ',' list; false when the list has no such item.
bool ListItem(const std::u16string& list, int32_t index, std::u16string& item)
{
    // An empty list must be refused here, since GetField16 would find one empty item in it. In
    // this case item keeps its old content.
    if (list.empty() || index < 1)
        return false;
    return GetField16(index - 1, list.c_str(), item, kLocaleListSeparator);
}

// The loose form treats '-', '_' and ' ' as equal by turning the first two into blanks on both
// sides, so "hong_kong" meets "hong kong".
bool CountryChar(char16_t a, char16_t b, bool loose)
{
    if (loose) {
        const auto canon = [](char16_t c) { return c == u'-' || c == u'_' ? u' ' : c; };
        a = canon(a);
        b = canon(b);
    }
    return ToLowerAscii(a) == ToLowerAscii(b);
}

// Both texts must end together: alias "uk" does not match "ukraine". Testing name[i] for zero
// first keeps the loop from reading past the end of name.
bool SameCountryName(const std::u16string& alias, const char16_t* name, bool loose)
{
    size_t i = 0;
    for (; i < alias.size(); ++i)
        if (!name[i] || !CountryChar(alias[i], name[i], loose))
            return false;
    return name[i] == 0;
}

} // namespace

// "fr_FR.UTF-8" becomes "fr", because its third character is not '-', while "en-US.utf8" becomes
// "en-us". A five-character name is kept whatever it contains, so "en_us" stays as it is and finds
// no table row.
std::u16string NormalizeLocaleName(const std::u16string& name)
{
    std::u16string result;
    const size_t length = name.size();
    if (length <= 1)
        return result;
    if (length == 2 || length == 5)
        result = name;
    else if (name[2] != u'-')
        result = name.substr(0, 2);
    else if (length >= 6 && IsLetter(name[3]) && IsLetter(name[4]))
        result = name.substr(0, 5);
    else
        return result;
    zostl::WStringMakeLower(result);
    return result;
}

// The two records are independent: one whose field 0 normalises to "" is skipped and the other is
// still stored. An empty text can thus be passed to register just one of them.
void RegisterLocaleRecords(const std::u16string& languageRecord, const std::u16string& countryRecord)
{
    LocaleState& state = State();
    const std::u16string language = NormalizeLocaleName(Field(languageRecord.c_str(), 0));
    if (!language.empty())
        state.mLanguages[language] = languageRecord;
    const std::u16string country = NormalizeLocaleName(Field(countryRecord.c_str(), 0));
    if (!country.empty())
        state.mCountries[country] = countryRecord;
}

// The codes are normalised as at registration, so "EN" removes "en". Codes that are not registered
// are ignored.
void UnregisterLocaleRecords(const std::u16string& languageCode, const std::u16string& countryCode)
{
    LocaleState& state = State();
    state.mLanguages.erase(NormalizeLocaleName(languageCode));
    state.mCountries.erase(NormalizeLocaleName(countryCode));
}

// Records registered before this call stay in the maps and can be chosen too. With the built-in
// ones alone, a system locale of "en-au" ends as "en-gb" and "fr-fr" as "en-us". The C library's
// categories are not touched, as applyRuntime is left false.
bool InitDefaultLocale()
{
    if (!State().mLocaleName.empty())
        return true;
    RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedStatesCountryRecord);
    RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedKingdomCountryRecord);
    // A system locale without records here gets United States English.
    if (!SetLocale(std::u16string()))
        SetLocale(u"en-us");
    return true;
}

bool ResetLocale()
{
    LocaleState& state = State();
    if (state.mLocaleName.empty())
        return true;
    // Must come before the state is replaced, because the assignment below clears mRuntimeRow, the
    // only sign that the C library categories were changed.
    if (state.mRuntimeRow)
        RestoreRuntimeLocale();
    state = LocaleState();
    return true;
}

// A two-letter code is first turned into a row name through field 5 and then looked up like any
// other name. So "es" ends at the first "es-es" row, although a later one carries the code.
const char16_t* FindLocaleTableEntry(const std::u16string& name)
{
    std::u16string key = name;
    if (key.size() == 2) {
        const char16_t* byCode = nullptr;
        for (const char16_t* const* row = kLocaleTable; *row && !byCode; ++row)
            if (Field(*row, 5) == key)
                byCode = *row;
        if (!byCode)
            return nullptr;
        key = Field(byCode, 0);
    } else if (key.size() == 3 || key.size() == 4) {
        return nullptr;
    }
    const char16_t* row = FindRowByName(key);
    if (!row)
        return nullptr;
    const std::u16string parent = Field(row, 1);
    // Rows without a parent hold five blanks there, which is why the first character is tested for
    // a letter. Taking a single step also keeps "en-gb", which names itself as parent, from
    // looping.
    if (!parent.empty() && IsLetter(parent[0])) {
        if (const char16_t* parentRow = FindRowByName(parent))
            return parentRow;
    }
    return row;
}

bool SetRuntimeLocale(const std::u16string& name)
{
    const char16_t* row = FindLocaleTableEntry(name);
    if (!row || Field(row, 2).size() > 128 || Field(row, 3).size() > 128)
        return false;
    LocaleState& state = State();
    // The name comes from the row after the parent step, so "en-au" asks the C library for
    // "en_GB.UTF-8".
    const std::string locale = RuntimeLocaleName(NormalizeLocaleName(Field(row, 0)));
    // The numeric category stays "C": numbers are never read or written through it.
    if (std::setlocale(LC_COLLATE, locale.c_str()) && std::setlocale(LC_MONETARY, locale.c_str()) &&
        std::setlocale(LC_TIME, locale.c_str())) {
        state.mRuntimeRow = row;
    } else {
        // The condition stops at the first category that fails, so earlier ones may already be
        // changed; resetting all three avoids a mix of two locales.
        RestoreRuntimeLocale();
        state.mRuntimeRow = nullptr;
    }
    return true;
}

// The result is compared with a table row's name in SetLocaleDepth, so the operating system's name
// also goes through the table: "en-au" is reported as "en-gb".
std::u16string GetSystemLocaleName()
{
    const LocaleState& state = State();
    if (state.mRuntimeRow)
        return NormalizeLocaleName(Field(state.mRuntimeRow, 0));
    const std::u16string os = GetOsLocaleName();
    if (os.empty()) {
        // With a locale current, "" cannot equal a row name, so SetLocaleDepth goes on to set the
        // C library instead of returning early.
        if (!state.mLocaleName.empty())
            return std::u16string();
        std::u16string name;
        LocaleIdToName(GetSystemDefaultLocaleId(), name);
        return name;
    }
    if (const char16_t* row = FindLocaleTableEntry(NormalizeLocaleName(os)))
        return NormalizeLocaleName(Field(row, 0));
    return std::u16string();
}

int32_t LookupCountryAbbreviation(const char16_t* name, char16_t* buffer, size_t capacity)
{
    if (!name)
        return -1;
    // The strict pass covers the whole table before the loose one starts, so an exact name in a
    // late row beats a loose match in an early one. "united_kingdom" fails the first pass and
    // gives "gbr" in the second.
    for (bool loose : {false, true}) {
        for (const char16_t* const* row = kCountryAliasTable; *row; ++row) {
            const std::u16string aliases = Field(*row, 0);
            std::u16string alias;
            for (int32_t i = 0; GetField16(i, aliases.c_str(), alias, kLocaleListSeparator); ++i)
                if (SameCountryName(alias, name, loose))
                    return GetField16(1, *row, buffer, capacity, kLocaleFieldSeparator);
        }
    }
    return -1;
}

bool SetLocale(const std::u16string& name, bool applyRuntime, bool lenient)
{
    return SetLocaleDepth(name, applyRuntime, lenient, 0);
}

bool GetLocaleInfo16(int32_t kind, int32_t index, std::u16string& text, const std::u16string& name)
{
    const LocaleState& state = State();
    const std::u16string normalized = NormalizeLocaleName(name);
    if (name.empty() && state.mLocaleName.empty())
        return false;

    std::u16string languageCode, countryCode, localeName, fullName, languageRecord, countryRecord;
    // The current locale answers from its stored copies, so it keeps working after its records are
    // unregistered.
    if (name.empty() || normalized == state.mLocaleName) {
        languageCode = state.mLanguageCode;
        countryCode = state.mCountryCode;
        localeName = state.mLocaleName;
        fullName = state.mFullLocaleName;
        languageRecord = state.mLanguageRecord;
        countryRecord = state.mCountryRecord;
    } else {
        if (normalized.empty())
            return false;
        languageCode = GetLanguageCode(normalized);
        countryCode = GetCountryCode(normalized);
        // Only the exact two-letter codes are looked up, without the table fallback of SetLocale:
        // "en-au" fails here unless "au" is registered.
        auto language = state.mLanguages.find(languageCode);
        auto country = state.mCountries.find(countryCode);
        if (language == state.mLanguages.end() || country == state.mCountries.end())
            return false;
        localeName = normalized;
        fullName = normalized.size() >= 5 ? normalized : languageCode + u"-" + countryCode;
        languageRecord = language->second;
        countryRecord = country->second;
    }

    // These write straight into text. A field that exists but is empty counts as success with "";
    // only a record with too few fields gives false.
    const auto languageField = [&](int32_t field) { return GetField16(field, languageRecord.c_str(), text, kLocaleFieldSeparator); };
    const auto countryField = [&](int32_t field) { return GetField16(field, countryRecord.c_str(), text, kLocaleFieldSeparator); };
    const auto englishItem = [&](int32_t field) {
        return ListItem(Field(kEnglishLanguageRecord, field), index, text);
    };

    switch (kind) {
    case kLocaleInfoLanguageCode: text = languageCode; return true;
    case kLocaleInfoCountryCode: text = countryCode; return true;
    case kLocaleInfoLocaleName: text = localeName; return true;
    case kLocaleInfoTimeTemplate: return countryField(6);
    case kLocaleInfoShortDateTemplate: return countryField(7);
    case kLocaleInfoLongDateTemplate: return countryField(8);
    case kLocaleInfoCurrencyTemplate: return countryField(12);
    case kLocaleInfoNegativeCurrencyTemplate: return countryField(13);
    case kLocaleInfoPersonNameTemplate: return languageField(8);
    case kLocaleInfoDayName:
    case kLocaleInfoDayNameShort:
    case kLocaleInfoMonthName:
    case kLocaleInfoMonthNameShort: {
        // The four list kinds must stay consecutive and in the order of the record's fields:
        // kLocaleInfoMonthName is 11, so 3 + (11 - 9) gives field 5, the full month names.
        const int32_t field = 3 + (kind - kLocaleInfoDayName);
        // English steps in only for a list that is wholly empty. A list that is merely too short
        // gives false for the missing items.
        const std::u16string list = Field(languageRecord.c_str(), field);
        // A record without this list answers with the built-in English one.
        return list.empty() ? englishItem(field) : ListItem(list, index, text);
    }
    case kLocaleInfoEnglishDayName:
    case kLocaleInfoEnglishDayNameShort:
    case kLocaleInfoEnglishMonthName:
    case kLocaleInfoEnglishMonthNameShort:
        // Reads the built-in record whatever locale is asked for; kind 16 gives field 3 + (16 -
        // 13) = 6, the short month names.
        return englishItem(3 + (kind - kLocaleInfoEnglishDayName));
    case kLocaleInfoLanguageNativeName: return languageField(2);
    case kLocaleInfoCountryNativeName: return countryField(2);
    case kLocaleInfoLanguageEnglishName: return languageField(1);
    case kLocaleInfoCountryEnglishName: return countryField(1);
    case kLocaleInfoCurrencySymbol: return countryField(9);
    case kLocaleInfoGroupSeparator: return countryField(10);
    case kLocaleInfoDecimalPoint: return countryField(11);
    case kLocaleInfoFullLanguageCode: text = GetLanguageCode(fullName); return true;
    case kLocaleInfoFullCountryCode: text = GetCountryCode(fullName); return true;
    case kLocaleInfoMorning:
    case kLocaleInfoAfternoon:
        return ListItem(Field(countryRecord.c_str(), 5), kind == kLocaleInfoMorning ? 1 : 2, text);
    default:
        return false;
    }
}

// A null buffer or zero capacity just measures the text. A result of capacity or more means that
// the copy was cut.
int32_t GetLocaleInfo16(int32_t kind, int32_t index, char16_t* buffer, size_t capacity, const std::u16string& name)
{
    std::u16string text;
    if (!GetLocaleInfo16(kind, index, text, name)) {
        if (buffer && capacity > 0)
            buffer[0] = 0;
        return -1;
    }
    return CopyRange16(buffer, capacity, text.data(), text.data() + text.size());
}

// The names are not normalised, so with byTable "EN-US" finds no row and even equals itself only
// without it. "en-au" and "en-nz" both lead to the "en-gb" row and compare equal.
bool CompareLocales(const std::u16string& a, const std::u16string& b, bool byTable)
{
    if (!byTable)
        return a == b;
    const char16_t* rowA = FindLocaleTableEntry(a);
    const char16_t* rowB = FindLocaleTableEntry(b);
    return rowA && rowB && Field(rowA, 0) == Field(rowB, 0);
}

// Stricter than SetLocale, as the table is not consulted: with the built-in records "en-au" and
// "en" give false here, although SetLocale accepts both.
bool IsLocaleSupported(const std::u16string& name)
{
    const std::u16string normalized = NormalizeLocaleName(name);
    return !normalized.empty() && Resolves(normalized);
}

} // namespace Zo::StdC
