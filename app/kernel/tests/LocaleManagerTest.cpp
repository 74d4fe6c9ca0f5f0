/*
 * Checks how the locale manager picks its locale at start and changes it later. At start the saved
 * setting comes before the -locale switch, then the -l switch, the operating system's locale and
 * finally en-us. Later changes by code or display name reset localized strings at once and
 * announce the new locale through the message queue. The fixture registers its settings and
 * message server globally, so these must be in place before Initialize and withdrawn before the
 * fixture dies.
 */
#include "app/kernel/LocaleManager.h"

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AppSettings.h"
#include "app/kernel/LocaleChangeMessage.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringManager.h"
#include "app/kernel/tests/UserFolderSandbox.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/Locale.h"

#include <gtest/gtest.h>

namespace {

// Cuts each unit to one char, which is enough for the plain ASCII names here. A null pointer gives
// an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

class LocaleManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetRegistrySettings(&mSettings);
        // Both variables are pinned so that the locale of the machine running the tests cannot
        // decide a result.
        mSandbox.Set("LC_ALL", "C");
        mSandbox.Set("LANG", "C");
        mMessages.AddHandlerFunction(&LocaleManagerTest::Note, this, kMsgLocaleChanged, false, 0);
        SetMessageManager(&mMessages);
    }
    void TearDown() override
    {
        // The manager shuts down while the settings and the message server are still registered;
        // the global pointers to these members are cleared only afterwards.
        mLocale.Shutdown();
        SetMessageManager(nullptr);
        SetRegistrySettings(nullptr);
        Zo::StdC::ResetLocale();
    }
    static bool Note(uint32_t, Zo::Messaging::IMessageRC* message, void* self)
    {
        // Runs when the queue is processed, so the list shows delivered messages and not posted
        // ones.
        static_cast<LocaleManagerTest*>(self)->mAnnounced.push_back(
            Narrow(static_cast<cLocaleChangeMessage*>(message)->GetLocale().c_str()));
        return true;
    }
    // A test that starts the manager more than once calls Shutdown in between.
    std::string Start(const char* commandLine)
    {
        CommandLine line(commandLine);
        EXPECT_TRUE(mLocale.Initialize(&line));
        return Narrow(mLocale.GetLocale());
    }

    UserFolderSandbox mSandbox;
    cAppSettings mSettings;
    Zo::Messaging::MessageServer mMessages;
    cLocaleManager mLocale;
    std::vector<std::string> mAnnounced;
};

TEST_F(LocaleManagerTest, SettingComesFirst)
{
    mSettings.Set("Locale", "pl-pl");
    EXPECT_EQ(Start("game -locale:de-de"), "pl-pl");
}

TEST_F(LocaleManagerTest, SwitchesComeNext)
{
    EXPECT_EQ(Start("game -locale:ru-ru -l:French"), "ru-ru");
    mLocale.Shutdown();
    // A shortened name is enough: "Germ" matches the start of "German".
    EXPECT_EQ(Start("game -l:Germ"), "de-de");
    mLocale.Shutdown();
    EXPECT_EQ(Start("game -l:Xylophone"), "en-us"); // no shared first letter: row 1
}

TEST_F(LocaleManagerTest, OperatingSystemLocaleThenEnglish)
{
    mSandbox.Set("LC_ALL", "fr_FR.UTF-8");
    // The encoding suffix is dropped and the rest is matched as fr-fr.
    EXPECT_EQ(Start("game"), "fr-fr");
    mLocale.Shutdown();
    mSandbox.Set("LC_ALL", "es_ES.UTF-8"); // no Spanish country record
    EXPECT_EQ(Start("game"), "en-us");
    mLocale.Shutdown();
    // A setting without a country record is passed over rather than kept, and as LC_ALL is "C"
    // again the search ends at English.
    mSettings.Set("Locale", "en-gb"); // the United Kingdom record was removed
    mSandbox.Set("LC_ALL", "C");
    EXPECT_EQ(Start("game"), "en-us");
}

TEST_F(LocaleManagerTest, DisplayNames)
{
    Start("game -locale:fr-fr");
    EXPECT_EQ(Narrow(mLocale.GetLocaleDisplayName()), "French");
    // A refused name leaves the current locale alone, which the next check confirms.
    EXPECT_FALSE(mLocale.SetLocaleByDisplayName(u"Spanish")); // es-es is refused
    EXPECT_EQ(Narrow(mLocale.GetLocale()), "fr-fr");
    EXPECT_FALSE(mLocale.SetLocaleByDisplayName(u"English UK")); // en-gb: no United Kingdom record
    EXPECT_EQ(Narrow(mLocale.GetLocale()), "fr-fr");
    const char16_t* code = nullptr;
    EXPECT_EQ(Narrow(cLocaleManager::GetDisplayNameRow(23, &code)), "Chinese");
    EXPECT_EQ(Narrow(code), "zh-tw");
    // Row 23 is the last one; a null result marks the end of the table.
    EXPECT_EQ(cLocaleManager::GetDisplayNameRow(24, &code), nullptr);
}

TEST_F(LocaleManagerTest, ChangeAnnouncesOnceAndResetsStrings)
{
    Start("game -locale:en-us");
    EXPECT_EQ(Narrow(mLocale.GetLocaleDisplayName()), "English");
    ASSERT_NE(GetStringManager(), nullptr);
    cLocalizedAssetString shown;
    shown.SetText(u"Play", false);
    EXPECT_EQ(GetStringManager()->GetRegisteredCount(), 1u);
    mMessages.ProcessQueue();
    // Drops whatever the start announced, so that only the change below is counted.
    mAnnounced.clear();
    EXPECT_TRUE(mLocale.SetLocale(u"de-de"));
    // The string is reset inside SetLocale itself, while the announcement still waits in the
    // queue.
    EXPECT_EQ(Narrow(shown.GetText()), "***");
    EXPECT_TRUE(mAnnounced.empty()); // posted, not sent
    mMessages.ProcessQueue();
    EXPECT_EQ(mAnnounced, (std::vector<std::string>{"de-de"}));
    // Same language: nothing happens.
    shown.SetText(u"Spielen", false);
    // Setting the current locale again succeeds, but neither resets the text nor posts a message.
    EXPECT_TRUE(mLocale.SetLocale(u"de-de"));
    mMessages.ProcessQueue();
    EXPECT_EQ(mAnnounced.size(), 1u);
    EXPECT_EQ(Narrow(shown.GetText()), "Spielen");
}

TEST_F(LocaleManagerTest, DisplayNameRowsAndPrefixMatching)
{
    Start("game -locale:en-us");
    // The rows run in order on one manager, so each starts from the locale the row before it left.
    // The refused "Japanese" expects en-us only because "Zzz" had just set it; reordering the rows
    // changes that expectation.
    const struct
    {
        const char16_t* mText;
        const char* mLocale;
        bool mResult;
    } cases[] = {
        {u"Pol", "pl-pl", true},
        {u"RUSSIAN", "ru-ru", true},
        {u"Ger", "de-de", true},
        {u"Fren", "fr-fr", true},
        {u"Eng", "en-us", true},      // "English" is the first of the tied rows
        {u"Zzz", "en-us", true},      // nothing shared: row 1
        {u"Japanese", "en-us", false}, // ja-jp has no country record
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mLocale.SetLocaleByDisplayName(c.mText), c.mResult) << Narrow(c.mText);
        EXPECT_EQ(Narrow(mLocale.GetLocale()), c.mLocale) << Narrow(c.mText);
    }
}

} // namespace
