/*
 * Sends command lines to a real CheatManager and checks both the text printed and the values that
 * end up in the application's property list. The fixture fills its own property manager with two
 * named properties and a group, makes it the current one and registers the commands against it.
 * Run returns what the listener collected for one line, while the message recorder counts change
 * notices over the whole test. The property list is shared beyond the fixture, so TearDown has to
 * take out the ids the tests put in.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/PropertyConsoleCommands.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kScale = 0x7001;  // float
constexpr uint32_t kCount = 0x7002;  // int32
constexpr uint32_t kLoose = 0x7003;  // named only in a property file: unknown here
constexpr uint32_t kNoName = 0x7004; // a value without a name

struct PropConsole : ::testing::Test
{
    void SetUp() override
    {
        manager.DeclareProperty("modelScale", kScale, 13);
        manager.DeclareProperty("spawnCount", kCount, 9);
        manager.DeclareGroup("Creature", 0x500);
        // GroupDisplay expects the members printed in this order, spawnCount before modelScale.
        manager.AddGroupMember(0x500, kCount);
        manager.AddGroupMember(0x500, kScale);
        // Kept so that TearDown can put it back; the manager is a member of the fixture, and a
        // global pointer to it would dangle once the test is over.
        previousManager = GetPropertyManager();
        SetPropertyManager(&manager);
        cheats = new CheatManager;
        cheats->Init();
        cheats->AddListener(&listener);
        RegisterPropertyConsoleCommands(&manager, cheats);
        // The recorder is registered for this one id, so the last recorded message is a change
        // notice.
        messages.Listen(cPropertyManager::kPropertyListChangedMessage);
    }
    void TearDown() override
    {
        // The commands are taken out while the cheat manager still exists, and the lookups confirm
        // that both names are gone before it is released.
        UnregisterPropertyConsoleCommands(cheats);
        EXPECT_EQ(cheats->FindCommand("prop"), nullptr);
        EXPECT_EQ(cheats->FindCommand("listProps"), nullptr);
        cheats->Release();
        // Values left in the shared list would turn up in the listProps output of a later test.
        for (uint32_t id : {kScale, kCount, kLoose, kNoName})
            AppPropertyList().RemoveProperty(id);
        SetPropertyManager(previousManager);
    }
    std::string Run(const char* line, bool* ok = nullptr)
    {
        // Emptied before each line, so the returned text belongs to this command alone.
        listener.mText.clear();
        const bool result = cheats->ExecuteLine(line);
        if (ok)
            *ok = result;
        return listener.mText;
    }
    // Counts from the start of the test and is not reset by Run: one set and one clear give 2.
    size_t Changes() { return messages.Recorder().Count(cPropertyManager::kPropertyListChangedMessage); }

    testsupport::ScopedMessageServer messages;
    testsupport::RecordingListener listener;
    cPropertyManager manager;
    IPropertyManager* previousManager = nullptr;
    CheatManager* cheats = nullptr;
};

TEST_F(PropConsole, SetShowAndRemoveAProperty)
{
    bool ok = false;
    // The property was declared as modelScale, so the name is found whatever its case; the output
    // further down repeats the spelling that was typed.
    EXPECT_EQ(Run("prop ModelScale 2", &ok), "");
    EXPECT_TRUE(ok);
    float value = 0;
    ASSERT_TRUE(cPropertyList::GetFloat(&AppPropertyList(), kScale, value));
    EXPECT_EQ(value, 2.0f);
    ASSERT_EQ(Changes(), 1u);
    // The first three slots of the notice carry the resource key of the changed list: type, group,
    // instance.
    const auto& message = messages.Recorder().mMessages.back();
    const Zo::ResourceKey& key = AppPropertyList().GetResourceKey();
    EXPECT_EQ(message.mParams[0], key.mType);
    EXPECT_EQ(message.mParams[1], key.mGroup);
    EXPECT_EQ(message.mParams[2], key.mInstance);

    EXPECT_EQ(Run("prop ModelScale"), "ModelScale = 2 (float)  \n");
    EXPECT_EQ(Run("prop modelScale -clear"), "");
    EXPECT_EQ(Changes(), 2u);
    EXPECT_FALSE(AppPropertyList().HasProperty(kScale));
    // With the value gone the name is still declared, so the command shows it as unknown instead
    // of saying that there is no such property.
    EXPECT_EQ(Run("prop modelScale"), "modelScale = unknown (unknown)  \n");
    Run("prop spawnCount 4");
    Run("prop spawnCount -remove");
    EXPECT_FALSE(AppPropertyList().HasProperty(kCount));
}

TEST_F(PropConsole, UnknownNamesAreSaidAndBadValuesChangeNothing)
{
    // The id has a value but no declared name, so looseName cannot lead to it. Setting it directly
    // sends no notice either, which is why the count below is still 0.
    AppPropertyList().SetProperty(kLoose, ZoVariant(int32_t(3)));
    bool ok = false;
    EXPECT_EQ(Run("prop looseName", &ok), "No such property: looseName\n");
    EXPECT_EQ(Run("prop nosuch 5"), "No such property: nosuch\n");
    EXPECT_EQ(Changes(), 0u);
    int32_t loose = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), kLoose, loose));
    EXPECT_EQ(loose, 3);

    Run("prop spawnCount 7");
    // Two values for an int32 property are refused as a whole: the first is not taken on its own,
    // and the earlier 7 stays.
    const std::string error = Run("prop spawnCount 1 2", &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Bad value for property 'spawnCount'"), std::string::npos) << error;
    int32_t count = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), kCount, count));
    EXPECT_EQ(count, 7);
    EXPECT_NE(Run("prop").find("Expecting at least 1 arguments"), std::string::npos);
}

TEST_F(PropConsole, ConsoleVariablesInAndOut)
{
    LineScript::Parser* parser = cheats->GetParser();
    parser->SetVariable("wanted", "12");
    // The variable's text "12" is converted to the property's type and stored as the integer 12;
    // -toVar goes the other way and writes the value out as text.
    Run("prop spawnCount -fromVar wanted");
    int32_t count = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(&AppPropertyList(), kCount, count));
    EXPECT_EQ(count, 12);
    Run("prop spawnCount -toVar copy");
    ASSERT_NE(parser->GetVariable("copy"), nullptr);
    EXPECT_STREQ(parser->GetVariable("copy"), "12");
}

TEST_F(PropConsole, ListPropsFiltersByPatternAndShowsIds)
{
    AppPropertyList().SetProperty(kScale, ZoVariant(1.5f));
    AppPropertyList().SetProperty(kCount, ZoVariant(int32_t(4)));
    AppPropertyList().SetProperty(kNoName, ZoVariant(int32_t(9)));
    // A value without a name is listed by its id in eight hex digits, with its type bare instead
    // of in parentheses.
    const std::string all = Run("listProps");
    EXPECT_NE(all.find("modelScale = 1.5 (float) \n"), std::string::npos) << all;
    EXPECT_NE(all.find("spawnCount = 4 (int32) \n"), std::string::npos) << all;
    EXPECT_NE(all.find("0x00007004 = 9 int32 \n"), std::string::npos) << all;
    const std::string matched = Run("listProps model* -ids");
    EXPECT_EQ(matched, "modelScale [0x00007001] = 1.5 (float) \n");
    // This form prints ids without -ids and leaves out 0x00007004, which has no name to print.
    const std::string names = Run("listProps -propNames");
    EXPECT_EQ(names, "modelScale [0x00007001] (float)\nspawnCount [0x00007002] (int32)\n");
    // A list that cannot be had prints nothing.
    EXPECT_EQ(Run("listProps -list 0x1!0x2"), "");

    // An id known only from a property file is listed under that file's name, and matched
    // by it.
    AppPropertyList().SetProperty(kLoose, ZoVariant(int32_t(3)));
    manager.RecordFileName(kLoose, "looseName");
    EXPECT_NE(Run("listProps").find("looseName = 3 (int32) \n"), std::string::npos);
    EXPECT_EQ(Run("listProps loose* -ids"), "looseName [0x00007003] = 3 (int32) \n");
}

TEST_F(PropConsole, ListPropsOfAnotherList)
{
    auto* list = new cPropertyList;
    // The test's own reference keeps the list alive after the manager is told to drop it, until
    // the Release at the end.
    list->AddRef();
    list->SetProperty(kCount, ZoVariant(int32_t(5)));
    manager.SetPropertyList(list, 0x22, 0x11);
    // The key is typed in the reverse order of the SetPropertyList arguments: 0x22, 0x11 there
    // becomes 0x11!0x22 here.
    EXPECT_EQ(Run("listProps -list 0x00000011!0x00000022"), "spawnCount = 5 (int32) \n");
    manager.SetPropertyList(nullptr, 0x22, 0x11);
    list->Release();
}

TEST_F(PropConsole, GroupDisplay)
{
    EXPECT_EQ(Run("propGroups"), "Creature [0x00000500]\n");
    // The heading repeats the name as typed, while the members carry their declared names.
    EXPECT_EQ(Run("propGroups creature"), "creature:\n  spawnCount [0x00007002], int32\n  modelScale [0x00007001], float\n");
    EXPECT_EQ(Run("propGroups Nothing"), "No such group: Nothing\n");
}

TEST_F(PropConsole, HelpTexts)
{
    EXPECT_EQ(Run("help prop -argspec"),
              "prop                : [<propName:string> [<value:string>]] -desc -remove -toVar <name:string> "
              "-fromVar <name:string> -list <name:string> -edit <name:string> -write <name:string>\n");
    // Sixteen characters cover the title line of 14, its line break and the opening bracket of the
    // argument list.
    EXPECT_EQ(Run("help propGroups").substr(0, 16), "=== propGroups\n[");
}

} // namespace
