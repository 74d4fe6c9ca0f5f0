#include "Core/AxlKernel/text/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Zo::StdC;

namespace {

// Every test starts without a locale, with the operating system's locale set to a value of its
// own, and leaves no locale behind.
class LocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("LC_ALL")) {
            mOld = old;
            mHadOld = true;
        }
        SetOs("en_US.UTF-8");
        ResetLocale();
    }
    void TearDown() override
    {
        ResetLocale();
        if (mHadOld)
            setenv("LC_ALL", mOld.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    static void SetOs(const char* value) { setenv("LC_ALL", value, 1); }
    static std::u16string Info(int32_t kind, int32_t index = 0, const std::u16string& name = std::u16string())
    {
        std::u16string text;
        return GetLocaleInfo16(kind, index, text, name) ? text : u"<none>";
    }
    static void RegisterAll()
    {
        RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedStatesCountryRecord);
        RegisterLocaleRecords(kEnglishLanguageRecord, kUnitedKingdomCountryRecord);
    }

private:
    std::string mOld;
    bool mHadOld = false;
};

const char16_t* const kFrenchRecord =
    u"fr^French^Fran\u00e7ais^lundi,mardi,mercredi,jeudi,vendredi,samedi,dimanche^lun.,mar.,mer.,jeu.,ven.,sam.,dim.^"
    u"janvier,f\u00e9vrier,mars,avril,mai,juin,juillet,ao\u00fbt,septembre,octobre,novembre,d\u00e9cembre^"
    u"^0^%f %l";
const char16_t* const kFranceRecord =
    u"fr^France^France^L^E^^%02H:%02M^%02d/%02m/%02y^%d %+m %y^\u20ac^ ^,^%W%?p%?02F %$^-%W%?p%?02F %$^FRA^250";

} // namespace

TEST_F(LocaleTest, NormalizeLocaleName)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"EN-US", u"en-us"}, {u"english", u"en"}, {u"en-u", u""},   {u"e", u""},
        {u"", u""},           {u"fr", u"fr"},      {u"en-us.UTF-8", u"en-us"}, {u"en-1x2", u""},
        {u"abcde", u"abcde"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(NormalizeLocaleName(name), expected);
}

TEST_F(LocaleTest, InitDefaultLocaleSelectsTheSystemLocale)
{
    EXPECT_EQ(GetLocaleInfo16(kLocaleInfoDayName, 1, nullptr, 0), -1); // no locale yet
    ASSERT_TRUE(InitDefaultLocale());
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-us");
    EXPECT_EQ(Info(kLocaleInfoDayName, 1), u"Monday");
    EXPECT_EQ(Info(kLocaleInfoAfternoon), u"PM");
    EXPECT_EQ(Info(kLocaleInfoMorning), u"AM");
    EXPECT_EQ(Info(kLocaleInfoCurrencySymbol), u"$");

    // On a system whose locale has no records, United States English is chosen.
    ResetLocale();
    SetOs("fr_FR.UTF-8");
    ASSERT_TRUE(InitDefaultLocale());
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-us");

    // A United Kingdom system gets the United Kingdom.
    ResetLocale();
    SetOs("en_GB.UTF-8");
    ASSERT_TRUE(InitDefaultLocale());
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-gb");
    EXPECT_EQ(Info(kLocaleInfoCurrencySymbol), u"\u00a3");
}

TEST_F(LocaleTest, SetLocaleFallsBackThroughTheTable)
{
    RegisterAll();
    ASSERT_TRUE(SetLocale(u"en-au"));
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-gb");
    EXPECT_EQ(Info(kLocaleInfoCurrencySymbol), u"\u00a3");
    EXPECT_EQ(Info(kLocaleInfoMorning), u"<none>"); // empty designator list
    EXPECT_EQ(GetLocaleInfo16(kLocaleInfoMorning, 0, nullptr, 0), -1);

    ASSERT_TRUE(SetLocale(u"EN-US"));
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-us");
    EXPECT_EQ(Info(kLocaleInfoFullCountryCode), u"us");

    // Names without records leave the current locale as it was.
    EXPECT_FALSE(SetLocale(u"fr-fr"));
    EXPECT_FALSE(SetLocale(u"xx-yy"));
    EXPECT_FALSE(SetLocale(u"e"));
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"en-us");

    // A bare language takes its table row's country.
    RegisterLocaleRecords(kFrenchRecord, kFranceRecord);
    ASSERT_TRUE(SetLocale(u"fr"));
    EXPECT_EQ(Info(kLocaleInfoLanguageCode), u"fr");
    EXPECT_EQ(Info(kLocaleInfoFullLanguageCode), u"fr");
    EXPECT_EQ(Info(kLocaleInfoFullCountryCode), u"fr");
    EXPECT_EQ(Info(kLocaleInfoDecimalPoint), u",");

    // Applying the locale to the C library is allowed to fail quietly when it is lenient.
    EXPECT_TRUE(SetLocale(u"fr-fr", true, true));
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"fr-fr");
}

