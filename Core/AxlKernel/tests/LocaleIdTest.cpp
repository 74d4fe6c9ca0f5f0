#include "Core/AxlKernel/text/LocaleId.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Zo::StdC;

namespace {

// Sets LC_ALL for the life of the object.
class ScopedOsLocale
{
public:
    explicit ScopedOsLocale(const char* value)
    {
        if (const char* old = std::getenv("LC_ALL")) {
            mOld = old;
            mHadOld = true;
        }
        setenv("LC_ALL", value, 1);
    }
    ~ScopedOsLocale()
    {
        if (mHadOld)
            setenv("LC_ALL", mOld.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string mOld;
    bool mHadOld = false;
};

} // namespace

TEST(LocaleIdTest, Fields)
{
    char16_t buffer[8];
    EXPECT_EQ(GetField16(2, u"a^b^c", buffer, 8, u'^'), 1);
    EXPECT_EQ(std::u16string(buffer), u"c");
    EXPECT_EQ(GetField16(3, u"a^b^c", buffer, 8, u'^'), -1);
    EXPECT_EQ(GetField16(1, u"a^^c", buffer, 8, u'^'), 0);
    EXPECT_EQ(std::u16string(buffer), u"");
    // Cut to the capacity, full length returned.
    EXPECT_EQ(GetField16(0, u"abcdefghij^x", buffer, 4, u'^'), 10);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(GetField16(0, u"abc", nullptr, 0, u'^'), 3);

    EXPECT_EQ(GetFieldInt16(1, u"x^ -42^y", u'^'), -42);
    EXPECT_EQ(GetFieldInt16(1, u"x^99999999999^y", u'^'), INT32_MAX);
    EXPECT_EQ(GetFieldInt16(5, u"x^1", u'^'), 0);

    EXPECT_TRUE(StringEquals16(u"abc", u"abc"));
    EXPECT_FALSE(StringEquals16(u"abc", u"abcd"));
    EXPECT_FALSE(StringEquals16(nullptr, u""));
}

TEST(LocaleIdTest, NamesAndIds)
{
    struct Case
    {
        const char16_t* name;
        bool found;
        uint32_t id;
    };
    const Case cases[] = {
        {u"fr-fr", true, 0x040c}, {u"de-ch", true, 0x0807}, {u"en-us", true, 0x0000},
        {u"en-us-x", true, 0x0000}, {u"ja-jp", true, 0x0411}, {u"xx-yy", false, 0},
        {u"FR-FR", false, 0}, // case-sensitive
    };
    for (const Case& c : cases) {
        LocaleId id;
        EXPECT_EQ(LocaleNameToId(id, c.name), c.found);
        if (c.found) {
            EXPECT_EQ(id.mLocaleId, c.id);
            EXPECT_EQ(id.mLanguageId, c.id & 0xFFFF);
            EXPECT_EQ(id.mSortId, 0);
        }
    }

    std::u16string name;
    LocaleId id;
    id.mLanguageId = 0x0412;
    ASSERT_TRUE(LocaleIdToName(id, name));
    EXPECT_EQ(name, u"ko-kp"); // the first of two rows with that id
    id.mLanguageId = 0x007f;   // only a blank-named row has it
    EXPECT_FALSE(LocaleIdToName(id, name));
    id.mLanguageId = 0x0809;
    ASSERT_TRUE(LocaleIdToName(id, name));
    EXPECT_EQ(name, u"en-gb");
}

TEST(LocaleIdTest, EmptyNameIsTheOperatingSystemLocale)
{
    struct Case
    {
        const char* os;
        uint32_t id;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", 0x040c}, {"de_CH.utf8@euro", 0x0807}, {"C", 0x0409}, {"POSIX", 0x0409},
        {"xx_YY.UTF-8", 0x0409},
    };
    for (const Case& c : cases) {
        ScopedOsLocale os(c.os);
        LocaleId id;
        ASSERT_TRUE(LocaleNameToId(id, std::u16string()));
        EXPECT_EQ(id.mLocaleId, c.id) << c.os;
    }
    ScopedOsLocale os("fr_FR.UTF-8");
    EXPECT_EQ(GetOsLocaleName(), u"fr-fr");
}

TEST(LocaleIdTest, LanguageAbbreviations)
{
    char16_t buffer[8];
    EXPECT_EQ(LookupLanguageAbbreviation(u"USA", buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"enu");
    EXPECT_EQ(LookupLanguageAbbreviation(u"american english", buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"enu");
    EXPECT_EQ(LookupLanguageAbbreviation(u"GERMAN", buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"deu");
    EXPECT_EQ(LookupLanguageAbbreviation(u"norwegian-bokmal", buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"nor");
    EXPECT_EQ(LookupLanguageAbbreviation(u"Klingon", buffer, 8), -1);
    EXPECT_EQ(LookupLanguageAbbreviation(u"", buffer, 8), -1);
}

TEST(LocaleIdTest, TableEntriesAndCodes)
{
    const char16_t* const table[] = {u"a^1", u"bb^2", u"bb^3", nullptr};
    EXPECT_EQ(FindTableEntry16(table, u"bb"), table[1]);
    EXPECT_EQ(FindTableEntry16(table, u"b"), nullptr);

    EXPECT_EQ(GetLanguageCode(u"en-us"), u"en");
    EXPECT_EQ(GetCountryCode(u"en-us"), u"us");
    EXPECT_EQ(GetCountryCode(u"fr"), u"fr");
    EXPECT_EQ(GetCountryCode(u"e"), u"");
    EXPECT_EQ(GetLanguageCode(u"e"), u"");
}
