/*
 * Checks that cAutoDialSetting accepts just 1 and 0 as values and that a change reaches the
 * settings file. The reading test loads its text from memory, while the saving tests work on files
 * in a scratch folder.
 */
#include "app/shell/AutoDialSetting.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "app/kernel/AppSettings.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(AutoDialSettingTest, ReadsOnlyOneAndZero)
{
    struct Case
    {
        const char* text;
        bool readable;
        bool enabled;
    };
    const Case cases[] = {
        {"EnableAutodial = 1\n", true, true},
        {"enableautodial=0\n", true, false},
        {"EnableAutodial = yes\n", false, false},
        {"Other = 1\n", false, false},
    };
    for (const Case& c : cases) {
        cAppSettings settings;
        settings.LoadText(c.text);
        cAutoDialSetting setting(&settings);
        // Starts as the opposite of the expected value, so the later check passes only if
        // GetAutoDial really wrote its result.
        bool enabled = !c.enabled;
        EXPECT_EQ(setting.GetAutoDial(enabled), c.readable) << c.text;
        if (c.readable) {
            EXPECT_EQ(enabled, c.enabled) << c.text;
        }
    }
}

TEST(AutoDialSettingTest, AChangeIsSavedToTheSettingsFile)
{
    ScratchFolder scratch("autodial");
    const std::string path = scratch.Str() + "/Settings.txt";
    std::ofstream(path) << "Keep = this\n";
    cAppSettings settings;
    ASSERT_TRUE(settings.Load(path));
    cAutoDialSetting setting(&settings);
    EXPECT_TRUE(setting.SetAutoDial(true));

    // A second settings object reads the file again, so the checks see what is on disk. The Keep
    // entry shows that saving one setting leaves the others in place.
    cAppSettings reread;
    ASSERT_TRUE(reread.Load(path));
    std::string value;
    EXPECT_TRUE(reread.Get("EnableAutodial", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(reread.GetOr("Keep", ""), "this");
}

TEST(AutoDialSettingTest, AChangeThatCannotBeSavedFails)
{
    ScratchFolder scratch("autodial_nosave");
    // The settings "folder" is a plain file: nothing can be written below it.
    std::ofstream(scratch.Str() + "/not-a-folder") << "x";
    cAppSettings settings;
    // Loading succeeds even though no such file can exist, so the failure first shows when
    // SetAutoDial tries to save.
    ASSERT_TRUE(settings.Load(scratch.Str() + "/not-a-folder/Settings.txt"));
    cAutoDialSetting setting(&settings);
    EXPECT_FALSE(setting.SetAutoDial(false));
}