TEST_F(LocaleTest, LocaleInfoKinds)
{
    RegisterAll();
    RegisterLocaleRecords(kFrenchRecord, kFranceRecord);
    ASSERT_TRUE(SetLocale(u"fr-fr"));
    struct Case
    {
        int32_t kind;
        int32_t index;
        std::u16string expected;
    };
    const Case cases[] = {
        {kLocaleInfoLanguageCode, 0, u"fr"},
        {kLocaleInfoCountryCode, 0, u"fr"},
        {kLocaleInfoTimeTemplate, 0, u"%02H:%02M"},
        {kLocaleInfoCurrencyTemplate, 0, u"%W%?p%?02F %$"},
        {kLocaleInfoPersonNameTemplate, 0, u"%f %l"},
        {kLocaleInfoDayName, 7, u"dimanche"},
        {kLocaleInfoDayName, 8, u"<none>"},
        {kLocaleInfoDayName, 0, u"<none>"},
        {kLocaleInfoMonthName, 2, u"f\u00e9vrier"},
        {kLocaleInfoMonthNameShort, 9, u"Sept."}, // the record has no such list: English answers
        {kLocaleInfoEnglishDayName, 1, u"Monday"},
        {kLocaleInfoEnglishMonthNameShort, 12, u"Dec."},
        {kLocaleInfoLanguageNativeName, 0, u"Fran\u00e7ais"},
        {kLocaleInfoCountryEnglishName, 0, u"France"},
        {kLocaleInfoGroupSeparator, 0, u" "},
        {kLocaleInfoCurrencySymbol, 0, u"\u20ac"},
        {kLocaleInfoAfternoon, 0, u"<none>"},
        {28, 0, u"<none>"},
        {-1, 0, u"<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Info(c.kind, c.index), c.expected) << c.kind << "/" << c.index;

    // Another registered locale is read by name, the current one stays.
    EXPECT_EQ(Info(kLocaleInfoCurrencySymbol, 0, u"en-gb"), u"\u00a3");
    EXPECT_EQ(Info(kLocaleInfoDayName, 1, u"en-us"), u"Monday");
    EXPECT_EQ(Info(kLocaleInfoCurrencySymbol, 0, u"de-de"), u"<none>");
    EXPECT_EQ(Info(kLocaleInfoLocaleName), u"fr-fr");

    // The buffer form cuts and terminates, and returns the full length.
    char16_t buffer[4];
    EXPECT_EQ(GetLocaleInfo16(kLocaleInfoDayName, 3, buffer, 4), 8);
    EXPECT_EQ(std::u16string(buffer), u"mer");
}

TEST_F(LocaleTest, TableEntries)
{
    const auto name = [](const char16_t* row) { return row ? std::u16string(row, 5) : std::u16string(u"<null>"); };
    EXPECT_EQ(name(FindLocaleTableEntry(u"zh")), u"zh-cn");
    EXPECT_EQ(name(FindLocaleTableEntry(u"en-ca")), u"en-us");
    EXPECT_EQ(name(FindLocaleTableEntry(u"en-au")), u"en-gb");
    EXPECT_EQ(name(FindLocaleTableEntry(u"fr-fr")), u"fr-fr");
    EXPECT_EQ(name(FindLocaleTableEntry(u"eng")), u"<null>");
    EXPECT_EQ(name(FindLocaleTableEntry(u"xx")), u"<null>");
    EXPECT_EQ(name(FindLocaleTableEntry(u"xx-yy")), u"<null>");

    EXPECT_TRUE(CompareLocales(u"en-au", u"en-nz", true));
    EXPECT_FALSE(CompareLocales(u"en-au", u"en-nz", false));
    EXPECT_FALSE(CompareLocales(u"en-au", u"xx-yy", true));
    EXPECT_TRUE(CompareLocales(u"de", u"de", false));
}

TEST_F(LocaleTest, SupportAndCountryAbbreviations)
{
    EXPECT_FALSE(IsLocaleSupported(u"en-us"));
    RegisterAll();
    EXPECT_TRUE(IsLocaleSupported(u"en-us"));
    EXPECT_TRUE(IsLocaleSupported(u"EN-GB"));
    EXPECT_FALSE(IsLocaleSupported(u"en-au"));
    EXPECT_FALSE(IsLocaleSupported(u"fr-us"));
    UnregisterLocaleRecords(u"en", u"gb");
    EXPECT_FALSE(IsLocaleSupported(u"en-gb"));

    char16_t buffer[8];
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"UK", u"gbr"},          {u"Great Britain", u"gbr"}, {u"united_kingdom", u"gbr"},
        {u"Hong-Kong", u"hkg"},   {u"pr china", u"chn"},      {u"germany", u"deu"},
    };
    for (const auto& [country, abbreviation] : cases) {
        EXPECT_EQ(LookupCountryAbbreviation(country, buffer, 8), 3);
        EXPECT_EQ(std::u16string(buffer), abbreviation);
    }
    EXPECT_EQ(LookupCountryAbbreviation(u"Atlantis", buffer, 8), -1);
    EXPECT_EQ(LookupCountryAbbreviation(u"united", buffer, 8), -1);
}

TEST_F(LocaleTest, SystemLocaleName)
{
    SetOs("de_DE.UTF-8");
    EXPECT_EQ(GetSystemLocaleName(), u"de-de");
    SetOs("xx_YY.UTF-8");
    EXPECT_EQ(GetSystemLocaleName(), u"");
    SetOs("C");
    EXPECT_EQ(GetSystemLocaleName(), u"en-us");
    RegisterAll();
    ASSERT_TRUE(SetLocale(u"en-gb"));
    EXPECT_EQ(GetSystemLocaleName(), u""); // "C" while a locale is current
}
