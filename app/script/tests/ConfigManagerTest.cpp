/*
 * Runs ConfigManager against a fake display, in-memory preferences and script files written to a
 * scratch folder. The fixture installs its property manager, preferences and cheat manager as the
 * global ones and then creates the manager. A typical test calls Configure, which writes both
 * scripts, initializes the manager and runs them; the test then reads options, facts, variables or
 * the application property list. Alerts go to a recording handler, so a test can count them and
 * look at their text. Restart swaps the manager but keeps preferences and properties, which is how
 * persistence is tested. The MachineFacts test needs no fixture and calls the fact gathering
 * directly.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/config/ConfigCommands.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/config/MachineFacts.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "app/script/tests/support/FakeDisplayFacts.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kDetail = 0x7201;       // an option, declared as "detailLevel"
constexpr uint32_t kShadows = 0x7202;      // int32 "shadowQuality"
constexpr uint32_t kBloom = 0x7203;        // bool "bloom"
constexpr uint32_t kOtherListProp = 0x7204;

// Texts of the alerts shown so far, in order. It is global because the handler is a plain
// function; SetUp empties it, and loops that count alerts per case clear it themselves.
std::vector<std::string> gAlerts;

Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void*)
{
    gAlerts.push_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

// Builds the mode table for one format. The callers repeat the format as the fourth value of the
// entries, so the two have to agree.
DisplayModeTable Table(uint32_t format, std::vector<DisplayModeEntry> modes)
{
    DisplayModeTable table;
    table.mFormat = format;
    table.mModes = std::move(modes);
    return table;
}

// Reports success without storing anything. Choices still survive Restart, because the fixture
// keeps the preferences list itself in memory.
bool SavePrefs(cPropertyList*)
{
    return true;
}

struct Config : ::testing::Test
{
    void SetUp() override
    {
        gAlerts.clear();
        Zo::Trace::SetAlertHandler(RecordAlert, nullptr);
        dir = Zo::Test::ProcessScratchDirectory() / "qm_config";
        std::filesystem::create_directories(dir);
        // The names are declared before any script runs, since scripts refer to options and
        // properties by these names and an unknown name is a line error.
        properties.DeclareProperty("detailLevel", kDetail, 10);
        properties.DeclareProperty("shadowQuality", kShadows, 9);
        properties.DeclareProperty("bloom", kBloom, 1);
        previousProperties = GetPropertyManager();
        SetPropertyManager(&properties);
        preferences = new cPropertyList;
        // This reference belongs to the fixture and is given back in TearDown. It keeps the list
        // alive while a test takes it out with SetPreferences(nullptr).
        preferences->AddRef();
        SetPreferences(preferences);
        ConfigManager::SetPreferencesSaver(SavePrefs);
        cheats = new CheatManager;
        cheats->Init();
        cheats->AddListener(&listener);
        SetCheatManager(cheats);
        display.mDevice.mVendorId = 0x10DE;
        // The id has a bit set above the low 16 on purpose: 0x10402 must be cut to 0x0402 before
        // it is compared with the card lines.
        display.mDevice.mDeviceId = 0x10402;
        display.mDevice.mDescription = "Headless Adapter";
        display.mDevice.mPixelShaderVersion = 0x300;
        display.mAdapters = {{Table(22, {{1280, 720, 60, 22}, {1024, 768, 60, 22}, {1920, 1080, 60, 22},
                                          {1280, 720, 75, 22}, {800, 600, 60, 22}, {3000, 1000, 60, 22}}),
                              Table(23, {{1600, 900, 60, 23}})}};
        // Created last, when the property manager, preferences, saver and cheat manager it works
        // with are in place.
        manager = new ConfigManager;
        manager->SetDisplayFacts(&display);
    }
    void TearDown() override
    {
        // The manager goes first, while the services installed by SetUp are still there; they are
        // then taken out one by one before their references are dropped.
        manager->Shutdown();
        manager->Release();
        SetCheatManager(nullptr);
        cheats->Release();
        SetPreferences(nullptr);
        preferences->Release();
        ConfigManager::SetPreferencesSaver(nullptr);
        SetPropertyManager(previousProperties);
        // The application property list is shared by all tests in the process, so values written
        // by scripts or by the manager would otherwise show up in the next test. A test that sets
        // further ids there has to remove them itself.
        for (uint32_t id : {kShadows, kBloom, kOtherListProp, 0x7301u, ConfigManager::kPropFullScreen,
                            ConfigManager::kPropScreenWidth, ConfigManager::kPropScreenHeight,
                            ConfigManager::kPropRefreshRate})
            AppPropertyList().RemoveProperty(id);
        Zo::Trace::SetAlertHandler(nullptr, nullptr);
        std::filesystem::remove_all(dir);
    }
    // A new manager in place of the old one, as at the next start.
    void Restart()
    {
        manager->Shutdown();
        manager->Release();
        manager = new ConfigManager;
        manager->SetDisplayFacts(&display);
    }
    // Writes the two scripts and configures from the folder.
    bool Configure(const std::string& options, const std::string& config, const char* switches = nullptr)
    {
        // Each temporary stream closes at the end of its statement, so both files are complete on
        // disk before Configure reads them.
        std::ofstream(dir / "Options.txt") << options;
        std::ofstream(dir / "ConfigManager.txt") << config;
        CommandLine line;
        if (switches)
        {
            // The first entry stands for the program name, so the switch has to be the second.
            const char* argv[] = {"quillmoor", switches};
            line.SetArguments(2, argv);
        }
        manager->Initialize(&line, false);
        // The folder is passed with a trailing slash. It is set after Initialize and before
        // Configure, which then reads the two files from there instead of the script resource.
        manager->UseScriptFolder((dir.string() + "/").c_str());
        return manager->Configure();
    }
    // Configures from the shipped options and checks that each named option is on by default,
    // with two levels.
    struct sShippedOption
    {
        // Used only in failure messages; the lookups go by mId.
        const char* mName;
        uint32_t mId;
    };
    void ExpectShippedOptionsOn(std::initializer_list<sShippedOption> settings)
    {
        std::ifstream shipped(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Config/Options.txt");
        // A failed ASSERT leaves only this helper, not the calling test, and needs a function
        // returning void.
        ASSERT_TRUE(shipped.good());
        const std::string options((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(Configure(options, ""));
        for (const auto& setting : settings)
        {
            // The shipped script runs with an empty ConfigManager.txt and the fixture's fresh
            // preferences, so the value 1 comes from the options script and not from a stored
            // choice.
            EXPECT_EQ(manager->GetOption(setting.mId), 1) << setting.mName;
            EXPECT_EQ(manager->GetOptionDefault(setting.mId), 1) << setting.mName;
            EXPECT_EQ(manager->GetOptionSettingCount(setting.mId), 2) << setting.mName;
        }
    }
    std::string Var(const char* name)
    {
        const char* value = manager->GetParser()->GetVariable(name);
        // The placeholder tells a variable that was never set apart from one holding an empty
        // text.
        return value ? value : "(none)";
    }

    testsupport::ScopedMessageServer messages;
    testsupport::RecordingListener listener;
    testsupport::FakeDisplayFacts display;
    std::filesystem::path dir;
    cPropertyManager properties;
    // The property manager found at SetUp. It has to be put back before the fixture is destroyed,
    // because the installed one is the member above.
    IPropertyManager* previousProperties = nullptr;
    cPropertyList* preferences = nullptr;
    CheatManager* cheats = nullptr;
    ConfigManager* manager = nullptr;
};

// Setting 1 names shadowQuality twice. The plain line gives 2 for the application list, while the
// line with -list gives 7 for the list of group 0x44 and instance 0x55, so the second does not
// replace the first.
constexpr const char* kOptions = R"(
option detailLevel
  setting 0
    intProp shadowQuality 0
    boolProp bloom 0
  setting 1
    intProp shadowQuality 2
    boolProp bloom 1
    intProp shadowQuality 7 -list 0x00000044!0x00000055
end
)";

TEST_F(Config, ResolutionsAreFilteredAndSorted)
{
    manager->Initialize(nullptr, false);
    // 800x600 is below the minimum 1024x720, 3000x1000 too wide, 1600x900 not 32-bit.
    ASSERT_EQ(manager->GetResolutionCount(), 4);
    // The order is by width, then height, then refresh rate, so 1280x720 at 60 comes before the
    // same size at 75. Resolution indices elsewhere in these tests refer to this order.
    const int32_t expected[4][3] = {{1024, 768, 60}, {1280, 720, 60}, {1280, 720, 75}, {1920, 1080, 60}};
    for (int32_t i = 0; i < 4; ++i)
    {
        int32_t w = 0, h = 0, r = 0;
        ASSERT_TRUE(manager->GetResolution(i, w, h, r));
        EXPECT_EQ(w, expected[i][0]);
        EXPECT_EQ(h, expected[i][1]);
        EXPECT_EQ(r, expected[i][2]);
    }
    int32_t index = -1;
    EXPECT_TRUE(manager->FindResolution(index, 1280, 720, 0)); // refresh 0: the desktop's 60
    EXPECT_EQ(index, 1);
    display.mDesktop.mRefresh = 0;
    EXPECT_TRUE(manager->FindResolution(index, 1920, 1080, 0)); // and 60 when it reports 0
    EXPECT_EQ(index, 3);
    // The size exists, but at 60 and 75 only; a refresh rate that is given must match exactly.
    EXPECT_FALSE(manager->FindResolution(index, 1280, 720, 50));
    EXPECT_EQ(manager->GetOptionSettingCount(ConfigManager::kOptionWindowMode), 2);
    EXPECT_EQ(manager->GetOption(ConfigManager::kOptionWindowMode), 1);
}

TEST_F(Config, OptionsApplyTheirSettingsAndPersist)
{
    auto* other = new cPropertyList;
    other->AddRef();
    // Registered before Configure, because applying setting 1 writes to this list. SetPropertyList
    // takes the instance first, then the group, the reverse of the script's 0x44!0x55.
    properties.SetPropertyList(other, 0x55, 0x44);
    ASSERT_TRUE(Configure(kOptions, "setOption detailLevel 1\n"));
    // The setOption line in the script sets the default. As nothing is stored yet, the default
    // also becomes the current setting and is written to the preferences under the option's id.
    EXPECT_EQ(manager->GetOptionDefault(kDetail), 1);
    EXPECT_EQ(manager->GetOption(kDetail), 1);
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 2);
    int32_t shadows = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), kShadows, shadows));
    EXPECT_EQ(shadows, 2);
    // The extra list went into the property manager's list 0x44/0x55.
    ASSERT_TRUE(cPropertyList::GetInt32(other, kShadows, shadows));
    EXPECT_EQ(shadows, 7);
    uint32_t stored = 0;
    ASSERT_TRUE(cPropertyList::GetUInt32(preferences, kDetail, stored));
    EXPECT_EQ(stored, 1u);

    manager->SetOption(kDetail, 0);
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), kShadows, shadows));
    EXPECT_EQ(shadows, 0);
    manager->SetOption(kDetail, 2); // equal to the count: nothing
    EXPECT_EQ(manager->GetOption(kDetail), 0);
    // An unknown option also answers 0, so the result alone does not tell whether the option
    // exists.
    EXPECT_EQ(manager->GetOption(0x999), 0);
    EXPECT_EQ(manager->GetOptionSetting(kDetail, 5), nullptr);

    // The stored choice survives the next start; safe mode returns to the default.
    Restart();
    // The script still asks for 1 as default, but the 0 chosen through SetOption was stored and
    // wins.
    ASSERT_TRUE(Configure(kOptions, "setOption detailLevel 1\n"));
    EXPECT_EQ(manager->GetOption(kDetail), 0);
    Restart();
    ASSERT_TRUE(Configure(kOptions, "setOption detailLevel 1\n", "-safe"));
    EXPECT_EQ(manager->GetOption(kDetail), 1);
    // Safe mode does not just ignore the stored 0, it overwrites it with the default.
    ASSERT_TRUE(cPropertyList::GetUInt32(preferences, kDetail, stored));
    EXPECT_EQ(stored, 1u);
    // The property manager lets go of the list before the test gives up its own reference.
    properties.SetPropertyList(nullptr, 0x55, 0x44);
    other->Release();
}

TEST_F(Config, VendorAndCardOfTheHeadlessDevice)
{
    // The first match wins at both levels. The vendor line with two ids matches on 0x10DE, its
    // second card line fits 0x0402, and neither the repeated card nor the later vendor block with
    // the same id changes the result.
    ASSERT_TRUE(Configure("", R"(
vendor Other 0x1002
  card 0x0402 "Wrong Card"
end
vendor NVIDIA 0x10DE 0x12D2
  card 0x0401 "Not This"
  card 0x0402 "GeForce Headless"
  card 0x0402 "Later Match"
end
vendor NVIDIA2 0x10DE
  card 0x0402 "Too Late"
end
)"));
    EXPECT_EQ(manager->GetState().mDeviceId, 0x0402u); // low 16 bits
    EXPECT_TRUE(manager->GetState().mbCardFound);
    EXPECT_EQ(manager->GetState().mMatchedVendor, "NVIDIA");
    EXPECT_EQ(manager->GetState().mMatchedCard, "GeForce Headless");
    EXPECT_EQ(Var("cardVendor"), "NVIDIA");
    EXPECT_EQ(Var("cardName"), "GeForce Headless");
    EXPECT_EQ(Var("isCardFound"), "1");
    EXPECT_STREQ(manager->GetFactText(kFactGraphicsCardRemapped), "GeForce Headless");
    EXPECT_STREQ(manager->GetFactText(kFactGraphicsCardIDs), "vendor:0x10de, card:0x0402");
}

TEST_F(Config, NoMatchingVendorLeavesTheCardUnknown)
{
    ASSERT_TRUE(Configure("", "vendor Other 0x1002\n  card 0x0402 x\nend\n"));
    EXPECT_FALSE(manager->GetState().mbCardFound);
    // Without a match the variable is not set at all, rather than set to 0; a script has to allow
    // for that.
    EXPECT_EQ(Var("isCardFound"), "(none)");
    EXPECT_STREQ(manager->GetFactText(kFactGraphicsCardRemapped), "");
}

TEST_F(Config, FactsAreVariablesTheScriptsTest)
{
    // Four 16-bit fields, highest first: 8, 17, 12, 6658. In hex they are 0008, 0011, 000c and
    // 1a02, which gives the graphicsDriver text below. The build number joins the last two into
    // 126658.
    display.mDevice.mDriverVersion = (uint64_t(8) << 48) | (uint64_t(17) << 32) | (uint64_t(12) << 16) | 6658;
    // The setVariables line stands before the condition that reads $maxPSConstants. The fixture's
    // device reports pixel shader 0x300, for which the value is 224, so the comparison just holds.
    // The property is given by number and needs no declared name.
    ASSERT_TRUE(Configure("", R"(
setVariables
if ($maxPSConstants >= 224)
  intProp 0x7301 $driverBuild
endif
)"));
    int32_t value = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), 0x7301, value));
    EXPECT_EQ(value, 126658);
    EXPECT_EQ(Var("graphicsDriver"), "0x00080011000c1a02");
    EXPECT_EQ(Var("screenWidth"), "1920");
    EXPECT_EQ(Var("textureMemory"), "256");
    EXPECT_EQ(Var("fpBlending"), "16");
    EXPECT_EQ(Var("buildType"), "Release");
    EXPECT_EQ(Var("graphicsCard"), "Headless Adapter");
    EXPECT_EQ(Var("platform").rfind("Linux on ", 0), 0u);
    EXPECT_EQ(Var("vistaKB940105Required"), "0");
    EXPECT_EQ(Var("safeMode"), "0");
    std::string cpu;
    EXPECT_TRUE(manager->GetFactString(kFactPlatform, cpu));
    // There are 15 text facts, numbered 0 to 14, so 15 is the first index out of range.
    EXPECT_FALSE(manager->GetFactString(15, cpu));
}

TEST_F(Config, MisspeltNamesAreLineErrors)
{
    struct Case
    {
        const char* config;
        const char* error;
    };
    const Case cases[] = {
        {"intProp shadowQualty 3\n", "Unknown property or option name 'shadowQualty'"},
        {"setOption detialLevel 1\n", "Unknown property or option name 'detialLevel'"},
        {"option 0x12zz\nend\n", "Unknown property or option name '0x12zz'"},
        {"option 1\n  intProp shadowQuality 1\nend\n", "before the option's first setting line"},
        {"option 1\n  setting 300\nend\n", "Setting index 300 out of range"},
        {"setting 1\n", "Unknown command"},
    };
    for (const Case& c : cases)
    {
        gAlerts.clear();
        Restart();
        // A line error is reported through exactly one alert but does not make Configure fail;
        // only a raised alert command does that, as AlertsBySeverityAndSwitches shows.
        EXPECT_TRUE(Configure("", c.config)) << c.config;
        ASSERT_EQ(gAlerts.size(), 1u) << c.config;
        EXPECT_NE(gAlerts[0].find("Configuration Script Failed"), std::string::npos) << gAlerts[0];
        EXPECT_NE(gAlerts[0].find(c.error), std::string::npos) << gAlerts[0];
        // 0xFFFFFFFF is what ConfigIdFromText returns for text it cannot resolve. The check makes
        // sure that a misspelt name did not store its value under that id.
        EXPECT_FALSE(AppPropertyList().HasProperty(0xFFFFFFFFu));
    }
    EXPECT_EQ(ConfigIdFromText("0x10"), 16u);
    // Numbers follow the C prefixes: 0x is hexadecimal, a leading 0 octal, so "010" is 8. A value
    // that needs more than 32 bits, as in the last check, counts as unresolved instead of being
    // cut.
    EXPECT_EQ(ConfigIdFromText("010"), 8u);
    EXPECT_EQ(ConfigIdFromText("10"), 10u);
    EXPECT_EQ(ConfigIdFromText("BLOOM"), kBloom);
    EXPECT_EQ(ConfigIdFromText("0x100000000"), 0xFFFFFFFFu);
}

TEST_F(Config, AlertsBySeverityAndSwitches)
{
    struct Case
    {
        const char* line;
        bool showWarnings, showErrors, treatVisible;
        size_t shown;
        bool raised;
    };
    // An alert is an error unless a switch says otherwise. With showErrors off it drops to a
    // warning: no longer raised, and shown only if showWarnings is on. A real warning needs both
    // showWarnings and treatVisible. With -always the alert is shown whatever the flags are, and
    // an error is then raised too.
    const Case cases[] = {
        {"alert \"bad\"", true, true, false, 1, true},
        {"alert \"bad\"", true, false, false, 1, false}, // shown, but as a warning
        {"alert \"bad\"", true, false, true, 1, false},
        {"alert \"bad\"", false, false, true, 0, false},
        {"alert \"hm\" -warning", true, true, false, 0, false},
        {"alert \"hm\" -warning", true, true, true, 1, false},
        {"alert \"hm\" -info -always", false, true, false, 1, false},
        {"alert \"x\" 2010 -always", false, false, false, 1, true},
    };
    for (const Case& c : cases)
    {
        gAlerts.clear();
        Restart();
        // The steps of the fixture's Configure are spelled out here, because that helper passes
        // false for the second argument of Initialize and this test has to vary it.
        manager->SetShowWarnings(c.showWarnings);
        manager->SetShowErrors(c.showErrors);
        std::ofstream(dir / "Options.txt") << "";
        std::ofstream(dir / "ConfigManager.txt") << c.line << "\n";
        manager->Initialize(nullptr, c.treatVisible);
        manager->UseScriptFolder((dir.string() + "/").c_str());
        EXPECT_EQ(manager->Configure(), !c.raised) << c.line;
        EXPECT_EQ(gAlerts.size(), c.shown) << c.line << " " << c.showWarnings << c.showErrors << c.treatVisible;
    }
    // The list still holds the last case, whose number 2010 is appended to the text in brackets.
    EXPECT_NE(gAlerts[0].find("x [2010]"), std::string::npos);
}

TEST_F(Config, AlertEscapes)
{
    // The script sees a\qb\tc between the quotes. The known escape \t becomes one tab, the unknown
    // \q keeps its backslash, which makes six characters. The alert is an error, hence the false
    // result.
    ASSERT_FALSE(Configure("", "alert \"a\\qb\\tc\"\n"));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0].substr(0, 6), "a\\qb\tc");
}

TEST_F(Config, SetResolutionPicksTheClosestShape)
{
    struct Case
    {
        const char* line;
        int32_t expected;
    };
    // Desktop 1920x1080 (16:9): 1024x768 is 4:3; 1280x720 at 60 and 75; 1920x1080.
    // For 0: 1024x768 scores 133333 + 786432 = 919765, 1280x720 scores 921600.
    const Case cases[] = {{"setResolution 0", 0}, {"setResolution 100000000", 3}, {"setResolution 921600", 1}};
    for (const Case& c : cases)
    {
        Restart();
        // Preferences outlive Restart, so they are emptied to keep what one case stored away from
        // the next.
        preferences->Clear();
        ASSERT_TRUE(Configure("", std::string("setVariables\n") + c.line + "\n")) << c.line;
        EXPECT_EQ(manager->GetOptionDefault(ConfigManager::kOptionResolution), c.expected) << c.line;
    }
}

TEST_F(Config, SettingLineGrowsTheArray)
{
    // Settings may come in any order. The highest index, 5, makes the count 6, and the indices no
    // line named stay null, so a caller has to check the pointer even below the count.
    ASSERT_TRUE(Configure("option 0x7201\n  setting 1\n  setting 0\n  setting 5\nend\n", ""));
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 6);
    EXPECT_NE(manager->GetOptionSetting(kDetail, 0), nullptr);
    EXPECT_EQ(manager->GetOptionSetting(kDetail, 2), nullptr);
    EXPECT_EQ(manager->GetOptionSetting(kDetail, 4), nullptr);
    EXPECT_NE(manager->GetOptionSetting(kDetail, 5), nullptr);
}

TEST_F(Config, ValidateResolution)
{
    manager->Initialize(nullptr, false);
    struct Case
    {
        bool full;
        int32_t w, h;
        bool ok;
    };
    // Full screen asks for a mode from the filtered list, so 1280x720 passes and 1000x700 does
    // not. A window need not match a mode: 800x800 and 1500x760 are in no table and still pass.
    const Case cases[] = {
        {true, 1280, 720, true}, {true, 1000, 700, false}, {false, 800, 600, false},
        {false, 800, 800, true}, {false, 2000, 700, false}, {false, 1500, 760, true},
    };
    for (const Case& c : cases)
    {
        gAlerts.clear();
        int32_t w = c.w, h = c.h;
        EXPECT_EQ(manager->ValidateResolution(c.full, w, h), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(gAlerts.size(), c.ok ? 0u : 1u);
        if (!c.ok)
        {
            EXPECT_NE(gAlerts[0].find("[2004]"), std::string::npos);
        }
        // The sizes are passed by reference; the width must come back unchanged whether or not the
        // size is accepted.
        EXPECT_EQ(w, c.w);
    }
    // These properties replace the built-in minimum for windows. The limit is inclusive: 800x600,
    // refused above, now passes when it equals the minimum.
    AppPropertyList().SetProperty(ConfigManager::kPropMinWindowWidth, ZoVariant(int32_t(800)));
    AppPropertyList().SetProperty(ConfigManager::kPropMinWindowHeight, ZoVariant(int32_t(600)));
    int32_t w = 800, h = 600;
    EXPECT_TRUE(manager->ValidateResolution(false, w, h));
    // TearDown does not cover these two ids, and left in the shared list they would change the
    // window minimum for later tests.
    AppPropertyList().RemoveProperty(ConfigManager::kPropMinWindowWidth);
    AppPropertyList().RemoveProperty(ConfigManager::kPropMinWindowHeight);
}

TEST_F(Config, PreferredResolutionAndFallback)
{
    // Stored before Initialize, which looks up the preferred mode and applies it; no script has to
    // run for that.
    preferences->SetProperty(ConfigManager::kPrefScreenWidth, ZoVariant(uint32_t(1920)));
    preferences->SetProperty(ConfigManager::kPrefScreenHeight, ZoVariant(uint32_t(1080)));
    preferences->SetProperty(ConfigManager::kPrefRefreshRate, ZoVariant(uint32_t(60)));
    manager->Initialize(nullptr, false);
    EXPECT_EQ(manager->GetOption(ConfigManager::kOptionResolution), 3);
    int32_t width = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), ConfigManager::kPropScreenWidth, width));
    EXPECT_EQ(width, 1920);
    preferences->SetProperty(ConfigManager::kPrefScreenWidth, ZoVariant(uint32_t(1234)));
    Restart();
    manager->Initialize(nullptr, false);
    // No mode is 1234 wide, so the stored size is dropped and the first resolution is used.
    EXPECT_EQ(manager->GetOption(ConfigManager::kOptionResolution), 0);
}

TEST_F(Config, OptionConsoleCommand)
{
    ASSERT_TRUE(Configure(kOptions, ""));
    // Drops earlier output, so that the comparison sees the text of this one command.
    listener.mText.clear();
    cheats->ExecuteLine("option detailLevel");
    // The first line answers for the named option, then all options follow with the built ones in
    // front. Those print as hex ids because the fixture declares no names for them. The default is
    // 0, as the script has no setOption line.
    EXPECT_EQ(listener.mText, "detailLevel: default: 0, current: 0\n"
                              "0x046170a2   default:  1, current:  1\n"
                              "0x046170a1   default:  0, current:  0\n"
                              "detailLevel                             : default:  0, current:  0\n");
    cheats->ExecuteLine("option 0x7201 1");
    EXPECT_EQ(manager->GetOption(kDetail), 1);
    cheats->ExecuteLine("option -reset");
    EXPECT_EQ(manager->GetOption(kDetail), 0);
}

TEST_F(Config, ResourceScriptContinuesAfterErrors)
{
    // Without a folder the scripts come from the resource; with no resource manager nothing
    // runs, and the built options still exist.
    manager->Initialize(nullptr, false);
    manager->SetScriptResource(ConfigManager::kConfigScriptInstance, 0);
    EXPECT_TRUE(manager->Configure());
    EXPECT_EQ(manager->GetResolutionCount(), 4);
    EXPECT_EQ(manager->GetFactValue(kFactScreenWidth), 1920.0f);
    // A fact index out of range gives 0, which cannot be told from a fact that is 0.
    EXPECT_EQ(manager->GetFactValue(99), 0.0f);
}

TEST(MachineFacts, FormattingAndDefaults)
{
    EXPECT_EQ(FormatFactValue(2400.5f), "2400.5");
    EXPECT_EQ(FormatFactValue(1.0f), "1");
    EXPECT_EQ(FormatFactValue(0.25f), "0.25");
    EXPECT_EQ(FormatFactValue(0.0f), "0");
    EXPECT_STREQ(GetNumericFactName(0), "cpuSpeed");
    EXPECT_STREQ(GetNumericFactName(36), "has64BitExceptionFix");
    // There are 37 numeric facts, 0 to 36; the null name marks the end.
    EXPECT_EQ(GetNumericFactName(37), nullptr);
    EXPECT_STREQ(GetTextFactName(14), "buildType");

    struct Case
    {
        uint32_t ps;
        float constants, psInstructions, psRegisters, vsInstructions;
    };
    // Which source counts depends on the shader version. At 0x200 the 64 instructions come from
    // the slots the device reports, at 0x300 from the separate 4096 and 2048 limits. Below 0x300
    // the vertex limit is a fixed 256, although the device reports 2048 in every case.
    const Case cases[] = {{0x104, 8, 96, 12, 256}, {0x200, 32, 64, 12, 256}, {0x300, 224, 4096, 32, 2048}};
    for (const Case& c : cases)
    {
        testsupport::FakeDisplayFacts display;
        display.mDevice.mPixelShaderVersion = c.ps;
        display.mDevice.mPS20InstructionSlots = 64;
        display.mDevice.mPS20Temps = 12;
        display.mDevice.mMaxPixelShader30InstructionSlots = 4096;
        display.mDevice.mMaxVertexShader30InstructionSlots = 2048;
        ConfigScriptState state;
        MachineFactSources sources;
        sources.mpDisplay = &display;
        GatherFacts(state, sources);
        EXPECT_EQ(state.mNumericFacts[21], c.constants) << c.ps;
        EXPECT_EQ(state.mNumericFacts[23], c.psInstructions) << c.ps;
        EXPECT_EQ(state.mNumericFacts[25], c.psRegisters) << c.ps;
        EXPECT_EQ(state.mNumericFacts[22], c.vsInstructions) << c.ps;
        // The version is kept as its plain numeric value: 0x300 becomes 768.
        EXPECT_EQ(state.mNumericFacts[18], float(c.ps));
    }
    // Overridden ids stay.
    testsupport::FakeDisplayFacts display;
    ConfigScriptState state;
    // With this flag set, gathering leaves the ids alone, so the 5 survives even though the
    // display reports a device of its own.
    state.mbIdsOverridden = true;
    state.mVendorId = 5;
    MachineFactSources sources;
    sources.mpDisplay = &display;
    GatherFacts(state, sources);
    EXPECT_EQ(state.mVendorId, 5u);
    EXPECT_EQ(state.mTextFacts.size(), 15u);
    EXPECT_EQ(state.mNumericFacts.size(), 37u);
}

} // namespace

namespace {

TEST_F(Config, CompiledOptionsComeFromThePropertyManager)
{
    auto makeList = [] {
        auto* list = new cPropertyList;
        list->AddRef();
        return list;
    };
    cPropertyList* table = makeList();
    // Three parallel arrays: entry i of each describes the same option. They must have equal
    // length, and the lambda below copies three elements of 4 bytes from each.
    const uint32_t ids[] = {kDetail, ConfigManager::kOptionResolution, 0x7210};
    const uint32_t firsts[] = {1, 0, 0};
    const uint32_t counts[] = {2, 3, 1};
    auto setArray = [&](uint32_t id, const uint32_t* values) {
        ZoVariant value;
        value.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values, 4, 3);
        table->SetProperty(id, value);
    };
    setArray(ConfigManager::kOptionTableIds, ids);
    setArray(ConfigManager::kOptionTableFirstSettings, firsts);
    setArray(ConfigManager::kOptionTableSettingCounts, counts);
    properties.SetPropertyList(table, 0, ConfigManager::kOptionTableGroup);
    cPropertyList* setting1 = makeList();
    setting1->SetProperty(kShadows, ZoVariant(int32_t(3)));
    // The setting's index is combined into the group and the option id is the instance, so this
    // list is setting 1 of detailLevel.
    properties.SetPropertyList(setting1, kDetail, ConfigManager::kOptionSettingGroup | 1);
    cPropertyList* extra = makeList();
    ZoVariant target;
    // The key names the list that the extra values are meant for: instance 0x55, group 0x44. In
    // mExtraLists the same pair appears with the group first.
    target.SetKey({{0x55, kPropertyListTypeId, 0x44}});
    extra->SetProperty(ConfigManager::kOptionListTarget, target);
    // Extra lists of a setting carry a number from bit 24 up; this is number 1 for setting 1.
    properties.SetPropertyList(extra, kDetail, ConfigManager::kOptionSettingGroup | (1u << 24) | 1);

    manager->Initialize(nullptr, false);
    EXPECT_TRUE(manager->Configure());
    std::vector<uint32_t> listed;
    manager->ListOptions(listed);
    // The built options first, then the compiled ones except the built ids.
    EXPECT_EQ(listed, (std::vector<uint32_t>{ConfigManager::kOptionWindowMode, ConfigManager::kOptionResolution,
                                             kDetail, 0x7210}));
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 2);
    // No list was registered for setting 0. The count still comes from the table, so the gap shows
    // as a null pointer.
    EXPECT_EQ(manager->GetOptionSetting(kDetail, 0), nullptr);
    EXPECT_EQ(manager->GetOptionSetting(kDetail, 1), setting1);
    EXPECT_EQ(manager->GetState().FindOption(kDetail)->mExtraLists[1].size(), 1u);
    EXPECT_EQ(manager->GetState().FindOption(kDetail)->mExtraLists[1].count({0x44, 0x55}), 1u);

    // A null list removes the entry; this happens before the test drops its own references.
    for (auto [instance, group] : {std::pair{0u, ConfigManager::kOptionTableGroup},
                                   std::pair{kDetail, ConfigManager::kOptionSettingGroup | 1},
                                   std::pair{kDetail, ConfigManager::kOptionSettingGroup | (1u << 24) | 1}})
        properties.SetPropertyList(nullptr, instance, group);
    for (cPropertyList* list : {table, setting1, extra})
        list->Release();
}

TEST_F(Config, ChangedScriptsRunAgainOnUpdate)
{
    ASSERT_TRUE(Configure(kOptions, ""));
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 2);
    std::ofstream(dir / "Options.txt") << "option detailLevel\n  setting 2\nend\n";
    // Writing the file does not by itself make Update run the scripts again; a reload has to be
    // requested first. The new script's highest setting is 2, which then raises the count from 2
    // to 3.
    manager->Update(); // nothing pending
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 2);
    manager->GetFileSet()->RequestReload();
    manager->Update();
    EXPECT_EQ(manager->GetOptionSettingCount(kDetail), 3);
}

} // namespace

namespace {

TEST_F(Config, PreferencesNeedTheirDatabaseOrASaver)
{
    manager->Initialize(nullptr, false);
    EXPECT_TRUE(manager->SavePreferences());
    uint32_t width = 0;
    EXPECT_TRUE(cPropertyList::GetUInt32(preferences, ConfigManager::kPrefScreenWidth, width));
    EXPECT_EQ(width, 1024u); // the default resolution, the first setting
    ConfigManager::SetPreferencesSaver(nullptr);
    // With no saver installed the call depends on the "Preferences" database. The last check
    // covers the other need: a saver is of no use without a preferences list.
    EXPECT_FALSE(manager->SavePreferences()); // no "Preferences" database is open
    SetPreferences(nullptr);
    ConfigManager::SetPreferencesSaver(SavePrefs);
    EXPECT_FALSE(manager->SavePreferences());
    SetPreferences(preferences);
}

} // namespace

// The shipped options give the overhead bars' six display settings two levels each and switch
// them all on (the ids are the lower-case FNV-1 hashes of their names, worked out apart).
TEST_F(Config, TheDefaultOptionsShowEveryOverheadBarAndName)
{
    ExpectShippedOptionsOn({{"ShowMyHealthAndManaBars", 0x4E84CFBA}, {"ShowAllyHealthAndManaBars", 0xEE755146},
                    {"ShowDamagedNPCHealthBars", 0x756D14C8}, {"ShowEnemyNames", 0x5BC3E98E},
                    {"ShowMyName", 0x440F74AD},              {"ShowAllyNames", 0x5E0D3560}});
}

// The shipped options also switch on the combat text and pickup display settings the combat
// feedback reads (ids worked out apart, as above).
TEST_F(Config, TheDefaultOptionsShowEveryKindOfCombatTextAndPickup)
{
    ExpectShippedOptionsOn({{"ShowDamageDoneByMe", 0xE18AC3A4},       {"ShowDamageDoneByAllies", 0xBA99ED70},
                    {"ShowDamageDoneToMe", 0x1C92F6F4},       {"ShowDamageDoneToAllies", 0x64314C20},
                    {"ShowHealingDoneToMe", 0x1A02B745},      {"ShowHealingDoneToAllies", 0xF2585F6D},
                    {"ShowHealingDoneToEnemies", 0xDDC10161}, {"ShowPickupsByMe", 0x0FCEC150},
                    {"ShowPickupsByAllies", 0xE2291EF4},      {"ShowPickupsByEnemies", 0xD52F231A}});
}
